// The draws of a spin: the outcome, the reel stops that show it, the non-winning fill and the
// bonus. Every value comes from the table's source of chance.
#include "corvex/core/debug.h"
#include "corvex/core/error.h"
#include "std/reels/servermachine.h"

namespace {

// These are the six stops of the A, B and C classes, low and high. RandNonWin counts them so that
// a fully free fill never shows three of them.
bool IsPairStop(XLONG stop) {
  return stop == SLOT_STOP_A_LOW || stop == SLOT_STOP_A_HIGH || stop == SLOT_STOP_B_LOW ||
         stop == SLOT_STOP_B_HIGH || stop == SLOT_STOP_C_LOW || stop == SLOT_STOP_C_HIGH;
}

// Stops that only a winning or item outcome may show.
bool IsMarkedStop(XLONG stop) {
  return stop == SLOT_STOP_SINGLE_LOW || stop == SLOT_STOP_SINGLE_HIGH || stop == SLOT_STOP_ITEM ||
         stop == SLOT_STOP_LOSS;
}

// Pair classes in the order the mixed-pairs draw numbers them: 0 = B, 1 = A, 2 = C.
enum : XLONG { CLASS_B, CLASS_A, CLASS_C };

}  // namespace

XLONG CServerMachine::RandomizeMainSpin(XLONG coins) {
  // The draw lies below DRAW_RANGE, and OutcomeOf reads it in the column picked by coin value and
  // coins. Callers must have checked both first, as SpinClick and CalcReelPositions do.
  const XLONG draw = static_cast<XLONG>(table->SlotRand(TSlotTables::DRAW_RANGE));
  return tables.OutcomeOf(draw, SlotColumn(coinValueIndex, coins));
}

XLONG CServerMachine::randomizeBonusID(XLONG coins) {
  const XLONG column = SlotColumn(coinValueIndex, coins);
  // Each round draws afresh. After MAX_REDRAWS rounds with no positive id the result is -1, which
  // CalcReelPositions reports as an error.
  for (XLONG round = 0; round < MAX_REDRAWS; round++) {
    const XLONG draw = static_cast<XLONG>(table->SlotRand(TSlotTables::DRAW_RANGE));
    const XLONG id = tables.BonusIdOf(draw, column);
    if (id > 0) return id;
    // A 0 lies below every band: drawn again, so the collected items always pay.
    dprintf("\nFATAL ERROR: randvalue=%d (in CServerMachine::randomizeBonusID())\n\n", draw);
  }
  return -1;
}

XLONG CServerMachine::getBonusCoins(XLONG coins, XLONG bonusId) {
  // Ids above BONUS_IDS are logged. Ids below 1 and coin counts outside 1..MAX_COINS return 0
  // silently.
  if (bonusId > TSlotTables::BONUS_IDS) {
    dprintf("REELSSERVER: Unknown bonusID in CServerMachine::getBonusCoins.\n");
    return 0;
  }
  if (bonusId < 1 || coins < 1 || coins > TSlotTables::MAX_COINS) return 0;
  // Both indexes count from zero: bonus id 2 at 3 coins reads bonusCoins[1][2].
  return tables.bonusCoins[bonusId - 1][coins - 1];
}

XLONG CServerMachine::PairStop(XLONG pairClass) {
  static constexpr XLONG kLow[3] = {SLOT_STOP_B_LOW, SLOT_STOP_A_LOW, SLOT_STOP_C_LOW};
  static constexpr XLONG kHigh[3] = {SLOT_STOP_B_HIGH, SLOT_STOP_A_HIGH, SLOT_STOP_C_HIGH};
  // kLow and kHigh follow the class numbers of the enum above, so pairClass must be 0..2. A second
  // draw of 0 or 1 picks the low or the high stop.
  return table->SlotRand(2) == 1 ? kHigh[pairClass] : kLow[pairClass];
}

void CServerMachine::SetReels(XLONG* stops, XLONG freeReel, XLONG stop, XLONG flag) {
  for (XLONG reel = 0; reel < TSlotTables::REELS; reel++) {
    if (reel == freeReel) continue;
    stops[reel] = stop;
    // A flag of 0 also clears the reel's collected item, so a loss stop wipes what that reel held.
    items[reel] = flag;
  }
}

void CServerMachine::SetOneReel(XLONG* stops, XLONG stop, XLONG flag) {
  const XLONG reel = RandomReel();
  stops[reel] = stop;
  items[reel] = flag;
}

XLONG CServerMachine::RandNonWin(XLONG& stop1, XLONG& stop2, XLONG& stop3) {
  XLONG* stops[3] = {&stop1, &stop2, &stop3};
  // The reels are checked before any drawing. Only when no reel was fixed by the outcome is a
  // round rejected for three pair stops or three jackpot stops.
  const bool allFree = stop1 == -1 && stop2 == -1 && stop3 == -1;
  for (XLONG round = 0; round < MAX_REDRAWS; round++) {
    XLONG drawn[3];
    bool accept = true;
    XLONG pairs = 0;
    XLONG jackpots = 0;
    for (XLONG reel = 0; reel < 3; reel++) {
      drawn[reel] = *stops[reel];
      // A fixed stop is copied unchanged. A free one may take any of the STOPS values, and a
      // single marked stop rejects the whole round.
      if (*stops[reel] != -1) continue;
      drawn[reel] = static_cast<XLONG>(table->SlotRand(TSlotTables::STOPS));
      if (IsMarkedStop(drawn[reel])) accept = false;
      pairs += IsPairStop(drawn[reel]);
      jackpots += drawn[reel] == SLOT_STOP_JACKPOT;
    }
    if (allFree && (pairs == 3 || jackpots == 3)) accept = false;
    if (!accept) continue;
    // Stops are written back only for an accepted round, so a failed call leaves the fixed stops
    // and the -1 values untouched.
    for (XLONG reel = 0; reel < 3; reel++) *stops[reel] = drawn[reel];
    return 1;
  }
  return xErrorTxt("CServerMachine::RandNonWin(), no picture without a win was drawn!");
}

XLONG CServerMachine::CalcReelPositions(XLONG coins, TReelResult& out) {
  if (coins < 1 || coins > TSlotTables::MAX_COINS || coinValueIndex < 0 ||
      coinValueIndex >= TSlotTables::COIN_VALUES)
    return xErrorf("CServerMachine::CalcReelPositions(), no column for %d coins at coin value %d!",
                   coins, coinValueIndex);
  XLONG* stops = out.stops;
  // -1 marks a reel as free for RandNonWin. Each outcome case below fixes only the reels that show
  // its result.
  stops[0] = stops[1] = stops[2] = -1;
  out.megaJackpot = 0.0;
  out.winId = RandomizeMainSpin(coins);
  switch (out.winId) {
    case SLOT_ONE_SINGLE: {
      const XLONG reel = RandomReel();  // the reel is drawn before its stop
      stops[reel] = SinglePayStop();
      break;
    }
    case SLOT_TWO_SINGLE: {
      const XLONG freeReel = RandomReel();
      for (XLONG reel = 0; reel < 3; reel++)
        if (reel != freeReel) stops[reel] = SinglePayStop();
      break;
    }
    case SLOT_THREE_SINGLE:
      for (XLONG reel = 0; reel < 3; reel++) stops[reel] = SinglePayStop();
      break;
    case SLOT_MIXED_PAIRS: {
      XLONG classes[3];
      XLONG round = 0;
      // All three reels in one class is the picture of SLOT_THREE_B, A or C. Rounds therefore
      // repeat until at least two classes differ.
      do {
        if (++round > MAX_REDRAWS)
          return xErrorTxt("CServerMachine::CalcReelPositions(), no mixed pairs were drawn!");
        for (XLONG reel = 0; reel < 3; reel++) {
          classes[reel] = static_cast<XLONG>(table->SlotRand(3));
          stops[reel] = PairStop(classes[reel]);
        }
      } while (classes[0] == classes[1] && classes[1] == classes[2]);
      break;
    }
    case SLOT_THREE_B:
    case SLOT_THREE_A:
    case SLOT_THREE_C: {
      const XLONG pairClass = out.winId == SLOT_THREE_B   ? CLASS_B
                              : out.winId == SLOT_THREE_A ? CLASS_A
                                                          : CLASS_C;
      for (XLONG reel = 0; reel < 3; reel++) stops[reel] = PairStop(pairClass);
      break;
    }
    // Item outcomes set the flag on the reels they mark, and the loss outcomes below clear it
    // there.
    case SLOT_ONE_ITEM:
      SetOneReel(stops, SLOT_STOP_ITEM, 1);
      break;
    case SLOT_TWO_ITEMS:
      SetReels(stops, RandomReel(), SLOT_STOP_ITEM, 1);
      break;
    case SLOT_THREE_ITEMS:
      SetReels(stops, -1, SLOT_STOP_ITEM, 1);
      break;
    case SLOT_ONE_LOSS:
      SetOneReel(stops, SLOT_STOP_LOSS, 0);
      break;
    case SLOT_TWO_LOSSES:
      SetReels(stops, RandomReel(), SLOT_STOP_LOSS, 0);
      break;
    case SLOT_THREE_LOSSES:
      SetReels(stops, -1, SLOT_STOP_LOSS, 0);
      break;
    case SLOT_JACKPOT:
      stops[0] = stops[1] = stops[2] = SLOT_STOP_JACKPOT;
      // Only a spin with MAX_COINS coins wins the mega jackpot. The amount is the table's pool at
      // this moment.
      if (coins == TSlotTables::MAX_COINS) out.megaJackpot = table->GetMegaJPSize();
      break;
    default:
      break;
  }
  const XLONG row = TSlotTables::PayRowOf(out.winId);
  // A negative pay row pays nothing. Otherwise the column is coins - 1, so 3 coins read
  // pays[row][2].
  out.winCoins = row < 0 ? 0 : tables.pays[row][coins - 1];
  // The free reels are filled after the pay is set. A fill that never succeeds fails the whole
  // spin.
  if (!RandNonWin(stops[0], stops[1], stops[2])) return 0;

  out.bonusId = 0;
  out.bonusCoins = 0;
  // The flags checked here already include this spin's items, so the spin that completes the third
  // item pays the bonus at once. The flags are then cleared for a new round of collecting.
  if (items[0] && items[1] && items[2]) {
    out.bonusId = randomizeBonusID(coins);
    if (out.bonusId < 0)
      return xErrorTxt("CServerMachine::CalcReelPositions(), bonus randomizer failed!");
    out.bonusCoins = getBonusCoins(coins, out.bonusId);
    items[0] = items[1] = items[2] = 0;
  }
  return 1;
}
