// The blackjack table on a real display (run under xvfb-run): the player sits at each seat in
// turn and a round is dealt; ImageMagick's import keeps one screenshot per camera pose in
// build/tests/screens/ for a person to look at, and no two poses look alike.
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/output.h"

namespace fs = std::filesystem;

TEST_F(BlackJackClientTest, EachSeatsCameraPoseOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  const fs::path screens = fs::read_symlink("/proc/self/exe").parent_path() / "screens";
  fs::create_directories(screens);
  std::set<std::string> shots;
  for (XLONG seat = 0; seat < 5; seat++) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    StartAndJoin();
    ClickSeat(seat);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 25.0; })) << LastError();
    Deal({Card(TEN), Card(NINE, 1), Card(SEVEN), Card(KING)});
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetActiveSeat() == seat &&
             client->GetGameState() == CBlackJackClientTable::GS_DECIDE;
    })) << LastError();
    EXPECT_EQ(client->GetCameraSeat(), seat);
    // Frames on the real clock's pace, so the window shows the dealt table.
    for (int i = 0; i < 25; i++) {
      Loop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const fs::path shot = screens / ("twentyone_pose" + std::to_string(seat) + ".png");
    ASSERT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
    EXPECT_GT(fs::file_size(shot), 1000u);
    shots.insert(Output("md5sum < '" + shot.string() + "'"));
    EndTables();
  }
  EXPECT_EQ(shots.size(), 5u);
}
