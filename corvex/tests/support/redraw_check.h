#pragma once
// The dirty-rectangle invariant: after every frame's windows are drawn, the screen holds what a
// fresh drawing of the same windows and controls over the persistent layer would. A listener of
// the flip message, after the window manager and before the sprites: it keeps the frame's pixels,
// repaints the whole screen from the persistent layer with every control of every window drawn
// (outside a screen's walk, so no walk's shortcut takes part), compares, and puts the frame back
// as it was. Rectangles the next frame restores anyway (what the game drew straight onto the
// screen, changed persistent areas) are left out of the comparison.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvex/core/msgsys.h"
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CBitmap;

class CRedrawCheck : public CMsgSys {
public:
  // `name` prefixes the pictures saved into `folder` on the first difference; `turn` runs one
  // frame of the program under test.
  CRedrawCheck(std::string name, std::string folder, std::function<void()> turn);
  ~CRedrawCheck() override;
  CRedrawCheck(const CRedrawCheck&) = delete;
  CRedrawCheck& operator=(const CRedrawCheck&) = delete;

  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;

  // Turns until `done` holds: false at the first difference or when `turns` ran out.
  bool Until(const std::function<bool()>& done, int turns = 5000);
  // `n` turns; false at the first difference.
  bool Turns(int n);
  // The fresh drawing repaints from the persistent layer, so it cannot see a picture drawn into
  // that layer: this compares the layer with `fresh`, a new build of it from the current state,
  // pixel for pixel (`when` names the moment). False at a difference, which is kept and saved
  // like a frame's.
  bool PersistentIs(const CBitmap& fresh, const std::string& when);
  // The same for this frame, `compose` building the layer afresh into a bitmap of the layer's
  // size and format (0 when it cannot, which counts as a difference).
  bool LayerIs(const std::function<XLONG(CBitmap&)>& compose);
  // The first difference and where its pictures lie, for a failure's message.
  std::string Report() const;
  // From now on no rectangle is left out: every pixel is compared but those the game drew onto
  // the screen in the frame, found pixel by pixel against the screen as the frame began, which
  // the turn reports by calling FrameStarts after the screen's clear and before the game draws.
  // Where the persistent layer changed in the frame, the screen may still show its old picture
  // until the frame's clear puts the new one up.
  void Strict() { strict = true; }
  void FrameStarts();

  // Frames compared, and the first difference in words (empty while there is none).
  int Frames() const { return frames; }
  const std::string& Difference() const { return difference; }
  // Where the frame and its fresh drawing were saved (PPM), once they differed.
  const std::string& ScreenPicture() const { return screenPicture; }
  const std::string& RedrawPicture() const { return redrawPicture; }

private:
  void Check();
  // The screen as the GUI is about to draw on it, the game's drawing done.
  void BeforeGui();
  // Repaints the screen from `layer` with every control of every window into `into`.
  void Repaint(const CBitmap* layer, std::vector<XUBYTE>& into);
  // The front-most window and control of the list that cover (x, y), in words.
  static std::string Owner(XLONG x, XLONG y);

  std::string name, folder;
  std::function<void()> turn;
  int frames = 0;
  std::string difference, screenPicture, redrawPicture;
  std::vector<XUBYTE> shown, fresh;
  std::vector<XUBYTE> skip;
  std::unique_ptr<CBitmap> layerFresh;
  bool strict = false;
  bool started = false, drawn = false;  // this frame's start and game drawing are kept
  std::vector<XUBYTE> atStart, beforeGui, freshOld;
  std::unique_ptr<CBitmap> layerAtStart;
  // The listener just before the window manager's, which takes the frame as the game left it.
  struct TBeforeGui : CMsgSys {
    explicit TBeforeGui(CRedrawCheck& c);
    ~TBeforeGui() override;
    XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;
    CRedrawCheck& check;
  };
  std::unique_ptr<TBeforeGui> beforeGuiListener;
};

// A game's client table fixture whose every turn (its Loop, or what Turn adds to it) is checked;
// the pictures of a difference are named after the test suite.
template <class TFixture>
class RedrawTest : public TFixture {
protected:
  void SetUp() override {
    TFixture::SetUp();
    if (this->HasFatalFailure()) return;
    check.emplace(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name(),
                  this->oldDir, [this] { Turn(); });
  }
  virtual void Turn() { this->Loop(); }
  void TearDown() override {
    check.reset();
    TFixture::TearDown();
  }
  std::optional<CRedrawCheck> check;
};
