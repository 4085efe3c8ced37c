#pragma once
// The abstract screen: video modes, the three off-screen layers (persistent, background, alpha),
// the clip stack, the per-page rectangle lists that rebuild only what changed each frame, direct
// drawing and the software quad rasteriser. Drivers derive from it; the registry lists them.
#include "corvex/core/llist.h"
#include "corvex/core/rect.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"
#include "corvex/gfx/blit.h"
#include "corvex/gfx/palette.h"

class CBitmap;

// One video mode a driver offers.
struct CORVEX_API SVmode {
  static constexpr int NAME_SIZE = 128;

  XLONG width;
  XLONG pitch;  // bytes per row; 0 where the driver does not know it
  XLONG height;
  XLONG bytesPerPixel;  // 1, 2 or 3
  XLONG depth;          // 8, 16 or 24
  XLONG redBits, greenBits, blueBits;
  XLONG redShift, greenShift, blueShift;
  XLONG palettised;  // 1: 8-bit indexed
  XLONG windowed;    // 1 window, 2 desktop-filling window, 0 full screen
  XLONG id;
  char name[NAME_SIZE];
};

// The window manager's side of the frame. It installs itself in glb->screenWinHook when it
// starts; until then nothing is redrawn and palette changes convert no bitmaps.
class CORVEX_API CScreenWinHook {
public:
  virtual ~CScreenWinHook() = default;
  // Redraws the windows inside `area`, entry `index` of the GUI list; nonzero when it drew.
  virtual XLONG Validate(CRect* area, XLONG index) = 0;
  // A screen's walk of its GUI list begins or ends: nothing moves in between, so the windows
  // may keep where their controls lie from one rectangle to the next.
  virtual void BeginValidate() {}
  virtual void EndValidate() {}
  // The 8-bit screen palette changed: the default bitmaps follow it.
  virtual void RemapDefaults() = 0;
};

class CORVEX_API CScreenBase {
public:
  static constexpr int PAGES = 3;
  static constexpr int LIST_SIZE = 128;
  static constexpr int CLIP_DEPTH = 32;
  static constexpr int ROWS = 2048;  // rows of the rasteriser's draw list

  CScreenBase();
  virtual ~CScreenBase();
  CScreenBase(const CScreenBase&) = delete;
  CScreenBase& operator=(const CScreenBase&) = delete;

  // Modes.
  virtual XLONG InitMode() = 0;  // opens the mode at the mode list's cursor
  virtual XLONG InitModeRez(XLONG width, XLONG height, XLONG depth, XLONG windowed);
  virtual XLONG InitModeMode(SVmode* mode);
  virtual SVmode* GetActiveMode();
  virtual void ExitMode() = 0;
  virtual XLONG GetVideoModes() = 0;
  virtual XLONG AddWindowVideoMode(XLONG width, XLONG height, XLONG depth, XLONG flags) = 0;
  virtual XLONG SetScreenWindowProperties(XULONG properties) = 0;
  virtual void SetDefaultScreenWindowProperties(XULONG properties) = 0;
  virtual void ModeFirst();
  virtual XLONG ModeExists();
  virtual void ModeNext();
  virtual SVmode* ModeGet();
  virtual XLONG ModeAvailable() = 0;
  virtual XLONG ScreenAvailable() = 0;
  virtual XLONG GetDepth() = 0;
  virtual void Activate();
  virtual void DeActivate();
  virtual XLONG SetFlipScreen(XLONG on) = 0;
  virtual XLONG IsFullScreen();

  // Bitmaps. A width or height of -1 stands for the bitmap's own.
  virtual XLONG MakeScreenFormat(CBitmap* bitmap, XLONG flags);
  virtual XLONG MakeScreenBitmap(CBitmap* bitmap, XLONG flags) = 0;
  virtual XLONG MakeScreenTexture(CBitmap* bitmap, XLONG flags) = 0;
  // Into the screen buffer; restored from the persistent layer next frame.
  virtual void DrawBitmapScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                XLONG destY, XLONG width, XLONG height, XLONG flags,
                                XLONG param) = 0;
  // Into the persistent layer, recorded on every page.
  virtual void DrawBitmapPersistent(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                    XLONG destY, XLONG width, XLONG height, XLONG flags,
                                    XLONG param);
  virtual void DrawBitmapPersistentScale(CBitmap* bitmap, CRect* from, CRect* to, XLONG flags);
  // Into the screen buffer, recording nothing (the window manager's own drawing).
  virtual void DrawBitmapScreenGui(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                   XLONG destY, XLONG width, XLONG height, XLONG flags,
                                   XLONG param) = 0;
  virtual void DrawSpriteScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                XLONG destY, XLONG width, XLONG height, XLONG flags,
                                XLONG param) = 0;
  virtual void RestoreSpriteScreen(CBitmap* saved, XLONG x, XLONG y, XLONG width, XLONG height) = 0;
  // Copies the screen at (x, y) into `saved`.
  virtual void UpdateSpriteRestore(XLONG x, XLONG y, XLONG width, XLONG height, XLONG ignored,
                                   XLONG param, CBitmap* saved) = 0;

  // Quads (the rasteriser in polygon.cpp). Vertices are in half pixels; the draws halve them in
  // place, so the polygon is set again before each draw.
  virtual void SetTexture(CBitmap* texture);
  virtual void SetTextureCoords(XLONG texU0, XLONG texV0, XLONG texU1, XLONG texV1, XLONG texU2,
                                XLONG texV2, XLONG texU3, XLONG texV3);
  virtual void SetPolygon(XLONG x0, XLONG y0, XFLOAT z0, XLONG x1, XLONG y1, XFLOAT z1, XLONG x2,
                          XLONG y2, XFLOAT z2, XLONG x3, XLONG y3, XFLOAT z3);
  // b nonzero: filtered (2 x 2 supersampled) drawing on 16- and 24-bit targets.
  virtual void SetPolygonMode(XLONG a, XLONG b);
  virtual XLONG DrawPolygonScreen(CRect*& drawn) = 0;
  virtual XLONG DrawPolygonPersistent(CRect*& drawn);
  virtual XLONG DrawPolygonBitmap(CBitmap* target, CRect*& drawn);
  virtual XLONG DrawShadowPolygonScreen(CRect*& drawn) = 0;
  virtual XLONG DrawShadowPolygonPersistent(CRect*& drawn);
  virtual XLONG DrawShadowPolygonBitmap(CBitmap* target, CRect*& drawn);
  virtual XLONG MakeDrawList(XLONG& minX, XLONG& minY, XLONG& maxX, XLONG& maxY);
  virtual XLONG MakeFilterDrawList(XLONG& originX, XLONG& originY, XLONG& minX, XLONG& minY,
                                   XLONG& maxX, XLONG& maxY);
  virtual XLONG CalcDrawList(XLONG& minX, XLONG& minY, XLONG& maxX, XLONG& maxY);
  // 2 x 2 box filter of `source` into `dest` at (x, y), in the active mode's format.
  virtual void CopyFiltered(int x, int y, unsigned char* dest, int destPitch, int ignored,
                            unsigned char* source, int sourcePitch, int sourceRows);

  // Layers: 1 creates the layer when missing; any other value frees it. The Mode variants set
  // the layer's flag (drawing into a layer whose flag is 0 does nothing).
  virtual XLONG SetPersistent(XLONG on);
  virtual XLONG SetPersistentMode(XLONG on);
  virtual XLONG SetBackground(XLONG on);
  virtual XLONG SetBackgroundMode(XLONG on);
  virtual void SetPersistentToBackground();
  virtual void UpdateFromBackgroundToPersistent(XLONG, XLONG, XLONG, XLONG);
  // The Lock operations return the layer (or none) and ignore the rectangle.
  virtual CBitmap* LockPersistentBitmap(XLONG, XLONG, XLONG, XLONG);
  virtual void UnlockPersistentBitmap() {}
  virtual CBitmap* LockBackgroundBitmap(XLONG, XLONG, XLONG, XLONG);
  virtual void UnlockBackgroundBitmap() {}
  // The first pixel of the screen buffer; rows are the active mode's pitch apart.
  virtual unsigned char* LockScreenBuffer() = 0;
  virtual void ReleaseScreenBuffer() = 0;
  virtual void CachePersistentBitmap();
  virtual XLONG SetAlphaBuffer(XLONG on);
  virtual XLONG SetAlphaBufferMode(XLONG on);
  virtual void DrawBitmapAlpha(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                               XLONG destY, XLONG width, XLONG height, XLONG flags, XLONG param);
  virtual void ClearAlpha(XBYTE, XLONG, XLONG, XLONG, XLONG) {}

  // Frame: FlipPage sends framework message 2 and shows what changed; ClearBuffer sends message
  // 3 and restores the recorded rectangles from the persistent layer.
  virtual XLONG FlipPage() = 0;
  virtual XLONG ClearBuffer() = 0;
  virtual XLONG Validate() = 0;

  // The rasterisers draw into any target: its pixels, pitch, layout, and its whole area as
  // bounds (corner (0, 0)). The texture must have the target's bytes per pixel.
  virtual XLONG DrawPolygonSoftware(const TBltBuffer& target, CRect* clip, CRect*& drawn,
                                    CRect*& extent);
  virtual XLONG DrawShadowPolygonSoftware(const TBltBuffer& target, CRect*& drawn);

  // Rectangle lists; corners in any order.
  virtual void AddClearArea(XLONG left, XLONG top, XLONG right, XLONG bottom);
  virtual void AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom);
  virtual void AddClearAreaPersistent(XLONG left, XLONG top, XLONG right, XLONG bottom);
  virtual void AddShadowArea(XLONG left, XLONG top, XLONG right, XLONG bottom);
  virtual void ASA(XLONG left, XLONG top, XLONG right, XLONG bottom);

  // Clipping.
  virtual XULONG ClipLine(XLONG& x1, XLONG& y1, XLONG& x2, XLONG& y2);
  virtual void SetClip(XLONG left, XLONG top, XLONG right, XLONG bottom);
  virtual void SetSubClip(XLONG left, XLONG top, XLONG right, XLONG bottom);
  virtual XLONG PushClip();
  virtual XLONG PopClip();

  virtual void SetPalette(CPalette* palette);
  virtual CPalette* GetPalette() { return &palette; }
  virtual XLONG GetScreenPos(XLONG* x, XLONG* y, XLONG* width, XLONG* height);
  virtual XLONG SetScreenPos(XLONG, XLONG) { return 0; }
  virtual XLONG SetScreenSize(XLONG, XLONG) { return 0; }
  virtual void SetSystemPalette() {}

  // Direct drawing into the screen buffer, clipped.
  void FillRect(XLONG x, XLONG y, XLONG width, XLONG height, TRGBA colour);
  // Darkens by level percent (0-100); 8-bit screens are left as they are.
  void FillRectAlpha(XLONG x, XLONG y, XLONG width, XLONG height, XLONG level);
  void DrawLine(XLONG x1, XLONG y1, XLONG x2, XLONG y2, TRGBA colour);
  XUBYTE CompOutCode(XLONG x, XLONG y);
  void CleanUp();
  // Asks for a grey copy of the screen into the persistent layer at the next message 2.
  XLONG SetScreenToPersistentGrey();
  XLONG ScreenToPersistentGray();

  // The screen buffer as a blit target (bounds: the clip rectangle).
  TBltBuffer ScreenBuffer();

  // State, kept open for the drivers and the window manager.
  CBitmap* persistent = nullptr;
  XLONG page = 0;
  CRect clip;
  CRect guiList[PAGES][LIST_SIZE];
  XLONG active = 0;
  XLONG greyRequest = 0;
  XLONG flipEnabled = 1;
  CPalette palette;
  CPalette greyPalette;
  SVmode* activeMode = nullptr;
  XLONG pageCount = 0;
  CLList modes;  // SVmode*, owned
  CRect clearList[PAGES][LIST_SIZE];
  XLONG clearCount[PAGES] = {};
  XLONG persistentFlag = 0;
  CBitmap* background = nullptr;
  XLONG backgroundFlag = 0;
  XLONG polygonModeA = 0, polygonModeB = 0;
  // How dark the next shadow quads are: 0 (none) to SHADOW_FULL shade steps (16-bit; 8 levels
  // each at 24 bits). An 8-bit screen's checkerboard shadow shows from half strength up.
  static constexpr XLONG SHADOW_FULL = 7;
  XLONG shadowSteps = SHADOW_FULL;
  CBitmap* texture = nullptr;
  XLONG texCoords[8] = {};  // u0, v0, u1, v1, u2, v2, u3, v3 (16.16)
  CBitmap* alpha = nullptr;
  XLONG alphaFlag = 0;
  CRect persistentList[PAGES][LIST_SIZE];
  XLONG persistentCount[PAGES] = {};
  XLONG guiCount[PAGES] = {};
  CRect clipStack[CLIP_DEPTH];
  XLONG clipDepth = 0;
  struct {
    XLONG x, y;
    XFLOAT z;
  } polygon[4] = {};
  CRect workRect, workRect2;
  XLONG drawFirst = 0, drawLast = 0;  // rows of the current draw list
  // The two edges of the quad on each row: x in pixels, u and v in 16.16.
  XLONG sideAX[ROWS] = {}, sideBX[ROWS] = {};
  XLONG sideAU[ROWS] = {}, sideBU[ROWS] = {};
  XLONG sideAV[ROWS] = {}, sideBV[ROWS] = {};

protected:
  // The screen's own pixel tables for its depth (16-bit layout and shades, 24-bit saturation).
  XLONG PrepareTables();
  // Restores the persistent layer's rectangle r into the screen buffer.
  void RestoreFromPersistent(const CRect& r);
  // Blits between the screen buffer and a bitmap with the drivers' depth rules; `mark` gets the
  // screen pixels written.
  void DrawBitmapToScreenInternal(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                  XLONG destY, XLONG width, XLONG height, XLONG flags, XLONG param,
                                  const TBltMark* mark = nullptr);
  void DrawScreenToBitmapInternal(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                  XLONG destY, XLONG width, XLONG height);

  CRect WholeScreen() const;
  // The screen buffer as a rasteriser target, bounded by `whole` (set to the whole screen).
  TBltBuffer ScreenTarget(CRect* whole);
  // A width or height of -1 becomes the bitmap's own.
  static void FullSize(const CBitmap* bitmap, XLONG& width, XLONG& height);
  // Adds to one page's list with the merge rule; returns the grown rectangle.
  CRect MergeInto(CRect* list, XLONG& count, CRect n, bool skipEqual, bool store);

private:
  XLONG SetLayer(CBitmap*& layer, XLONG& flag, XLONG on, bool alphaLayer);
  XLONG SetLayerMode(CBitmap*& layer, XLONG& flag, XLONG on, bool alphaLayer);
};

// The registry of screen drivers; it does not own them.
class CORVEX_API CScreenBaseList {
public:
  ~CScreenBaseList() { UnregisterAll(); }
  XLONG Register(CScreenBase* screen);
  XLONG Unregister(CScreenBase* screen);
  XLONG UnregisterAll();
  short First() { return list.First(); }
  short Next() { return list.Next(); }
  short Exists() { return list.Exists(); }
  CScreenBase* Get() { return static_cast<CScreenBase*>(list.Get()); }
  XLONG NumTypes() { return list.GetNumNodes(); }

  CLList list;
};
