#pragma once
// An animated picture that moves over the screen without traces: each frame it puts back the
// background it saved, saves the background at its new place and draws itself there. It joins
// the screen's frame through the framework messages 3 (restore) and 2 (save, then draw).
#include "corvex/core/msgsys.h"
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CBitmap;

class CORVEX_API CSprite : public CMsgSys {
public:
  static constexpr int PAGES = 3;
  // Base flags: bits 0-5 the animation mode.
  enum : XULONG {
    LOOP = 1,
    ONCE = 2,
    ONCE_REWIND = 4,
    PING_PONG = 8,
    PING_PONG_ONCE = 16,
    MODE_MASK = 63,
    LATE = 0x40,    // draws after the screen's own message-2 listener
    ACTIVE = 0x80,  // while clear, nothing is drawn and each page still showing it is restored
    CLIPPED = 0x100,
  };

  CSprite() = default;
  ~CSprite() override { Free(); }
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // frames: none for a strip of equal frames side by side, else a list ended by an x or y of -1.
  // width or height below 1: the strip's.
  XLONG Create(CBitmap* strip, TPoint* frames, XLONG width, XLONG height, XLONG x, XLONG y,
               XLONG flags, XLONG delay, XLONG drawMode);
  void SetPosition(XLONG x, XLONG y) {
    posX = x;
    posY = y;
  }
  void SetRelativePosition(XLONG dx, XLONG dy) {
    posX += dx;
    posY += dy;
  }
  void SetSize(XLONG width, XLONG height) {
    drawWidth = width;
    drawHeight = height;
  }
  void SetCurrentFrame(XLONG n) {
    if (n >= 0 && n <= frameCount - 1) currentFrame = n;
  }
  void SetFrameDelay(XLONG d) {
    if (d > 0) frameDelay = d;
  }
  void SetAnimationStatus(XLONG s) {
    if (s >= 0 && s <= 2) status = s;
  }
  void SetBaseFlag(XULONG bits) { baseFlags |= bits; }
  void ClearBaseFlag(XULONG bits) { baseFlags &= ~bits; }
  XLONG CheckBaseFlag(XULONG bits) const { return (baseFlags & bits) ? 1 : 0; }
  void SetSpriteClipArea(const CRect& area) {
    baseFlags |= CLIPPED;
    clipArea = area;
  }
  XLONG GetPositionX() const { return posX; }
  XLONG GetPositionY() const { return posY; }
  XLONG GetWidth() const { return restoreWidth; }
  XLONG GetHeight() const { return restoreHeight; }
  XLONG GetCurrentFrame() const { return currentFrame; }
  XLONG GetAnimationStatus() const { return status; }
  XLONG GetFrameCount() const { return frameCount; }
  const TPoint* GetFrames() const { return frames; }

  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;

protected:
  void Draw();
  void UpdateRestoreBuffer();
  void Restore();
  void Free();

private:
  void Step();

  CBitmap* strip = nullptr;
  CBitmap* restore[PAGES] = {};
  XLONG saved[PAGES] = {}, drawn[PAGES] = {};
  CRect restoreRect[PAGES];
  XULONG baseFlags = 0;
  XLONG drawMode = 0;
  TPoint* frames = nullptr;
  XLONG frameCount = 0, currentFrame = 0;
  XLONG drawWidth = 0, drawHeight = 0, restoreWidth = 0, restoreHeight = 0;
  XLONG posX = 0, posY = 0;
  XLONG frameDelay = 0, delayCounter = 0, status = 0;
  CRect clipArea;
  XLONG registered = 0;
};
