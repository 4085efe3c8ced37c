// The round's packet log, what of it each player sees again, the variable store, and a crashed
// player's table stored in the database and restored by a table started in reconnect mode.
#include "corvex/tests/table/table_fixture.h"
#include "std/table/varstore.h"

namespace {

using C = CScriptedClient;
using S = CServerTableBase;

std::string Text(const SLoggedPacket* p) {
  return p ? std::string(reinterpret_cast<const char*>(p->data), p->length) : "<none>";
}

// A message as its top-level items: "Keyword" or "{PlayerData,name,user}".
std::string Shape(const std::string& text) {
  CKCBL doc;
  if (!doc.Import(text.data(), static_cast<XLONG>(text.size()))) return "(unreadable)";
  std::string s;
  doc.MainChunk();
  for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(0)) {
    if (!s.empty()) s += " ";
    if (doc.ItemType() == 2) {
      s += "{";
      for (XLONG i = 0; i < 3 && doc.GetString(i); i++) s += (i ? "," : "") + std::string(doc.GetString(i));
      s += "}";
    } else {
      s += doc.GetKeyword();
    }
  }
  return s;
}

class StoreTest : public AnnAndBobTest {
protected:

  std::string Id(XULONG user) const { return std::to_string(user); }
  std::string Chunk(const char* kind, const char* name, XULONG user) const {
    return std::string("{ = ") + kind + ", " + name + ", " + Id(user) + ", 0\nV = 1\n}\n";
  }
  // Sends `text` on the server's table node as the game would, with the log on.
  void Log(const std::string& text) {
    CCommNode* node = table->GetTableNode();
    ASSERT_EQ(node->SendInit(), 1);
    ASSERT_EQ(node->SendPacket(text.data(), static_cast<XULONG>(text.size())), 1);
  }
  std::vector<std::string> LogShapes() {
    std::vector<std::string> v;
    for (XLONG i = 0; i < table->GetPacketLogCount(); i++)
      v.push_back(Shape(Text(table->GetLoggedPacket(i))));
    return v;
  }
  // The messages of the filter and purge tables, named by who they are about.
  void LogTheSamples() {
    table->StartPacketLog();
    Log("Cmd = 1\n");                                                   // for all
    Log(Chunk("PrivatePlayerData", "Mine", ann));                       // own private
    Log(Chunk("PrivatePlayerData", "Yours", bob));                      // other's private
    Log("Cmd = 2\n" + Chunk("PlayerData", "Mine", ann) +                // mixed
        Chunk("PrivatePlayerData", "Yours", bob) + Chunk("PlayerData", "Yours", bob));
    Log(Chunk("PlayerData", "Yours", bob) + Chunk("PrivatePlayerData", "Yours", bob));  // others
    Log("Hello = 1\nId = " + Id(bob) + "\n");
    Log(Chunk("PrivatePlayerData", "Yours", bob) + Chunk("PlayerData", "Mine", ann));
    table->StopPacketLog();
  }

  XULONG RawCount(XULONG user, const char* kind) {
    XULONG count = 99;
    XLONG result = 0;
    EXPECT_EQ(db.CountUserRaw(user, kind, count, result), 1);
    return count;
  }
  XULONG StoredRecords(XULONG user) { return TestStoredRecords(db, user); }
};

}  // namespace

TEST_F(StoreTest, TheLogHoldsTheRoundsTableMessagesByteForByte) {
  StartTable();
  C& a = ClientOf(ann);
  a.AllocateSlot(0);
  driver->stepMs = 1000;
  ASSERT_TRUE(driver->RunUntil([&] { return table->GetServerState() == S::STATE_BETS; }, 10));
  a.Bet(0, 5.0);
  ASSERT_TRUE(driver->RunUntil([&] { return table->GetServerState() == S::STATE_GAME; }, 40));
  std::vector<std::string> sent;
  for (const C::SMessage& m : a.received)
    if (m.node == C::TABLE) sent.push_back(m.text);
  std::vector<std::string> logged;
  for (XLONG i = 0; i < table->GetPacketLogCount(); i++)
    logged.push_back(Text(table->GetLoggedPacket(i)));
  EXPECT_EQ(logged, sent);
  EXPECT_EQ(Named(LogShapes()),
            (std::vector<std::string>{"ChangeClientState", "Command TimeOut ServerTime",
                                      "ChangeClientState", "ChangeClientState", "NullTableInfo"}));
  // The next round starts a new log.
  Turn();
  EXPECT_EQ(table->gameRounds, 1);
  EXPECT_EQ(table->GetServerState(), S::STATE_NEW_ROUND);
  Turn();
  EXPECT_EQ(LogShapes().size(), 3u);
}

TEST_F(StoreTest, TheReconnectFilterKeepsOnlyThePlayersOwnChunks) {
  StartTable();
  LogTheSamples();
  ASSERT_EQ(table->FilterPacketLog(ann), 1);
  EXPECT_EQ(Named(LogShapes()), (std::vector<std::string>{
                                    "Cmd",
                                    "{PrivatePlayerData,Mine,ann}",
                                    // other's private: dropped
                                    "Cmd {PlayerData,Mine,ann}",
                                    // only others': dropped
                                    "Hello Id",
                                    "{PlayerData,Mine,ann}",
                                }));
}

TEST_F(StoreTest, APlayersNewGamePurgesHelloAndTheMessagesAboutHim) {
  StartTable();
  LogTheSamples();
  ASSERT_EQ(table->PurgePlayerFromPacketLog(ann), 1);
  EXPECT_EQ(Named(LogShapes()),
            (std::vector<std::string>{
                "Cmd",
                // own private: purged
                "{PrivatePlayerData,Yours,bob}",
                // the first PlayerData chunk is ann's: purged
                "{PlayerData,Yours,bob} {PrivatePlayerData,Yours,bob}",
                // Hello: purged
                // the first PlayerData chunk is ann's, though a private one of bob's comes first
            }));
}

TEST_F(StoreTest, AJoinersReplayHoldsNoOtherUsersPrivateChunk) {
  StartTable();
  C& a = ClientOf(ann);
  a.AllocateSlot(0);
  Turns(2);
  LogTheSamples();
  C& b = ClientOf(bob);
  b.RequestReconnect();
  Turn();
  std::vector<std::string> replay;
  for (const C::SMessage& m : b.received)
    if (m.node == C::RECONNECT) replay.push_back(Named(Shape(m.text)));
  EXPECT_EQ(replay, (std::vector<std::string>{
                        "ChangeClientState",
                        "Command TimeOut ServerTime",
                        "ChangeClientState",
                        "Cmd",
                        // ann's private: not sent
                        "{PrivatePlayerData,Yours,bob}",
                        "Cmd {PlayerData,Mine,ann} {PrivatePlayerData,Yours,bob} "
                        "{PlayerData,Yours,bob}",
                        "{PlayerData,Yours,bob} {PrivatePlayerData,Yours,bob}",
                        "Hello Id",
                        "{PrivatePlayerData,Yours,bob} {PlayerData,Mine,ann}",
                        "ReconnectEnd",
                    }));
  // The log itself is untouched: ann still sees all of hers.
  EXPECT_EQ(table->GetPacketLogCount(), 3 + 7);
}

TEST(VarStore, ValuesComeBackInOrderAndFaultsAreRefused) {
  CGlobalsScope globals;
  CVarStore store;
  ASSERT_EQ(store.Init(), 1);
  EXPECT_EQ(store.PutLong(-7), 1);
  EXPECT_EQ(store.PutDouble(2.5), 1);
  EXPECT_EQ(store.PutString("ann"), 1);
  EXPECT_EQ(store.Used(), 4u + 8u + 4u);
  CVarStore back;
  ASSERT_EQ(back.Load(store.Data(), store.Used()), 1);
  XLONG l = 0;
  XDOUBLE d = 0;
  EXPECT_EQ(back.GetLong(l), 1);
  EXPECT_EQ(back.GetDouble(d), 1);
  EXPECT_STREQ(back.GetString(), "ann");
  EXPECT_EQ(l, -7);
  EXPECT_EQ(d, 2.5);
  // Past the bytes in use.
  EXPECT_EQ(back.GetLong(l), 0);
  EXPECT_TRUE(back.Spoiled());
  EXPECT_EQ(std::string(glb->error.GetError(nullptr)),
            "CServerTableBase::SSGet: read past the end of the variable store");

  // A string without its NUL among the bytes in use.
  ASSERT_EQ(back.Load("abc", 3), 1);
  EXPECT_EQ(back.GetString(), nullptr);
  EXPECT_EQ(std::string(glb->error.GetError(nullptr)),
            "CServerTableBase::SSGetString: a string without its end in the variable store");

  // Full: the put that does not fit is refused, and so is every one after it.
  ASSERT_EQ(store.Init(10), 1);
  EXPECT_EQ(store.PutLong(1), 1);
  EXPECT_EQ(store.PutLong(2), 1);
  EXPECT_EQ(store.PutLong(3), 0);
  EXPECT_TRUE(store.Overflowed());
  EXPECT_EQ(store.PutString(""), 0);
  EXPECT_EQ(store.Used(), 8u);

  // A record larger than the buffer.
  std::string big(CVarStore::SIZE + 1, 'x');
  CVarStore fresh;
  EXPECT_EQ(fresh.Load(big.data(), static_cast<XULONG>(big.size())), 0);
  EXPECT_EQ(std::string(glb->error.GetError(nullptr)),
            "CServerTableBase::LoadVarStore: a record of 20001 bytes is larger than the store "
            "(20000 bytes)");
}

// A table of two seats, both ann's, crashed in the middle of the bets.
class RestoreTest : public StoreTest {
protected:
  // Seats, states, counters and the game's variables, one line each.
  using SSnapshot = std::vector<std::string>;
  SSnapshot Snap() {
    SSnapshot s;
    for (XLONG i = 0; i < table->GetNumSeats(); i++) {
      const CPlayerConnection* c = table->Seat(i);
      s.push_back("seat " + std::to_string(i) + ": " + std::to_string(c->userId) + " p" +
                  std::to_string(c->playing) + " b" + std::to_string(c->betFlag) + " i" +
                  std::to_string(c->idleRounds) + " s" + std::to_string(c->secondSeat) + " " +
                  c->name + " bubble " + std::to_string(table->GetThinkBubble(i)) + " picture " +
                  std::to_string(table->GetPicIndex(i)) + " flags " +
                  std::to_string(table->GetIconFlags(i)) + " bet " +
                  std::to_string(table->bets[static_cast<size_t>(i)]));
    }
    s.push_back("state " + std::to_string(table->GetServerState()) + " limit " +
                std::to_string(table->GetTimeLimit()) + " maxIdle " +
                std::to_string(table->GetMaxIdle()));
    s.push_back("rounds " + std::to_string(table->gameRounds) + " note " + table->note);
    return s;
  }

  // Ann sits on both seats, bets `bet` on seat 0 and leaves while the game says she plays: she
  // is crashed and her table stored.
  SSnapshot CrashMidBet(XDOUBLE bet, const char* note) {
    // A round begun before this client was there would not hear it: the table goes idle first.
    EXPECT_TRUE(RunTo(S::STATE_IDLE, 60));
    C& a = ClientOf(ann);
    table->isPlaying = [this](XULONG u) { return u == ann ? 1 : 0; };
    table->note = note;
    a.AllocateSlot(0);
    Turn();
    a.AllocateSlot(1);
    driver->stepMs = 1000;
    EXPECT_TRUE(driver->RunUntil([&] { return table->GetServerState() == S::STATE_BETS; }, 10));
    a.Bet(0, bet);
    Turns(2);
    EXPECT_EQ(table->GetServerState(), S::STATE_BETS);
    EXPECT_EQ(table->GetBetFlag(0), 1);
    const SSnapshot before = Snap();
    a.DeAllocateSlot(-1);
    Turns(2);
    EXPECT_EQ(table->Seat(0)->userId, 0u);
    // The stored table seeds the fuzz target of stores (a first byte 0: a table).
    void* data = nullptr;
    XULONG size = 0;
    XLONG result = 0;
    if (db.ReadRaw(ann, "varStore", 0, data, size, result) && result) {
      CorvexFuzzSeed("tablestore", std::string(1, '\0') + std::string(static_cast<char*>(data), size));
      XFREE(data);
    }
    return before;
  }

  // A new table in reconnect mode for ann on the same database, replaying her table to her
  // client `a` until she ends the replay.
  void BeginRestore(C*& a) {
    EndTable();
    MakeTable(2);
    table->SetReconnect(1);
    table->SetCreatorId(ann);
    table->SetMaxIdle(5);
    ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    started = true;
    a = &ClientOf(ann);
    a->RequestReconnect();
    Turn();
    EXPECT_EQ(table->GetRestorePhase(), 1);
  }
  // The same, up to the end of her replay.
  void Restore() {
    C* a = nullptr;
    ASSERT_NO_FATAL_FAILURE(BeginRestore(a));
    a->ReconnectEnd();
    Turns(2);
    EXPECT_EQ(table->GetRestorePhase(), 0);
    EXPECT_EQ(table->GetCreatorId(), 0u);
  }
};

// A restored table whose game data cannot be sent says so with the restore path's own text.
TEST_F(RestoreTest, GameDataThatCannotBeSentAfterTheRestoreIsNamed) {
  StartTable(2, 15, 5);
  CrashMidBet(7.5, "first");
  C* a = nullptr;
  ASSERT_NO_FATAL_FAILURE(BeginRestore(a));
  table->failGameSpec = 1;
  a->ReconnectEnd();
  ASSERT_TRUE(driver->RunUntil([&] { return table->GetRestorePhase() == 0; }, 10));
  EXPECT_EQ(LastError(), "CServerTableBase::ServerHandler: Couldn't trig game sp"
                         "ec data");
  EXPECT_EQ(table->Seat(0)->userId, ann);
}

TEST_F(RestoreTest, ACrashedTableComesBackAsItWasAndItsBetPhaseEndsByTimeOut) {
  StartTable(2, 15, 5);
  table->gameRounds = 3;  // a counter of the game's
  const SSnapshot before = CrashMidBet(7.5, "first");
  EXPECT_EQ(StoredRecords(ann), 3u + 3u);  // var store, stake, id, the round's 3 messages
  EXPECT_NE(before[1].find(" s1 ann "), std::string::npos) << before[1];

  Restore();
  const SSnapshot after = Snap();
  EXPECT_EQ(after, before);
  EXPECT_EQ(table->Seat(0)->userId, ann);
  EXPECT_EQ(StoredRecords(ann), 0u);
  // The replay showed ann her round: its "NewRound" among it.
  const C& a = *clients.back();
  EXPECT_EQ(a.Count(C::RECONNECT, "Command"), 1u);
  EXPECT_EQ(a.Count(C::RECONNECT, "PlayerSeats"), 1u);

  // The frozen clock runs again: the bet phase ends by its time-out, and the bet is played.
  driver->stepMs = 1000;
  const XLONG rounds = table->gameRounds;
  ASSERT_TRUE(driver->RunUntil([&] { return table->gameRounds == rounds + 1; }, 40));
  ASSERT_EQ(table->booked.size(), 1u);
  EXPECT_EQ(table->booked[0].first, ann);
}

TEST_F(RestoreTest, TheSecondOfTwoCrashesIsRestored) {
  StartTable(2, 15, 5);
  CrashMidBet(7.5, "first");
  EXPECT_EQ(RawCount(ann, "varStore"), 1u);
  const SSnapshot second = CrashMidBet(2.25, "second");
  EXPECT_EQ(RawCount(ann, "varStore"), 1u);
  Restore();
  EXPECT_EQ(Snap(), second);
  EXPECT_EQ(table->note, "second");
  EXPECT_EQ(table->bets[0], 2.25);
}

TEST_F(RestoreTest, AnOversizeStoreIsNotWritten) {
  StartTable(2, 15, 5);
  table->storePadding = 5000;  // 20000 bytes of longs on top of the seats
  ASSERT_EQ(table->InitVarStore(CVarStore::SIZE), 1);
  EXPECT_EQ(table->StoreServerData(), 0);
  EXPECT_EQ(LastError(),
            "CServerTableBase::StoreServerData: the table does not fit the variable store; it is "
            "not stored");
  EXPECT_TRUE(table->GetVarStore().Overflowed());
  EXPECT_EQ(table->SaveVarStore(ann), 0);
  EXPECT_EQ(LastError(), "CServerTableBase::SaveVarStore: the variable store is not saved");
  CrashMidBet(1.0, "big");
  EXPECT_EQ(table->crashed, std::vector<XULONG>{ann});
  EXPECT_EQ(StoredRecords(ann), 0u);
}

TEST_F(RestoreTest, ACutOrOversizeRecordFailsTheRestoreWithItsText) {
  struct Case {
    const char* what;
    std::string record;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"cut in the seats", std::string(30, '\0'),
       "CServerTableBase::RestorePlayerData: the stored seats are cut short"},
      {"larger than the store", std::string(CVarStore::SIZE + 4, '\0'),
       "CServerTableBase::LoadVarStore: a record of 20004 bytes is larger than the store (20000 "
       "bytes)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    XLONG result = 0;
    db.DeleteRaw(ann, "varStore", result);
    ASSERT_EQ(db.WriteRaw(ann, TABLE_ID, "varStore", 0, k.record.data(),
                          static_cast<XULONG>(k.record.size()), result),
              1);
    EndTable();
    MakeTable(2);
    table->SetReconnect(1);
    table->SetCreatorId(ann);
    ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    started = true;
    glb->error.Clear();
    C& a = ClientOf(ann);
    a.RequestReconnect();
    Turn();
    EXPECT_EQ(table->Seat(0)->userId, 0u);
    EXPECT_EQ(table->crashed, std::vector<XULONG>{ann});
    EXPECT_EQ(LastError(), k.error);
  }
}
