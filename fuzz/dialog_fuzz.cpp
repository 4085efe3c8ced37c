// Loads arbitrary bytes as a resource script (text or packed) on an 800 x 600 screen of the
// dummy driver and builds every "Window" chunk it holds, hidden: no crash, hang or leak.
#include <cstdint>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "fuzz_start.h"

namespace {

std::string gPath;

void BuildWindows(CResData& res) {
  std::vector<std::string> names;
  res.MainChunk();
  for (XLONG more = res.FirstItem(); more; more = res.NextItem(0)) {
    const char* type = res.GetString(0);
    const char* name = res.GetString(1);
    if (res.ItemType() == 2 && type && name && xStricmp(type, "Window") == 0) names.push_back(name);
  }
  for (const std::string& name : names) {
    XLONG id = 0;
    if (!res.GetResId(name.c_str(), &id)) continue;
    CDialog dialog;
    if (dialog.Create(&res, id, nullptr, XDLG_HIDDEN, nullptr)) glb->winCtrl->GfxHandler();
    dialog.Destroy();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = FuzzStartScreen("dialog-fuzz", "", 800, 600, 24);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!xWriteFile(gPath.c_str(), data, static_cast<XULONG>(size))) return 0;
  CResData res;
  if (res.Load(gPath.c_str())) BuildWindows(res);
  res.Free();
  return 0;
}
