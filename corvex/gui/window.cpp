// CWindow: a window with an optional title bar and frame that draws its controls.
#include "corvex/gui/window.h"

#include <algorithm>

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/frame.h"
#include "corvex/gui/titlebar.h"
#include "corvex/gui/winctrl.h"

namespace {

constexpr XLONG kTitlebarHeight = 16;
// Reaches at least this tall are looked at for every rectangle.
constexpr XLONG kReachBand = 128;

// Draws one control into each rectangle it collected, then forgets them.
void DrawClipped(CScreenBase* screen, CControlBase* c, XLONG x, XLONG y, XLONG page) {
  // Most controls of a frame collected nothing: no clip to keep for them.
  if (c->clipCount > 0) {
    screen->PushClip();
    for (XLONG i = 0; i < c->clipCount && i < CControlBase::CLIP_SIZE; i++) {
      const CRect& r = c->clipList[i];
      screen->SetClip(r.left, r.top, r.right, r.bottom);
      c->Draw(x, y, page);
    }
    screen->PopClip();
  }
  c->ClearClipListIndex();
}

template <typename T>
void Free(T*& part) {
  if (!part) return;
  part->Destroy();
  delete part;
  part = nullptr;
}

}  // namespace

CWindow::~CWindow() { Destroy(); }

XLONG CWindow::Create(XLONG newId, const char* caption, XLONG newX, XLONG newY, XLONG w, XLONG h,
                      XLONG newFlags) {
  Free(frame);
  Free(titlebar);
  CWindowBase::Create(newId, newX, newY, w, h, newFlags);
  if (flags & XWIN_TITLEBAR) {
    titlebar = new CTitlebar;
    if (!titlebar) return xError(XERR_NOMEM);
    titlebar->Create(caption, width, kTitlebarHeight, this,
                     (flags & XWIN_CLOSE) ? (XLONG{CF_CLOSE_BUTTON} | CF_BEVEL) : XLONG{CF_BEVEL});
  }
  if (flags & XWIN_FRAME) {
    frame = new CFrame;
    if (!frame) return xError(XERR_NOMEM);
    frame->Create(nullptr, width, height, this);
  }
  return 1;
}

XLONG CWindow::Draw(XLONG page) {
  CScreenBase* screen = glb->activeScreen;
  if (!screen) return 1;
  if ((flags & XWIN_FRAME) && frame) DrawClipped(screen, frame, x, y, page);
  if ((flags & XWIN_TITLEBAR) && titlebar) DrawClipped(screen, titlebar, x, y, page);
  // Drawing adds or removes no control. When every rectangle since the last Draw came through
  // the walks, only the controls they passed one to can have any.
  const XULONG changes = controls.Changes();
  if (!collectedApart && changes == drawnChanges && (met.empty() || listedChanges == changes)) {
    std::sort(met.begin(), met.end());
    for (XLONG slot : met) {
      DrawClipped(screen, listed[slot].control, x, y, page);
      isMet[slot] = 0;
    }
  } else {
    controls.Push();
    for (controls.First(); controls.Exists(); controls.Next())
      DrawClipped(screen, GetCntrl(), x, y, page);
    controls.Pop();
    std::fill(isMet.begin(), isMet.end(), XUBYTE{0});
  }
  met.clear();
  collectedApart = 0;
  drawnChanges = changes;
  return 1;
}

XLONG CWindow::Validate(CRect* area, XLONG flag) {
  if (!area) return 0;
  CRect a = *area, f = frameRect, in;
  if (!in.Intersect(a, f)) return 0;
  auto pass = [&](CControlBase* c) {
    CRect r = in;
    c->Validate(&r, flag);
  };
  if (frame) pass(frame);
  if (titlebar) pass(titlebar);
  const XULONGLONG walk = glb && glb->winCtrl ? glb->winCtrl->ValidatePass() : 0;
  if (!walk) {
    controls.Push();
    for (controls.First(); controls.Exists(); controls.Next()) pass(GetCntrl());
    controls.Pop();
    return 1;
  }
  // Within one walk of the screen's list every rectangle asks the same controls: their reaches
  // are taken once, and only the controls a rectangle meets are asked.
  if (reachPass != walk) {
    reachPass = walk;
    // The routing's snapshot, walked again from the list's nodes only when the list changed.
    const std::vector<CControlBase*>& all = ListedControls();
    bool same = listed.size() == all.size();
    if (!same) listed.resize(all.size());
    for (size_t i = 0; i < all.size(); i++) {
      CControlBase* c = all[i];
      // A control owned by another window tells that one what it collects apart.
      if (c->parent != this) collectedApart = 1;
      CRect r = c->widerReach || c->parent != this ? c->ValidateReach() : c->OwnReach(x, y);
      r.Normalize();
      TReach& e = listed[i];
      if (same && e.control == c && e.area.IsEqual(r)) continue;
      same = false;
      e = {c, r, static_cast<XLONG>(i)};
    }
    const XULONG changes = controls.Changes();
    if (changes != listedChanges) {
      // Slots met in an older list mean nothing in this one.
      if (!met.empty()) collectedApart = 1;
      met.clear();
      isMet.assign(listed.size(), 0);
      listedChanges = changes;
    }
    // Unchanged reaches keep the sorted lists.
    if (!same) {
      reach.clear();
      tallReach.clear();
      for (const TReach& e : listed)
        (e.area.bottom - e.area.top < kReachBand ? reach : tallReach).push_back(e);
      std::stable_sort(reach.begin(), reach.end(),
                       [](const TReach& a, const TReach& b) { return a.area.top < b.area.top; });
    }
  }
  // Reaches and `in` are normalised.
  auto meets = [&](const TReach& e) { return e.area.Meets(in); };
  auto passMet = [&](const TReach& e) {
    if (!isMet[e.slot]) {
      isMet[e.slot] = 1;
      met.push_back(e.slot);
    }
    pass(e.control);
  };
  meeting.clear();
  for (const TReach& e : tallReach)
    if (meets(e)) meeting.push_back(&e);
  // A short reach ending at or below the rectangle's top starts less than a band above it.
  const XLONG from = in.top - kReachBand;
  auto e = std::lower_bound(reach.begin(), reach.end(), from,
                            [](const TReach& a, XLONG top) { return a.area.top < top; });
  for (; e != reach.end() && e->area.top <= in.bottom; ++e)
    if (meets(*e)) meeting.push_back(&*e);
  // The highest control that paints the whole rectangle hides those under it, which are not
  // asked. A window with flag 0x400 keeps every control's clear area, so asks them all.
  XLONG floor = -1;
  if (!(flags & XWIN_ALPHA))
    for (const TReach* m : meeting)
      if (m->slot > floor && m->area.Holds(in) && m->control->Hides(in)) floor = m->slot;
  for (const TReach* m : meeting)
    if (m->slot >= floor) passMet(*m);
  return 1;
}

XLONG CWindow::Validate() {
  if ((flags & XWIN_FRAME) && frame) frame->Validate();
  if ((flags & XWIN_TITLEBAR) && titlebar) titlebar->Validate();
  for (CControlBase* c : Controls()) c->Validate();
  return 1;
}

XLONG CWindow::Destroy() {
  Free(frame);
  Free(titlebar);
  return CWindowBase::Destroy();
}
