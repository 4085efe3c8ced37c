// The resource lint: loads the default script and then every other script as a program does, on
// an 800 x 600 screen of the dummy driver at 16 and at 24 bits, and builds every "Window" chunk
// and draws it. Any error recorded while loading or building fails the run, and so does a
// control, a control's text or a window's title that would not show whole in its window, and a
// text that the window manager's drawing leaves without ink or with ink that does not stand out
// from its ground (below 4.5:1; a sample stands in for texts filled in at run time), or that loses
// rows of its letters (every text control is tried with letters of the font's full height, as a
// text filled in at run time may hold any); each is printed with its script, window and text.
//
// Every other script stands on the default script and, given --base, on the program's own script
// (the lobby's, which the cashier, the message boxes and the games' scripts run over).
//
//   reslint <installation folder> <default script> [--base <script>] [--layout-only]
//           <script or folder>...
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "corvex/corvex.h"
#include "inkcheck.h"
#include "toolhost.h"

namespace fs = std::filesystem;

namespace {

int gErrors = 0;
bool gDrawn = true;  // texts are judged as drawn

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

constexpr XLONG kUnboundedLine = 4000;

// The ink of `text` laid out `width` wide as `font` draws it: the right-most column and the
// lowest row that hold ink, plus one, and the first row that does. A font's cells reach below its
// descenders; only ink counts.
struct TInkBox {
  XLONG right = 0, top = 0, bottom = 0;
};
TInkBox InkExtent(CFont* font, const char* text, XLONG width, XLONG flags) {
  const XLONG size = font->GetTextSize(text, static_cast<XWORD>(width), 0xFFFE, flags);
  const XLONG tw = size & 0xFFFF, th = (size >> 16) & 0xFFFF;
  CBitmap canvas;
  if (tw < 1 || th < 1 || !canvas.CreateRGB(tw, th, 24, 8, 8, 8, 16, 8, 0, 1))
    return {tw, 0, th};
  if (CScreenBase* screen = glb->activeScreen) screen->MakeScreenFormat(&canvas, 1);
  std::memset(canvas.pixels, 0, static_cast<size_t>(canvas.pitch) * canvas.height);
  const TRGBA white(255, 255, 255);
  font->Text(&canvas, text, 0, 0, static_cast<XWORD>(tw), static_cast<XWORD>(th), &white, nullptr,
             flags);
  TInkBox box;
  box.top = th;
  for (XLONG y = 0; y < th; y++)
    for (XLONG x = 0; x < tw; x++) {
      TRGBA p;
      if (!canvas.GetPixel(x, y, &p) || (p.red | p.green | p.blue) == 0) continue;
      if (x + 1 > box.right) box.right = x + 1;
      box.top = std::min(box.top, y);
      box.bottom = y + 1;
    }
  return box;
}

// Why `text` would not show whole in `c`'s area less `inset` pixels a side; "" when it does.
// Texts with "%" codes are filled in at run time and not measured.
std::string TextCut(const CControlBase* c, const char* text, XLONG inset, XLONG flags) {
  if (!text || !*text || !c->font || strchr(text, '%')) return "";
  const XLONG w = c->width - 2 * inset, h = c->height - 2 * inset;
  if (w <= 0 || h <= 0) return "no room for its text";
  // One line drops the words that do not fit: it is measured on a line without end.
  const XLONG layoutWidth = (flags & FONT_SINGLE_LINE) ? kUnboundedLine : w;
  const TInkBox ink = InkExtent(c->font, text, layoutWidth, flags);
  const XLONG iw = ink.right, ih = ink.bottom;
  if (iw <= w && ih <= h) return "";
  return "its text \"" + std::string(text) + "\" needs " + std::to_string(iw) + " x " +
         std::to_string(ih) + " pixels, it has " + std::to_string(w) + " x " + std::to_string(h);
}

// The pixels a control keeps for its text on each side: its bevel, and a static's one more.
XLONG TextInset(const CControlBase* c, XLONG type) {
  const XLONG bevel = (c->flags & CF_BEVEL) ? c->bevelSize : 0;
  return bevel + (type == XGUI_STATIC ? 1 : 0);
}

// Why the window's title would not show whole in its bar: its caption may start above the
// bar, whose own rectangle clips it.
std::string TitleCut(const CTitlebar* bar) {
  const CStatic* caption = bar->caption;
  const char* text = caption->text;
  if (!text || !*text || !caption->font) return "";
  const XLONG inset = TextInset(caption, XGUI_STATIC);
  const XLONG w = caption->width - 2 * inset;
  const XLONG top = caption->y + inset - bar->y;  // the text's first row in the bar
  const TInkBox ink = InkExtent(caption->font, text, kUnboundedLine, FONT_SINGLE_LINE);
  const XLONG iw = ink.right, ih = ink.bottom;
  if (iw <= w && top + ih <= bar->height) return "";
  return "its text \"" + std::string(text) + "\" needs " + std::to_string(iw) + " x " +
         std::to_string(top + ih) + " pixels of the bar, it has " + std::to_string(w) + " x " +
         std::to_string(bar->height);
}

// Why the control would not show whole in a `w` x `h` window; "" when it does.
std::string ControlCut(const CControlBase* c, XLONG type, XLONG w, XLONG h) {
  if (c->x < 0 || c->y < 0 || c->x + c->width > w || c->y + c->height > h)
    return "it lies at " + std::to_string(c->x) + ", " + std::to_string(c->y) + " (" +
           std::to_string(c->width) + " x " + std::to_string(c->height) +
           "), outside the window of " + std::to_string(w) + " x " + std::to_string(h);
  const XLONG single = (c->flags & CF_SINGLE_LINE) ? FONT_SINGLE_LINE : 0;
  switch (type) {
    case XGUI_STATIC:
    case XGUI_BUTTON:
      // A button drawn from pictures carries its words in them.
      if (type == XGUI_BUTTON && (c->flags & CF_BITMAP)) return "";
      return TextCut(c, c->text, TextInset(c, type), type == XGUI_STATIC ? single : 0);
    case XGUI_CHECKBOX:
    case XGUI_RADIO:
      if (const CStatic* label = static_cast<const CSelectControl*>(c)->label)
        return TextCut(label, label->text, TextInset(label, XGUI_STATIC), 0);
      return "";
    default:
      return "";
  }
}

// Stands in for a text the program fills in at run time.
const char kSample[] = "Sample text";

// Why the text of `c` as drawn is missing or reads poorly; "" when it reads well or when the
// control shows no text of its own.
std::string InkFault(CControlBase* c, XLONG type) {
  if (!gDrawn || c->GetState() == CS_HIDDEN) return "";
  // Run-time texts live in a buffer the script sizes; a sample shows how they will look.
  const char* sample = c->textBufferSize > 0 ? kSample : nullptr;
  switch (type) {
    case XGUI_STATIC:
    case XGUI_BUTTON:
      // Pictures carry their own words.
      if (c->flags & CF_BITMAP && (type == XGUI_BUTTON || !c->text || !*c->text)) return "";
      return inkcheck::InkFault(c->text, sample);
    case XGUI_CHECKBOX:
    case XGUI_RADIO:
      if (CStatic* label = static_cast<CSelectControl*>(c)->label)
        return inkcheck::InkFault(label->text, nullptr);
      return "";
    default:
      return "";
  }
}

// Letters that reach the font's top and its lowest row. A text filled in at run time may hold any
// of them (a player's name with "_" or "g"), so every text control must keep all their rows. The
// highest and lowest stand first and again in the middle, where a narrow control still shows
// them, aligned left or centred.
const char kFullHeight[] = "_jA_gjpqy";

// The text slot of a control that shows words of its own in its font, or null.
char** TextSlot(CControlBase* c, XLONG type) {
  switch (type) {
    case XGUI_STATIC:
    case XGUI_BUTTON:
      if (c->flags & CF_BITMAP && (type == XGUI_BUTTON || !c->text || !*c->text)) return nullptr;
      // A static without a text or a buffer for one is a place for a picture.
      if ((!c->text || !*c->text) && c->textBufferSize <= 0) return nullptr;
      return &c->text;
    case XGUI_EDIT:
      // A password shows stars, which never reach below the line.
      return c->flags & CF_EDIT_PASSWORD ? nullptr : &c->text;
    case XGUI_CHECKBOX:
    case XGUI_RADIO:
      if (CStatic* label = static_cast<CSelectControl*>(c)->label) return &label->text;
      return nullptr;
    default:
      return nullptr;
  }
}

// Why a text in `c` as drawn would lose rows of its letters (the parts below the line, or the
// tops); "" when the letters of every height show whole.
std::string HeightFault(CControlBase* c, XLONG type) {
  if (!gDrawn || c->GetState() == CS_HIDDEN) return "";
  char** slot = TextSlot(c, type);
  CControlBase* owner =
      type == XGUI_CHECKBOX || type == XGUI_RADIO ? static_cast<CSelectControl*>(c)->label : c;
  if (!slot || !owner || !owner->font) return "";
  const TInkBox whole = InkExtent(owner->font, kFullHeight, kUnboundedLine, FONT_SINGLE_LINE);
  char* const saved = *slot;
  *slot = const_cast<char*>(kFullHeight);
  const inkcheck::TInk drawn = inkcheck::Measure(*slot, nullptr);
  *slot = saved;
  if (!drawn.inked) return "";
  const XLONG rows = whole.bottom - whole.top, shown = drawn.bottom - drawn.top + 1;
  if (shown >= rows) return "";
  return std::string("its letters \"") + kFullHeight + "\" show " + std::to_string(shown) +
         " of their " + std::to_string(rows) + " rows: the control cuts their parts below the " +
         "line or their tops";
}

// Why a button, disabled by the program, would still look usable; "" when its text is drawn
// greyed. Disabled text is meant to recede: it is not held to the 4.5:1 of usable text.
std::string DisabledFault(CControlBase* c, XLONG type) {
  if (!gDrawn || type != XGUI_BUTTON || (c->flags & CF_BITMAP) || c->GetState() != CS_NORMAL)
    return "";
  const char* sample = c->textBufferSize > 0 ? kSample : nullptr;
  const inkcheck::TInk usable = inkcheck::Measure(c->text, sample);
  c->SetState(CS_DISABLED);
  const inkcheck::TInk disabled = inkcheck::Measure(c->text, sample);
  c->SetState(CS_NORMAL);
  if (!usable.inked) return "";
  if (!disabled.inked) return "disabled, its text \"" + usable.shown + "\" draws no ink";
  if (inkcheck::Same(usable.ink, disabled.ink) ||
      (usable.judged && disabled.judged && disabled.contrast > usable.contrast * 0.8))
    return "disabled, its text \"" + usable.shown + "\" keeps its ink " +
           inkcheck::Rgb(usable.ink) + " and looks usable";
  return "";
}

// Every control of `dialog` and its text, and the title, inside the window; and every text as
// drawn, present and readable.
void CheckWhole(CDialog& dialog, const std::string& script, XLONG depth, const std::string& where,
                CResData& res) {
  XLONG w = 0, h = 0;
  dialog.GetSize(w, h);
  if (CTitlebar* bar = dialog.GetTitlebar(); bar && bar->caption) {
    const std::string cut = TitleCut(bar);
    if (!cut.empty()) Report(script, depth, where, ("the title: " + cut).c_str());
    const std::string ink = gDrawn ? inkcheck::InkFault(bar->caption->text, nullptr) : "";
    if (!ink.empty()) Report(script, depth, where, ("the title: " + ink).c_str());
  }
  std::vector<const TGuiCtrl*> entries;
  for (dialog.First(); dialog.Exists(); dialog.Next())
    if (const TGuiCtrl* e = dialog.GetGuiCtrl(-1); e && e->control) entries.push_back(e);
  for (const TGuiCtrl* e : entries) {
    const char* name = res.GetResName(e->id);
    const std::string control = name ? name : std::to_string(e->id);
    // Controls drawn later wholly over this one are its alternates, which the program shows in
    // its place (one at a time): they are hidden while its text is judged.
    std::vector<std::pair<CControlBase*, XLONG>> alternates;
    for (auto later = std::find(entries.begin(), entries.end(), e) + 1; later != entries.end();
         ++later) {
      const TGuiCtrl* o = *later;
      CControlBase* c = o->control;
      if (c->GetState() == CS_HIDDEN || c->x > e->control->x || c->y > e->control->y ||
          c->x + c->width < e->control->x + e->control->width ||
          c->y + c->height < e->control->y + e->control->height || o->type == XGUI_GROUPBOX)
        continue;
      alternates.emplace_back(c, c->GetState());
      c->SetState(CS_HIDDEN);
    }
    const std::string ink = InkFault(e->control, e->type);
    const std::string greyed = ink.empty() ? DisabledFault(e->control, e->type) : "";
    const std::string height = HeightFault(e->control, e->type);
    for (const auto& [c, state] : alternates) c->SetState(state);
    if (!ink.empty()) Report(script, depth, where, ("control " + control + ": " + ink).c_str());
    if (!height.empty())
      Report(script, depth, where, ("control " + control + ": " + height).c_str());
    if (!greyed.empty())
      Report(script, depth, where, ("control " + control + ": " + greyed).c_str());
    const std::string cut = ControlCut(e->control, e->type, w, h);
    if (!cut.empty()) Report(script, depth, where, ("control " + control + ": " + cut).c_str());
  }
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
    const XLONG built = dialog.Create(&res, id, nullptr, 0, nullptr);
    if (!built || Recorded()) Report(script, depth, where, Recorded());
    if (built) {
      // Where a window first stands is the program's business (it slides in, or is placed by
      // the code): it is drawn wholly on the screen.
      XLONG w = 0, h = 0;
      dialog.GetSize(w, h);
      const SVmode* m = glb->activeScreen->GetActiveMode();
      const XLONG x = std::max<XLONG>(0, std::min<XLONG>(dialog.x, m->width - w));
      const XLONG y = std::max<XLONG>(0, std::min<XLONG>(dialog.y, m->height - h));
      if (x != dialog.x || y != dialog.y) dialog.SetPos(x, y);
      CheckWhole(dialog, script, depth, where, res);
    }
    dialog.Destroy();
  }
}

// The scripts named on the command line, folders read for their *.xrs files in name order.
std::vector<std::string> Scripts(int argc, char** argv, int first, const fs::path& defaultScript) {
  std::vector<std::string> out;
  for (int i = first; i < argc; i++) {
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
                 "usage: reslint <installation folder> <default script> [--base <script>] "
                 "[--layout-only] <script or folder>...\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path defaultScript = fs::absolute(argv[2]);
  // "--base <script>": the program's own script, whose defaults the others' windows take.
  // "--layout-only": texts are measured but not drawn (scripts on the default script's plain
  // look, which no program shows: the tests' own).
  std::string baseScript;
  int first = 3;
  for (;;) {
    if (first + 1 < argc && std::strcmp(argv[first], "--base") == 0) {
      baseScript = fs::absolute(argv[first + 1]);
      first += 2;
    } else if (first < argc && std::strcmp(argv[first], "--layout-only") == 0) {
      gDrawn = false;
      first++;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "reslint: no script named\n");
    return 2;
  }
  const std::vector<std::string> scripts = Scripts(argc, argv, first, defaultScript);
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
      {
        CResData defaults;
        Lint(defaults, defaultScript, depth);
      }
      for (const std::string& script : scripts) {
        // A script's windows take the defaults of the scripts loaded before it, as in the
        // program that loads it: each stands on fresh ones, none on another's freed fonts.
        CResData defaults, base;
        defaults.Load(defaultScript.c_str());
        if (!baseScript.empty() && !fs::equivalent(script, baseScript))
          base.Load(baseScript.c_str());
        ClearError();
        CResData res;
        Lint(res, script, depth);
      }
      glb->activeScreen = nullptr;
      screen->ExitMode();
    }
  }
  std::printf("reslint: %zu scripts and the default script at 16 and 24 bits, %d errors\n",
              scripts.size(), gErrors);
  if (gErrors) std::printf("reslint: FAILED\n");
  return gErrors ? 1 : 0;
}
