#pragma once
// A bot on the blackjack table: one user on every seat, 10.00 a seat each round, no insurance,
// and the best action of the tests' own strategy at every decision. It reads the table's state
// directly and answers through the callbacks, once per decision.
#include <map>
#include <vector>

#include "corvex/tests/blackjack/bj_fixture.h"
#include "corvex/tests/blackjack/bj_math.h"

// The count of rounds: $<variable> when set, else `fallback`.
inline long RoundsFromEnvironment(const char* variable, long fallback) {
  const char* text = getenv(variable);
  const long n = text ? strtol(text, nullptr, 10) : 0;
  return n > 0 ? n : fallback;
}

class CBlackJackBot {
public:
  CBlackJackBot(CTestBlackJackTable& t, std::vector<XLONG> s) : table(t), seats(std::move(s)) {}

  // Answers what the table waits for after the last turn.
  template <class BetFn, class ActFn, class InsureFn>
  void Step(BetFn bet, ActFn act, InsureFn insure) {
    using S = CServerTableBase;
    const bool betting = table.GetServerState() == S::STATE_BETS;
    if (betting) {
      for (XLONG seat : seats) {
        if (betSent[seat]) continue;
        bet(seat);
        betSent[seat] = true;
      }
      lastDecision = -1;
      return;
    }
    betSent.clear();
    if (table.GetServerState() != S::STATE_GAME) return;
    const XLONG state = table.GetGameState();
    if (state == CBlackJackServerTable::ROUND_COLLECT_INSURANCE) {
      for (XLONG seat : seats) {
        if (!table.IsBetting(seat) || table.Player(seat)->HasAnsweredInsurance() ||
            insuranceSent[seat])
          continue;
        insure(seat);
        insuranceSent[seat] = true;
      }
      return;
    }
    insuranceSent.clear();
    if (state != CBlackJackServerTable::ROUND_DECIDE) return;
    const XLONG seat = table.GetCurrentSeat();
    CBlackJackServerPlayer* p = table.Player(seat);
    if (!p) return;
    XLONG soft = 0, hard = 0;
    p->GetTotals(soft, hard);
    if (hard > 21) return;  // the table closes it by itself
    const XLONG key = seat * 10000 + p->GetCurrentHand() * 1000 + p->IsSplit() * 100 +
                      p->GetCardCount();
    if (key == lastDecision) return;
    lastDecision = key;
    bjmath::SHand hand;
    hand.hard = hard;
    hand.ace = soft != hard;
    hand.cards = p->GetCardCount();
    const XLONG* cards = p->Cards(p->IsSplit() && p->GetCurrentHand() == 2 ? 2 : 1);
    hand.first = BlackJackCardValue(cards[0]);
    hand.second = hand.cards > 1 ? BlackJackCardValue(cards[1]) : 0;
    hand.fromSplit = p->IsSplit();
    const int up = BlackJackCardValue(table.Player(CBlackJackServerTable::DEALER)->Cards(1)[0]);
    static constexpr XLONG kActions[] = {CBlackJackServerTable::ACTION_STAND,
                                         CBlackJackServerTable::ACTION_HIT,
                                         CBlackJackServerTable::ACTION_DOUBLE,
                                         CBlackJackServerTable::ACTION_SPLIT};
    act(seat, kActions[bjmath::BestAction(hand, up)]);
  }
private:
  CTestBlackJackTable& table;
  std::vector<XLONG> seats;
  std::map<XLONG, bool> betSent;
  std::map<XLONG, bool> insuranceSent;
  XLONG lastDecision = -1;
};

class BlackJackBotTest : public BlackJackTest {
protected:
  static constexpr XLONG kSeats[5] = {0, 1, 2, 3, 4};

  // The bot sits on every seat and plays `rounds` rounds: the net booked in each, and the net
  // of the result chunks it received when `chunkNet` is given.
  void Play(long rounds, CTableRandom& source, std::vector<XDOUBLE>& nets, XDOUBLE* chunkNet) {
    StartTable(0, &source);
    C& bot = AddClient("bot", 1e9);
    for (XLONG seat : kSeats) {
      bot.AllocateSlot(seat);
      Turn();
      ASSERT_EQ(table->Seat(seat)->userId, bot.User()) << LastError();
    }
    CBlackJackBot player(*table, std::vector<XLONG>(kSeats, kSeats + 5));
    // Only the chunks' count needs the file; a long run keeps the balance in the double.
    table->db->inMemory = chunkNet == nullptr;
    bool betting = false;
    XLONG stuck = 0;
    while (static_cast<long>(nets.size()) < rounds) {
      // Seconds apart while the bets come in (a second seat without one goes at 20 s left),
      // longer steps through the round's delays; every time-out there is 40 s or more.
      driver->stepMs = table->GetServerState() == CServerTableBase::STATE_BETS ? 1000 : 3000;
      ASSERT_EQ(Turn(), 1) << LastError();
      if (chunkNet) *chunkNet += ChunkNet(bot);
      bot.Forget();
      player.Step([&](XLONG seat) { Bet(bot, seat, 10.0); },
                  [&](XLONG seat, XLONG action) { Act(bot, seat, action); },
                  [&](XLONG seat) { Insure(bot, seat, 0); });
      const bool nowBetting = table->GetServerState() == CServerTableBase::STATE_BETS;
      if (nowBetting && !betting) {
        nets.push_back(table->db->Net());
        table->db->calls.clear();
        stuck = 0;
      }
      betting = nowBetting;
      ASSERT_LT(++stuck, 1000) << "no round ends";
    }
    // The first "round" is the opening bet phase.
    nets.erase(nets.begin());
    for (XLONG seat : kSeats) ASSERT_EQ(table->Seat(seat)->userId, bot.User());
  }

  // What the result chunks of the messages say was won and lost.
  static XDOUBLE ChunkNet(const C& c) {
    const std::vector<XDOUBLE> wins = Doubles(c, "TwentyonePlayerWin", "WinAmount");
    const std::vector<XLONG> conditions = Longs(c, "TwentyonePlayerWin", "WinCondition");
    const std::vector<XDOUBLE> bets = Doubles(c, "TwentyonePlayerWin", "Bet");
    const std::vector<XDOUBLE> bets2 = Doubles(c, "TwentyonePlayerWin", "BetHand2");
    const std::vector<XLONG> hands = Longs(c, "TwentyonePlayerWin", "Split");
    XDOUBLE net = 0.0;
    for (size_t i = 0; i < wins.size(); i++) {
      if (conditions[i] == CBlackJackServerPlayer::LOST)
        net -= hands[i] == 2 ? bets2[i] : bets[i];
      else
        net += wins[i];
    }
    return net;
  }
};
