// The table's chat window in a real window (run under xvfb-run): two clients talk through the
// Python stand-in chat server, and ImageMagick's import keeps a screenshot of B's window with
// three lines in build/tests/screens/ for a person to look at.
#include <filesystem>

#include "corvex/tests/client/chat_e2e.h"

using ChatXvfbTest = ChatEndToEnd;

TEST_F(ChatXvfbTest, TheChatWindowShowsThreeLines) {
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  StartBoth();
  Type("hi all");
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<bob> hi all"); }));
  ASSERT_EQ(a->SendLine("hello bob", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<ann> hello bob"); }));
  ASSERT_EQ(a->SendLine("good luck at the table", 0), 1);
  ASSERT_TRUE(TurnUntil([&] { return Has(bLines, "<ann> good luck at the table"); }));
  for (int i = 0; i < 10; i++) Turn();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ann:good luck at the table", "ann:hello bob",
                                              "bob:hi all"}));
  namespace fs = std::filesystem;
  const fs::path screens =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "screens";
  fs::create_directories(screens);
  const std::string file = (screens / "chatwindow.png").string();
  ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
  EXPECT_GT(fs::file_size(file), 1000u);
}
