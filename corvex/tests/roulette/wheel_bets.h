#pragma once
// A scripted player at the roulette table: whose nodes sent what, and his bets as the client table
// sends them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "corvex/tests/table/senders_beside.h"
#include "std/table/tablebase.h"
#include "std/table/testing/table_harness.h"

class WheelBets {
protected:
  using C = CScriptedClient;

  // "WheelPlayerBet" as the client sends it: a private chunk for `seat` (`claim` as the user
  // written into it), its items written by `items`.
  static void SendBet(CScriptedClient& c, XLONG seat, const std::function<void(CKCBL&)>& items,
                      XLONG claim = C::OWN, const char* kind = "PrivatePlayerData") {
    CCommNode& n = c.Node(C::TABLE);
    ASSERT_EQ(n.SendInit(), 1);
    CKCBL& doc = n.SendDocument();
    const XULONG user = claim == C::OWN ? c.User() : static_cast<XULONG>(claim);
    const bool isPrivate = std::string(kind) == "PrivatePlayerData";
    ASSERT_EQ(isPrivate ? CTableBase::SendEnterPrivatePlayerData(&doc, "WheelPlayerBet", user, seat)
                        : CTableBase::SendEnterPlayerData(&doc, "WheelPlayerBet", user, seat),
              1);
    items(doc);
    ASSERT_EQ(CTableBase::SendExitPlayerData(&doc), 1);
    ASSERT_EQ(n.SendKCBLPacket(), 1);
  }
  static void SpotBet(CScriptedClient& c, XLONG seat, XLONG spot, XDOUBLE amount) {
    SendBet(c, seat, [&](CKCBL& d) {
      d.NewItem("index", KLONG, spot, KEND);
      d.NewItem("bet", KDOUBLE, amount, KEND);
    });
  }
  static void TableBet(CScriptedClient& c, XLONG seat, const std::string& text, XLONG final,
                       XLONG length = -1) {
    SendBet(c, seat, [&](CKCBL& d) {
      d.NewItem("bet", KSTRING, text.c_str(), KEND);
      d.NewItem("TableLen", KLONG, length < 0 ? static_cast<XLONG>(text.size()) : length, KEND);
      d.NewItem("finalFlag", KLONG, final, KEND);
    });
  }
};
