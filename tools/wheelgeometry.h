#pragma once
// The roulette table's one layout: where every betting spot of the single-zero layout lies on the
// 800 x 600 table, the single-zero wheel and its 37 pockets, the ball's paths, and the places of
// the result, history and win flights. wheelart draws the table picture, spot map and wheel from
// it and prints the coordinate arrays of xrs/wheel_main.xrs; the kit's tests check the script
// against it.
#include <array>
#include <cmath>

namespace wheelgeo {

constexpr int kSpots = 193;
constexpr int kFirstSpot = 32;

// The number grid: twelve columns of three numbers (1 at the bottom of the first column).
constexpr int kGridLeft = 120, kGridTop = 262, kCellW = 46, kCellH = 48, kColumns = 12, kRows = 3;
constexpr int kGridRight = kGridLeft + kColumns * kCellW, kGridBottom = kGridTop + kRows * kCellH;
constexpr int kZeroLeft = kGridLeft - 50;
constexpr int kColumnBetRight = kGridRight + 52;
constexpr int kDozenBottom = kGridBottom + 36, kEvenBottom = kDozenBottom + 46;
// A bet's chips lie on the middle of the place a click takes it from, so the chips of two bets
// never share a place: a number's on its cell's middle, a split's on the middle of its line, a
// box's (the zero, a column, a dozen, an even chance) on the box's middle. Every label stands
// clear of a chip on its own place and on its lines, and of a stack there, which grows upwards: a
// number in its cell's upper part, the zero's in its field's upper part, a column's and an even
// chance's at the box's foot (their words' tops kOutsideLabelUp above it), a dozen's in the left
// half of its box. A number's oval (kLabelY its middle below the cell's top, kLabelRY high each
// way) ends above its own chip, and its digits above a second chip and below the chips on the line
// above; a taller stack of its own climbs onto them, as the cell allows no more.
constexpr int kLabelY = 10, kOutsideLabelUp = 18;
constexpr double kLabelRY = 7.5;
constexpr int kZeroLabelY = kGridTop + 30;

// The wheel: its centre, the pockets' and the ball track's radii, the landing point's angle.
constexpr double kWheelX = 125, kWheelY = 128, kPocketR = 78, kTrackR = 100, kRimR = 110;
constexpr int kWheelCtrlX = 10, kWheelCtrlY = 13, kWheelSize = 230;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLandingAngle = -kPi / 2;  // the top of the wheel
constexpr int kPockets = 37;
constexpr double kPocketStep = 2 * kPi / kPockets;

// The single-zero wheel, clockwise from the zero: the standard order.
constexpr std::array<int, kPockets> kWheelOrder = {
    0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8,  23, 10,
    5,  24, 16, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
// The wheel picture's frame that shows the zero at the landing point; each frame turns the wheel
// one pocket clockwise.
constexpr int kZeroFrame = 9;

// The close view (control 135) and the result text (control 133) share one place. It shows the
// wheel at a slant, the landing point at its front: its rim, the ball's track, the pockets' ring
// and the rotor, as ellipses round one centre (x and y radii).
constexpr int kCloseX = 262, kCloseY = 16, kCloseW = 200, kCloseH = 130;
constexpr double kCloseCX = kCloseW / 2.0, kCloseCY = kCloseH / 2.0 + 10;
constexpr double kCloseRimRX = 90, kCloseRimRY = 44, kCloseTrackRX = 82, kCloseTrackRY = 39;
constexpr double kClosePocketOutRX = 72, kClosePocketOutRY = 33;
constexpr double kClosePocketInRX = 50, kClosePocketInRY = 23;
constexpr double kClosePocketRX = (kClosePocketOutRX + kClosePocketInRX) / 2;
constexpr double kClosePocketRY = (kClosePocketOutRY + kClosePocketInRY) / 2;
constexpr int kBigBall = 16;
constexpr int kHistoryX = 742, kHistoryY = 12, kHistoryW = 45, kHistoryH = 17 * 11;

inline int Red(int n) {
  static const int reds[] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (int r : reds)
    if (r == n) return 1;
  return 0;
}

// The spot's centre on the table, or (0, 0) for the double-zero spots this layout leaves out.
inline void SpotCentre(int spot, int& x, int& y) {
  x = y = 0;
  auto rowCentre = [](int r) { return kGridTop + (2 - r) * kCellH + kCellH / 2; };  // r 0: bottom
  auto rowLine = [](int r) { return kGridTop + (2 - r) * kCellH; };  // between r and r + 1
  if (spot >= 32 && spot <= 169) {
    const int k = (spot - 32) / 12, o = (spot - 32) % 12;
    const int cx = kGridLeft + k * kCellW + kCellW / 2, right = kGridLeft + (k + 1) * kCellW;
    static const int kPos[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5},
                                    {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};
    x = kPos[o][0] ? right : cx;
    // 0, 2, 4: the three rows' centres; 1, 3: the lines between them; 5: the grid's foot.
    const int what = kPos[o][1];
    if (what == 5)
      y = kGridBottom;
    else if (what % 2 == 0)
      y = rowCentre(what / 2);
    else
      y = rowLine(what / 2);
    return;
  }
  if (spot >= 170 && spot <= 172) {
    x = (kGridRight + kColumnBetRight) / 2;
    y = rowCentre(spot - 170);
  } else if (spot >= 173 && spot <= 175) {
    x = kGridLeft + (spot - 173) * 4 * kCellW + 2 * kCellW;
    y = (kGridBottom + kDozenBottom) / 2;
  } else if (spot >= 176 && spot <= 181) {
    x = kGridLeft + (spot - 176) * 2 * kCellW + kCellW;
    y = (kDozenBottom + kEvenBottom) / 2;
  } else if (spot == 182) {
    x = (kZeroLeft + kGridLeft) / 2;
    y = (kGridTop + kGridBottom) / 2;
  } else if ((spot >= 186 && spot <= 188) || spot == 191 || spot == 192) {
    // The zero's edge, bottom to top: 0/1, 0/1/2, 0/2, 0/2/3, 0/3.
    x = kGridLeft;
    y = spot == 186 ? rowCentre(0)
        : spot == 187 ? rowLine(0)
        : spot == 188 ? rowCentre(1)
        : spot == 191 ? rowLine(1)
                      : rowCentre(2);
  }
}

// How far either side of a grid line a click bets on the line: a split takes the whole line
// between its two numbers, a corner the crossing of two lines, a street or six line the foot of
// the grid, wherever along it the player clicks. The crossing's bet takes only the square of
// kCrossHalf round it, so a click on a split's line near its end stays the split's.
constexpr int kLineHalf = 8, kCrossHalf = 5;

// The bet on the grid's lines under (x, y): splits, corners, streets, six lines and the zero's
// neighbours; 0 off the lines.
inline int LineSpotAt(int x, int y) {
  if (x < kGridLeft - kLineHalf || x >= kGridRight || y < kGridTop ||
      y > kGridBottom + kLineHalf)
    return 0;
  // The nearest vertical line (0: the zero's edge) and horizontal line (0: the top, 3: the foot).
  const int j = (x - kGridLeft + kCellW / 2) / kCellW, i = (y - kGridTop + kCellH / 2) / kCellH;
  const int dx = std::abs(x - (kGridLeft + j * kCellW)), dy = std::abs(y - (kGridTop + i * kCellH));
  bool onColumnLine = dx <= kLineHalf && j < kColumns;
  bool onRowLine = dy <= kLineHalf && i > 0;
  if (onColumnLine && onRowLine && (dx > kCrossHalf || dy > kCrossHalf)) {
    // Near a crossing but off it: the nearer line's bet; the foot has no line down, the zero's
    // side no line across.
    if (y >= kGridBottom || (x >= kGridLeft && dy < dx))
      onColumnLine = false;
    else
      onRowLine = false;
  }
  // The column left of the vertical line, the cell's column and row (0 at the bottom).
  const int left = j - 1, k = std::min((x - kGridLeft) / kCellW, kColumns - 1);
  const int r = std::min(2 - (y - kGridTop) / kCellH, 2);
  if (j == 0 && onColumnLine && y < kGridBottom && !(onRowLine && i == 3)) {
    // The zero's edge: 0/1, 0/1/2, 0/2, 0/2/3 and 0/3.
    if (onRowLine) return i == 2 ? 187 : 191;
    static const int kBeside[3] = {186, 188, 192};
    return kBeside[r];
  }
  if (onRowLine && i == 3) {
    if (onColumnLine && j > 0) return 32 + 12 * left + 11;  // six line
    return x >= kGridLeft ? 32 + 12 * k + 5 : 0;             // street
  }
  if (y >= kGridBottom) return 0;
  if (onColumnLine && j > 0) {
    if (onRowLine) return 32 + 12 * left + (i == 2 ? 7 : 9);  // corner
    return 32 + 12 * left + 6 + 2 * r;                          // split across
  }
  if (onRowLine && x >= kGridLeft) return 32 + 12 * k + (i == 2 ? 1 : 3);  // split up
  return 0;
}

// The spot under the table point (x, y), 0 for none.
inline int SpotAt(int x, int y) {
  if (const int line = LineSpotAt(x, y)) return line;
  if (x >= kGridLeft && x < kGridRight && y >= kGridTop && y < kGridBottom) {
    const int k = (x - kGridLeft) / kCellW, r = 2 - (y - kGridTop) / kCellH;
    return 32 + 12 * k + 2 * r;
  }
  if (x >= kGridRight && x < kColumnBetRight && y >= kGridTop && y < kGridBottom)
    return 170 + (2 - (y - kGridTop) / kCellH);
  if (x >= kGridLeft && x < kGridRight && y >= kGridBottom && y < kDozenBottom)
    return 173 + (x - kGridLeft) / (4 * kCellW);
  if (x >= kGridLeft && x < kGridRight && y >= kDozenBottom && y < kEvenBottom)
    return 176 + (x - kGridLeft) / (2 * kCellW);
  if (x >= kZeroLeft && x < kGridLeft && y >= kGridTop && y < kGridBottom) return 182;
  return 0;
}

// The angle of pocket `order` (an index into kWheelOrder) in frame `frame` of the wheel.
inline double PocketAngle(int order, int frame) {
  return kLandingAngle + (order + frame - kZeroFrame) * kPocketStep;
}
// Where a number's pocket lies in kWheelOrder.
inline int OrderOf(int number) {
  for (int j = 0; j < kPockets; j++)
    if (kWheelOrder[j] == number) return j;
  return 0;
}
// The frame that shows a number's pocket at the landing point (the table W).
inline int FrameOf(int number) {
  return ((kZeroFrame - OrderOf(number)) % kPockets + kPockets) % kPockets;
}
inline double Wrap(double a) {
  while (a < 0) a += 2 * kPi;
  while (a >= 2 * kPi) a -= 2 * kPi;
  return a;
}

// The ball's paths, screen points of its centre.
inline void Point(double angle, double r, long& x, long& y) {
  x = std::lround(kWheelX + r * std::cos(angle));
  y = std::lround(kWheelY + r * std::sin(angle));
}
// The ball runs against the wheel: its angle falls.
constexpr double kDropTurn = kPi * 7 / 6;
inline void SpinPoint(int f, long& x, long& y) {
  Point(kLandingAngle + kDropTurn - f * 2 * kPi / 19, kTrackR, x, y);
}
inline void DropPoint(int f, long& x, long& y) {
  const double t = (f + 1) / 36.0;
  Point(kLandingAngle + kDropTurn * (1 - t), kTrackR + (kPocketR - kTrackR) * t, x, y);
}
// In the pocket that landed, f wheel frames after it stood at the landing point.
inline void AroundPoint(int f, long& x, long& y) {
  Point(kLandingAngle + f * kPocketStep, kPocketR, x, y);
}

// The close view's ball (its centre, in the view), as the table's wheel shows it: round the track
// while the little ball runs round the rim, falling towards the pockets with it, then its bounce
// into the pocket at the front (frames 0-8) and its last hops there (frames 9-11).
inline void ClosePoint(double angle, double rx, double ry, long& x, long& y) {
  // The landing point, the top of the table's wheel, is the front of the close view.
  x = std::lround(kCloseCX + rx * std::cos(angle + kPi));
  y = std::lround(kCloseCY + ry * std::sin(angle + kPi));
}
inline void CloseSpinPoint(int f, long& x, long& y) {
  ClosePoint(kLandingAngle + kDropTurn - f * 2 * kPi / 19, kCloseTrackRX, kCloseTrackRY, x, y);
}
inline void CloseDropPoint(int f, long& x, long& y) {
  const double t = (f + 1) / 36.0;
  ClosePoint(kLandingAngle + kDropTurn * (1 - t), kCloseTrackRX + (kClosePocketRX - kCloseTrackRX) * t,
             kCloseTrackRY + (kClosePocketRY - kCloseTrackRY) * t, x, y);
}
// The drop's place when the bounce starts: the countdown runs from 55 to 48 at two steps a count.
constexpr int kBounceFrom = 16;
inline void CloseBouncePoint(int k, long& x, long& y) {
  long x0, y0, x1, y1;
  CloseDropPoint(kBounceFrom, x0, y0);
  ClosePoint(kLandingAngle, kClosePocketRX, kClosePocketRY, x1, y1);
  if (k >= 9) {
    static const int kLast[3] = {4, 2, 0};
    x = x1, y = y1 - kLast[k - 9];
    return;
  }
  // Three hops, each lower, along the way from the track to the pocket.
  const double t = (k + 1) / 9.0;
  const double hop = 12 * (1 - t) * std::fabs(std::sin(3 * kPi * t));
  x = std::lround(x0 + (x1 - x0) * t);
  y = std::lround(y0 + (y1 - y0) * t - hop);
}

}  // namespace wheelgeo
