#pragma once
// Optimal jacks-or-better play, counted exactly and apart from the game's own code: for a dealt
// hand, every one of its 32 holds is weighed over every draw from the 47 cards left.
//
// How: for every set S of at most four cards, the table holds how many of the 2,598,960 hands
// that contain S fall into each pay class. The hands that keep exactly the held cards H of a deal
// and none of its discards D are then, by inclusion-exclusion over D,
//   sum over T with H <= T <= deal of (-1)^|T - H| x hands containing T,
// one Moebius transform over the deal's 32 subsets.
#include <array>
#include <cstdint>
#include <vector>

namespace vp {

// Pay classes of a five-card hand (cards 0-51, suit x 13 + value, value 0 = ace).
enum Class {
  NOTHING,  // also any pair below jacks
  JACKS,    // a pair of jacks, queens, kings or aces
  TWOPAIRS,
  TRIPS,
  STRAIGHT,
  FLUSH,
  FULLHOUSE,
  QUADS,
  STRAIGHTFLUSH,
  ROYAL,
  NUM_CLASSES
};

// Coins paid per coin bet, by class (the bet is not returned on top).
using PayTable = std::array<int64_t, NUM_CLASSES>;

// Jacks or better as the casinos print it, and this machine's table at 1-4 and at 5 coins.
constexpr PayTable kJacks96 = {0, 1, 2, 3, 4, 6, 9, 25, 50, 800};
constexpr PayTable kJacks85 = {0, 1, 2, 3, 4, 5, 8, 25, 50, 800};
constexpr PayTable kOurs1to4 = {0, 1, 2, 3, 4, 5, 7, 20, 50, 250};
constexpr PayTable kOurs5 = {0, 1, 2, 3, 4, 5, 7, 20, 50, 1000};

Class ClassOf(const int cards[5]);

// An exact expectation: num / den coins per coin bet.
struct Expectation {
  int64_t num;
  int64_t den;
};

class Analyzer {
public:
  Analyzer();  // builds the table: a second or two

  // Final hands per class for each hold of `cards`; holds use the machine's flags (16 = card 1,
  // 8 = card 2, 4 = card 3, 2 = card 4, 1 = card 5).
  using HoldCounts = std::array<std::array<int64_t, NUM_CLASSES>, 32>;
  HoldCounts Counts(const int cards[5]) const;

  // The hold with the highest expectation; the lowest flags win a tie.
  static int BestHold(const HoldCounts& counts, const PayTable& pay, Expectation* best);

  // What one coin brings back under optimal play, over all 2,598,960 deals: its mean (the
  // return, a fraction of the bet) and its variance, for each pay table.
  struct Return {
    double mean;
    double variance;
  };
  std::vector<Return> OptimalReturn(const std::vector<PayTable>& tables) const;

private:
  std::vector<std::array<uint32_t, NUM_CLASSES>> table;
};

}  // namespace vp
