// The blackjack client table's round: the game states the server announces, the packets it reads
// in them, the player's decisions and insurance answers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "std/blackjack/blackjackclient.h"
#include "std/table/tablepanel.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"

namespace {

// Wire values are checked before they index anything.
bool Card(XLONG c) { return c >= 0 && c <= 51; }
bool Amount(XDOUBLE a) { return std::isfinite(a) && a >= 0.0; }

}  // namespace

// A refused wire value: its item and value are named, and the game ends.
XLONG CBlackJackClientTable::Refuse(const char* item, double value) {
  // The text is kept in the member buffer refusal, cut to its size by snprintf, so Fail can append
  // it later. %g prints the value, so a card of 57 reads "refused Card 57". The readers return
  // whatever xErrorTxt gives back as their own failure.
  snprintf(refusal, sizeof refusal, "CBlackJackClientTable: refused %s %g", item, value);
  return xErrorTxt(refusal);
}

// A failing step of the game handler; a refused value it met stays named in the text.
XLONG CBlackJackClientTable::Fail(const char* text) {
  // Until a refusal has been written, the step's text goes out alone. After one, both are joined,
  // for example "RecvCard failed (CBlackJackClientTable: refused Split 3)".
  if (!refusal[0]) return xErrorTxt(text);
  return xErrorf("%s (%s)", text, refusal);
}

// A chunk from the table's own node is accepted outright. A chunk from any other node falls back
// to the base class's check on its user and seat.
bool CBlackJackClientTable::ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) {
  return node == GetTableNode() || CClientTableBase::ChunkAllowed(node, user, seat);
}

// Adds IsMine's result over every seat from 0 to SEATS-1. GS_GETTIMEOUTTIME uses the count to tell
// whether a pending insurance question concerns this client.
XLONG CBlackJackClientTable::MySeatCount() {
  XLONG n = 0;
  for (XLONG s = 0; s < SEATS; s++) n += IsMine(s);
  return n;
}

// activeSeat is compared with SEATS before IsMine is consulted. Any activeSeat at or past SEATS,
// such as the DEALER value set at round start, is never this client's turn.
XLONG CBlackJackClientTable::IsMyTurn() { return activeSeat < SEATS && IsMine(activeSeat); }

// ---- Readers ----

XLONG CBlackJackClientTable::RecvCard(XLONG& card, XLONG& seat, XLONG& split, XLONG& got) {
  // got stays 0 unless a complete, valid card is read. When TakeGamePacket returns 0 there is no
  // packet yet: the reader returns 1 with got 0, and GS_GETCARD simply tries again. A negative
  // value is a receive failure.
  got = 0;
  const XLONG a = TakeGamePacket(true);
  if (a <= 0) return a < 0 ? xErrorTxt("Recv KCBL Packet failed!") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG ok = 1;
  split = 0;
  // The dealer's card arrives as a top-level DealerCard item, read by index 0. A player's card
  // sits inside a player-data chunk tagged Card, which carries its seat and its split hand.
  if (xTableHasItem(doc, "DealerCard")) {
    seat = DEALER;
    if (!doc.GetLong(0, &card))
      ok = xErrorTxt("CBlackJackClientTable::RecvCard: GetItem DealerCard failed");
  } else {
    XULONG user = 0;
    // The cursor is set back to the main chunk's first item before the player chunk is looked for.
    doc.MainChunk();
    doc.FirstItem();
    // A successful enter that names no seat (seat < 0) gets its own message, apart from a failure
    // to enter.
    if (!RecvEnterPlayerData(node, seat, user, "Card") || seat < 0) {
      ok = seat < 0 ? xErrorTxt("Card chunk not found!")
                    : xErrorTxt("CBlackJackClientTable::RecvCard: Can't enter playerdata chunk");
    } else {
      // FirstItem runs before each GetItem, here and throughout this file, so every lookup starts
      // from the chunk's first item.
      doc.FirstItem();
      if (!doc.GetItem("Card", KLONG, &card, KEND))
        ok = xErrorTxt("CBlackJackClientTable::RecvCard: GetItem card failed");
      doc.FirstItem();
      if (ok && !doc.GetItem("Split", KLONG, &split, KEND))
        ok = xErrorTxt("CBlackJackClientTable::RecvCard: GetItem split failed");
      // Exit is tried even after a failed read, so the chunk nesting is always unwound. Its own
      // error replaces ok only when nothing failed before it.
      if (!RecvExitPlayerData(node) && ok)
        ok = xErrorTxt("CBlackJackClientTable::RecvCard: Can't exit playerdata chunk");
    }
  }
  // The document is freed before any value is checked. Every path after this line works only on
  // the local copies.
  node->RecvKCBLFree();
  if (!ok) return 0;
  // card must lie in 0..51. split must be 0 (no particular hand), 1 or 2 (a hand of a split pair).
  // A card of 52 or a split of 3 is refused, and its item is named in the error.
  if (!Card(card)) return Refuse(seat == DEALER ? "DealerCard" : "Card", card);
  if (split < 0 || split > 2) return Refuse("Split", split);
  // The hand must hold what it is dealt.
  if (hands[seat].Count() >= scene.maxCards)
    return Refuse(seat == DEALER ? "DealerCard" : "Card", card);
  // got 1 tells GS_GETCARD that a card is ready to hand to AnimCard.
  got = 1;
  return 1;
}

XLONG CBlackJackClientTable::RecvTurn(XLONG& seat, XLONG& split, XLONG& got) {
  got = 0;
  const XLONG a = TakeGamePacket(true);
  if (a <= 0) return a < 0 ? xErrorTxt("Recv KCBL Packet failed!") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG ok = 1;
  split = 0;
  if (xTableHasItem(doc, "DealerTurn")) {
    seat = DEALER;
    if (!doc.GetLong(0, &seat))
      ok = xErrorTxt("CBlackJackClientTable::RecvTurn: GetItem DealerTurn failed");
    // For the dealer, the item's presence is what counts. Whatever GetLong wrote into seat is
    // replaced by DEALER afterwards.
    seat = DEALER;
  } else {
    XULONG user = 0;
    doc.MainChunk();
    doc.FirstItem();
    // A failure to enter the chunk and a chunk without a seat are reported with different texts.
    if (!RecvEnterPlayerData(node, seat, user, "Turn")) {
      ok = xErrorTxt("CBlackJackClientTable::RecvTurn: Can't enter playerdata chunk");
    } else if (seat < 0) {
      ok = xErrorTxt("CBlackJackClientTable::RecvTurn: Turn was unspecified");
    } else {
      doc.FirstItem();
      if (!doc.GetItem("Split", KLONG, &split, KEND))
        ok = xErrorTxt("CBlackJackClientTable::RecvTurn: GetItem Split failed");
      if (!RecvExitPlayerData(node) && ok)
        ok = xErrorTxt("CBlackJackClientTable::RecvTurn: Can't exit playerdata chunk");
    }
  }
  node->RecvKCBLFree();
  if (!ok) return 0;
  // A split of 1 or 2 picks which hand of a split pair plays in GS_TURN. A split of 0 leaves the
  // seat's current hand as it is.
  if (split < 0 || split > 2) return Refuse("Split", split);
  got = 1;
  return 1;
}

XLONG CBlackJackClientTable::RecvWins(XLONG& got) {
  got = 0;
  const XLONG a = TakeGamePacket(true);
  if (a <= 0) return a < 0 ? xErrorTxt("Recv KCBL Packet failed!") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  // The packet holds one TwentyonePlayerWin chunk per settled hand. The loop enters them one after
  // another until a chunk names no seat or NextItem runs out.
  doc.MainChunk();
  doc.FirstItem();
  XLONG ok = 1;
  for (;;) {
    XLONG seat = -1;
    XULONG user = 0;
    if (!RecvEnterPlayerData(node, seat, user, "TwentyonePlayerWin")) {
      ok = xErrorTxt("Wrong data! (1)");
      break;
    }
    // An enter that succeeds but yields no seat ends the list normally, not as an error.
    if (seat < 0) break;
    XDOUBLE win = 0, bet = 0, bet2 = 0;
    XLONG condition = 0, split = 0;
    // The comma operator rewinds with FirstItem before each later lookup. Because && stops at the
    // first miss, read is false as soon as any of the five items is absent.
    const bool read = doc.GetItem("WinAmount", KDOUBLE, &win, KEND) &&
                      (doc.FirstItem(), doc.GetItem("WinCondition", KLONG, &condition, KEND)) &&
                      (doc.FirstItem(), doc.GetItem("Bet", KDOUBLE, &bet, KEND)) &&
                      (doc.FirstItem(), doc.GetItem("BetHand2", KDOUBLE, &bet2, KEND)) &&
                      (doc.FirstItem(), doc.GetItem("Split", KLONG, &split, KEND));
    // Exit runs whether or not the reads succeeded, so a bad chunk does not leave the cursor
    // nested.
    RecvExitPlayerData(node);
    if (!read) {
      ok = xErrorTxt("Wrong data! (2)");
      break;
    }
    // Each of the three amounts must be finite and not negative before anything is stored. The
    // first bad one is named, and the loop stops.
    if (!Amount(win)) {
      ok = Refuse("WinAmount", win);
      break;
    }
    if (!Amount(bet)) {
      ok = Refuse("Bet", bet);
      break;
    }
    if (!Amount(bet2)) {
      ok = Refuse("BetHand2", bet2);
      break;
    }
    if (split < 0 || split > 2) {
      ok = Refuse("Split", split);
      break;
    }
    // The two hands of a split pair arrive as separate chunks for the same seat. A split of 2
    // fills the second hand's win and condition; 0 or 1 fills the first. The bet fields are
    // overwritten by every chunk for the seat.
    CBlackJackHand& h = hands[seat];
    h.settled = 1;
    h.settledBet = bet;
    h.bet = bet;
    h.settledBetHand2 = bet2;
    if (split == 2) {
      h.win2 = win;
      h.condition2 = condition;
    } else {
      h.win1 = win;
      h.condition1 = condition;
    }
    // NextItem(0) moves on to the next chunk. A false return means the list is done.
    if (!doc.NextItem(0)) break;
  }
  node->RecvKCBLFree();
  // On failure got stays 0, but hands already filled by earlier chunks keep what was written to
  // them.
  if (!ok) return 0;
  got = 1;
  return 1;
}

XLONG CBlackJackClientTable::RecvInsuranceInfo() {
  const XLONG a = TakeGamePacket(true);
  if (a <= 0)
    return a < 0 ? xErrorTxt("CBlackJackClientTable::RecvInsuranceInfo: RecvKCBLPacket failed") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG seat = -1, flag = 0, ok = 1;
  doc.MainChunk();
  doc.FirstItem();
  // Slot names the seat whose answer the server has recorded. Insurance is nonzero when the
  // insurance was taken.
  if (!doc.GetItem("Slot", KLONG, &seat, KEND))
    ok = xErrorTxt("CBlackJackClientTable::RecvInsuranceInfo: Can't get player");
  doc.FirstItem();
  if (ok && !doc.GetItem("Insurance", KLONG, &flag, KEND))
    ok = xErrorTxt("CBlackJackClientTable::RecvInsuranceInfo: Can't get flag");
  node->RecvKCBLFree();
  if (!ok) return 0;
  // The seat is range-checked here, after the free and before it indexes hands, insurancePile or
  // the dialogs.
  if (seat < 0 || seat >= SEATS) return Refuse("Slot", seat);
  if (flag) {
    hands[seat].insured = 1;
    // Insurance costs half the main bet: a bet of 20 stakes 10. The same half is recorded in
    // insurancePile, and stakeOnTable is read from Staked only after insuranceStake is set, before
    // the chips are rebuilt.
    hands[seat].insuranceStake = hands[seat].bet / 2;
    hands[seat].stakeOnTable = hands[seat].Staked();
    insurancePile[seat] = hands[seat].bet / 2;
    RebuildChips(1);
    // The stake is the server's now: it leaves the player's cash as its chips go down, and the
    // panel's stake takes it with the bets.
    UpdateCashDisplay();
    if (!IsReconnecting()) ShowStake();
  }
  // The seat's dialog closes once the server confirms any answer, taken or declined, including
  // declines sent at the deadline by HandleInsurance.
  if (insuranceDialogs[seat]) insuranceDialogs[seat]->HideWindow();
  return 1;
}

XLONG CBlackJackClientTable::RecvInsuranceWin(XLONG& got) {
  got = 0;
  const XLONG a = TakeGamePacket(true);
  if (a <= 0) return a < 0 ? xErrorTxt("Recv KCBL Packet failed!") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  XLONG ok = 1;
  for (;;) {
    XLONG seat = -1;
    XULONG user = 0;
    // Same walk as RecvWins: one TwentyoneInsuranceWin chunk per seat, ending at a chunk with no
    // seat or at the last item.
    if (!RecvEnterPlayerData(node, seat, user, "TwentyoneInsuranceWin")) {
      ok = xErrorTxt("Wrong data! (3)");
      break;
    }
    if (seat < 0) break;
    XDOUBLE win = 0;
    const bool read = doc.GetItem("WinAmount", KDOUBLE, &win, KEND);
    RecvExitPlayerData(node);
    if (!read) {
      ok = xErrorTxt("Wrong data! (4)");
      break;
    }
    if (!Amount(win)) {
      ok = Refuse("WinAmount", win);
      break;
    }
    hands[seat].insuranceWin = win;
    if (!doc.NextItem(0)) break;
  }
  // After the per-seat wins, the main chunk's Pays item says whether the insurance paid. Only when
  // it did is a Card read from it.
  XLONG pays = 0, card = -1;
  if (ok) {
    doc.MainChunk();
    doc.FirstItem();
    if (!doc.GetItem("Pays", KLONG, &pays, KEND)) ok = xErrorTxt("Wrong data! (4)");
    doc.FirstItem();
    // The Card item is required only when pays is nonzero. A packet that does not pay may omit it.
    if (ok && pays && !doc.GetItem("Card", KLONG, &card, KEND)) ok = xErrorTxt("Wrong data! (4)");
  }
  node->RecvKCBLFree();
  if (!ok) return 0;
  // hiddenCard is -1 and pendingHidden 0 when nothing pays. A payout sets both, marking a card
  // that is still to be shown.
  if (pays && !Card(card)) return Refuse("Card", card);
  hiddenCard = pays ? card : -1;
  pendingHidden = pays ? 1 : 0;
  got = 1;
  return 1;
}

XLONG CBlackJackClientTable::Recv10scan(XLONG& got) {
  got = 0;
  const XLONG a = TakeGamePacket(true);
  if (a <= 0) return a < 0 ? xErrorTxt("Recv KCBL Packet failed!") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG card = -1;
  doc.MainChunk();
  doc.FirstItem();
  const bool read = doc.GetItem("ScanCard", KLONG, &card, KEND);
  node->RecvKCBLFree();
  if (!read) return xErrorTxt("Wrong data! (1)");
  // -1 passes as "no card". Any other value must be a real card in 0..51.
  if (card != -1 && !Card(card)) return Refuse("ScanCard", card);
  // scanCard changes only after the check, so a refused value never replaces the previous one.
  scanCard = card;
  got = 1;
  return 1;
}

XLONG CBlackJackClientTable::RecvTimeOut(XLONG& got) {
  got = 0;
  const XLONG a = TakeGamePacket(true);
  if (a <= 0)
    return a < 0 ? xErrorTxt("CBlackJackClientTable::RecvTimeOut: RecvKCBLPacket failed") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG timeOut = 0, serverTime = 0, ok = 1;
  doc.MainChunk();
  doc.FirstItem();
  if (!doc.GetItem("TimeOut", KLONG, &timeOut, KEND))
    ok = xErrorTxt("CBlackJackClientTable::RecvTimeOut: GetItem TimeOut failed");
  doc.FirstItem();
  if (ok && !doc.GetItem("ServerTime", KLONG, &serverTime, KEND))
    ok = xErrorTxt("CBlackJackClientTable::RecvTimeOut: GetItem ServerTime failed");
  node->RecvKCBLFree();
  if (!ok) return 0;
  // Seconds whose milliseconds fit a 32-bit number.
  if (timeOut < 0 || timeOut > 2147483) return Refuse("TimeOut", timeOut);
  // The range check above keeps this product within a 32-bit XLONG.
  const XLONG total = timeOut * 1000;
  // passed is the clock gap that timeDiff computes for serverTime. With no timeDiff, nothing
  // counts as passed.
  const XULONG passed = timeDiff ? timeDiff->GetTimeDiff(static_cast<XULONG>(serverTime)) : 0;
  // left is what remains of total, floored at 0. For example, TimeOut 15 gives a total of 15000;
  // if 3200 ms have passed, 11800 are left; if 20000 have passed, 0 are left.
  const XLONG left = passed >= static_cast<XULONG>(total) ? 0 : total - static_cast<XLONG>(passed);
  SetTimeOut(left, total);
  StartTimeOut();
  // The meter is given the elapsed part: 3200 of 15000 in the example above.
  SetTimeOutMeter(total, total - left);
  timeOutShown = 0;
  // got 2 flags less than five seconds left. GS_GETTIMEOUTTIME may then give up the seat.
  got = left < 5000 ? 2 : 1;
  return 1;
}

XLONG CBlackJackClientTable::RecvGameSpecData() {
  // Reads the player node's current document. It neither takes nor frees a packet, unlike the
  // table readers above.
  CKCBL& doc = GetPlayerNode()->RecvDocument();
  XDOUBLE lo = 0, hi = 0;
  doc.FirstItem();
  if (!doc.GetItem("MinTable", KDOUBLE, &lo, KEND))
    return xErrorTxt("CBlackJackClientTable::RecvGameSpecData: GetItem MinTable failed");
  doc.FirstItem();
  if (!doc.GetItem("MaxTable", KDOUBLE, &hi, KEND))
    return xErrorTxt("CBlackJackClientTable::RecvGameSpecData: GetItem MaxTable failed");
  if (!Amount(lo)) return Refuse("MinTable", lo);
  // The maximum must be a valid amount and at least the minimum. 5 and 500 pass; 500 and 5 are
  // refused, naming MaxTable.
  if (!Amount(hi) || lo > hi) return Refuse("MaxTable", hi);
  minTable = lo;
  maxTable = hi;
  // limitsKnown is set only after both checks pass, just before the seat chips are offered.
  limitsKnown = 1;
  OfferSeatChips();
  if (IsReconnecting() && clientState == STATE_BETTING) UpdateBetButton();
  return 1;
}

// ---- Senders ----

XLONG CBlackJackClientTable::SendAction(XLONG seat, XLONG action) {
  CCommNode* node = GetTableNode();
  CPlayerConnection* c = Seat(seat);
  // The seat must resolve to a connection, because its userId addresses the private chunk.
  if (!c || !node->SendInit())
    return xErrorTxt("CBlackJackClientTable::SendAction: Can't init send");
  CKCBL* doc = &node->SendDocument();
  // Each build step returns at its first failure with its own message. The packet is sent only
  // when every step succeeded.
  if (!SendEnterPrivatePlayerData(doc, "TwentyonePlayerAction", c->userId, seat))
    return xErrorTxt("CBlackJackClientTable::SendAction: Can't enter chunk");
  if (!doc->NewItem("Action", KLONG, action, KEND))
    return xErrorTxt("CBlackJackClientTable::SendAction: Can't add action to packet");
  if (!SendExitPlayerData(doc))
    return xErrorTxt("CBlackJackClientTable::SendAction: Can't exit chunk");
  if (!node->SendKCBLPacket())
    return xErrorTxt("CBlackJackClientTable::SendAction: Can't send packet");
  return 1;
}

XLONG CBlackJackClientTable::SendInsurance(XLONG seat, XLONG take) {
  CCommNode* node = GetTableNode();
  CPlayerConnection* c = Seat(seat);
  if (!c || !node->SendInit()) return xErrorTxt("Can't init send");
  CKCBL* doc = &node->SendDocument();
  if (!SendEnterPrivatePlayerData(doc, "TwentyoneInsurance", c->userId, seat))
    return xErrorTxt("Can't enter chunk");
  // take is sent as the Insurance value: 1 to take, 0 to decline.
  if (!doc->NewItem("Insurance", KLONG, take, KEND)) return xErrorTxt("Can't add action to packet");
  if (!SendExitPlayerData(doc)) return xErrorTxt("Can't exit chunk");
  if (!node->SendKCBLPacket()) return xErrorTxt("Can't send packet");
  return 1;
}

// ---- Controls ----

void CBlackJackClientTable::ActionButtons(XLONG on) {
  // Relies on ID_HIT through ID_DOUBLE being consecutive. OnControl maps the same range, in the
  // order hit, stand, split, double.
  for (XLONG id = ID_HIT; id <= ID_DOUBLE; id++) ::EnableControl(dialog, id, on);
}

void CBlackJackClientTable::SlideAction(XLONG in) {
  if (!actionWindow) return;
  // The move takes scene.panelFrames frames. x is actionX when the line is shown and ActionAwayX
  // when it is sent away; y stays at actionY.
  mover.MoveTo(actionWindow, in ? actionX : ActionAwayX(), actionY, scene.panelFrames);
}

XLONG CBlackJackClientTable::ActionAwayX() const {
  // The line rests just above the time meter and the buttons, as wide as the row under it, so a
  // slide up from below the screen would cross them while the player reaches for them. It comes
  // in from the right at its own height instead, over nothing but the table's rail. Its border
  // pixel stays off the screen too.
  return CTablePanel::SCREEN_WIDTH + 1;
}

void CBlackJackClientTable::ShowPanelPage(XLONG page) {
  CTablePanel* p = GetPanel();
  // Switches only when the panel is ready and showing another page, so calls made on every frame
  // do not restart a switch.
  if (p && p->IsReady() && p->GetPage() != page) p->SwitchPanels(page);
}

void CBlackJackClientTable::SlideSeatStrip(XLONG in) {
  // A slide under way goes on at its pace.
  if (stripShown == (in ? 1 : 0)) return;
  // stripShown changes before the null check, so the recorded state follows the request even when
  // no strip exists.
  stripShown = in ? 1 : 0;
  if (!seatStrip) return;
  XLONG x, y;
  seatStrip->GetPos(x, y);
  // Only y changes: the strip keeps its current x.
  mover.MoveTo(seatStrip, x, in ? seatStripY : SeatStripAwayY(), scene.panelFrames);
}

XLONG CBlackJackClientTable::SeatStripAwayY() const {
  // The strip stands over the tags at the top: it goes out of view above the window, so its
  // slides never cross the felt or the panel.
  XLONG w = 0, h = 0;
  if (seatStrip) seatStrip->GetSize(w, h);
  // A y of minus the strip's height puts its bottom edge at y 0. With no strip, h stays 0.
  return -h;
}

void CBlackJackClientTable::OnControl(XLONG dialogId, XLONG id) {
  PlayButtonSound();
  // Insurance dialogs are numbered INSURANCE_DIALOG plus the seat, so the seat is found by
  // subtraction.
  if (dialogId >= INSURANCE_DIALOG && dialogId < INSURANCE_DIALOG + SEATS) {
    const XLONG seat = dialogId - INSURANCE_DIALOG;
    // Ignored: controls other than take and decline, seats already answered, and seats that are
    // not this client's.
    if ((id != INSURANCE_TAKE && id != INSURANCE_DECLINE) || answered[seat] || !IsMine(seat))
      return;
    const XLONG take = id == INSURANCE_TAKE ? 1 : 0;
    // Half the stake must be free to insure it.
    if (take && FreeMoney(seat) < hands[seat].bet / 2) return;
    if (!SendInsurance(seat, take)) return;
    // answered is set only after a successful send, so a failed send leaves the dialog open for
    // another try.
    answered[seat] = 1;
    insuranceDialogs[seat]->HideWindow();
    return;
  }
  if (id >= ID_HIT && id <= ID_DOUBLE) {
    // A click outside this client's turn is dropped. The action is only queued in pendingAction;
    // Decide sends it through CarryOut.
    if (!IsMyTurn()) return;
    static const XLONG kAction[4] = {ACT_HIT, ACT_STAND, ACT_SPLIT, ACT_DOUBLE};
    pendingAction = kAction[id - ID_HIT];
  } else if (id == ID_REBET) {
    SetOldBet();
  } else if (id == ID_INFO_CLOSE) {
    // The info window is closed by moving it, not by hiding it.
    if (infoWindow) infoWindow->SetPos(0, 600);
  } else if (id == ID_QUIT) {
    UserWantsToQuit();
  } else if (id == ID_CLOSE_MSG) {
    SetMessageClosed();
  } else if (id >= ID_SEAT && id < ID_SEAT + SEATS) {
    // Seat buttons count from 0 at ID_SEAT, but the slot requested counts from 1: ID_SEAT+2 asks
    // for slot 3.
    SetWantToAllocSlot(id - ID_SEAT + 1);
  }
}

// ---- Decisions ----

XLONG CBlackJackClientTable::MayDouble(XLONG seat) {
  const CBlackJackHand& h = hands[seat];
  // The stake to match is betHand2 while a split pair is on its second hand, and the main bet
  // otherwise. For example, with money 100, 40 staked and a bet of 40, doubling is allowed; with a
  // bet of 70 it is not.
  const XDOUBLE stake = h.split && h.currentHand == 2 ? h.betHand2 : h.bet;
  return h.Count() == 2 && stake <= GetMoney(seat) - UserStake(seat);
}

XLONG CBlackJackClientTable::MaySplit(XLONG seat) {
  const CBlackJackHand& h = hands[seat];
  // A seat splits once only. A hand already split, or one without exactly two cards, cannot split.
  if (h.split || h.Count() != 2) return 0;
  XLONG cards[2];
  if (h.Cards(cards, 2) != 2) return 0;
  // The pair is judged by blackjack value, so two cards of equal value count as a pair. The main
  // bet must also be free a second time.
  return BlackJackCardValue(cards[0]) == BlackJackCardValue(cards[1]) &&
         h.bet <= GetMoney(seat) - UserStake(seat);
}

XLONG CBlackJackClientTable::Decide() {
  // GS_DECIDE calls this every frame. It does nothing when it is not this client's turn, or once
  // an action has gone out, until GS_TURN resets actionSent.
  if (!IsMyTurn() || actionSent) return 1;
  const XLONG left = GetTimeLeft();
  if (left >= 0) ShowTimeLeft(left);
  // When time runs out without a choice, the hand stands.
  if (left <= 0) pendingAction = ACT_STAND;
  XLONG soft, hard;
  hands[activeSeat].Totals(soft, hard);
  // The hand's totals overrule any click: a hard total over 21 is a bust, and 21 on either count
  // stands.
  if (hard > 21)
    pendingAction = ACT_BUST;
  else if (soft == 21 || hard == 21)
    pendingAction = ACT_STAND;
  // Hit and stand are enabled once per turn, and only while the hand can still take a card.
  if (!buttonsShown && hard < 21 && soft != 21) {
    ::EnableControl(dialog, ID_HIT, 1);
    ::EnableControl(dialog, ID_STAND, 1);
    buttonsShown = 1;
  }
  // Double and split are checked again every frame, since money and cards change. A control is
  // touched only when its state flips.
  const XLONG mayDouble = MayDouble(activeSeat), maySplit = MaySplit(activeSeat);
  if (mayDouble != doubleEnabled) ::EnableControl(dialog, ID_DOUBLE, doubleEnabled = mayDouble);
  if (maySplit != splitEnabled) ::EnableControl(dialog, ID_SPLIT, splitEnabled = maySplit);
  if (buttonsShown) SayActions();
  return CarryOut();
}

void CBlackJackClientTable::SayActions() {
  // The line names what the buttons offer, and nothing the hand does not allow.
  static const char* const kLine[4] = {"Your turn: hit or stand", "Your turn: hit, stand or split",
                                       "Your turn: hit, stand or double",
                                       "Your turn: hit, stand, split or double"};
  // The index adds 1 for split and 2 for double, so both together give 3, the line that names all
  // four actions.
  const char* line = kLine[(splitEnabled ? 1 : 0) + (doubleEnabled ? 2 : 0)];
  // The text is rewritten only when it differs, so the copy does not happen on every frame.
  if (strcmp(ControlText(actionWindow, ID_ACTION_LINE), line) != 0)
    CopyControlText(actionWindow, ID_ACTION_LINE, line);
}

XLONG CBlackJackClientTable::CarryOut() {
  if (pendingAction == ACT_NONE) return 1;
  const XLONG action = pendingAction;
  lastAction = action;
  // A bust is never sent as a packet, but it ends the turn locally just the same. A failed send
  // returns 0 and leaves pendingAction set.
  if (action != ACT_BUST && !SendAction(activeSeat, action)) return 0;
  // A split waits too: the server's turn for its second hand opens the next decision. Until
  // then the pair still shows whole, and no button may offer it again.
  actionSent = 1;
  pendingAction = ACT_NONE;
  ActionButtons(0);
  doubleEnabled = splitEnabled = 0;
  arrow.Stop();
  // The meter is set full again once the decision has gone out.
  SetTimeOutMeter(1, 1);
  // The hand's turn is over (a split plays on): the line goes with it.
  if (action != ACT_SPLIT) SlideAction(0);
  return 1;
}

XLONG CBlackJackClientTable::HandleInsurance() {
  // The server's info packet is read on every call, before insuranceDone is checked, so answers
  // keep being applied after this client is done.
  if (!RecvInsuranceInfo())
    return xErrorTxt("CBlackJackClientTable::HandleInsurance: RecvInsuranceInfo failed");
  if (insuranceDone) return 1;
  // Only on the first call: a dialog opens for each of this client's playing seats that holds a
  // bet.
  if (!insuranceStarted) {
    insuranceStarted = 1;
    for (XLONG s = 0; s < SEATS; s++) {
      CPlayerConnection* c = Seat(s);
      if (!IsMine(s) || !c->playing || hands[s].bet <= 0 || !insuranceDialogs[s]) continue;
      insuranceDialogs[s]->ShowWindow();
      ::EnableControl(insuranceDialogs[s], INSURANCE_TAKE, 1);
      ::EnableControl(insuranceDialogs[s], INSURANCE_DECLINE, 1);
    }
    // A total where a box now stands moves beside its cards.
    PlaceTotals();
    PlaySample(8);
  }
  // On each call, Take is disabled where money falls short of half the bet plus what is already
  // staked. For example, money 100, 95 staked and a bet of 20 need 10 but have only 5.
  for (XLONG s = 0; s < SEATS; s++)
    if (IsMine(s) && insuranceDialogs[s] && GetMoney(s) < hands[s].bet / 2 + UserStake(s))
      ::EnableControl(insuranceDialogs[s], INSURANCE_TAKE, 0);
  const XLONG left = GetTimeLeft();
  ShowTimeLeft(left < 0 ? 0 : left);
  // At the deadline, each unanswered seat of this client that is playing and holds a bet is sent a
  // decline. insuranceDone then stops any further prompting.
  if (left <= 0) {
    for (XLONG s = 0; s < SEATS; s++) {
      CPlayerConnection* c = Seat(s);
      if (!IsMine(s) || answered[s] || !c->playing || hands[s].bet <= 0) continue;
      if (!SendInsurance(s, 0))
        return xErrorTxt("CBlackJackClientTable::HandleInsurance: SendInsurance failed");
      answered[s] = 1;
      if (insuranceDialogs[s]) insuranceDialogs[s]->HideWindow();
    }
    insuranceDone = 1;
  }
  return 1;
}

// ---- The game states ----

XLONG CBlackJackClientTable::GameHandler() {
  SkipPointerSteps();
  const TFeltFlush flush(*this);
  arrow.Draw(glb ? glb->activeScreen : nullptr);
  // States that act once set gameState to 0 themselves. Reader states that return with got 0 stay
  // set and are polled again on the next call.
  switch (gameState) {
    case GS_STARTPLAY: {
      SetTimeOutMeter(1, 1);
      XLONG camera = -1;
      // The last of this client's playing seats gets the camera, unless the player is leaving. The
      // camera moves only when that seat differs from cameraSeat.
      for (XLONG s = 0; s < SEATS; s++)
        if (IsMine(s) && Seat(s)->playing && !IsLeaving()) camera = s;
      if (camera >= 0 && camera != cameraSeat && !SetCameraPosition(camera))
        return Fail("CBlackJackClientTable::GameHandler: SetCameraPosition failed");
      // The bets are closed: the players at the table show where the bets stood. A player
      // without a seat keeps his chips: the one he places waits for the next bets.
      if (CTablePanel* p = GetPanel(); p && IsSeated()) p->DisableChips();
      ShowPanelPage(CTablePanel::PAGE_USERS);
      SlideSeatStrip(0);
      roundRunning = 1;
      // Round state is reset here: spots, insurance flags, answers, per-hand one-shot flags and
      // the turn seats, which all begin at DEALER.
      for (XLONG s = 0; s < SEATS; s++) spots.Off(s);
      spotOn = 0;
      feltChanged = 1;
      pendingAction = ACT_NONE;
      insuranceDone = insuranceStarted = 0;
      for (XLONG& a : answered) a = 0;
      for (XLONG& c : cashCame) c = 0;
      splitOnce = doubleOnce = handDoneOnce = splitAces = 0;
      hiddenShown = 0;
      activeSeat = turnSeat = DEALER;
      ActionButtons(0);
      gameState = 0;  // once
      return 1;
    }
    case GS_GETCARD: {
      XLONG card = 0, seat = 0, split = 0, got = 0;
      if (!RecvCard(card, seat, split, got))
        return Fail("CBlackJackClientTable::GameHandler: RecvCard failed");
      if (!got) return 1;
      // A card meant for one hand of a split pair switches currentHand to that hand before
      // AnimCard gives it the card.
      if (split && seat < SEATS && hands[seat].split) {
        hands[seat].currentHand = split;
        arrow.Stop();
      }
      return AnimCard(seat, card);
    }
    case GS_HIDDENCARD:
      // hiddenDealt guards against repeated calls. -1 tells AnimCard to deal the hidden card.
      if (hiddenDealt) return 1;
      ActionButtons(0);
      return AnimCard(DEALER, -1);
    case GS_TURN: {
      XLONG seat = 0, split = 0, got = 0;
      if (!RecvTurn(seat, split, got))
        return Fail("CBlackJackClientTable::GameHandler: RecvTurn failed");
      if (!got) return 1;
      // The hand whose turn came before is played out; a pair's own turn goes on as its split.
      const bool same = turnSeat == seat && (turnHand == split || turnHand == 0);
      if (turnSeat < SEATS && !same) ShowPlayedOutValue(turnSeat, turnHand);
      turnSeat = seat, turnHand = split;
      activeSeat = seat;
      if (seat < SEATS && split && hands[seat].split) hands[seat].currentHand = split;
      bool natural = false, decided = false;
      if (seat < SEATS) {
        SayHandValue(seat), sayAfter = 0;
        const CBlackJackHand& h = hands[seat];
        arrow.Start(ArrowPlace(seat, h.split ? h.currentHand : 0));
        XLONG soft, hard;
        h.Totals(soft, hard);
        // A soft 21 or a hard total of 21 or more leaves no choice: the arrow stops at once.
        decided = soft == 21 || hard >= 21;
        if (decided) arrow.Stop();
        // A natural is exactly two cards, unsplit, with a soft total of 21.
        natural = !h.split && h.Count() == 2 && soft == 21;
      }
      if (natural && IsMyTurn()) {
        // A blackjack is paid at once: it has no decision, so no turn line and no buttons.
        SpotOn(seat);
        SlideAction(0);
      } else if (!IsMyTurn()) {
        SpotOff();
        SlideAction(0);
      } else {
        SpotOn(seat);
        // The turn's time is whole until the server's time for it comes.
        SetTimeOutMeter(1, 0);
        ::EnableControl(dialog, ID_SPLIT, 0);
        ::EnableControl(dialog, ID_DOUBLE, 0);
        // Clearing these flags resets Decide for the new turn: hit and stand come back on its
        // first frame.
        doubleEnabled = splitEnabled = actionSent = buttonsShown = 0;
        // A 21 stands and a bust is over by themselves: the line stays away rather than come
        // in only to go again.
        SlideAction(decided ? 0 : 1);
      }
      return 1;
    }
    case GS_DECIDE:
      return Decide();
    case GS_GETWIN: {
      XLONG got = 0;
      if (!RecvWins(got)) return Fail("CBlackJackClientTable::GameHandler: RecvWins failed");
      if (!got) return 1;
      XDOUBLE win = 0, net = 0;
      bool mine = false;
      for (XLONG s = 0; s < SEATS; s++) {
        CBlackJackHand& h = hands[s];
        // Every split pair is reset to its first hand for the settlement that follows.
        if (h.split) h.currentHand = 1;
        if (!IsMine(s)) continue;
        mine = true;
        if (h.blackjackPaid) {
          // A paid blackjack counts 1.5 times its settled bet, so 20 yields 30. The hand's win
          // amounts are skipped for it.
          win += h.settledBet * 1.5;
          net += h.settledBet * 1.5;
          continue;
        }
        // A win amount is the gain beyond the stake, which comes back with it.
        win += h.win1 + h.win2;
        net += h.HandsNet();
      }
      // The total of this client's seats goes on the ticker with two decimals, for example "$
      // 45.00", and is kept as lastWinLine.
      if (mine && win > 0.0) {
        char line[64];
        snprintf(line, sizeof line, "Player Wins:\x06 $%5.2f", win);
        ticker.AddText(line);
        lastWinLine = line;
      }
      if (mine && net > 0.0) PlaySample(2);
      ShowPushWords();
      payoutSeat = 0;
      BeginAnimation(2);
      return 1;
    }
    case GS_PLAYERBLACKJACK: {
      XLONG got = 0;
      if (!RecvWins(got))
        return Fail(
            "CBlackJackClientTable::GameHandler: (TWENTYONEPLAYERBLACKJAK) RecvWins failed");
      if (got) BeginAnimation(3);
      return 1;
    }
    case GS_SPLIT: {
      gameState = 0;  // once
      // For the dealer there is nothing to split.
      if (activeSeat >= SEATS) return 1;
      CBlackJackHand& h = hands[activeSeat];
      // The pair's cards fly to the two hands' places.
      splitAces = h.Split();
      // Split aces take one card each and no decision: the turn line goes with the split.
      if (splitAces) SlideAction(0);
      // The pair's total leaves with the pair: each hand shows its own from now on.
      valueTexts[activeSeat][0] = 0;
      CopyControlText(dialog, ID_VALUE + activeSeat, "");
      if (IsMine(activeSeat)) SpotOn(activeSeat);
      h.currentHand = 2;
      // betHand2 is zeroed, then PlaceBet, called with currentHand 2, puts a stake equal to the
      // main bet on the second hand. currentHand goes back to 1 so that the first hand plays
      // first.
      h.betHand2 = 0;
      PlaceBet(h.bet, activeSeat, 0, 1);
      h.currentHand = 1;
      RebuildChips(1);
      for (XLONG hand = 1; hand <= 2; hand++) {
        CCardStack3D* st = h.Stack(hand);
        // Each hand's second card, the one that moved from the pair, starts its move list, if it
        // exists.
        if (st && st->GetCard(1)) StartList(st->GetCard(1), st->GetMoveList(0));
      }
      BeginAnimation(1);
      return 1;
    }
    case GS_DOUBLE: {
      gameState = 0;  // once
      if (activeSeat >= SEATS) return 1;
      CBlackJackHand& h = hands[activeSeat];
      // The doubled mark goes on the hand in play: the second hand of a split pair on its second
      // hand, the first hand otherwise.
      if (h.split && h.currentHand == 2)
        h.doubled2 = 1;
      else
        h.doubled1 = 1;
      afterDouble = 1;
      // The doubled stake goes on the felt; a pile that cannot be drawn does not end the game.
      PlaceBet(h.split && h.currentHand == 2 ? h.betHand2 : h.bet, activeSeat, 0, 1);
      return 1;
    }
    case GS_GETTIMEOUTTIME: {
      XLONG got = 0;
      if (!RecvTimeOut(got)) return Fail("CBlackJackClientTable::GameHandler: RecvTimeout failed");
      if (!got) return 1;
      // A decision is pending when it is this client's turn, or when insurance is being prepared
      // and this client holds a seat.
      const bool deciding = IsMyTurn() || (insurancePrepare && MySeatCount() > 0);
      // With under five seconds left, a pending decision, an online table and no reconnect under
      // way, the client gives up its slot and the handler fails.
      if (got == 2 && deciding && online && !IsReconnecting() && !reconnectMode) {
        SendDeAllocateSlot();
        return Fail("CBlackJackClientTable::GameHandler: Time Out Time too low... Crashing");
      }
      gameState = 0;
      return 1;
    }
    case GS_CLIENTINSURANCE:
      if (!HandleInsurance())
        return Fail("CBlackJackClientTable::GameHandler: HandleInsurance failed");
      return 1;
    case GS_RECVINSURANCE:
    case GS_RECV10SCAN: {
      // While sample 8, played when the insurance question opened, is still sounding, the
      // insurance result waits.
      if (gameState == GS_RECVINSURANCE && tableSound.IsPlaying(8)) return 1;
      XLONG got = 0;
      if (gameState == GS_RECVINSURANCE) {
        SetTimeOutMeter(1, 1);
        if (!RecvInsuranceWin(got))
          return Fail("CBlackJackClientTable::GameHandler: RecvInsuranceWin failed");
      } else if (!Recv10scan(got)) {
        return Fail("CBlackJackClientTable::GameHandler: Recv10scan failed");
      }
      if (!got) return 1;
      // A blackjack found turns the card over beside his others: his total makes room first.
      PlaceTotals();
      scanStart = 1;
      if (IsReconnecting()) {
        // On reconnect the dummy card's move list is started and finished at once, so the card
        // stands in place without animating.
        StartList(dummyCard, cardTable.GetStack(DEALER)->GetMoveList(scene.maxCards + 2));
        cardTable.FinishMoveList(dummyCard,
                                 cardTable.GetStack(DEALER)->GetMoveList(scene.maxCards + 2));
      }
      // Animation 6 follows the insurance result and animation 7 the scan.
      BeginAnimation(gameState == GS_RECVINSURANCE ? 6 : 7);
      PlaySample(12);
      gameState = 0;
      return 1;
    }
    case GS_HANDDONE:
      gameState = 0;  // once
      if (activeSeat >= SEATS) return 1;
      // Records which hand is done: the split hand in play for a split pair, or 1.
      handDoneHand = hands[activeSeat].split ? hands[activeSeat].currentHand : 1;
      SpotOff();
      handDoneAt = xGetTime();
      BeginAnimation(23);
      return 1;
    case GS_NOPLAYERSCLEARDEALER:
      // resultShownAt marks when the dealer-clearing animation starts.
      resultShownAt = xGetTime();
      BeginAnimation(25);
      gameState = 0;
      return 1;
    case GS_CLIENTPREPAREINSURANCE:
      // The flag only records the state. The GS_GETTIMEOUTTIME check reads it when deciding
      // whether this client has an insurance decision pending.
      insurancePrepare = 1;
      return 1;
    default:
      return 1;
  }
}
