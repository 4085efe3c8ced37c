// The roulette layout as the table draws it into the persistent layer: the seats' chip stacks,
// the marker, the limit sign, the result texts, the history and the win flights.
#include <cmath>
#include <cstdio>
#include <string>

#include "std/main/dialogtext.h"
#include "std/table/tablepanel.h"
#include "std/wheel/wheelclient.h"
#include "std/wheel/wheellayout.h"

// Chip c of a spot is shifted left by stackOffsets[c % STACK_OFFSETS]. The pattern therefore
// repeats for stacks taller than the table, and the marker uses the same shift as the next chip
// would.
const XLONG CRouletteClientTable::stackOffsets[STACK_OFFSETS] = {
    1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0,
    0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0};

// DrawSpot visits the spot indices in this order. Later chips are copied over earlier ones, so
// this order decides which stacks cover which. RedrawSpots and ComposeLayoutInto both index due[]
// and the seats' tables with each entry.
const XLONG CRouletteClientTable::drawOrder[WHEEL_CARRIED_SPOTS] = {
    184, 192, 36,  42,  191, 48,  35,  190, 183, 54,  41,  189, 60,  47,  34,  188, 66,  53,  40,
    182, 72,  187, 59,  46,  78,  33,  65,  52,  84,  39,  71,  186, 58,  45,  90,  32,  77,  64,
    51,  96,  38,  83,  185, 70,  57,  102, 44,  89,  37,  76,  63,  108, 50,  95,  43,  82,  69,
    114, 56,  101, 49,  88,  120, 75,  62,  107, 55,  94,  81,  126, 68,  113, 61,  100, 132, 87,
    74,  119, 67,  106, 173, 138, 93,  80,  125, 73,  112, 144, 99,  86,  131, 79,  118, 105, 150,
    92,  137, 176, 85,  124, 156, 111, 98,  143, 91,  130, 117, 162, 104, 149, 97,  136, 168, 123,
    110, 155, 103, 142, 129, 116, 161, 109, 177, 148, 172, 135, 122, 167, 154, 115, 141, 174, 128,
    121, 160, 147, 134, 127, 166, 153, 140, 133, 178, 159, 146, 139, 171, 165, 152, 145, 158, 151,
    164, 157, 179, 163, 175, 170, 169, 180, 181};

namespace {
// The result is null when there is no glb, so every caller checks it before drawing.
CScreenBase* Screen() { return glb ? glb->activeScreen : nullptr; }
}  // namespace

// The persistent layer as the stacks' target: each chip is copied as DrawBitmapPersistent
// copies it, clipped by the screen's clip and the layer, but the area they cover is recorded
// once, since merging every chip of a full layout into the screen's lists costs several times
// the drawing itself.
struct CRouletteClientTable::TChipLayer {
  // A target is set up only when the screen's persistent flag is 1 and it has a persistent bitmap.
  // Otherwise usable stays false and every Draw returns at once.
  explicit TChipLayer(CScreenBase* s) : screen(s) {
    if (!screen || screen->persistentFlag != 1 || !screen->persistent) return;
    // Copies: Intersect normalises its operands in place.
    CRect clip = screen->clip;
    // The bounds become the screen's clip intersected with the persistent bitmap's own clip.
    Aim(screen->persistent, &clip);
  }
  // Into a bitmap of its own, the whole of it.
  explicit TChipLayer(CBitmap& b) : screen(nullptr) { Aim(&b, nullptr); }
  // The union of all copied chips, cut to the bounds, is reported as one persistent clear area. A
  // layer built on a plain bitmap has no screen and reports nothing. Callers put the layer in its
  // own block so that this happens before the clip is popped.
  ~TChipLayer() {
    CRect shown;
    if (screen && any && shown.Intersect(drawn, bounds))
      screen->AddClearAreaPersistent(shown.left, shown.top, shown.right, shown.bottom);
  }
  void Aim(CBitmap* b, CRect* clip) {
    layer = b;
    CRect whole = b->clip;
    // With a clip, an empty intersection makes the layer unusable. Without one, the bounds are the
    // whole bitmap's clip.
    usable = clip ? bounds.Intersect(*clip, whole) != 0 : (bounds = whole, true);
    if (!usable) return;
    target = b->GetBltBuffer();
    // Pointing the blit buffer at the bounds makes xBlt cut every chip to them.
    target.bounds = &bounds;
  }
  void Draw(CBitmap* bitmap, XLONG sx, XLONG sy, XLONG dx, XLONG dy, XLONG w, XLONG h) {
    if (!usable || !bitmap) return;
    // The layer is flagged as modified even when the depth check below drops the chip.
    layer->modified = 1;
    // The depth pairs CBitmap::Blt copies.
    if (layer->depth == 8 && bitmap->depth != 8) return;
    if (!xBlt(target, dx, dy, bitmap->GetBltBuffer(), sx, sy, w, h, 1, 0)) return;
    // The rectangle is inclusive: a 10 by 12 chip at (100, 50) records (100, 50) to (109, 61).
    CRect r(dx, dy, dx + w - 1, dy + h - 1);
    if (any) {
      // drawn is copied first so that Union does not read an operand it is writing into.
      CRect before = drawn;
      drawn.Union(before, r);
    } else {
      drawn = r;
      any = true;
    }
  }
  CScreenBase* screen;
  CBitmap* layer = nullptr;
  bool usable = false, any = false;
  CRect bounds, drawn;
  TBltBuffer target{};
};

// Numbers 0 and 37 map to the two zero spots. Numbers 1 to 36 lie on a grid of three per 12-spot
// step, two spots apart, and anything else gives 0. Example: n = 14 gives WHEEL_FIRST_SPOT + 12*4
// + 2*1.
XLONG CRouletteClientTable::StraightSpot(XLONG n) {
  if (n == 0) return WHEEL_FIRST_ZERO;
  if (n == 37) return WHEEL_DOUBLE_ZERO;
  if (n < 0 || n > 36) return 0;
  return WHEEL_FIRST_SPOT + 12 * ((n - 1) / 3) + 2 * ((n - 1) % 3);
}

// Restores the table picture over every clear area and forgets the shown layout's state. A later
// RedrawLayout therefore starts from nothing unless the state was saved first.
void CRouletteClientTable::ClearLayout() {
  CScreenBase* screen = Screen();
  if (!screen || !tablePicture) return;
  // The clear areas hold the layout and the seats' corners where the piles land.
  layoutWinning = 0;
  landedPiles.clear();
  for (const CRect& r : clearAreas)
    screen->DrawBitmapPersistent(tablePicture, r.left, r.top, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, 0, 0);
}

// Saves the winning flag and the landed piles before ClearLayout wipes them. It then redraws every
// spot from the same table, with the marker due only if the winning table was shown, and puts the
// piles back.
void CRouletteClientTable::RedrawLayout() {
  const XLONG winning = layoutWinning;
  const std::vector<TLandedPile> piles = landedPiles;
  ClearLayout();
  markerDue = winning;
  // RedrawSpots returns at once unless redrawNeeded is set, and it clears the flag itself.
  redrawNeeded = 1;
  RedrawSpots(-1, winning);
  // DrawSpot zeroes markerDue through its reference once the marker is drawn. Clearing it here
  // also covers a pass that never reached the winning spot.
  markerDue = 0;
  CChipStack pile;
  pile.SetChipSize(chipW, chipH);
  // Restored piles appear at once, with no fall animation.
  pile.SetAnimate(0);
  for (const TLandedPile& p : piles) {
    pile.SetChipBitmap(smallChips[p.seat]);
    pile.Draw(p.amount, p.x, p.y);
  }
  // ClearLayout emptied the list and pile.Draw adds nothing to it, so the saved copy is put back.
  landedPiles = piles;
}

// A negative spot redraws every spot. A spot in range restores a chip-wide column of the picture
// around it and redraws each spot whose x falls near that column, under a pushed clip. Any other
// spot draws nothing but still uses up redrawNeeded.
void CRouletteClientTable::RedrawSpots(XLONG spot, XLONG fromWinning) {
  if (!redrawNeeded) return;
  redrawNeeded = 0;
  CScreenBase* screen = Screen();
  if (!screen || !tablePicture || chipW < 1) return;
  // Half a chip plus one pixel: a 20 by 16 chip gives hx 11 and hy 9.
  const XLONG hx = chipW / 2 + 1, hy = chipH / 2 + 1;
  bool due[WHEEL_NUM_SPOTS] = {};
  bool clipped = false;
  if (spot < 0) {
    for (bool& d : due) d = true;
  } else if (spot >= WHEEL_FIRST_SPOT && spot < WHEEL_NUM_SPOTS) {
    const XLONG x0 = spotX[spot] - hx;
    XLONG y0 = spotY[spot] - hy;
    // Stacks rise 3 pixels per chip. The clip therefore reaches 150 pixels above y0, and the floor
    // at 150 keeps that top from going negative.
    if (y0 < 150) y0 = 150;
    screen->PushClip();
    screen->SetClip(x0, y0 - 150, x0 + 1 + chipW, y0 + 1 + chipH);
    clipped = true;
    screen->DrawBitmapPersistent(tablePicture, x0, 0, x0, 0, chipW + 1, y0 + chipH + 1, 0, 0);
    for (XLONG k = WHEEL_FIRST_SPOT; k < WHEEL_NUM_SPOTS; k++)
      due[k] = spotX[k] >= x0 - hx && spotX[k] <= x0 + hx + chipW;
  }
  const XLONG own = GetMySlot();
  {
    TChipLayer layer(screen);
    for (XLONG k : drawOrder)
      if (due[k]) DrawSpot(layer, k, fromWinning, own, markerDue);
  }
  if (clipped) screen->PopClip();
  // Only a redraw of every spot changes what the whole layout shows.
  if (spot < 0) layoutWinning = fromWinning;
}

XLONG CRouletteClientTable::ComposeLayoutInto(CBitmap& out) {
  if (!tablePicture || out.width != tablePicture->width || out.height != tablePicture->height)
    return xErrorTxt("CRouletteClientTable::ComposeLayoutInto: no table picture of that size");
  if (!out.Blt(tablePicture, 0, 0, 0, 0, out.width, out.height, 0, 0, 0)) return 0;
  const XLONG own = GetMySlot();
  // A copy is passed because DrawSpot zeroes it after the marker, and layoutWinning must stay
  // unchanged.
  XLONG marking = layoutWinning;
  {
    TChipLayer layer(out);
    for (XLONG k : drawOrder) DrawSpot(layer, k, layoutWinning, own, marking);
  }
  CChipStack pile;
  pile.SetChipSize(chipW, chipH);
  for (const TLandedPile& p : landedPiles) {
    pile.SetChipBitmap(smallChips[p.seat]);
    if (!pile.Build(p.amount)) return 0;
    CBitmap* work = pile.GetWorkBitmap();
    // The pile bitmap's left edge sits at p.x minus half a chip. Its base sits at p.y + chipH/2,
    // and it rises by the stack's height from there.
    if (!out.Blt(work, 0, 0, p.x - chipW / 2, p.y + chipH / 2 - pile.GetStackHeight(),
                 work->width, work->height, 1, 0, 0))
      return 0;
  }
  return 1;
}

// Other seats are drawn first and the own seat last, so the player's chips lie on top. c counts
// chips across all seats of the spot, so each stack continues upward from the previous one.
void CRouletteClientTable::DrawSpot(TChipLayer& layer, XLONG spot, XLONG fromWinning,
                                    XLONG own, XLONG& marking) {
  // A spot this picture has no place for (the double zero's) shows nothing.
  if (!spotX[spot] && !spotY[spot]) return;
  XLONG c = 0;
  for (XLONG s = 0; s < SEATS; s++)
    if (s != own)
      DrawChipStack(layer, spot, s,
                    fromWinning ? seats[s].winningTable[spot] : seats[s].bets[spot], c);
  if (own >= 0 && own < SEATS)
    DrawChipStack(layer, spot, own,
                  fromWinning ? seats[own].winningTable[spot] : seats[own].bets[spot], c);
  // The marker goes on top of the stack at the drawn number's straight spot. Zeroing marking
  // limits it to one marker per pass.
  if (marking && spot == StraightSpot(number)) {
    if (marker)
      layer.Draw(marker, 0, 0, spotX[spot] - stackOffsets[c % STACK_OFFSETS] - markerOffsetX,
                 spotY[spot] - 3 * c - markerOffsetY, marker->width, marker->height);
    marking = 0;
  }
}

// Splits the amount greedily into 500, 100, 25, 5 and 1 chips, using strip frames 4 down to 0.
// Example: 137 gives one 100, one 25, two 5s and two 1s, which is six chips, and c rises by 6.
void CRouletteClientTable::DrawChipStack(TChipLayer& layer, XLONG spot, XLONG seat,
                                         XDOUBLE amount, XLONG& c) {
  CBitmap* strip = smallChips[seat];
  // Writing the test as !(amount >= 1) also rejects NaN.
  if (!strip || !(amount >= 1)) return;
  const XLONG hx = chipW / 2 + 1, hy = chipH / 2 + 1;
  // A stack never grows past what one spot can carry.
  XLONG left = static_cast<XLONG>(std::floor(std::fmin(amount, CBetChecker::MAX_SPOT_AMOUNT)));
  static const XLONG kValues[5] = {500, 100, 25, 5, 1};
  for (XLONG d = 0; d < 5; d++) {
    const XLONG frame = 4 - d;
    // Frames sit side by side in the strip, chipW + 1 pixels apart.
    for (XLONG n = left / kValues[d]; n > 0; n--, c++)
      layer.Draw(strip, frame * (chipW + 1), 0,
                 spotX[spot] - hx - stackOffsets[c % STACK_OFFSETS] + 1,
                 spotY[spot] - 3 * c - hy + 1, chipW, chipH);
    left %= kValues[d];
  }
}

// Copies the chosen sign frame into the table picture, so later restores from the picture keep the
// sign. It also copies the frame onto the screen's persistent layer.
void CRouletteClientTable::DrawBetSign() {
  CScreenBase* screen = Screen();
  if (!betSigns || betSign < 0 || betSign >= numBetSigns || betSignWidth < 1) return;
  const XLONG sx = betSign * betSignWidth;
  // A frame lying beyond the strip's width is not drawn.
  if (sx + betSignWidth > betSigns->width) return;
  if (tablePicture)
    tablePicture->Blt(betSigns, sx, 0, betSignX, betSignY, betSignWidth, betSigns->height, 0, 0, 0);
  if (screen)
    screen->DrawBitmapPersistent(betSigns, sx, 0, betSignX, betSignY, betSignWidth,
                                 betSigns->height, 0, 0);
}

void CRouletteClientTable::ShowBetTotal() {
  const XLONG seat = GetMySlot();
  if (seat < 0 || seat >= SEATS || !panel) return;
  panel->ShowCash(seats[seat].betTotal);
}

void CRouletteClientTable::FormatAmount(char* out, size_t size, const char* before,
                                        XDOUBLE amount, const char* after) {
  // Always prints two decimals after a dollar sign, so 12.5 becomes "$12.50"; output longer than
  // size is cut.
  snprintf(out, size, "%s$%.2f%s", before, amount, after);
}

// Sets each seat's win text, left empty for a zero win. It then builds the result text from the
// number's resource string and, for the own seat, its bet total, net win and amount received.
void CRouletteClientTable::ShowResult() {
  for (XLONG s = 0; s < SEATS; s++) {
    if (seats[s].win != 0)
      FormatAmount(winTexts[s], sizeof winTexts[s], "", seats[s].win, "");
    else
      winTexts[s][0] = 0;
    CopyControlText(dialog, ID_WIN + s, winTexts[s]);
  }
  // Each line is formatted on its own and added while it fits the control's buffer.
  std::string text = ResString(10100 + number);
  text += "\n";
  char line[64];
  const XLONG seat = GetMySlot();
  if (seat >= 0 && seat < SEATS) {
    const SWheelSeat& s = seats[seat];
    FormatAmount(line, sizeof line, "\nTotal Bet: ", s.betTotal, "\n");
    text += line;
    if (s.win != 0) {
      // What the round won is what came back beyond everything staked on it: a round whose
      // winning spots paid back less than all its spots cost was not won.
      const XDOUBLE net = s.win - s.betTotal;
      if (net > 0) {
        FormatAmount(line, sizeof line, "Player wins\x06 ", net, "");
        lastTickerText = line;
        ticker.AddText(line);
        FormatAmount(line, sizeof line, "You won: ", net, "\n");
        text += line;
      }
      FormatAmount(line, sizeof line, "Received: ", s.win, "\n");
      text += line;
    }
  }
  // Whatever does not fit resultText is cut off.
  snprintf(resultText, sizeof resultText, "%s", text.c_str());
  CopyControlText(dialog, ID_RESULT, resultText);
}

void CRouletteClientTable::ShowLastNumber() {
  // Nothing is shown until a number has been recorded.
  if (history[0] == HISTORY_EMPTY) return;
  snprintf(resultText, sizeof resultText, "%s\n", ResString(10100 + history[0]));
  CopyControlText(dialog, ID_RESULT, resultText);
}

void CRouletteClientTable::AddToHistory(XLONG n) {
  // Shifts the entries one place toward the end, dropping the oldest; index 0 holds the newest.
  for (XLONG r = HISTORY - 1; r > 0; r--) history[r] = history[r - 1];
  history[0] = n;
  DrawHistory();
}

// Restores the control's background from the table picture at the control's screen position. Each
// entry then fills one 11-pixel row of historyBitmap, with source cells 10 pixels apart in
// historyLed copied into 9-pixel columns. Example: 27, where WheelSpotWins is zero, copies (20,0)
// into column 0 and (70,0) into column 1.
void CRouletteClientTable::DrawHistory() {
  CControlBase* control = dialog ? dialog->GetCtrl(ID_HISTORY) : nullptr;
  if (!historyBitmap || !tablePicture || !control) return;
  XLONG wx = 0, wy = 0;
  dialog->GetPos(wx, wy);
  historyBitmap->Blt(tablePicture, wx + control->x, wy + control->y, 0, 0, historyBitmap->width,
                     historyBitmap->height, 0, 0, 0);
  auto cell = [this](XLONG sx, XLONG sy, XLONG column, XLONG row) {
    historyBitmap->Blt(historyLed, sx, sy, 9 * column, 11 * row, 9, 10, 0, 0, 0);
  };
  for (XLONG r = 0; r < HISTORY; r++) {
    const XLONG n = history[r];
    if (n == HISTORY_EMPTY || !historyLed) continue;
    // Zero uses column 2, and HISTORY_DOUBLE_ZERO repeats the same cell in column 3.
    if (n == 0 || n == HISTORY_DOUBLE_ZERO) {
      cell(100, 0, 2, r);
      if (n == HISTORY_DOUBLE_ZERO) cell(100, 0, 3, r);
    } else if (n > 0 && n < 37) {
      const bool red = WheelSpotWins(178, n) != 0;
      const XLONG row = red ? 11 : 0, first = red ? 3 : 0;
      if (n >= 10) cell(10 * (n / 10), row, first, r);
      cell(10 * (n % 10), row, first + 1, r);
    }
  }
  control->Validate();
}

// Called on each ANIM_PAY frame. It returns 0 while a flight runs and 1 once every seat is done,
// with paySeat back at 0. It returns -1 when a flight cannot start.
XLONG CRouletteClientTable::HandOut() {
  if (payStarted && !winStack.IsDone()) {
    winStack.Animate();
    if (!winStack.IsDone()) return 0;
    // The landed amount is recorded so that RedrawLayout and ComposeLayoutInto can draw the pile
    // again. Example: win 36 with a stake of 1 lands 35.
    landedPiles.push_back({paySeat, seats[paySeat].win - seats[paySeat].countedStake,
                           handoutX[paySeat], handoutY[paySeat]});
    paySeat++;
    payStarted = 0;
  }
  // Seats without a net win have nothing to fly.
  while (paySeat < SEATS && !(seats[paySeat].win - seats[paySeat].countedStake > 0)) paySeat++;
  if (paySeat >= SEATS) {
    paySeat = 0;
    return 1;
  }
  winStack.SetChipBitmap(smallChips[paySeat]);
  if (!winStack.StartMove(1, seats[paySeat].win - seats[paySeat].countedStake, dealerX, dealerY,
                          handoutX[paySeat], handoutY[paySeat]))
    return -1;
  payStarted = 1;
  winStack.Animate();
  return 0;
}
