// Fitting a line of text into a room too narrow for it: a smaller font, then a cut with "...".
#include <cstring>
#include <vector>

#include "corvex/gfx/font.h"

namespace {

constexpr const char* kDots = "...";

// Measures the line at 65535 by 65535, the unlimited size, so FONT_SINGLE_LINE never cuts it and
// the width is the whole line's, taken from the low 16 bits of the extent.
XLONG LineWidth(CFont* font, const std::string& line) {
  return font->GetTextWidth(line.c_str(), XWORD(-1), XWORD(-1), FONT_SINGLE_LINE);
}

// Splits at every '\n' and keeps the empty pieces, so "a\n" gives "a" and "", and Joined puts the
// same text back together; a null text gives one empty line.
std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  const char* start = text ? text : "";
  for (const char* nl; (nl = strchr(start, '\n')); start = nl + 1) lines.emplace_back(start, nl);
  lines.emplace_back(start);
  return lines;
}

bool AllFit(CFont* font, const std::vector<std::string>& lines, XLONG width) {
  for (const std::string& l : lines)
    if (LineWidth(font, l) > width) return false;
  return true;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); i++) text += (i ? "\n" : "") + lines[i];
  return text;
}

}  // namespace

std::string CFont::FitLine(const char* text, XLONG width, bool cut) {
  std::string line = text ? text : "";
  if (!cut && LineWidth(this, line) <= width) return line;
  // The longest start that leaves room for the dots; at worst the dots alone.
  size_t keep = line.size();
  while (keep > 0 && LineWidth(this, line.substr(0, keep) + kDots) > width) keep--;
  // If even "..." alone is wider than `width`, keep reaches 0 and the dots are returned although
  // they do not fit.
  return line.substr(0, keep) + kDots;
}

TFittedText xFitText(CFont* font, CFont* smaller, const char* text, XLONG width, bool cut) {
  std::vector<std::string> lines = Lines(text);
  // With no font nothing is measured: the text comes back whole, with a null font.
  if (!font) return {nullptr, text ? text : ""};
  std::vector<std::string> shown = lines;
  // With `cut`, every line is measured with its dots already on, so a line that fits only without
  // them moves on to the smaller font.
  if (cut)
    for (std::string& l : shown) l += kDots;
  if (AllFit(font, shown, width)) return {font, Joined(shown)};
  CFont* use = smaller ? smaller : font;
  if (use != font && AllFit(use, shown, width)) return {use, Joined(shown)};
  // Lines that fit stay whole here (FitLine returns them as they are unless `cut`). The other
  // lines are cut from `lines`, which has no dots, because FitLine adds the dots itself; with no
  // smaller font `use` is `font`.
  for (std::string& l : lines) l = use->FitLine(l.c_str(), width, cut);
  return {use, Joined(lines)};
}
