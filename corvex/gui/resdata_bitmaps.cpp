// Setting up bitmaps (whole pictures, rectangles and sheets) and frame animations.
#include <cstring>
#include <memory>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/resdata_internal.h"

namespace {

// Shared by sheet items and single bitmap items; LoadBitmapItem adds the name.
constexpr char kRectError[] = "Failed to read in the x,y,w,h data fields for bitmap";

// Values first .. first + count - 1 of the current item as numbers.
bool ReadNumbers(CKCBL& doc, XLONG first, XLONG* out, XLONG count) {
  // Stops at the first value GetLong cannot give, so a short item fails as a whole.
  for (XLONG i = 0; i < count; i++)
    if (!doc.GetLong(first + i, &out[i])) return false;
  return true;
}

// A rectangle that lies inside the picture, or a width or height of -1 for all of it.
bool RectFits(const CBitmap& picture, XLONG x, XLONG y, XLONG w, XLONG h) {
  // A -1 in either width or height takes the whole picture, and the other fields are not checked.
  // The sums are widened so a huge x plus w cannot wrap; for a 64 by 32 picture, (60, 0, 8, 8)
  // fails because 68 exceeds 64.
  if (w == -1 || h == -1) return true;
  return w >= 1 && h >= 1 && x >= 0 && y >= 0 && XLONGLONG{x} + w <= picture.width &&
         XLONGLONG{y} + h <= picture.height;
}

}  // namespace

CBitmap* CResData::CutBitmap(CBitmap* picture, XLONG x, XLONG y, XLONG w, XLONG h) {
  // The -1 case resets the origin too, so the copy is of the whole picture.
  if (w == -1 || h == -1) {
    x = y = 0;
    w = picture->width;
    h = picture->height;
  }
  CBitmap* bitmap = new CBitmap;
  if (!bitmap) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  if (!bitmap->CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 1)) {
    delete bitmap;
    return nullptr;
  }
  // Copies the w by h block at (x, y) of the picture to the new bitmap's top-left corner.
  bitmap->Blt(picture, x, y, 0, 0, w, h, 0, 0, 0);
  return bitmap;
}

// Takes ownership of `bitmap` on every path, deleting it when the record cannot be made. Both
// callers have already checked the name's length, so xResCopyName's result is not needed.
XLONG CResData::AddBitmap(const char* name, const char* file, CBitmap* bitmap) {
  TResBitmap* rec = new TResBitmap;
  if (!rec) {
    delete bitmap;
    return xError(XERR_NOMEM);
  }
  xResCopyName(rec->name, name);
  xStrncpy(rec->file, file, sizeof rec->file);
  rec->file[sizeof rec->file - 1] = 0;
  rec->bitmap = bitmap;
  bitmaps.InsertLast(rec);
  // Without a screen the bitmap stays in its own format; the text is left for the caller.
  CScreenBase* screen = glb->activeScreen;
  if (!screen || !screen->MakeScreenBitmap(bitmap, 1))
    xErrorTxt("Can't convert bitmap to screen mode");
  return 1;
}

// Value 0 is the sheet's file, loaded once; each item in the sheet's chunk names a rectangle x, y,
// w, h at values 0 to 3. The sheet is a local, so every item gets its own copy through CutBitmap,
// even a -1 one.
XLONG CResData::LoadSheet() {
  const char* file = GetString(0);
  if (!file) return xErrorTxt("fname is invalid");
  if (strlen(file) > FILE_NAME_LENGTH) return xErrorf("Bitmap filename to big : \"%s\"", file);
  if (!xResCheckFileName(file)) return 0;
  CBitmap sheet;
  if (!sheet.Load(file, 0)) return xErrorTxt("Couldn't load bitmap");
  // A sheet with no items of its own adds nothing and still succeeds.
  if (!EnterChunk()) return 1;
  const XLONG ok = xResEachItem(*this, [&] {
    const char* name = GetKeyword();
    char copy[32];
    if (!xResCopyName(copy, name)) return xErrorf("Bitmap define name to big : \"%s\"", name);
    XLONG r[4];
    if (!ReadNumbers(*this, 0, r, 4) || !RectFits(sheet, r[0], r[1], r[2], r[3]))
      return xErrorTxt(kRectError);
    CBitmap* bitmap = CutBitmap(&sheet, r[0], r[1], r[2], r[3]);
    return bitmap ? AddBitmap(name, file, bitmap) : XLONG{0};
  });
  // Runs whatever the items gave, so the outer loop over "Bitmaps" goes on from the sheet's own
  // item.
  ExitChunk();
  return ok;
}

// Value 0 is the file and values 1 to 4 the rectangle; the name, the file and the numbers are all
// checked before anything is loaded.
XLONG CResData::LoadBitmapItem() {
  const char* name = GetKeyword();
  char copy[32];
  if (!xResCopyName(copy, name)) return xErrorf("Bitmap define name to big : \"%s\"", name);
  const char* file = GetString(0);
  if (!file) return xErrorTxt("fname is invalid");
  if (strlen(file) > FILE_NAME_LENGTH) return xErrorf("Bitmap filename to big : \"%s\"", file);
  XLONG r[4];
  if (!ReadNumbers(*this, 1, r, 4)) return xErrorf("%s \"%s\"", kRectError, name);
  if (!xResCheckFileName(file)) return 0;
  std::unique_ptr<CBitmap> picture(new CBitmap);
  if (!picture) return xError(XERR_NOMEM);
  if (!picture->Load(file, 0)) return 0;
  if (!RectFits(*picture, r[0], r[1], r[2], r[3])) return xErrorf("%s \"%s\"", kRectError, name);
  // With -1 the loaded picture itself is listed, with no copy; otherwise the cut copy is listed
  // and unique_ptr deletes the picture.
  if (r[2] == -1 || r[3] == -1) return AddBitmap(name, file, picture.release());
  CBitmap* bitmap = CutBitmap(picture.get(), r[0], r[1], r[2], r[3]);
  return bitmap ? AddBitmap(name, file, bitmap) : 0;
}

XLONG CResData::LoadBitmaps() {
  if (!xResEnterSection(*this, "Bitmaps")) return 1;
  // Items of type 2 are read as sheets, and every other item as a single bitmap.
  return xResEachItem(*this, [this] { return ItemType() == 2 ? LoadSheet() : LoadBitmapItem(); });
}

XLONG CResData::LoadAnimations() {
  if (!xResEnterSection(*this, "Animations")) return 1;
  return xResEachItem(*this, [this] {
    const char* name = GetKeyword();
    TResAnim rec;
    if (!xResCopyName(rec.name, name)) return xErrorf("Bitmap define name to big : \"%s\"", name);
    const char* file = GetString(0);
    if (!file) return xErrorTxt("fname is invalid");
    // frame delay, x, y, w, h, cols, rows, transFlag
    XLONG v[8];
    if (!ReadNumbers(*this, 1, v, 8))
      return xErrorf(
          "Failed to read in the frame delay,x,y,w,h,col,row,transFlag data fields for "
          "animation \"%s\"",
          name);
    if (!xResCheckFileName(file)) return XLONG{0};
    CBitmap picture;
    if (!picture.Load(file, 0)) return xErrorTxt("Failed to load temporary bitmap for anim\n");
    // The picture is put into the screen's format before the cut, so every frame comes out in that
    // format.
    CScreenBase* screen = glb->activeScreen;
    if (!screen || !screen->MakeScreenFormat(&picture, 1))
      return xErrorTxt("Failed to make screen bitmap for anim\n");
    // Each frame is a bitmap of its own, so the picture goes when this item is done.
    rec.frames = xCutAnimFrames(&picture, v[3], v[4], 0, v[5], v[6], 1);
    if (!rec.frames) return xErrorf("Failed to create the \"%s\" animation", name);
    rec.frames->interval = static_cast<XULONG>(v[0]);
    // The record is copied to the heap only once its frames exist, so an earlier failure leaves
    // nothing to free.
    TResAnim* copy = new TResAnim(rec);
    if (!copy) {
      delete rec.frames;
      return xError(XERR_NOMEM);
    }
    anims.InsertLast(copy);
    return XLONG{1};
  });
}
