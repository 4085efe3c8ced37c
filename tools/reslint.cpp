// The resource lint: loads the default script and then every other script as a program does, on
// an 800 x 600 screen of the dummy driver at 16 and at 24 bits, and builds every "Window" chunk
// hidden. Any error recorded while loading or building fails the run; each is printed with its
// script, window and text.
//
//   reslint <installation folder> <default script> <script or folder of *.xrs>...
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "toolhost.h"

namespace fs = std::filesystem;

namespace {

int gErrors = 0;

// The error recorded since the last Clear, or null.
const char* Recorded() {
  CErrorBase* e = xGetErrorObject();
  if (!e || e->GetErrCode() == XERR_NONE) return nullptr;
  return e->GetError(nullptr);
}

void ClearError() {
  if (CErrorBase* e = xGetErrorObject()) e->Clear();
}

void Report(const std::string& script, XLONG depth, const std::string& where, const char* text) {
  std::printf("%s (%d bits): %s%s\n", script.c_str(), depth, where.c_str(),
              text ? text : "failed without a text");
  gErrors++;
}

// The names of the "Window" chunks at the top of the document.
std::vector<std::string> WindowNames(CResData& res) {
  std::vector<std::string> names;
  res.MainChunk();
  for (XLONG more = res.FirstItem(); more; more = res.NextItem(0)) {
    if (res.ItemType() != 2) continue;
    const char* type = res.GetString(0);
    const char* name = res.GetString(1);
    if (type && xStricmp(type, "Window") == 0) names.push_back(name ? name : "");
  }
  return names;
}

// Loads `script` into `res` and builds each of its windows hidden.
void Lint(CResData& res, const std::string& script, XLONG depth) {
  ClearError();
  const XLONG loaded = res.Load(script.c_str());
  // A bad resource item is recorded while the load still succeeds.
  if (!loaded || Recorded()) Report(script, depth, "", Recorded());
  if (!loaded) return;
  for (const std::string& name : WindowNames(res)) {
    const std::string where = "window " + name + ": ";
    XLONG id = 0;
    if (!res.GetResId(name.c_str(), &id)) {
      Report(script, depth, where, "no define for the window's name");
      continue;
    }
    ClearError();
    CDialog dialog;
    const XLONG built = dialog.Create(&res, id, nullptr, XDLG_HIDDEN, nullptr);
    if (!built || Recorded()) Report(script, depth, where, Recorded());
    dialog.Destroy();
  }
}

// The scripts named on the command line, folders read for their *.xrs files in name order.
std::vector<std::string> Scripts(int argc, char** argv, const fs::path& defaultScript) {
  std::vector<std::string> out;
  for (int i = 3; i < argc; i++) {
    const fs::path p = fs::absolute(argv[i]);
    std::vector<std::string> found;
    if (fs::is_directory(p)) {
      for (const fs::directory_entry& e : fs::directory_iterator(p))
        if (e.is_regular_file() && e.path().extension() == ".xrs") found.push_back(e.path());
      std::sort(found.begin(), found.end());
    } else {
      found.push_back(p);
    }
    for (const std::string& f : found)
      if (!fs::equivalent(f, defaultScript)) out.push_back(f);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: reslint <installation folder> <default script> <script or folder>...\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path defaultScript = fs::absolute(argv[2]);
  const std::vector<std::string> scripts = Scripts(argc, argv, defaultScript);
  // Scripts name their files relative to the installation folder, as the programs run there.
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "reslint: cannot enter %s\n", argv[1]);
    return 2;
  }
  {
    CGlobalsScope framework("reslint");
    if (!ToolStarted(framework, "reslint")) return 2;
    for (XLONG depth : {16, 24}) {
      CDibScreen* screen = sglb->dibScreen;
      if (screen->modes.GetNumNodes() == 0) screen->GetVideoModes();
      if (!screen->InitModeRez(800, 600, depth, 1)) {
        Report("screen", depth, "800 x 600: ", Recorded());
        continue;
      }
      glb->activeScreen = screen;
      CResData defaults;
      Lint(defaults, defaultScript, depth);
      for (const std::string& script : scripts) {
        CResData res;
        Lint(res, script, depth);
      }
      defaults.Free();
      glb->activeScreen = nullptr;
      screen->ExitMode();
    }
  }
  std::printf("reslint: %zu scripts and the default script at 16 and 24 bits, %d errors\n",
              scripts.size(), gErrors);
  if (gErrors) std::printf("reslint: FAILED\n");
  return gErrors ? 1 : 0;
}
