// The video-poker plug-in's own entry, loaded through the loader as the client launches it: a
// set-up that fails records which step failed and ends the game with 0, leaving no table.
#include <filesystem>

#include "corvex/tests/support/plugin_module.h"
#include "corvex/tests/videopoker/vp_client_fixture.h"

namespace {

class VpEntryTest : public vp::VpClientTest, protected TPluginModule {
protected:
  void SetUp() override {
    VpClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Load("vpgame"));
  }
  void TearDown() override {
    Free();
    VpClientTest::TearDown();
  }
  // The windows the window manager lists.
  static int Windows() {
    int n = 0;
    for (glb->winCtrl->WinFirst(); glb->winCtrl->WinExists(); glb->winCtrl->WinNext()) n++;
    return n;
  }
  TServerMessage message{};
};

TEST_F(VpEntryTest, AFailedSetUpSaysWhichStepFailedAndEndsWithZero) {
  struct Case {
    const char* what;
    XULONG flags;
    bool kit;  // the table's scripts are there
    const char* text;
  } cases[] = {
      {"online without a link to the host", XGAME_ONLINE, true,
       "Running on remote server but got no commObj!"},
      {"the client table finds no kit", XGAME_CREATOR, false, "Unable to init ClientTable!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.kit) std::filesystem::remove("xrs");
    xErrorTxt("before the run");
    const int windows = Windows();
    // The entry switches the framework's debug output off first.
    xStartStdDebug(1);
    EXPECT_EQ(entry(user, TABLE_ID, nullptr, nullptr, "ann", nullptr, &message, c.flags), 0);
    EXPECT_EQ(LastError(), c.text);
    EXPECT_EQ(glb->debugFlag, 0);
    // Nothing of the table stays on the screen.
    EXPECT_EQ(Windows(), windows);
  }
}

}  // namespace
