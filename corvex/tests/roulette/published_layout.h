#pragma once
// The single-zero layout as published, written apart from the game's tables: which numbers each
// spot covers (the number grid's geometry, columns, dozens, low/high, even/odd, the standard red
// set) and its odds, plus this wheel's zero area, where the double-zero spots win only on the
// numbers they share with the wheel, but for the two beside 3, which the single zero takes.
#include <set>

#include "std/wheel/wheellayout.h"

struct PublishedLayout {
  std::set<XLONG> numbers[WHEEL_NUM_SPOTS];
  XULONG odds[WHEEL_NUM_SPOTS] = {};
};

// The grid: number 3r + c + 1 in row r (0-11), column c (0-2).
inline XLONG Cell(XLONG r, XLONG c) { return 3 * r + c + 1; }

inline PublishedLayout Published() {
  PublishedLayout cov;
  auto put = [&](XLONG spot, XULONG odds, std::set<XLONG> numbers) {
    cov.odds[spot] = odds;
    cov.numbers[spot] = std::move(numbers);
  };
  for (XLONG r = 0; r < 12; ++r) {
    const XLONG s = 32 + 12 * r;
    put(s, 35, {Cell(r, 0)});
    put(s + 1, 17, {Cell(r, 0), Cell(r, 1)});
    put(s + 2, 35, {Cell(r, 1)});
    put(s + 3, 17, {Cell(r, 1), Cell(r, 2)});
    put(s + 4, 35, {Cell(r, 2)});
    put(s + 5, 11, {Cell(r, 0), Cell(r, 1), Cell(r, 2)});
    if (r == 11) break;
    put(s + 6, 17, {Cell(r, 0), Cell(r + 1, 0)});
    put(s + 7, 8, {Cell(r, 0), Cell(r, 1), Cell(r + 1, 0), Cell(r + 1, 1)});
    put(s + 8, 17, {Cell(r, 1), Cell(r + 1, 1)});
    put(s + 9, 8, {Cell(r, 1), Cell(r, 2), Cell(r + 1, 1), Cell(r + 1, 2)});
    put(s + 10, 17, {Cell(r, 2), Cell(r + 1, 2)});
    std::set<XLONG> six;
    for (XLONG c = 0; c < 3; ++c) six.insert({Cell(r, c), Cell(r + 1, c)});
    put(s + 11, 5, six);
  }
  const std::set<XLONG> red = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (XLONG n = 1; n <= 36; ++n) {
    cov.numbers[170 + (n - 1) % 3].insert(n);
    cov.numbers[173 + (n - 1) / 12].insert(n);
    cov.numbers[n <= 18 ? 176 : 181].insert(n);
    cov.numbers[n % 2 == 0 ? 177 : 180].insert(n);
    cov.numbers[red.count(n) ? 178 : 179].insert(n);
  }
  for (XLONG s = 170; s < 176; ++s) cov.odds[s] = 2;
  for (XLONG s = 176; s < 182; ++s) cov.odds[s] = 1;
  // The zero area: the double-zero spots win on the numbers they share with this wheel; the two
  // beside 3 are the single zero's trio 0/2/3 and split 0/3 where the layout shows them.
  put(182, 35, {0});
  put(183, 17, {0});
  put(184, 35, {});
  put(185, 6, {0, 1, 2, 3});
  put(186, 17, {0, 1});
  put(187, 11, {0, 1, 2});
  put(188, 17, {0, 2});
  put(189, 11, {0, 2});
  put(190, 17, {2});
  put(191, 11, {0, 2, 3});
  put(192, 17, {0, 3});
  return cov;
}
