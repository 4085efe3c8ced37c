/*
 * Plays a frame animation from a sheet of equal cells inside one control of a dialog, driven by
 * timers that are told apart by their interval. The delay timer steps the frames, and the duration
 * timer ends the whole play. Create lays out the cells and must come first; Start then picks a
 * mode, a position and the first frame. Each Step advances the frame according to the mode, moves
 * by dx, dy and reports the end to the slot screen. All drawing goes through BlitToControl, which
 * cuts the frame, clipped when SetClip was called, into a scratch cell and shrinks the control to
 * the visible part.
 */
#include "std/reels/animation.h"

#include <algorithm>
#include <new>

#include "std/main/dialogtext.h"
#include "std/reels/slotscreen.h"

// Timers are removed first, so no tick reaches a half-destroyed object. The control's picture is
// detached before the scratch it shows is deleted.
CAnimation::~CAnimation() {
  RemoveAllTimers();
  if (control) control->SetBitmap(nullptr, nullptr, nullptr, nullptr);
  delete scratch;
}

XLONG CAnimation::Create(XLONG animId, XLONG x, XLONG y, XLONG fw, XLONG fh, CBitmap* bitmap,
                         XLONG perRow, XLONG rows, XLONG count, XLONG frameDelay, XLONG moveX,
                         XLONG moveY, CDialog* owner, XLONG controlId) {
  id = animId;
  dialog = owner;
  control = owner ? owner->GetCtrl(controlId) : nullptr;
  if (!control)
    return xErrorTxt("CAnimation::Create(), could not get the controlbase for animaiton");
  if (!bitmap || fw <= 0 || fh <= 0 || perRow <= 0 || rows <= 0)
    return xErrorTxt("CAnimation::Create(), unable to allocate memory for framePos list!");
  sheet = bitmap;
  frameWidth = fw;
  frameHeight = fh;
  homeX = posX = x;
  homeY = posY = y;
  corners.clear();
  // Cell corners are stored in row order as x, y pairs. With fw 64, fh 48 and perRow 3, cell 4 is
  // at 64, 48.
  for (XLONG r = 0; r < rows; r++)
    for (XLONG c = 0; c < perRow; c++) {
      corners.push_back(c * fw);
      corners.push_back(r * fh);
    }
  // A count past the sheet's cells would read outside it.
  frames = std::clamp<XLONG>(count, 1, perRow * rows);
  // A zero or negative delay becomes 1, so there is always a real interval to tell the timers
  // apart by.
  delay = frameDelay > 0 ? frameDelay : 1;
  dx = moveX;
  dy = moveY;
  delete scratch;
  scratch = new (std::nothrow) CSheetCell;
  if (!scratch)
    return xErrorTxt("CAnimation::Create(), could not create RGB scratch bitmap in animation!");
  control->SetSize(fw, fh);
  PlaceAt(x, y);
  // The control is hidden until Show, even though it is already placed.
  control->SetState(CS_HIDDEN);
  return 1;
}

// Returns the frame's corner, not the control's position, which clipping may move.
XLONG CAnimation::ControlX() const { return atX; }
XLONG CAnimation::ControlY() const { return atY; }

XLONG CAnimation::BlitToControl() {
  if (!control || !sheet || !scratch || corners.empty()) return 0;
  // The frame is clamped again against the number of cells.
  const XLONG n = std::clamp<XLONG>(frame, 0, static_cast<XLONG>(corners.size() / 2) - 1);
  XLONG sx = corners[2 * n], sy = corners[2 * n + 1];
  const XLONG left = atX, top = atY;
  XLONG w = frameWidth, h = frameHeight;
  // The frame's part inside the clip, the control shrunk to it.
  XLONG cutX = 0, cutY = 0;
  // For example, a 64-wide frame at x 100 with a clip from 120 to 400 gives l 120, cutX 20 and w
  // 44. The control then sits at 120 and shows the frame from its 21st column.
  if (clipped) {
    const XLONG l = std::max(left, clipL), t = std::max(top, clipT);
    const XLONG r = std::min(left + frameWidth, clipR), b = std::min(top + frameHeight, clipB);
    cutX = l - left;
    cutY = t - top;
    w = r - l;
    h = b - t;
  }
  // A frame fully outside the clip only hides the control; this is not an error.
  if (w <= 0 || h <= 0) {
    control->SetState(CS_HIDDEN);
    return 1;
  }
  if (sx + frameWidth > sheet->width || sy + frameHeight > sheet->height ||
      !scratch->Show(sheet, sx + cutX, sy + cutY, w, h))
    return xErrorTxt("CAnimation::BlitToControl(), could not blit into control in animation!");
  // The control covers the visible part only; the frame's corner stays in atX, atY.
  control->SetPos(left + cutX, top + cutY);
  control->SetSize(w, h);
  ShowControlPicture(control, scratch);
  return 1;
}

XLONG CAnimation::ShowFrame(XLONG n) {
  frame = std::clamp<XLONG>(n, 0, frames - 1);
  return BlitToControl();
}

XLONG CAnimation::Start(CSlotScreen* owner, XLONG x, XLONG y, XLONG playMode) {
  scene = owner;
  mode = playMode;
  // -1 keeps the stored coordinate. Every Start begins at posX, posY, while MoveBy moves only atX,
  // atY.
  if (x != -1 || y != -1) SetPosition(x, y);
  PlaceAt(posX, posY);
  backwards = mode == MODE_BACKWARDS ? 1 : 0;
  frame = mode == MODE_BACKWARDS ? frames - 1 : 0;
  // Removes a delay timer that is already running, so a restart does not run two.
  RemoveTimer(static_cast<XULONG>(delay));
  // While the scene skips, a play that ends jumps straight to the last frame for MODE_ONCE and to
  // frame 0 otherwise. It reports the end at once and starts no timer.
  if (scene && scene->IsSkipping() && mode != MODE_ENDLESS) {
    ShowFrame(mode == MODE_ONCE ? frames - 1 : 0);
    running = 0;
    ReportEnd();
    return 1;
  }
  ShowFrame(frame);
  running = 1;
  return AddTimer(static_cast<XULONG>(delay));
}

void CAnimation::SetDelay(XLONG ms) {
  const XLONG next = ms > 0 ? ms : 1;
  if (running) {
    RemoveTimer(static_cast<XULONG>(delay));
    AddTimer(static_cast<XULONG>(next));
  }
  delay = next;
}

XLONG CAnimation::SetDuration(XLONG ms) {
  if (duration) RemoveTimer(static_cast<XULONG>(duration));
  // The timers are told apart by their intervals.
  duration = ms == delay ? ms + 1 : ms;
  // A duration of 0 or less sets no duration timer.
  return duration > 0 ? AddTimer(static_cast<XULONG>(duration)) : 1;
}

XLONG CAnimation::SetPosition(XLONG x, XLONG y) {
  if (x != -1) posX = x;
  if (y != -1) posY = y;
  PlaceAt(posX, posY);
  return 1;
}

void CAnimation::PlaceAt(XLONG x, XLONG y) {
  atX = x;
  atY = y;
  if (!control) return;
  // When shown, the old spot is uncovered and the dialog validated before the move, then the frame
  // is drawn at the new spot.
  if (shown) UncoverControl(control);
  if (shown && dialog) dialog->Validate();
  control->SetPos(x, y);
  if (shown) BlitToControl();
}

void CAnimation::MoveBy(XLONG mx, XLONG my) { PlaceAt(atX + mx, atY + my); }

void CAnimation::SetClip(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  clipped = 1;
  clipL = left;
  clipT = top;
  clipR = right;
  clipB = bottom;
}

// Stop also ends the duration; the last frame stays visible.
void CAnimation::Stop() {
  RemoveAllTimers();
  duration = 0;
  running = 0;
}

void CAnimation::Hide() {
  shown = 0;
  if (control) control->SetState(CS_HIDDEN);
  if (dialog) dialog->Validate();
}

void CAnimation::Show() {
  shown = 1;
  if (control) {
    control->SetState(CS_NORMAL);
    BlitToControl();
  }
}

void CAnimation::ReportEnd() {
  if (scene) scene->AnimFinishedCallback(id);
}

void CAnimation::Step() {
  switch (mode) {
    case MODE_ONCE:
      if (frame < frames - 1) {
        frame++;
      } else {
        // The end is reported at every later tick until someone stops or restarts it.
        ShowFrame(frame);
        ReportEnd();
        return;
      }
      break;
    // With 4 frames the ticks show 1, 2, 3, 2, 1, 0, then frame 3 again with the end reported.
    // backwards is then cleared, so a further tick goes forward from 3.
    case MODE_THERE_AND_BACK:
      if (!backwards) {
        if (++frame >= frames - 1) {
          frame = frames - 1;
          backwards = 1;
        }
      } else if (--frame < 0) {
        frame = frames - 1;
        backwards = 0;
        ShowFrame(frame);
        ReportEnd();
        return;
      }
      break;
    // Swings between frame 0 and the last frame and never reports an end itself; only a duration
    // timer ends it.
    case MODE_ENDLESS:
      if (!backwards) {
        if (++frame >= frames - 1) {
          frame = frames - 1;
          backwards = 1;
        }
      } else if (--frame <= 0) {
        frame = 0;
        backwards = 0;
      }
      break;
    // Reports the end at frame 0, and again at every later tick, because the frame stays 0.
    case MODE_BACKWARDS:
      if (frame > 0) frame--;
      if (frame <= 0) {
        frame = 0;
        ShowFrame(0);
        ReportEnd();
        return;
      }
      break;
  }
  ShowFrame(frame);
  // Only ticks that don't end the play move the animation.
  if (dx || dy) MoveBy(dx, dy);
}

void CAnimation::TimerHandler(XULONG interval) {
  // The duration timer ends the play whatever the mode.
  if (duration && interval == static_cast<XULONG>(duration)) {
    RemoveAllTimers();
    duration = 0;
    running = 0;
    ReportEnd();
    return;
  }
  // After Stop or a duration end, delay ticks are ignored.
  if (running && interval == static_cast<XULONG>(delay)) Step();
}
