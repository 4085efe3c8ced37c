// One frame of three slot machine windows mid-spin on an 800 x 600 screen: every reel a frame
// further along its strip, new credits, bet and win digits, and three animations a frame on each
// (handle, parrot, win), drawn by the windows into the screen; beside SDL blitting the same
// rectangles from the same sheets. The machines come from the staged kit.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "corvex/testing.h"
#include "std/main/dialogtext.h"
#include "std/reels/slotscreen.h"

namespace {

constexpr int kW = 800, kH = 600, kWindows = 3;
// Handle, single win and the idle parrot: what runs beside the reels while they spin.
constexpr XLONG kRunning[] = {10602, 10605, 10607};

// The kit's machines in their windows on a memory screen, the working folder the stage's.
struct TSlotFrame {
  CGlobalsScope globals;
  CMemoryScreen screen;
  std::string home;
  CResData res;
  CDialog* windows[kWindows] = {};
  std::unique_ptr<CSlotScreen> scenes[kWindows];
  bool ok = false;
  XLONG turn = 0;

  TSlotFrame() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) home = cwd;
    if (chdir(CORVEX_STAGE_DIR) != 0 || !globals.Started()) return;
    if (xInit(0, nullptr) != 1 || glb->winCtrl->Create() != 1) return;
    screen.GetVideoModes();
    if (screen.InitModeRez(kW, kH, 16, -1) != 1) return;
    glb->activeScreen = &screen;
    if (!res.Load("xrs/slot_main.xrs")) return;
    for (int w = 0; w < kWindows; w++) {
      windows[w] = NewDialog(&res, 166, nullptr, nullptr);
      if (!windows[w]) return;
      windows[w]->SetPos(w * 267, 0);
      scenes[w] = std::make_unique<CSlotScreen>();
      if (!scenes[w]->Init(&res, nullptr, windows[w], nullptr)) return;
      // Placed as the table places them, so what runs is shown.
      const XLONG place[kWindows] = {CSlotScreen::POS_LEFT, CSlotScreen::POS_MIDDLE,
                                     CSlotScreen::POS_RIGHT};
      scenes[w]->UpDatePosOnScreen(place[w], windows[w]);
      scenes[w]->Replace();
      // The jackpot display's close button and fireworks show nothing until a jackpot.
      for (XLONG id : {XLONG{CSlotScreen::ID_CLOSE_MJ}, XLONG{CSlotScreen::ID_FIREWORK1},
                       XLONG{CSlotScreen::ID_FIREWORK1 + 1}, XLONG{CSlotScreen::ID_FIREWORK1 + 2}})
        if (CControlBase* c = windows[w]->GetCtrl(id)) c->SetState(CS_HIDDEN);
      scenes[w]->GetReels().StartMoving();
      for (XLONG id : kRunning) scenes[w]->StartAnimation(id, CAnimation::MODE_ENDLESS);
    }
    ok = true;
  }
  ~TSlotFrame() {
    for (auto& s : scenes) s.reset();
    glb->winCtrl->RemoveAll();
    for (CDialog*& d : windows) {
      delete d;
      d = nullptr;
    }
    res.Free();
    glb->activeScreen = nullptr;
    screen.ExitMode();
    xExit();
    if (!home.empty() && chdir(home.c_str()) != 0) home.clear();
  }

  // The frame timers' work and the windows' drawing, as xHandler runs them.
  void Frame() {
    turn++;
    for (auto& s : scenes) {
      CReels& reels = s->GetReels();
      reels.TimerHandler(static_cast<XULONG>(reels.GetInterval()));
      s->GetCounters().Update(4, 1000 + turn % 9000, turn % 100, 1);
      for (XLONG id : kRunning)
        if (CAnimation* a = s->GetAnimation(id))
          a->TimerHandler(static_cast<XULONG>(a->GetDelay()));
    }
    screen.FlipPage();
    screen.ClearBuffer();
  }
};

void SlotFrameOurs(benchmark::State& state) {
  TSlotFrame f;
  if (!f.ok) {
    state.SkipWithError("the kit's machines could not be built (is the stage built?)");
    return;
  }
  for (auto _ : state) {
    f.Frame();
    benchmark::DoNotOptimize(f.screen.LockScreenBuffer());
  }
}
BENCHMARK(SlotFrameOurs)->Name("SlotFrame/ours");

SDL_Surface* SurfaceOf(CBitmap* b) {
  auto mask = [](XLONG bits, XLONG shift) { return ((1u << bits) - 1u) << shift; };
  return SDL_CreateRGBSurfaceFrom(b->pixels, b->width, b->height, b->depth, b->pitch,
                                  mask(b->redBits, b->redShift), mask(b->greenBits, b->greenShift),
                                  mask(b->blueBits, b->blueShift), 0);
}

// One blit of the peer: a cell of a sheet to where the control stands.
struct TBlit {
  SDL_Surface* sheet;
  SDL_Rect from, to;
};

void SlotFrameSDL(benchmark::State& state) {
  TSlotFrame f;
  if (!f.ok) {
    state.SkipWithError("the kit's machines could not be built (is the stage built?)");
    return;
  }
  CBitmap* moving = f.res.GetBm("slot_moving");
  CBitmap* digits = f.res.GetBm("slot_digits");
  std::vector<XUBYTE> target(kW * kH * 2);
  SDL_Surface* dst =
      SDL_CreateRGBSurfaceFrom(target.data(), kW, kH, 16, kW * 2, 0x7C00, 0x03E0, 0x001F, 0);
  std::vector<SDL_Surface*> surfaces = {SurfaceOf(moving), SurfaceOf(digits)};
  const XLONG frameW = 60, frameH = 60, perRow = moving->width / frameW;
  const XLONG digitW = digits->width / 10;
  struct TAnim {
    CAnimation* a;
    SDL_Surface* sheet;
    int window;
  };
  std::vector<TAnim> anims;
  for (int w = 0; w < kWindows; w++)
    for (XLONG id : kRunning)
      if (CAnimation* a = f.scenes[w]->GetAnimation(id)) {
        surfaces.push_back(SurfaceOf(a->GetSheet()));
        anims.push_back({a, surfaces.back(), w});
      }
  auto at = [](CControlBase* c, int window) {
    XLONG x = 0, y = 0, w = 0, h = 0;
    c->GetPos(x, y);
    c->GetSize(w, h);
    return SDL_Rect{static_cast<int>(x + window * 267), static_cast<int>(y), static_cast<int>(w),
                    static_cast<int>(h)};
  };
  // Where each reel and digit stands, found once as a program drawing them would keep it.
  const XLONG first[] = {CCounters::ID_CREDITS, CCounters::ID_BET, CCounters::ID_WIN};
  const XLONG count[] = {6, 2, 5};  // credits, bet and win digits
  std::vector<SDL_Rect> reelsAt, digitsAt;
  for (int w = 0; w < kWindows; w++) {
    CDialog* d = f.windows[w];
    for (XLONG r = 0; r < CReels::REELS; r++)
      reelsAt.push_back(at(d->GetCtrl(CReels::ID_REEL1 + r), w));
    for (int g = 0; g < 3; g++)
      for (XLONG i = 0; i < count[g]; i++) digitsAt.push_back(at(d->GetCtrl(first[g] + i), w));
  }
  const XLONG movingFrames = f.scenes[0]->GetReels().GetMovingFrames();
  XLONG turn = 0;
  for (auto _ : state) {
    turn++;
    for (size_t n = 0; n < reelsAt.size(); n++) {
      const XLONG k = (turn + static_cast<XLONG>(n % CReels::REELS) * 7) % movingFrames;
      SDL_Rect from{static_cast<int>((k % perRow) * frameW),
                    static_cast<int>((k / perRow) * frameH), static_cast<int>(frameW),
                    static_cast<int>(frameH)};
      SDL_Rect to = reelsAt[n];
      SDL_BlitSurface(surfaces[0], &from, dst, &to);
    }
    for (size_t n = 0; n < digitsAt.size(); n++) {
      const XLONG digit = (turn + static_cast<XLONG>(n)) % 10;
      SDL_Rect from{static_cast<int>(digit * digitW), 0, static_cast<int>(digitW),
                    static_cast<int>(digits->height)};
      SDL_Rect to = digitsAt[n];
      SDL_BlitSurface(surfaces[1], &from, dst, &to);
    }
    for (auto& [a, sheet, w] : anims) {
      const XLONG perRowA = a->GetSheet()->width / a->GetFrameWidth();
      const XLONG k = turn % a->GetFrames();
      SDL_Rect from{static_cast<int>((k % perRowA) * a->GetFrameWidth()),
                    static_cast<int>((k / perRowA) * a->GetFrameHeight()),
                    static_cast<int>(a->GetFrameWidth()), static_cast<int>(a->GetFrameHeight())};
      SDL_Rect to{static_cast<int>(a->ControlX() + w * 267), static_cast<int>(a->ControlY()), from.w,
                  from.h};
      SDL_BlitSurface(sheet, &from, dst, &to);
    }
    benchmark::DoNotOptimize(target.data());
  }
  for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
  SDL_FreeSurface(dst);
}
BENCHMARK(SlotFrameSDL)->Name("SlotFrame/sdl");

}  // namespace
