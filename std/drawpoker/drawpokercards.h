#pragma once
// The five cards of one video-poker machine as 3D cards in a card table of their own, drawn into
// whichever machine window (left, middle or right) the machine's screen occupies. They turn one
// after another to their faces or their backs; the end of a turn is reported to the screen.
#include "corvex/core/timer.h"
#include "corvex/core/types.h"
#include "std/table/cardtable3d.h"
#include "std/table/move3d.h"

class CBitmap;
class CScreenBase;
class CObject3D;
class CResData;

// What the cards need of their screen.
class CDrawpokerCardsOwner {
public:
  virtual ~CDrawpokerCardsOwner() = default;
  virtual void CardsEvent(XLONG id) = 0;  // 10598 when a turn has ended
  virtual void CardTurnSound() = 0;
  virtual XLONG IsReplaying() = 0;
  virtual CBitmap* CardsBackground() = 0;  // the table's assembled background, or null
};

class CDrawpokerCards : public CTimer {
public:
  static constexpr XLONG CARDS = 5;
  static constexpr XLONG EVENT_TURNED = 10598;
  enum : XLONG { POS_HIDDEN = 0, POS_LEFT = 1, POS_RIGHT = 2, POS_MIDDLE = 3 };
  enum : XLONG { LIST_BACK = 0, LIST_FACE = 1 };

  explicit CDrawpokerCards(CDrawpokerCardsOwner* owner) : owner(owner) {}
  ~CDrawpokerCards() override;
  CDrawpokerCards(const CDrawpokerCards&) = delete;
  CDrawpokerCards& operator=(const CDrawpokerCards&) = delete;

  // Reads the parameters from the Data chunk of `res`, builds the scene, five random cards and
  // the turn moves; 0 with the reason recorded.
  XLONG Create(CResData* res);
  // Five cards (a number 0-51, or -1 to keep the card), turned in order; see the source.
  XLONG ShowCards(const XLONG cards[CARDS], XLONG animate, XLONG setFaces);
  // Taken at once when no turn runs, else at the end of the running one.
  void SetHoldFlags(const XLONG flags[CARDS]);
  // Every drawn card at the end of its last turn.
  void RedrawFaces();
  // The cards lying still in their window drawn into the screen's persistent layer as their
  // turns leave them, without touching what the cards' own drawing keeps.
  void DrawStill(CScreenBase* screen);
  void SetPosition(XLONG position);
  // One frame: renders and steps the running turn and ends it when all is done.
  XLONG Frame();
  // Forgets the hold flags and a waiting request; without DefaultTurn the cards show backs.
  void Reset();
  void TimerHandler(XULONG interval) override;

  XLONG GetPosition() const { return position; }
  XLONG IsTurning() const { return turning; }
  XLONG IsDrawn(XLONG card) const { return card >= 0 && card < CARDS && drawn[card]; }
  // The card number in the stack, and whether its last turn was to the face.
  XLONG GetCard(XLONG card);
  XLONG ShowsFace(XLONG card) const { return card >= 0 && card < CARDS && faceUp[card]; }
  XLONG GetTurnDelay() const { return turnDelay; }
  XLONG GetTurnsStarted() const { return turnsStarted; }
  CCardTable3D& GetTable() { return table; }

private:
  struct SParams {
    double pos[3][3] = {};  // the middle card in the left, middle and right windows
    double offset[3] = {};
    XLONG cardWidth = 0, cardHeight = 0;
    double cardX = 0, cardY = 0;
    XLONG turnSpeed = 1;
    double camera[6] = {};
    double hfov = 0, vfov = 0;
    XLONG turnDelay = 100;
    XLONG tilt = 0;
    XLONG defaultTurn = 0;
  };
  XLONG ReadParams(CResData* res);
  XLONG BuildMoves();
  // The window index (0 left, 1 middle, 2 right) of a position; -1 hidden.
  static XLONG WindowOf(XLONG position);
  void StartTurn(const XLONG cards[CARDS], XLONG animate, XLONG setFaces);
  void TurnNext();
  void EndTurn();
  // Card c's stack holds `value` (a new card object).
  XLONG PutCard(XLONG c, XLONG value);
  CMoveList* List(XLONG c, XLONG window, XLONG which);
  CObject3D* Card(XLONG c);
  // The table's background over the card's last picture (grown by 2 pixels).
  void Erase(CObject3D* card);
  // Erased, and marked to be drawn into the persistent layer by the next render.
  void Bake(CObject3D* card);

  CDrawpokerCardsOwner* owner;
  SParams p;
  CCardTable3D table;
  CMove3D moves[3][CARDS][2];
  CMoveList lists[3][CARDS][2];
  XLONG position = POS_HIDDEN;
  XLONG drawn[CARDS] = {};
  XLONG faceUp[CARDS] = {};
  XLONG hold[CARDS] = {};
  XLONG kept[CARDS] = {};  // held cards the running turn to the faces leaves lying
  XLONG started = 0;  // a first request came (it only marks the cards without DefaultTurn)
  XLONG turning = 0, next = 0, turnAnimate = 0, turnFaces = 0;
  XLONG pendingCards[CARDS] = {};
  XLONG hasPending = 0;
  XLONG pendingHold[CARDS] = {};
  XLONG hasPendingHold = 0;
  XLONG timerOn = 0;
  XLONG turnDelay = 100;
  XLONG turnsStarted = 0;  // card turns begun, for tests
  XLONG moving[CARDS] = {};  // a turn of the card runs
  XLONG turnWindow[CARDS] = {}, turnWhich[CARDS] = {};
  XLONG needRender = 0;
};
