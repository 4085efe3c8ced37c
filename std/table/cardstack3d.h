#pragma once
// A pile or hand of a 3D card table: its cards (values and objects) and one move list per card.
#include "corvex/core/llist.h"
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CCardTable3D;
class CMoveList;
class CObject3D;

class CCardStack3D {
public:
  explicit CCardStack3D(CCardTable3D* owner) : table(owner) {}
  ~CCardStack3D();
  CCardStack3D(const CCardStack3D&) = delete;
  CCardStack3D& operator=(const CCardStack3D&) = delete;

  // A card number (suit x 13 + value; 100 face down) as a new card object on top of the pile.
  XLONG AddCard(XLONG card);
  void RemoveLastCard();
  void Clear();
  // The top card's number; -1 when empty.
  XLONG GetLastCard();
  // 1-based; none (-1) when there is no such card.
  CObject3D* GetCard(XLONG index);
  XLONG GetCardValue(XLONG index);
  XLONG GetNumCards() const { return cards.GetNumNodes(); }
  // A new empty move list at the end (owned by the stack).
  CMoveList* AddMoveList();
  // 0-based; none beyond the last list.
  CMoveList* GetMoveList(XLONG index);
  XLONG GetNumMoveLists() const { return moveLists.GetNumNodes(); }
  // The screen rectangle of card `index` (1-based), or the union of all; 0 when there is none.
  XLONG GetCardRect(XLONG index, CRect& r);
  XLONG GetClipRect(CRect& r);
  CCardTable3D* GetTable() const { return table; }

private:
  struct TCard {
    XLONG value;
    CObject3D* object;
  };
  TCard* CardAt(XLONG index);

  CCardTable3D* table;
  CLList cards;      // TCard*, owned
  CLList moveLists;  // CMoveList*, owned
};
