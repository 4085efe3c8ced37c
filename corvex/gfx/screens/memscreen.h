#pragma once
// A screen over a plain buffer in memory, for headless programs and tests. It keeps the windowed
// driver's frame rules (always page 0; clear, persistent and GUI lists; a flip list) but records
// the flip list at FlipPage instead of showing it. It joins the driver registry only when its
// owner registers it.
#include <vector>

#include "corvex/core/msgsys.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/blit.h"
#include "corvex/gfx/screens/screen.h"

class CORVEX_API CMemoryScreen : public CScreenBase, public CMsgSys, public CBitmapWatch {
public:
  CMemoryScreen();
  ~CMemoryScreen() override;

  XLONG InitMode() override;
  void ExitMode() override;
  // 640x480 and 800x600 at 24, 16 (5-5-5) and 8 bits; 24-bit pixels lie blue first.
  XLONG GetVideoModes() override;
  // depth 8, 16 or 24; id -1 takes the next free id.
  XLONG AddWindowVideoMode(XLONG width, XLONG height, XLONG depth, XLONG id) override;
  XLONG SetScreenWindowProperties(XULONG properties) override;
  void SetDefaultScreenWindowProperties(XULONG properties) override;
  XLONG ModeAvailable() override { return 1; }
  XLONG ScreenAvailable() override { return 1; }
  XLONG GetDepth() override { return activeMode ? activeMode->depth : 0; }
  XLONG SetFlipScreen(XLONG on) override;

  XLONG MakeScreenBitmap(CBitmap* bitmap, XLONG flags) override;
  XLONG MakeScreenTexture(CBitmap*, XLONG) override { return 0; }
  void DrawBitmapScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                        XLONG width, XLONG height, XLONG flags, XLONG param) override;
  void DrawBitmapScreenGui(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                           XLONG width, XLONG height, XLONG flags, XLONG param) override;
  void DrawSpriteScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                        XLONG width, XLONG height, XLONG flags, XLONG param) override;
  void RestoreSpriteScreen(CBitmap* saved, XLONG x, XLONG y, XLONG width, XLONG height) override;
  void UpdateSpriteRestore(XLONG x, XLONG y, XLONG width, XLONG height, XLONG ignored, XLONG param,
                           CBitmap* saved) override;
  XLONG DrawPolygonScreen(CRect*& drawn) override;
  XLONG DrawShadowPolygonScreen(CRect*& drawn) override;
  unsigned char* LockScreenBuffer() override { return buffer; }
  void ReleaseScreenBuffer() override {}

  XLONG FlipPage() override;
  XLONG ClearBuffer() override;
  XLONG Validate() override;
  void AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) override;
  void SetPalette(CPalette* palette) override;

  // Message 2: a requested grey copy.
  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;
  // A picture drawn in this frame is about to change or go: its pixels are marked now.
  void BitmapChanging(const XUBYTE* from, const XUBYTE* to) override;

  // Adds a rectangle to the flip list of the current page.
  void AddDibLayerArea(XLONG left, XLONG top, XLONG right, XLONG bottom);

  CRect flipList[PAGES][LIST_SIZE];
  XLONG flipCount[PAGES] = {};
  // What the last FlipPage showed: its flip list, each rectangle clipped to the clip.
  CRect shown[LIST_SIZE];
  XLONG shownCount = 0;
  XLONG flips = 0;  // FlipPage calls that showed
  XULONG windowProperties = 0, defaultProperties = 3;
  XLONG nextModeId = 1024;

protected:
  // Sends message 3, then restores this page's persistent and clear rectangles from the
  // persistent layer and empties both lists.
  void RestoreListedAreas();
  // Hands what the GUI left and nothing put back yet to this page's clear list.
  void GuiLeftToClearList();
  // A windowed screen shows each restored or revalidated rectangle through its flip list; the
  // full-screen one shows whole pages and restores only while it may draw.
  virtual void MarkShown(const CRect& r) { AddDibLayerArea(r.left, r.top, r.right, r.bottom); }
  virtual bool MayRestore() { return true; }
  // How many pages this screen draws, from page 0: a windowed one only the first.
  virtual XLONG PagesDrawn() const { return 1; }

  // Records the pixels of the quad or shadow just drawn onto the screen (its draw list's rows),
  // `filtered` with the half-pixel origin the filtered rasteriser moved it by.
  void MarkQuadDrawn(bool filtered, XLONG originX, XLONG originY, bool shadow);
  // Draws the bitmap onto the screen for the game; the pixels it covers are marked where the
  // GUI leaves a place in the frame.
  void DrawMarked(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                  XLONG width, XLONG height, XLONG flags, XLONG param);

  // Appends a windowed mode of the packed layouts above; the record, or none on failure.
  SVmode* AddMode(XLONG width, XLONG height, XLONG depth, XLONG id, const char* name);

private:
  XUBYTE* buffer = nullptr;
  // What the GUI left in this frame (a window moved or hidden, a see-through control redrawn):
  // put back from the persistent layer at the flip, before the windows draw, so nothing of the
  // GUI shows twice in the frame that changes it. Apart from the clear list, which holds what the
  // game drew onto the screen and is put back after the flip.
  CRect guiLeft[LIST_SIZE];
  XLONG guiLeftCount = 0;
  // The pixels the game drew onto the screen this frame, one byte each, and the box around them
  // (empty: right < left). What the GUI left is put back around those pixels, not around their
  // rectangles: a card's rectangle would keep the old text beside the card for a frame.
  std::vector<XUBYTE> drawnMask;
  CRect drawnBox{0, 0, -1, -1};
  // What the game drew in this frame, not yet marked: most frames leave no place, so a picture's
  // pixels are marked only where a place is left (at the flip), or all of them when its pixels
  // are about to change or go before then. A keyed picture keeps its source rows to read again;
  // 8-bit ones, drawn through their own palette, are marked as they are drawn.
  struct TPendingDraw {
    CRect on;  // the pixels of the screen it covers at most
    bool keyed;
    TBltBuffer source;  // keyed: bounds and palette are not kept
    CRect sourceClip;
    XLONG sourceX, sourceY;
    const XUBYTE *from, *to;  // the source's pixel bytes
  };
  std::vector<TPendingDraw> pending;
  std::vector<XUBYTE> scratch;  // where a keyed picture is drawn again to mark its pixels
  void MarkPending(const TPendingDraw& d, const CRect& area);
  void ForgetPending();
  void MarkRow(XLONG y, XLONG left, XLONG right);
  // Widens the box around the drawn pixels to take in r (inside the screen).
  void GrowDrawnBox(const CRect& r);
  void ForgetDrawn();
  // Puts back r from the persistent layer but for the pixels the game drew this frame.
  void RestoreAroundDrawn(const CRect& r);
};
