/*
 * Runs the sprite's part of each screen frame through framework messages. Create sizes the sprite,
 * makes one background-save bitmap per page and joins messages 2 and 3. On message 3 the sprite
 * puts back the background saved for the current page. Message 2 comes twice per frame, and the
 * per-page saved flag makes the calls alternate: the first saves the background at the new place
 * and the second draws the frame and advances the animation. Free undoes Create and runs again at
 * the start of each Create and in the destructor.
 */
#include "corvex/gfx/sprite.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"

namespace {

CScreenBase* Screen() { return glb ? glb->activeScreen : nullptr; }

// An out-of-range page falls back to page 0, so the per-page arrays are never indexed past PAGES.
XLONG Page() {
  CScreenBase* s = Screen();
  return s && s->page >= 0 && s->page < CSprite::PAGES ? s->page : 0;
}

}  // namespace

XLONG CSprite::Create(CBitmap* newStrip, TPoint* list, XLONG width, XLONG height, XLONG x, XLONG y,
                      XLONG flags, XLONG delay, XLONG newDrawMode) {
  if (!newStrip) return 0;
  // Releases the buffers and message registrations of an earlier Create, so a sprite can be
  // created again.
  Free();
  if (width < 1) width = newStrip->width;
  if (height < 1) height = newStrip->height;
  strip = newStrip;
  drawWidth = restoreWidth = width;
  drawHeight = restoreHeight = height;
  baseFlags = static_cast<XULONG>(flags) | ACTIVE;
  currentFrame = 0;
  status = 1;
  posX = x;
  posY = y;
  drawMode = newDrawMode;
  for (XLONG i = 0; i < PAGES; i++) {
    saved[i] = drawn[i] = 0;
    // Each page gets its own save buffer: an 8-bit indexed one in an 8-bit mode, otherwise 24-bit
    // RGB converted to the screen's format.
    restore[i] = new CBitmap;
    if (!restore[i]) return xError(XERR_NOMEM);
    CScreenBase* s = Screen();
    XLONG made;
    if (s && s->GetActiveMode() && s->GetActiveMode()->depth == 8) {
      made = restore[i]->CreateIndex(width, height, 8, s->GetPalette(), 0);
    } else {
      made = restore[i]->CreateRGB(width, height, 24, 8, 8, 8, 16, 8, 0, 0);
      if (made && s) s->MakeScreenFormat(restore[i], 1);
    }
    if (!made) return 0;
  }
  // A delay of 0 or less keeps the previous frameDelay.
  if (delay > 0) {
    frameDelay = delay;
    delayCounter = 0;
  }
  XLONG count = 0;
  if (!list) {
    // Without a list the strip is cut into equal frames side by side, e.g. a 256-wide strip with
    // width 64 gives 4 frames at x 0, 64, 128 and 192.
    count = newStrip->width / width;
  } else {
    while (list[count].x != -1 && list[count].y != -1) count++;
  }
  if (count > 0) {
    frames = static_cast<TPoint*>(XALLOC(sizeof(TPoint) * count));
    if (!frames) return xError(XERR_NOMEM);
    for (XLONG i = 0; i < count; i++) frames[i] = list ? list[i] : TPoint{i * width, 0};
  }
  frameCount = count;
  // Set before registering, so Free unregisters even when a registration below fails.
  registered = 1;
  // Two listeners for message 2 give the save and the draw call of each frame; LATE moves the
  // first to -103.
  if (!RegisterMsg(this, 2, (flags & LATE) ? -103 : -101) || !RegisterMsg(this, 2, -100) ||
      !RegisterMsg(this, 3, 100))
    return 0;
  return 1;
}

void CSprite::Free() {
  if (registered) {
    UnRegisterMsg(this, 2, (baseFlags & LATE) ? -103 : -101);
    UnRegisterMsg(this, 2, -100);
    UnRegisterMsg(this, 3, 100);
    registered = 0;
  }
  if (frames) XFREE(frames);
  frames = nullptr;
  frameCount = 0;
  for (CBitmap*& b : restore) {
    delete b;
    b = nullptr;
  }
}

XLONG CSprite::MsgHandler(XULONG message, XLONG, XLONG) {
  const XLONG p = Page();
  if (message == 3) {
    if (drawn[p]) Restore();
  } else if (message == 2) {
    if (!(baseFlags & ACTIVE)) {
      // An inactive sprite is marked as not drawn on this page, so the next message 3 leaves that
      // page alone.
      drawn[p] = 0;
    } else if (!saved[p]) {
      UpdateRestoreBuffer();
    } else {
      Draw();
    }
  }
  return 1;
}

void CSprite::UpdateRestoreBuffer() {
  const XLONG p = Page();
  CScreenBase* s = Screen();
  if (s && frameCount > 0)
    s->UpdateSpriteRestore(posX, posY, drawWidth, drawHeight, drawMode, 0, restore[p]);
  saved[p] = 1;
}

void CSprite::Restore() {
  const XLONG p = Page();
  CScreenBase* s = Screen();
  if (s && frameCount > 0)
    s->RestoreSpriteScreen(restore[p], restoreRect[p].left, restoreRect[p].top, restoreWidth,
                           restoreHeight);
}

void CSprite::Draw() {
  const XLONG p = Page();
  CScreenBase* s = Screen();
  if (s && frameCount > 0 && currentFrame >= 0 && currentFrame < frameCount) {
    const TPoint f = frames[currentFrame];
    if (baseFlags & CLIPPED) {
      // The caller's clip is pushed and popped around the draw, so the sprite's clip area never
      // leaks.
      s->PushClip();
      s->SetClip(clipArea.left, clipArea.top, clipArea.right, clipArea.bottom);
    }
    s->DrawSpriteScreen(strip, f.x, f.y, posX, posY, drawWidth, drawHeight, drawMode, 0);
    if (baseFlags & CLIPPED) s->PopClip();
    // Only left and top are read back by Restore; saved is cleared so the next message 2 saves
    // first again.
    restoreRect[p] = CRect(posX, posY, restoreWidth, restoreHeight);
    saved[p] = 0;
    drawn[p] = 1;
  }
  // With frameDelay 2 the counter runs 0 (step, reload 2), 1, 0, 0 (step), so the sprite steps on
  // every third draw. Status 0 stops stepping.
  if ((frameDelay == 0 || delayCounter == 0) && status != 0) Step();
  if (delayCounter < 1)
    delayCounter = frameDelay;
  else
    delayCounter--;
}

void CSprite::Step() {
  const XLONG last = frameCount - 1;
  // Flag values combining several mode bits match no case and never step. Ping-pong over frames 0
  // to 3 runs 0,1,2,3,2,1,0,1, with status 1 going forward and 2 going back.
  switch (baseFlags & MODE_MASK) {
    case LOOP:
      currentFrame = currentFrame >= last ? 0 : currentFrame + 1;
      break;
    case ONCE:
      if (currentFrame >= last)
        status = 0;
      else
        currentFrame++;
      break;
    case ONCE_REWIND:
      if (currentFrame < last) {
        currentFrame++;
      } else {
        currentFrame = 0;
        status = 0;
      }
      break;
    case PING_PONG:
    case PING_PONG_ONCE:
      if (status == 1) {
        if (currentFrame >= last) {
          currentFrame--;
          status = 2;
        } else {
          currentFrame++;
        }
      } else if (currentFrame < 1) {
        if ((baseFlags & MODE_MASK) == PING_PONG_ONCE) {
          status = 0;
        } else {
          currentFrame++;
          status = 1;
        }
      } else {
        currentFrame--;
      }
      break;
    default:
      break;
  }
}
