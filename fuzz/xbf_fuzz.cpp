// Loads arbitrary bytes as an XBF font and uses what loads as the controls do: laid out and
// drawn into a picture, measured, a line asked for, recoloured. No crash, overread, hang or leak.
#include <cstdint>
#include <string>

#include "corvex/corvex.h"
#include "fuzz_start.h"

namespace {
std::string gPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A 16-bit screen, which the font's pictures are converted for.
  gPath = FuzzStartScreen("xbf-fuzz", ".xbf", 640, 480, 16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!xWriteFile(gPath.c_str(), data, static_cast<XULONG>(size))) return 0;
  CFont font;
  if (!font.Load(gPath.c_str(), 0)) return 0;
  // Every code but the terminator, with the inline parameters that some codes take.
  char text[2 * 255];
  for (int i = 0; i < 254; i++) text[i] = static_cast<char>(i + 1);
  for (int i = 254; i < 2 * 255 - 1; i++) text[i] = static_cast<char>('a' + i % 26);
  text[2 * 255 - 1] = 0;
  CBitmap target;
  if (!target.CreateRGB(96, 48, 24, 8, 8, 8, 16, 8, 0, 0)) return 0;
  const TRGBA red(255, 0, 0);
  font.CreateColor(red);
  TTextInfo info;
  const XWORD whole = -1;  // 65535: the target's own size
  const XLONG layouts[] = {0, FONT_SINGLE_LINE, FONT_CENTRE_X | FONT_CENTRE_Y,
                           FONT_SINGLE_LINE | FONT_DROP_CUT};
  for (XLONG flags : layouts) {
    font.Text(&target, text, 3, 2, 80, 40, &red, &info, flags);
    font.Text(&target, "Bet 12", 0, 0, whole, whole, nullptr, nullptr, flags);
  }
  font.GetTextSize(text, 80, 40, 0);
  font.GetLineIndex(text, 60, 200, 2, &info, 0);
  return 0;
}
