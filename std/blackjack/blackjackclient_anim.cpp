// The blackjack client table's animation handler: the steps of the deal, the hands played and
// the pay-out, frame by frame, and how long a win is held.
#include <algorithm>

#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

// ---- The animations ----

XLONG CBlackJackClientTable::PayOut() {
  XLONG dx, dy;
  DealerPoint(dx, dy);
  for (XLONG s = 0; s < SEATS; s++) {
    CBlackJackHand& h = hands[s];
    if (h.blackjackPaid) continue;
    for (XLONG hand = 1; hand <= (h.split ? 2 : 1); hand++) {
      const XDOUBLE win = hand == 2 ? h.win2 : h.win1;
      const XLONG middle = h.split ? (hand == 2 ? 7 : 1) : 4;
      XLONG x, y;
      ChipPoint(s, middle, x, y);
      // A bust's stake went to the dealer with its cards: its circle is empty.
      const bool gone = h.resultShown[h.split ? hand : 0] != 0;
      // A push wins nothing and loses nothing: its stake stays for the player's tag.
      const bool lost = (hand == 2 ? h.condition2 : h.condition1) == HAND_LOST;
      if (win > 0) {
        MoveChips(win, dx, dy, x, y, {s, h.split ? hand : 0});
      } else if (lost && !gone && (hand == 2 ? h.betHand2 : h.bet) > 0) {
        MoveChips(hand == 2 ? h.betHand2 : h.bet, x, y, dx, dy);
        // The lost stake leaves the cloth with its move, a doubled one from both places, and
        // no rebuild of the piles brings it back.
        h.resultShown[h.split ? hand : 0] = 1;
        for (XLONG i = middle - 1; i <= middle + 1; i++) WipePile(s, i);
      }
    }
  }
  return 1;
}

XULONG CBlackJackClientTable::WinWaitMs() const {
  const XULONG step = glb && glb->updateTime ? glb->updateTime : CScene3D::DEFAULT_STEP_MS;
  // Never longer than the server waits before the next bets, or their time would be cut.
  return std::min(static_cast<XULONG>(std::max<XLONG>(scene.winWaitTime, 0)) * step,
                  blackjack::RESULT_HOLD_MS);
}

bool CBlackJackClientTable::Holding(XULONG since, XULONG ms) const {
  return !IsReconnecting() && xTimeDiff(since, xGetTime()) < ms;
}

XLONG CBlackJackClientTable::AnimHandler() {
  SkipPointerSteps();
  const TFeltFlush flush(*this);
  CCardTable3D& t = cardTable;
  auto step = [&] {
    t.StepMoves();
    t.Render();
  };
  switch (animationId) {
    case 1:
      step();
      if (t.IsMoving()) return 1;
      SettleCards();
      if (clearingPhase >= 1 && clearingPhase <= 3) {
        BeginAnimation(12 + clearingPhase);
        return 1;
      }
      // The dealer's cards are told as they come; a player's hand at his turn, and here only
      // after a double or while split aces are dealt, so the deal does not wait for every total.
      if (valueSeat == DEALER || afterDouble || splitAces) {
        // A doubled hand took its last card: its total is final.
        SayHandValue(valueSeat, valueSeat != DEALER && afterDouble);
        afterDouble = 0;
      } else if (valueSeat < SEATS && hands[valueSeat].Count() >= 2) {
        // A player's total shows as soon as his cards lie, unspoken: it is told at his turn, and
        // the deal does not wait for it.
        TBlackJackHandValue unsaid{};
        ShowHandValue(valueSeat, false, unsaid);
      }
      if (sayAfter) {
        sayAfter = 0;
        BeginAnimation(12);
        return 1;
      }
      EndAnimation();
      return 1;
    case 2:
      PayOut();
      // The chips fly: the cash under the pictures takes the booked results with them.
      for (XLONG s = 0; s < SEATS; s++) ShowBooked(s);
      UpdateCashDisplay();
      resultShownAt = xGetTime();
      BeginAnimation(21);
      return 1;
    case 21: {
      // The round's result stays in view, the dealer's hand and the totals with it, before the
      // cards are gathered.
      FlyChips();
      if (Holding(resultShownAt, WinWaitMs())) return 1;
      BeginGathering();
      return 1;
    }
    case 3: {
      XLONG s = activeSeat < SEATS ? activeSeat : 0;
      for (XLONG k = 0; k < SEATS; k++)
        if (hands[k].win1 > 0 && !hands[k].blackjackPaid && hands[k].condition1 == HAND_BLACKJACK)
          s = k;
      // The blackjack is paid from the seat's hand-out point to its bet.
      XLONG x, y, fx, fy;
      ChipPoint(s, 4, x, y);
      ScreenPoint(scene.HandoutPoint(s, 0), fx, fy);
      MoveChips(hands[s].win1, fx, fy, x, y, {s, 0});
      hands[s].blackjackPaid = 1;
      ShowBooked(s);
      UpdateCashDisplay();
      activeSeat = s;
      SpotOff();
      handDoneAt = xGetTime();
      BeginAnimation(24);
      return 1;
    }
    case 24:
      // The blackjack's payment lands; its cards stay with its label and stake until the
      // round's gathering.
      FlyChips();
      if (ChipsFlying()) return 1;
      RebuildChips();
      EndAnimation();
      return 1;
    case 25:
      // With no hand left to settle, the dealer's final hand stays in view as a result does
      // before it is gathered, after a paid blackjack's cards.
      if (Holding(resultShownAt, WinWaitMs())) return 1;
      BeginGathering();
      return 1;
    case 4:
      if (!IsReconnecting() && tableSound.IsPlaying(35) && tableSound.PlayNextInSequence() == 0)
        return 1;
      BeginAnimation(5);
      return 1;
    case 5: {
      XLONG dx, dy;
      DealerPoint(dx, dy);
      for (XLONG s = 0; s < SEATS; s++) {
        CBlackJackHand& h = hands[s];
        if (!h.insured) continue;
        // A lost insurance leaves its pile for the dealer; a won one keeps its stake, and its win
        // is laid at its win place, both the player's at the gathering.
        XLONG x, y;
        if (hiddenCard >= 0) {
          ScreenPoint(scene.InsurancePoint(s, 1), x, y);
          MoveChips(h.insuranceWin, dx, dy, x, y, {s, INSURANCE_PLACE});
        } else {
          ScreenPoint(scene.InsurancePoint(s, 0), x, y);
          MoveChips(h.bet / 2, x, y, dx, dy);
          WipeInsurancePile(s);
        }
      }
      RebuildChips(1);
      pendingHidden = 0;
      UpdateCashDisplay();
      // The insurance's chips fly before the round goes on: a win lands at its place in view.
      if (ChipsFlying())
        BeginAnimation(17);
      else
        EndAnimation();
      return 1;
    }
    case 6:
    case 7:
      if (!IsReconnecting() && tableSound.IsPlaying(12)) return 1;
      if (scanStart) {
        scanStart = 0;
        if (!IsReconnecting())
          StartList(dummyCard, t.GetStack(DEALER)->GetMoveList(scene.maxCards + 2));
      }
      if (ScanFrame()) return 1;
      SettleCards();
      if (!IsReconnecting())
        StartList(dummyCard, t.GetStack(DEALER)->GetMoveList(scene.maxCards + 3));
      BeginAnimation(animationId == 6 ? 18 : 19);
      return 1;
    case 8:
      if (ScanFrame()) return 1;
      SettleDealer();
      PlaySample(35);
      BeginAnimation(4);
      return 1;
    case 9:
      if (ScanFrame()) return 1;
      SettleDealer();
      SayHandValue(DEALER);
      sequence[0] = 38, sequence[1] = 7, sequence[2] = -1;
      if (!IsReconnecting()) {
        played.push_back(38), played.push_back(7);
        tableSound.PlaySequence(sequence);
      }
      BeginAnimation(4);
      return 1;
    case 10:
      if (ScanFrame()) return 1;
      SettleDealer();
      EndAnimation();
      SayHandValue(DEALER);
      if (sayAfter) sayAfter = 0, BeginAnimation(12);
      return 1;
    case 11:
      if (ScanFrame()) return 1;
      SettleDealer();
      sequence[0] = 39, sequence[1] = -1;
      if (!IsReconnecting()) {
        played.push_back(39);
        tableSound.PlaySequence(sequence);
      }
      BeginAnimation(12);
      return 1;
    case 12:
      if (!IsReconnecting() && tableSound.IsSoundOn() && !tableSound.PlayNextInSequence()) return 1;
      EndAnimation();
      return 1;
    case 13:
    case 14:
    case 15: {
      XLONG done = 0;
      if (!GatherStep(animationId, done)) return 0;
      if (!done) return 1;
      if (animationId == 13) {
        clearingPhase = 2;
        BeginAnimation(14);
      } else if (animationId == 14) {
        clearingPhase = 0;
        BeginAnimation(20);
      } else {
        clearingPhase = 0;
        CBlackJackHand& h = hands[activeSeat < SEATS ? activeSeat : 0];
        h.currentHand = handDoneHand;
        const XLONG shown = h.resultShown[h.split ? handDoneHand : 0];
        betChanged = 1;
        if (shown && !h.blackjackPaid) {
          const XLONG middle = h.split ? (handDoneHand == 2 ? 7 : 1) : 4;
          XLONG x, y, dx, dy;
          ChipPoint(h.seat, middle, x, y);
          DealerPoint(dx, dy);
          MoveChips(handDoneHand == 2 ? h.betHand2 : h.bet, x, y, dx, dy);
          RebuildChips();
          BeginAnimation(17);
        } else {
          RebuildChips();
          EndAnimation();
        }
      }
      return 1;
    }
    case 16: {
      for (XLONG s = 0; s < SEATS; s++) {
        if (!refused[s]) continue;
        XLONG x, y, tx, ty;
        ChipPoint(s, 4, x, y);
        TagPoint(s, tx, ty);
        MoveChips(hands[s].bet, x, y, tx, ty);
        hands[s].bet = 0;
        refused[s] = 0;
        PlaySample(36);
      }
      betChanged = 1;
      RebuildChips();
      UpdatePlayers();
      EndAnimation();
      return 1;
    }
    case 17:
      FlyChips();
      if (!ChipsFlying()) EndAnimation();
      return 1;
    case 18:
    case 19: {
      if (ScanFrame()) return 1;
      SettleCards();
      const XLONG M = scene.maxCards;
      CCardStack3D* d = t.GetStack(DEALER);
      const XLONG card = animationId == 18 ? hiddenCard : scanCard;
      if (card < 0) {
        BeginAnimation(animationId == 18 ? 8 : 11);
        StartList(dummyCard, d->GetMoveList(M + 4));
      } else {
        d->AddCard(card);
        CObject3D* o = d->GetCard(d->GetNumCards());
        o->SetPosition(dummyCard->position.x, dummyCard->position.y, dummyCard->position.z);
        o->SetRotation(dummyCard->rotation.x, dummyCard->rotation.y, dummyCard->rotation.z);
        t.RemoveObject(dummyCard);
        hiddenShown = 1;
        // The dealer's blackjack ends every hand: each shows the total it ends on.
        ShowPlayedOutValues();
        BeginAnimation(animationId == 18 ? 9 : 10);
        StartList(o, d->GetMoveList(M + 5));
      }
      return 1;
    }
    case 23: {
      // A hand that ended early (a bust) stays on the felt long enough to read the card that
      // ended it, before its cards are gathered and its stake goes.
      if (Holding(handDoneAt, HAND_DONE_HOLD_MS)) return 1;
      CBlackJackHand& h = hands[activeSeat < SEATS ? activeSeat : 0];
      h.resultShown[h.split ? handDoneHand : 0] = 1;
      // Its total leaves with its cards: no "BUST!" stands over an empty place.
      if (activeSeat < SEATS) {
        const XLONG control = ValueControl(activeSeat);
        valueTexts[control - ID_VALUE][0] = 0;
        CopyControlText(dialog, control, "");
      }
      clearingPhase = 3;
      BeginAnimation(15);
      return 1;
    }
    case 22:
      FlyChips();
      if (!ChipsFlying()) BeginAnimation(20);
      return 1;
    case 20: {
      // Seat after seat, the chips still on the table leave the cloth for the player's tag, each
      // hand's stake and win as one pile from its middle place, an insurance's stake and win
      // from theirs.
      for (; handOutSeat < SEATS; handOutSeat++) {
        const XLONG s = handOutSeat;
        const XLONG from[5] = {1, 4, 7, 9, 10};
        XDOUBLE onTable[5] = {0, 0, 0, insurancePile[s], insuranceWinPile[s]};
        for (XLONG i = 0; i < 9; i++) onTable[i / 3] += pileAmount[s][i];
        WipePiles(s);
        hands[s].insured = 0;
        if (*std::max_element(onTable, onTable + 5) > 0) {
          XLONG tx, ty;
          TagPoint(s, tx, ty);
          for (XLONG k = 0; k < 5; k++) {
            XLONG x, y;
            PilePoint(s, from[k], x, y);
            MoveChips(onTable[k], x, y, tx, ty);
          }
          handOutSeat++;
          BeginAnimation(22);
          return 1;
        }
      }
      handOutSeat = 0;
      roundRunning = 0;
      EndAnimation();
      return 1;
    }
    default:
      EndAnimation();
      return 1;
  }
}
