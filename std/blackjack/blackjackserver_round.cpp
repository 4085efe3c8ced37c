// The blackjack round: the deal, insurance or the scan for an ace, naturals, each player's
// decisions, the dealer's hand and the settlement.
#include "corvex/core/error.h"
#include "corvex/core/timing.h"
#include "std/blackjack/blackjackserver.h"

namespace {
// Runs one blackjack round as a state machine: the host calls GameHandler repeatedly, and each
// call does the step for gameState, sets the next state and often asks for a delay or starts the
// table time-out. A round goes from the deal through insurance or the hole-card scan, the
// naturals, each betting seat's decisions from seat 4 down to 0, and the dealer's drawing, to
// settlement and ROUND_END, after which a new round starts. currentSeat, holeCard, cardsSent,
// handDoneSent and hand1Waits carry the round between calls. A step that waits for a client
// returns 1 without changing gameState, so the next call polls again. Cards are indices 0 to 51,
// and the steps test the index modulo 13, treating 0 as an ace.
constexpr const char* kGameHandler = "CBlackJackServerTable::GameHandler: ";
// A hand that ended before the round's end stays in view and is gathered before the next turn.
constexpr XLONG kHandShownMs =
    static_cast<XLONG>(blackjack::HAND_DONE_HOLD_MS + blackjack::HAND_GATHER_MS);
constexpr XLONG kResultHoldMs = static_cast<XLONG>(blackjack::RESULT_HOLD_MS);
constexpr XLONG kDealerSaysMs = static_cast<XLONG>(blackjack::DEALER_SAYS_MS);
}  // namespace

XLONG CBlackJackServerTable::GameHandler() {
  switch (gameState) {
    case ROUND_START:
      return StepStart();
    case ROUND_NEXT_PLAYER:
      return StepNextPlayer();
    case ROUND_DECIDE:
      return StepDecide();
    case ROUND_END:
      // gameState goes back to ROUND_START before the new round begins, so the next call deals
      // again.
      gameState = ROUND_START;
      // Every hand is settled: the seats kept for players who left go.
      ReleaseDepartedSeats();
      return StartNewRound();
    case ROUND_DEALER:
      return StepDealer();
    case ROUND_SETTLE:
      return StepSettle();
    case ROUND_OFFER_INSURANCE:
      return StepOfferInsurance();
    case ROUND_COLLECT_INSURANCE:
      return StepCollectInsurance();
    case ROUND_TEN_SCAN:
      // The ten scan is done in one call: its state, the scan packet, then a 2-second delay;
      // Send10Scan picks settlement or the naturals as the next state.
      if (!GameState(GS_RECV10SCAN, "TWENTYONERECV10SCAN")) return 0;
      if (!Send10Scan()) return xErrorTxt("CBlackJackServerTable::GameHandler: Send10Scan failed");
      return Delay(2000);
    case ROUND_BLACKJACKS:
      return StepBlackjacks();
    case ROUND_PLAYER_BLACKJACK:
      return StepPlayerBlackjack();
    case ROUND_HOLE_CARD:
      return StepHoleCard();
    default:
      return xErrorTxt("CBlackJackServerTable::GameHandler: Default case reached!");
  }
}

XLONG CBlackJackServerTable::GameState(XLONG state, const char* name) {
  // Returns 1 on success, otherwise the recorded error's result with the state's name.
  if (SendChangeGameState(state)) return 1;
  return xErrorf("%sSendChangeGameState %s failed", kGameHandler, name);
}

bool CBlackJackServerTable::AnyOpenHand() {
  for (XLONG i = 0; i < SEATS; i++)
    if (IsBetting(i) && Player(i)->GetFinalFlag() && !Player(i)->IsClosed()) return true;
  return false;
}

XLONG CBlackJackServerTable::CountFinalBets() {
  XLONG n = 0;
  for (XLONG i = 0; i < SEATS; i++)
    if (IsBetting(i)) n++;
  return n;
}

XLONG CBlackJackServerTable::NextBettingSeat(XLONG from) {
  // Scans strictly below `from`, so from DEALER it starts at seat 4: with seats 1 and 3 betting,
  // DEALER gives 3, 3 gives 1, and 1 gives DEALER, the end of the walk.
  for (XLONG i = from - 1; i >= 0; i--)
    if (IsBetting(i)) return i;
  return DEALER;
}

XLONG CBlackJackServerTable::DrawCard() {
  const XLONG card = shoe.Draw();
  // The error is recorded here, and callers stop on a negative card.
  return card < 0 ? xErrorTxt("CBlackJackServerTable: the shoe is empty") - 1 : card;
}

// ---- Messages ----

XLONG CBlackJackServerTable::SendCard(XLONG card, XLONG seat) {
  CBlackJackServerPlayer* p = Player(seat);
  // An out-of-range seat or card sends nothing and returns 0.
  if (!p || card < 0 || card > 51) return 0;
  CCommNode* node = GetTableNode();
  if (!node->SendInit()) return xErrorTxt("CBlackJackServerTable::SendCard: Can't init send");
  CKCBL* doc = &node->SendDocument();
  // A dealer card travels as a plain item. A seat card goes into that seat's player chunk with
  // Split 0 for an unsplit hand, otherwise the hand being played, 1 or 2.
  if (seat == DEALER) {
    if (!doc->NewItem("DealerCard", KLONG, card, KEND))
      return xErrorTxt("CBlackJackServerTable::SendCard: Can't add card to packet");
  } else {
    const XLONG hand = p->IsSplit() ? p->GetCurrentHand() : 0;
    if (!CTableBase::SendEnterPlayerData(doc, "Card", Seat(seat)->userId, seat))
      return xErrorTxt("CBlackJackServerTable::SendCard: Can't enter playerdata chunk");
    if (!doc->NewItem("Card", KLONG, card, KEND) || !doc->NewItem("Split", KLONG, hand, KEND))
      return xErrorTxt("CBlackJackServerTable::SendCard: Can't add card to packet");
    if (!CTableBase::SendExitPlayerData(doc))
      return xErrorTxt("CBlackJackServerTable::SendCard: Can't exit playerdata chunk");
  }
  if (!node->SendKCBLPacket()) return xErrorTxt("CBlackJackServerTable::SendCard: Can't send packet");
  // cardsSent counts only cards that went out, and the card joins the record only after its packet
  // did; AddCard's result is returned.
  cardsSent++;
  return p->AddCard(card);
}

XLONG CBlackJackServerTable::SendTurn(XLONG seat) {
  // The dealer has no turn, so DEALER returns 0.
  CBlackJackServerPlayer* p = seat < DEALER ? Player(seat) : nullptr;
  if (!p) return 0;
  CCommNode* node = GetTableNode();
  if (!node->SendInit()) return xErrorTxt("CBlackJackServerTable::SendTurn: Can't init send");
  CKCBL* doc = &node->SendDocument();
  if (!CTableBase::SendEnterPlayerData(doc, "Turn", Seat(seat)->userId, seat))
    return xErrorTxt("CBlackJackServerTable::SendTurn:Can't enter playerdata chunk");
  if (!doc->NewItem("Split", KLONG, p->IsSplit() ? p->GetCurrentHand() : 0, KEND))
    return xErrorTxt("CBlackJackServerTable::SendTurn:Can't add turn to packet");
  if (!CTableBase::SendExitPlayerData(doc))
    return xErrorTxt("CBlackJackServerTable::SendTurn:Can't exit playerdata chunk");
  if (!node->SendKCBLPacket()) return xErrorTxt("CBlackJackServerTable::SendTurn:Can't send packet");
  return 1;
}

XLONG CBlackJackServerTable::SendTimeOutTime(XLONG seconds) {
  CCommNode* node = GetTableNode();
  if (!node->SendInit())
    return xErrorTxt("CBlackJackServerTable::SendTimeOutTime: Can't init send");
  CKCBL& doc = node->SendDocument();
  if (!doc.NewItem("Command", KSTRING, "PlayerTimeOut", KEND))
    return xErrorTxt("CBlackJackServerTable::SendTimeOutTime: NewItem 'Command' failed");
  if (!doc.NewItem("TimeOut", KLONG, seconds, KEND))
    return xErrorTxt("CBlackJackServerTable::SendTimeOutTime: Can't add timeouttime to packet");
  // The server's clock goes with the seconds.
  if (!doc.NewItem("ServerTime", KLONG, static_cast<XLONG>(xGetTime()), KEND))
    return xErrorTxt("CBlackJackServerTable::SendTimeOutTime: Can't add servertime to packet");
  if (!node->SendKCBLPacket())
    return xErrorTxt("CBlackJackServerTable::SendTimeOutTime: Can't send packet");
  return 1;
}

XLONG CBlackJackServerTable::OpenDecision() {
  // The send results are not checked and the result is always 1. After a hit cardsSent is 1, so
  // with decisionTime 30 the clients are told 31 seconds and the table's time-out is 41000 ms.
  SendChangeGameState(GS_TURN);
  SendTurn(currentSeat);
  SendChangeGameState(GS_GETTIMEOUTTIME);
  SendTimeOutTime(cardsSent + decisionTime);
  SendChangeGameState(GS_DECIDE);
  SetTimeOut((cardsSent + decisionTime + 10) * 1000, KEEP_TOTAL);
  StartTimeOut();
  return 1;
}

// ---- States ----

XLONG CBlackJackServerTable::StepStart() {
  // With no open hand nothing is dealt and the round ends.
  if (!AnyOpenHand()) {
    gameState = ROUND_END;
    return 1;
  }
  shoe.Refill();
  // currentSeat at DEALER makes the naturals' walk start at seat 4.
  currentSeat = DEALER;
  hand1Waits = 0;
  if (!GameState(GS_STARTPLAY, "TWENTYONESTARTPLAY") || !GameState(GS_GETCARD, "TWENTYONEGETCARD"))
    return 0;
  cardsSent = 0;
  // Two passes deal one card to each betting seat from seat 4 down to 0; the dealer's up card
  // comes only after both passes.
  for (XLONG round = 0; round < 2; round++) {
    for (XLONG seat = SEATS - 1; seat >= 0; seat--) {
      if (!IsBetting(seat)) continue;
      const XLONG card = DrawCard();
      if (card < 0 || !SendCard(card, seat)) return 0;
    }
    // The clients show the dealer's face-down card between the two rounds.
    if (round == 0 && (!SendChangeGameState(GS_HIDDENCARD) || !GameState(GS_GETCARD, "TWENTYONEGETCARD")))
      return 0;
  }
  const XLONG up = DrawCard();
  if (up < 0 || !SendCard(up, DEALER)) return 0;
  // The hole card is drawn but not sent. It stays in holeCard until insurance pays, the scan finds
  // index 0, the dealer plays, or StepHoleCard shows it.
  holeCard = DrawCard();
  if (holeCard < 0) return 0;
  const XLONG index = up % 13;
  // Up-card index 0 offers insurance, 1 to 8 goes straight to the naturals, and 9 to 12 goes to
  // the ten scan.
  gameState = index == 0 ? ROUND_OFFER_INSURANCE : index < 9 ? ROUND_BLACKJACKS : ROUND_TEN_SCAN;
  // One second is allowed per card sent: with three betting seats, six seat cards and the up card
  // give 7000 ms.
  Delay(cardsSent * 1000);
  cardsSent = 0;
  return 1;
}

XLONG CBlackJackServerTable::StepOfferInsurance() {
  if (!GameState(GS_CLIENTPREPAREINSURANCE, "TWENTYONECLIENTPREPAREINSURANCE") ||
      !GameState(GS_GETTIMEOUTTIME, "TWENTYONEGETTIMEOUTTIME"))
    return 0;
  // The clients see decisionTime + 2 seconds, and the table waits 10 seconds more, decisionTime +
  // 12.
  if (!SendTimeOutTime(decisionTime + 2))
    return xErrorf("%sSendTimeOutTime TWENTYONEGETTIMEOUTTIME failed", kGameHandler);
  if (!GameState(GS_CLIENTINSURANCE, "TWENTYONECLIENTINSURANCE")) return 0;
  SetTimeOut((decisionTime + 12) * 1000, KEEP_TOTAL);
  StartTimeOut();
  gameState = ROUND_COLLECT_INSURANCE;
  return 1;
}

XLONG CBlackJackServerTable::StepCollectInsurance() {
  XLONG all = 0;
  if (!RecvInsurance(all)) return xErrorf("%sRecvInsurance failed", kGameHandler);
  // Until every seat has answered or the time is out, the state stays and the next call reads
  // again.
  if (!all) return 1;
  if (!GameState(GS_RECVINSURANCE, "TWENTYONERECVINSURANCE")) return 0;
  XLONG pays = 0;
  if (!CheckAndSendInsurance(pays)) return xErrorf("%sCheckAndSendInsurance failed", kGameHandler);
  // When insurance pays, the hole card joins the dealer's hand and the round goes straight to
  // settlement, with no naturals and no turns.
  if (pays) {
    Player(DEALER)->AddCard(holeCard);
    gameState = ROUND_SETTLE;
    return 1;
  }
  gameState = ROUND_BLACKJACKS;
  // The delay is one second per betting seat plus two.
  return Delay((CountFinalBets() + 2) * 1000);
}

XLONG CBlackJackServerTable::StepBlackjacks() {
  // One seat is looked at per call; a seat without a natural is passed on the next call, from
  // currentSeat.
  const XLONG seat = NextBettingSeat(currentSeat);
  if (seat == DEALER) {
    // After seat 0, currentSeat goes back to DEALER so the players' turns start again at seat 4.
    currentSeat = DEALER;
    gameState = ROUND_NEXT_PLAYER;
    return 1;
  }
  currentSeat = seat;
  if (!Player(seat)->HasBlackjack()) return 1;
  if (!GameState(GS_TURN, "TWENTYONETURN")) return 0;
  SendTurn(seat);
  gameState = ROUND_PLAYER_BLACKJACK;
  return 1;
}

XLONG CBlackJackServerTable::StepPlayerBlackjack() {
  // A restored round may name no seat here.
  if (!Seat(currentSeat)) {
    gameState = ROUND_BLACKJACKS;
    return 1;
  }
  if (!GameState(GS_PLAYERBLACKJACK, "TWENTYONEPLAYERBLACKJACK")) return 0;
  CCommNode* node = GetTableNode();
  if (!node->SendInit())
    return xErrorf("%sSendInit (TWENTYONESERVERPLAYERBLACKJACK) failed", kGameHandler);
  // Settled at once against a dealer who cannot have one: a natural pays 3 to 2.
  Player(currentSeat)->SendWin(22, 22, 3);
  if (!node->SendKCBLPacket())
    return xErrorf("%sSendKCBLPacket (TWENTYONESERVERPLAYERBLACKJACK) failed", kGameHandler);
  // Resetting the record and clearing betFlag takes the seat out of IsBetting for the rest of the
  // round, so it gets no turn and no second settlement.
  Player(currentSeat)->Reset();
  Seat(currentSeat)->betFlag = 0;
  gameState = ROUND_BLACKJACKS;
  return Delay(kHandShownMs);
}

XLONG CBlackJackServerTable::StepNextPlayer() {
  // When every hand is closed the dealer draws nothing; only his hole card is shown before
  // settlement.
  if (!AnyOpenHand()) {
    gameState = ROUND_HOLE_CARD;
    return 1;
  }
  const XLONG seat = NextBettingSeat(currentSeat);
  if (seat == DEALER) {
    gameState = ROUND_DEALER;
    return 1;
  }
  currentSeat = seat;
  SetThinkBubble(seat);
  SendThinkBubbles(0);
  if (!GameState(GS_TURN, "TWENTYONETURN")) return 0;
  SendTurn(seat);
  if (!GameState(GS_GETTIMEOUTTIME, "TWENTYONEGETTIMEOUTTIME")) return 0;
  if (!SendTimeOutTime(decisionTime))
    return xErrorf("%sSendTimeOutTime TWENTYONEGETTIMEOUTTIME failed", kGameHandler);
  if (!GameState(GS_DECIDE, "TWENTYONEDECIDE")) return 0;
  // As in OpenDecision, the table waits ten seconds longer than the clients are told.
  SetTimeOut((decisionTime + 10) * 1000, KEEP_TOTAL);
  StartTimeOut();
  gameState = ROUND_DECIDE;
  return 1;
}

XLONG CBlackJackServerTable::StepDecide() {
  CPlayerConnection* c = Seat(currentSeat);
  // A seat that emptied or stopped betting during its turn passes the turn on.
  if (!c || !c->IsTaken() || !IsBetting(currentSeat)) {
    hand1Waits = 0;
    gameState = ROUND_NEXT_PLAYER;
    return 1;
  }
  if (hand1Waits) {
    // The ended second hand was held and gathered: the first hand's turn starts now.
    hand1Waits = handDoneSent = 0;
    XLONG turnOver = 0;
    return GoToHand1(turnOver);
  }
  // A hard total above 21 leaves the action at ACTION_CLOSE, so a hand busted by a hit is closed
  // on the next call.
  XLONG soft = 0, hard = 0;
  Player(currentSeat)->GetTotals(soft, hard);
  XLONG action = ACTION_CLOSE;
  if (hard < 22 && IsDeparted(currentSeat)) {
    // A player who left stands on what he holds.
    action = ACTION_STAND;
  } else if (hard < 22) {
    XLONG received = 0;
    if (!GetClientAction(action, received))
      return xErrorTxt("CBlackJackServer::GameHandler: Couldn't get client's action");
    if (!received) {
      // With no action and time left, the state stays and the next call polls again.
      if (GetTimeLeft() >= 1) return 1;
      // A silent player is removed; his hand stands and is settled with the round.
      CrashUser(c->userId);
      action = ACTION_STAND;
    }
  }
  XLONG turnOver = 0;
  handDoneSent = 0;
  // handDoneSent is cleared first, so only a close by this action counts.
  PlayAction(action, turnOver);
  // A split's second hand ended with a close: the state stays ROUND_DECIDE, and after the delay
  // the branch above opens the first hand.
  if (hand1Waits) return Delay(kHandShownMs);
  // While the turn is not over, the seat keeps deciding on the next call.
  if (!turnOver) return 1;
  gameState = ROUND_NEXT_PLAYER;
  // The players see the ended hand and its gathering before the next turn's time starts.
  return handDoneSent ? Delay(kHandShownMs) : 1;
}

XLONG CBlackJackServerTable::StepDealer() {
  CBlackJackServerPlayer* dealer = Player(DEALER);
  XLONG soft = 0, hard = 0;
  dealer->GetTotals(soft, hard);
  // He stands on every 17, a soft one too; past 21 the aces count one.
  if (soft >= 17 && (soft <= 21 || hard >= 17)) {
    gameState = ROUND_SETTLE;
    return 1;
  }
  if (!GameState(GS_GETCARD, "TWENTYONEGETCARD")) return 0;
  // The dealer holds only his up card until here, so his first draw is the hole card and later
  // ones come from the shoe.
  const XLONG card = dealer->GetCardCount() == 1 ? holeCard : DrawCard();
  if (card < 0 || !SendCard(card, DEALER))
    return xErrorf("%sSendCard TWENTYONEPLAYDEALER failed", kGameHandler);
  return 1;
}

XLONG CBlackJackServerTable::StepHoleCard() {
  cardsSent = 0;
  if (!GameState(GS_GETCARD, "TWENTYONEGETCARD")) return 0;
  if (!SendCard(holeCard, DEALER))
    return xErrorf("%sSendCard TWENTYONEPLAYHIDDENCARDANDEND failed", kGameHandler);
  gameState = ROUND_SETTLE;
  return 1;
}

XLONG CBlackJackServerTable::StepSettle() {
  if (!GameState(GS_GETWIN, "TWENTYONEGETWIN")) return 0;
  // settledCards starts from zero for this settlement's delay.
  settledCards = 0;
  XLONG any = 0;
  if (!CheckAndSendWin(any)) return xErrorf("%sCheckAndSendWin failed", kGameHandler);
  // With no betting seat no win packet went out, so the clients are told to clear the dealer
  // instead.
  if (!any && !GameState(GS_NOPLAYERSCLEARDEALER, "TWENTYONENOPLAYERSCLEARDEALER")) return 0;
  gameState = ROUND_END;
  // The next bets open once the players have seen the dealer's cards turned and told, the result
  // held and the cards and chips gathered: their time is whole when they see it start.
  const XLONG dealerCards = Player(DEALER)->GetCardCount();
  // With 3 dealer cards, 2 betting seats and settledCards 4, the delay is ((3 + 2) * 5 + 4) * 200
  // = 5800 ms, plus 2 * kDealerSaysMs and kResultHoldMs.
  const XLONG told = dealerCards > 1 ? dealerCards - 1 : 0;
  return Delay(((dealerCards + CountFinalBets()) * 5 + settledCards) * 200 + told * kDealerSaysMs +
               kResultHoldMs);
}

// ---- Player input ----

XLONG CBlackJackServerTable::GetClientAction(XLONG& action, XLONG& received) {
  received = 0;
  CCommNode* node = GetTableNode();
  // This never blocks: with no data the action stays unreceived and the result is still 1, and a
  // packet that fails to read is recorded and also returns 1.
  if (!node->IsDataAvailable()) return 1;
  if (!node->RecvKCBLPacket()) {
    xErrorTxt("CBlackJackServerTable::GetClientAction: RecvKCBLPacket failed");
    return 1;
  }
  ForEachChunk("TwentyonePlayerAction", [&](XLONG seat, XULONG user) {
    CPlayerConnection* c = Seat(seat);
    // Chunks for other seats, for other users or for non-playing seats are passed over and the
    // scan goes on; the last matching chunk's action is the one kept.
    if (seat != currentSeat || c->userId != user || !c->playing) return true;
    if (!node->RecvDocument().GetItem("Action", KLONG, &action, KEND)) {
      xErrorTxt("CBlackJackServerTable::GetClientAction: Couldn't get action data from client");
      CrashUser(user);
      return false;
    }
    received = 1;
    return true;
  });
  // The packet is freed whether or not an action was found.
  node->RecvKCBLFree();
  return 1;
}

XLONG CBlackJackServerTable::RecvInsurance(XLONG& allAnswered) {
  CCommNode* node = GetTableNode();
  if (node->IsDataAvailable()) {
    if (!node->RecvKCBLPacket()) return xErrorTxt("CBlackJackServer::RecvInsurance: RecvKCBLPacket failed");
    XLONG ok = 1;
    ForEachChunk("TwentyoneInsurance", [&](XLONG seat, XULONG user) {
      CPlayerConnection* c = Seat(seat);
      // Answers from users who do not hold the seat, from seats not betting, or from departed
      // seats are ignored.
      if (c->userId != user || !IsBetting(seat) || IsDeparted(seat)) return true;
      XLONG wanted = 0;
      if (!node->RecvDocument().GetItem("Insurance", KLONG, &wanted, KEND)) {
        xErrorTxt("CBlackJackServer::RecvInsurance: Couldn't get insurance data from client");
        CrashUser(user);
        return false;
      }
      // The answer goes out on the same node: the document read stays whole until freed.
      Player(seat)->SetInsurance(wanted);
      // Each accepted answer is echoed at once with the seat and whether it is insured. A failure
      // ends the scan, and the call returns 0 once the packet is freed.
      if (!node->SendInit()) {
        ok = xErrorTxt("CBlackJackServer::RecvInsurance: SendInit failed");
      } else if (!node->SendDocument().NewItem("Slot", KLONG, seat, KEND)) {
        ok = xErrorTxt("CBlackJackServer::RecvInsurance: NewItem 'slot' failed");
      } else if (!node->SendDocument().NewItem("Insurance", KLONG, Player(seat)->IsInsured(), KEND)) {
        ok = xErrorTxt("CBlackJackServer::RecvInsurance: NewItem 'Insurance' failed");
      } else if (!node->SendKCBLPacket()) {
        ok = xErrorTxt("CBlackJackServer::RecvInsurance: SendKCBLPacket failed");
      }
      return ok != 0;
    });
    node->RecvKCBLFree();
    if (!ok) return 0;
  }
  allAnswered = 1;
  // Each betting seat that has not answered keeps allAnswered at 0 while time is left; once the
  // time is out its user is removed, and the step goes on.
  for (XLONG i = 0; i < SEATS; i++) {
    // A player who left answers nothing: he has no insurance.
    if (!IsBetting(i) || Player(i)->HasAnsweredInsurance() || IsDeparted(i)) continue;
    if (GetTimeLeft() > 0) {
      allAnswered = 0;
      continue;
    }
    CrashUser(Seat(i)->userId);
  }
  return 1;
}

XLONG CBlackJackServerTable::Send10Scan() {
  CCommNode* node = GetTableNode();
  if (!node->SendInit()) return xErrorTxt("CBlackJackServer::Send10Scan: Can't init send");
  // Only a hole card of index 0 is shown; otherwise -1 goes out and the card stays hidden.
  const bool ace = holeCard % 13 == 0;
  if (!node->SendDocument().NewItem("ScanCard", KLONG, ace ? holeCard : -1, KEND))
    return xErrorTxt("CBlackJackServer::Send10Scan: NewItem 'ScanCard' failed");
  if (!node->SendKCBLPacket()) return xErrorTxt("CBlackJackServer::Send10Scan: Can't send packet");
  if (ace) {
    // A dealer blackjack: nobody acts.
    Player(DEALER)->AddCard(holeCard);
    gameState = ROUND_SETTLE;
  } else {
    gameState = ROUND_BLACKJACKS;
  }
  return 1;
}

XLONG CBlackJackServerTable::CheckAndSendInsurance(XLONG& pays) {
  // Insurance pays when the hole card's index is 9 to 12.
  pays = holeCard % 13 >= 9 ? 1 : 0;
  CCommNode* node = GetTableNode();
  if (!node->SendInit())
    return xErrorTxt("CBlackJackServerTable::CheckAndSendInsurance: Can't init send");
  // Every betting seat's insurance result goes into this one packet, and a seat that fails to
  // write returns before it is sent.
  for (XLONG i = 0; i < SEATS; i++)
    if (IsBetting(i) && !Player(i)->SendInsurance(pays)) return 0;
  if (!node->SendDocument().NewItem("Pays", KLONG, pays, KEND))
    return xErrorTxt("CBlackJackServerTable::CheckAndSendInsurance: NewItem 'Pays' failed");
  // The hole card is shown only when insurance pays.
  if (pays && !node->SendDocument().NewItem("Card", KLONG, holeCard, KEND))
    return xErrorTxt("CBlackJackServerTable::CheckAndSendInsurance: NewItem 'Card' failed");
  if (!node->SendKCBLPacket())
    return xErrorTxt("CBlackJackServerTable::CheckAndSendInsurance: Can't send packet");
  return 1;
}

XLONG CBlackJackServerTable::CheckAndSendWin(XLONG& anySent) {
  anySent = 0;
  CBlackJackServerPlayer* dealer = Player(DEALER);
  XLONG soft = 0, hard = 0;
  dealer->GetTotals(soft, hard);
  const XLONG cards = dealer->GetCardCount();
  CCommNode* node = GetTableNode();
  for (XLONG i = 0; i < SEATS; i++) {
    if (!IsBetting(i)) continue;
    // The packet is begun at the first betting seat only; with none, nothing is sent and anySent
    // stays 0.
    if (!anySent && !node->SendInit())
      return xErrorTxt("CBlackJackServerTable::CheckAndSendWin: Can't init send");
    anySent = 1;
    CBlackJackServerPlayer* p = Player(i);
    XLONG ok = 1;
    // Both hands and the insurance of a seat are one step of bookings.
    CDbBookingStep step(GetDatabase());
    // A split seat's second hand is settled first and its first hand after, leaving the current
    // hand at 1.
    if (p->IsSplit()) {
      p->SetCurrentHand(2);
      ok = p->SendWin(soft, hard, cards);
      p->SetCurrentHand(1);
    }
    if (!ok || !p->SendWin(soft, hard, cards))
      return xErrorTxt("CBlackJackServerTable::CheckAndSendWin: SendWin failed");
    // A failed commit is recorded and settlement goes on with the other seats; the packet still
    // goes out.
    if (!step.Commit()) {
      DrainDbErrors("CBlackJackServerTable::CheckAndSendWin: db call returned error:%s");
      xErrorf("CBlackJackServerTable::CheckAndSendWin: the bookings of seat %ld were not stored",
              static_cast<long>(i));
    }
  }
  if (anySent && !node->SendKCBLPacket())
    return xErrorTxt("CBlackJackServerTable::CheckAndSendWin:  Can't send packet");
  return 1;
}

// ---- Actions ----

XDOUBLE CBlackJackServerTable::AvailableMoney(XULONG userId) {
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  CDBConnBase* db = GetDatabase();
  // When the cash cannot be read it counts as 0, so the result is minus the stakes and doubles and
  // splits are refused. Cash 100 with stakes 30 gives 70.
  if (!db || !db->GetUserCash(userId, cash, result) || !result) {
    DrainDbErrors("CBlackJackServerTable::PlayAction: db call returned error:%s");
    cash = 0.0;
  }
  return cash - GetUserStake(userId);
}

XLONG CBlackJackServerTable::EndTurn(XLONG& turnOver) {
  ClearThinkBubble(currentSeat);
  SendThinkBubbles(0);
  turnOver = 1;
  return 1;
}

XLONG CBlackJackServerTable::GoToHand1(XLONG& turnOver) {
  turnOver = 0;
  // A second hand that ended early stays in view as a single hand does, before the first
  // hand's turn and its time.
  if (handDoneSent) {
    // StepDecide sees hand1Waits, waits out kHandShownMs and then calls back here with
    // handDoneSent cleared.
    hand1Waits = 1;
    return 1;
  }
  CBlackJackServerPlayer* p = Player(currentSeat);
  p->SetCurrentHand(1);
  // After a split, the first hand holds one card until here and gets its second card before its
  // turn opens.
  if (p->GetCardCount() < 2) {
    SendChangeGameState(GS_GETCARD);
    const XLONG card = DrawCard();
    if (card >= 0) SendCard(card, currentSeat);
  }
  turnOver = 0;
  return OpenDecision();
}

XLONG CBlackJackServerTable::PlayAction(XLONG action, XLONG& turnOver) {
  turnOver = 0;
  // An unknown action changes nothing and keeps the turn, so StepDecide polls again.
  if (action < ACTION_HIT || action > ACTION_SPLIT) return 1;
  // Cleared so that the time in OpenDecision counts only this action's cards.
  cardsSent = 0;
  CBlackJackServerPlayer* p = Player(currentSeat);
  CPlayerConnection* c = Seat(currentSeat);
  if (!p || !c) return 0;
  // The hand being played is taken before the action, which may move the seat to another hand.
  const bool onHand2 = p->IsSplit() && p->GetCurrentHand() == 2;
  switch (action) {
    case ACTION_HIT: {
      // A hit never ends the turn, even past 21; StepDecide then sees the bust and closes the
      // hand.
      SendChangeGameState(GS_GETCARD);
      const XLONG card = DrawCard();
      if (card >= 0) SendCard(card, currentSeat);
      return OpenDecision();
    }
    case ACTION_CLOSE:
      SendChangeGameState(GS_HANDDONE);
      handDoneSent = 1;
      p->CloseHand();
      [[fallthrough]];
    case ACTION_STAND:
      return onHand2 ? GoToHand1(turnOver) : EndTurn(turnOver);
    case ACTION_DOUBLE: {
      // A double the record refuses acts as a stand.
      if (!p->CanDouble()) return onHand2 ? GoToHand1(turnOver) : EndTurn(turnOver);
      // The user must cover the hand's bet once more, so a hand bet of 10 needs 10 available. If
      // the user cannot, no card is drawn and the bet stays, but the hand still ends as if
      // doubled.
      if (AvailableMoney(c->userId) >= p->GetHandBet()) {
        SendChangeGameState(GS_DOUBLE);
        SendChangeGameState(GS_GETCARD);
        const XLONG card = DrawCard();
        if (card >= 0) SendCard(card, currentSeat);
        p->SetHandBet(p->GetHandBet() * 2);
        p->SetDoubled(onHand2 ? 2 : 1);
      }
      XLONG soft = 0, hard = 0;
      p->GetTotals(soft, hard);
      // A bust after the doubling card closes the hand as well as ending it.
      if (hard > 21) {
        SendChangeGameState(GS_HANDDONE);
        handDoneSent = 1;
        p->CloseHand();
      }
      if (onHand2) {
        ClearThinkBubble(currentSeat);
        return GoToHand1(turnOver);
      }
      return EndTurn(turnOver);
    }
    case ACTION_SPLIT: {
      // A split the record refuses, or one the user cannot cover with a second full bet, ends the
      // turn.
      if (!p->CanSplit() || AvailableMoney(c->userId) < p->GetBet()) return EndTurn(turnOver);
      p->SetBetHand2(p->GetBet());
      // The second hand is played first: it gets its card and the decision opens on it.
      const XLONG aces = p->Split();
      SendChangeGameState(GS_SPLIT);
      SendChangeGameState(GS_GETCARD);
      p->SetCurrentHand(2);
      XLONG card = DrawCard();
      if (card >= 0) SendCard(card, currentSeat);
      // When Split returns nonzero, each hand gets one card and the turn ends with no decisions.
      if (aces) {
        p->SetCurrentHand(1);
        card = DrawCard();
        if (card >= 0) SendCard(card, currentSeat);
        return EndTurn(turnOver);
      }
      return OpenDecision();
    }
  }
  return 1;
}
