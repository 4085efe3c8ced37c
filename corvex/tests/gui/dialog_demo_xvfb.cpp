// The dialog demonstration on a real display (run under xvfb-run): xdotool works the every-type
// dialog's controls (button, slider, check box, radio button, combo box, typing into an edit), the
// demo's trace of events matches the expected one, a screenshot of the root window shows the
// default script's title-bar colour, and the close button ends the demo with status 0. Every step
// waits for the demo to report what it saw, never for a fixed time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/support/fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TRect {
  int x, y, w, h;
};

class DemoXvfbTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::string demo = (build / "tools" / "dlgdemo").string();
    const std::string stage = (build / "stage").string();
    const std::string script =
        std::string(std::getenv("CORVEX_TEST_SRC")) + "/corvex/tests/gui/scripts/everytype.xrs";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {demo.c_str(), stage.c_str(), script.c_str(), "IDD_EVERY", nullptr};
    ASSERT_EQ(posix_spawn(&pid, demo.c_str(), &actions, nullptr, const_cast<char**>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    reader = out[0];
    fcntl(reader, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(WaitFor([&] { return Seen("ready"); })) << Output();
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string word;
      in >> word;
      if (word == "origin") in >> originX >> originY;
      if (word != "control") continue;
      int id = 0;
      TRect r{};
      in >> id >> r.x >> r.y >> r.w >> r.h;
      controls[id] = r;
    }
  }
  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (reader >= 0) close(reader);
    CorvexTest::TearDown();
  }

  // Reads what the demo printed so far into `lines`.
  void Read() {
    char chunk[4096];
    for (ssize_t n; (n = read(reader, chunk, sizeof(chunk))) > 0;) pending.append(chunk, n);
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  // Polls the demo's output until `done` holds, for at most ten seconds; `done` is asked once
  // per turn, since it may reap the demo.
  bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      pollfd p{reader, POLLIN, 0};
      poll(&p, 1, 50);
      Read();
    }
  }
  bool Seen(const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string Output() {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  // The demo's event lines; a held button repeats its report every frame, so repeats count once.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind("event ", 0) == 0 && (out.empty() || out.back() != l)) out.push_back(l);
    return out;
  }
  // Moves the pointer to (x, y) on the desktop, or presses or releases the left button there,
  // and waits until a frame of the demo has read it.
  void Mouse(int x, int y, const char* action = nullptr) {
    std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    if (action) command += std::string(" ") + action + " 1";
    const size_t from = lines.size();
    ASSERT_EQ(std::system(command.c_str()), 0);
    if (action) held = std::string(action) == "mousedown";
    const std::string want = "mouse " + std::to_string(x - originX) + " " +
                             std::to_string(y - originY) + " " + std::to_string(held);
    // The pointer may already stand there; a held button's report may follow the mouse line
    // before the poll reads them.
    ASSERT_TRUE(WaitFor([&] {
      return (!lines.empty() && lines.back() == want) ||
             std::find(lines.begin() + from, lines.end(), want) != lines.end();
    }))
        << "waiting for " << want << "\n"
        << Output();
  }
  // A click at (x, y) on the desktop.
  void ClickAt(int x, int y) {
    Mouse(x, y);
    Mouse(x, y, "mousedown");
    Mouse(x, y, "mouseup");
  }
  // A click in the middle of control `id`.
  void Click(int id) {
    const TRect& r = controls.at(id);
    ClickAt(r.x + r.w / 2, r.y + r.h / 2);
  }

  fs::path build;
  pid_t pid = -1;
  int reader = -1;
  std::string pending;
  std::vector<std::string> lines;
  std::map<int, TRect> controls;
  int originX = 0, originY = 0;
  int held = 0;  // the left button is down
};

TEST_F(DemoXvfbTest, ControlsReportTheirEventsAndTheCloseButtonEndsTheDemo) {
  ASSERT_EQ(controls.count(1002), 1u) << Output();
  // The button: hover, press, release.
  Click(202);
  // The slider's thumb dragged down a third of the track.
  const TRect& slider = controls.at(205);
  const int sx = slider.x + slider.w / 2;
  Mouse(sx, slider.y + slider.w + 3);
  Mouse(sx, slider.y + slider.w + 3, "mousedown");
  Mouse(sx, slider.y + slider.h / 3);
  Mouse(sx, slider.y + slider.h / 3, "mouseup");
  // The check box and the second radio button, on their boxes (14 pixels at the top left).
  ClickAt(controls.at(206).x + 7, controls.at(206).y + 7);
  ClickAt(controls.at(211).x + 7, controls.at(211).y + 7);
  // The combo box's drop button (14 pixels at its right) opens it; its second row ("Green",
  // rows 20 pixels high below it) is taken.
  const TRect& combo = controls.at(214);
  ClickAt(combo.x + combo.w - 9, combo.y + combo.h / 2);
  ClickAt(combo.x + 40, combo.y + combo.h + 30);
  // The edit takes the keyboard after a click; the window gets the display's focus first.
  Click(207);
  ASSERT_EQ(std::system("xdotool search --sync --name '^Dialog demo$' windowfocus --sync"), 0);
  ASSERT_EQ(std::system("xdotool type --delay 30 'hi 5'"), 0);
  ASSERT_TRUE(WaitFor([&] { return Seen("text 207 hi 5"); })) << Output();

  // The screenshot keeps the title bar in the default script's active colour.
  const std::string shot = (build / "tests" / "dialog_demo.png").string();
  ASSERT_EQ(std::system(("import -window root " + shot).c_str()), 0);
  const bmptest::Pnm root = bmptest::ParsePnm(bmptest::Shell("convert " + shot + " ppm:-"));
  const TRect& close = controls.at(1002);
  const size_t at = static_cast<size_t>(close.y + 7) * root.width + close.x - 60;
  ASSERT_LT(at, root.pixels.size()) << root.width << " x " << root.height;
  const TRGBA& bar = root.pixels[at];
  EXPECT_EQ(bar, TRGBA(40, 110, 190))
      << int(bar.red) << " " << int(bar.green) << " " << int(bar.blue);

  Click(1002);
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << Output();
  pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The button hovered, pressed, released and left; the slider's thumb taken three pixels into
  // the track (value 1 of 0 to 91) and dragged down to value 29; the check box ticked; the first
  // radio button deselected and the second selected; the combo box's second row selected; the
  // edit pressed and released, then for each typed key its report (0) and the change (20); the
  // close button.
  std::vector<std::string> expected = {
      "event 3 window 100 control 202 value 0",   "event 1 window 100 control 202 value 0",
      "event 2 window 100 control 202 value 0",   "event 19 window 100 control 202 value 0",
      "event 14 window 100 control 205 value 1",  "event 14 window 100 control 205 value 29",
      "event 6 window 100 control 206 value 0",   "event 7 window 100 control 210 value 211",
      "event 6 window 100 control 211 value 211", "event 15 window 100 control 214 value 2",
      "event 1 window 100 control 207 value 0",   "event 2 window 100 control 207 value 0"};
  for (int key = 0; key < 4; key++) {
    expected.push_back("event 0 window 100 control 207 value 0");
    expected.push_back("event 20 window 100 control 207 value 0");
  }
  for (const char* close :
       {"event 3 window 100 control 1002 value 0", "event 1 window 100 control 1002 value 0",
        "event 2 window 100 control 1002 value 0"})
    expected.push_back(close);
  EXPECT_EQ(Events(), expected) << Output();
}

}  // namespace
