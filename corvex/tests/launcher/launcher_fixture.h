#pragma once
// The launcher run in the test's process over the staged kit, from an installation folder whose
// name holds a blank and ";": the test's script acts once a frame (clicking the controls of the
// launcher's windows with pushed SDL events, reading their texts), and helper programs stand in
// for `main`, `update` and the browser.
#include <SDL.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/link_bytes.h"
#include "corvex/tests/support/sdl_events.h"
#include "std/launcher/launcher.h"

namespace fs = std::filesystem;

// `s` as a JSON string (the Python helpers read their scripts as JSON).
inline std::string Json(const std::string& s) {
  std::string out = "\"";
  char escaped[8];
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Runs the test's steps at the end of every frame (framework message 3).
class CFrameScript : public CMsgSys {
public:
  CFrameScript() { RegisterMsg(this, 3, 0); }
  ~CFrameScript() override { UnRegisterMsgAll(this); }
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message != 3) return 1;
    frames++;
    // Frames take a little real time, so peers answer within the waits' turns; a frame waits for
    // the info stand-in to handle what the launcher sent it, however busy the machine is.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!infoPeer.Await())
      ADD_FAILURE() << "the info stand-in never handled the launcher's "
                    << infoPeer.WrittenSoFar() << " bytes";
    if (!steps.empty()) {
      std::function<bool()> step = steps.front();
      if (step()) steps.pop_front();
    } else if (idle) {
      idle();
    }
    return 1;
  }
  // Each step runs once a frame until it returns true.
  std::deque<std::function<bool()>> steps;
  std::function<void()> idle;
  long frames = 0;
  // The info stand-in of the running test, if any.
  static inline linkbytes::CPeerWait infoPeer;
};

class LauncherTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    install = dir + "/inst a;b";
    fs::create_directory(install);
    fs::create_directory(install + "/xrs");
    for (const auto& e : fs::directory_iterator(CORVEX_STAGE_DIR "/xrs"))
      fs::create_symlink(e.path(), install + "/xrs/" + e.path().filename().string());
    ASSERT_EQ(chdir(install.c_str()), 0);
    oldPath = getenv("PATH") ? getenv("PATH") : "";
    fs::create_directory(dir + "/bin");
    setenv("PATH", (dir + "/bin:" + oldPath).c_str(), 1);
    runtime = dir + "/run";
    fs::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Programs the launcher starts detached come back to this process when their parent ends,
    // so that a test can wait for every one of them (AwaitStartedPrograms).
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The program start-up's socket layer.
    ASSERT_EQ(CommBaseStartup(), 1);
    // Every wait counts frames: the fake clock lets them run at once.
    xTestSetFakeClock(true, 1000);
  }
  void TearDown() override {
    CFrameScript::infoPeer = {};
    CommBaseExit();
    xTestSetFakeClock(false, 0);
    setenv("PATH", oldPath.c_str(), 1);
    xSetPresenter(nullptr);
    if (chdir(dir.c_str()) != 0) ADD_FAILURE();
    CorvexTest::TearDown();
  }

  // Replaces the text of resource string `id` in the installation's copy of lc_main.xrs.
  void SetString(XLONG id, const std::string& text) {
    const std::string path = install + "/xrs/lc_main.xrs";
    std::string script = ReadFile(path);
    fs::remove(path);
    const std::regex line("(= " + std::to_string(id) + ", )\"[^\"]*\"");
    script = std::regex_replace(script, line, "$1\"" + text + "\"");
    WriteFile(path, script);
  }
  // A shell script at `path`, executable.
  static void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
  }
  // A program that writes its folder, then its arguments one a line, to `out` (atomically),
  // then its process id beside it; with `stay` it then runs on (as that process) until killed.
  static std::string Recorder(const std::string& out, bool stay = false) {
    return "{ pwd; echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + out +
           ".tmp'\nmv '" + out + ".tmp' '" + out + "'\necho $$ > '" + out + ".pid.tmp'\nmv '" +
           out + ".pid.tmp' '" + out + ".pid'\n" +
           (stay ? "exec sleep 3600\n" : "");
  }
  // Holds each frame until the info stand-in `server`, listening at the port in `portFile`, has
  // handled what the launcher sent it (it notes what it took in `handledFile`).
  static void HoldFramesFor(pid_t server, const std::string& portFile,
                            const std::string& handledFile) {
    CFrameScript::infoPeer.port = std::stoi(ReadFile(portFile));
    CFrameScript::infoPeer.pid = server;
    CFrameScript::infoPeer.handledFile = handledFile;
  }
  // Waits for `path` to exist. The limit only ends a hung run: a loaded machine may take minutes
  // to start a program.
  static bool WaitForFile(const std::string& path) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!fs::exists(path)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // Waits until every program started from this process, or below it, has ended but those in
  // `keep` (the test's own servers): after it a program's absence of output means it never ran,
  // however slow the machine. False when one still runs after the limit (a hung run).
  static bool AwaitStartedPrograms(const std::vector<pid_t>& keep = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
      bool running = false;
      for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
          if (std::find(keep.begin(), keep.end(), child) != keep.end()) continue;
          if (waitpid(child, nullptr, WNOHANG) == 0) running = true;
        }
      }
      if (!running) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The open window `id` of the window manager, or null.
  static CDialog* Window(XLONG id) {
    CWindowBase* w = glb->winCtrl ? glb->winCtrl->FindWindow(id) : nullptr;
    return dynamic_cast<CDialog*>(w);
  }
  // The text of control `control` of window `id`, or "(none)".
  static std::string Text(XLONG id, XLONG control) {
    CDialog* d = Window(id);
    char* text = d ? d->GetTextBuffer(control, 0) : nullptr;
    return text ? text : "(none)";
  }
  // Steps that click control `control` of window `id` once it is open and in view: the pointer
  // over it, pressed, released, one event a frame.
  void Click(CFrameScript& script, XLONG id, XLONG control) {
    auto point = std::make_shared<std::pair<int, int>>(0, 0);
    script.steps.push_back([=] {
      CDialog* d = Window(id);
      CControlBase* c = d ? d->GetCtrl(control) : nullptr;
      if (!c || (d->GetFlags() & XWIN_HIDDEN)) return false;
      // The main window stays behind every other: it is clicked only when it stands alone.
      if (id == CLauncher::DLG_MAIN)
        for (XLONG other : {100, 120, 130, 150, 160, 170, 180, 190, 200})
          if (Window(other)) return false;
      XLONG cx = 0, cy = 0, w = 0, h = 0;
      c->GetPos(cx, cy);
      c->GetSize(w, h);
      CDibScreen* screen = dynamic_cast<CDibScreen*>(glb->activeScreen);
      const int ox = screen ? screen->windowOffsetX : 0, oy = screen ? screen->windowOffsetY : 0;
      *point = {ox + d->x + cx + w / 2, oy + d->y + cy + h / 2};
      PushMouse(SDL_MOUSEMOTION, point->first, point->second);
      return true;
    });
    // Once more: the mouse takes the first move after its start only as where it was.
    script.steps.push_back([=] {
      PushMouse(SDL_MOUSEMOTION, point->first, point->second);
      return true;
    });
    script.steps.push_back([=] {
      PushMouse(SDL_MOUSEBUTTONDOWN, point->first, point->second);
      return true;
    });
    script.steps.push_back([=] {
      PushMouse(SDL_MOUSEBUTTONUP, point->first, point->second);
      return true;
    });
  }
  // A step that waits for window `id` and keeps its text of `control`.
  void Read(CFrameScript& script, XLONG id, XLONG control, std::string* out) {
    script.steps.push_back([=] {
      if (!Window(id)) return false;
      *out = Text(id, control);
      return true;
    });
  }

  // The launcher's whole run (its xMain); the exit mode it chose is kept.
  XLONG RunLauncher() {
    CLauncher run;
    const XLONG result = run.Run(0, nullptr);
    exitMode = run.GetExitMode();
    return result;
  }

  std::string install, runtime, oldPath;
  XLONG exitMode = -1;
};
