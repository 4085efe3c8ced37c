/*
 * Reads the size and counts of the player-picture sheet from resource data and maps a gender and
 * an index to a picture on that sheet. PlayerIconCount and PlayerIconInRange bound the index.
 * PlayerIconOrigin uses the bounded index to choose the row and column. CopyPlayerIcon checks that
 * the result fits both bitmaps before copying.
 */
#include "std/main/playericons.h"

#include "corvex/core/error.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/resdata.h"
#include "std/main/resvalues.h"

XLONG ReadPlayerIcons(CResData* res, TPlayerIcons* icons) {
  // The data chunk must be entered before any read. Every later failure exits it again before
  // returning.
  if (!res || !res->EnterDataChunk()) return xErrorTxt("Couldn't find datachunk in res script");
  const struct {
    const char* name;
    XLONG* value;
    const char* missing;
  } items[] = {
      {"PLAYERICONS_WIDTH", &icons->width, "Couldn't find picture width"},
      {"PLAYERICONS_HEIGHT", &icons->height, "Couldn't find picture height"},
      {"PLAYERICONS_MALE", &icons->male, "Couldn't find picture number of male pictures"},
      {"PLAYERICONS_FEMALE", &icons->female, "Couldn't find picture number of female pictures"},
      {"PLAYERICONS_OTHER", &icons->other, "Couldn't find picture number of other picture"},
  };
  // Values are read in table order and reading stops at the first missing one; the fields read
  // before it are already stored in icons.
  for (const auto& item : items)
    if (!ReadDataLong(res, item.name, item.value)) {
      res->ExitDataChunk();
      return xErrorTxt(item.missing);
    }
  if (!res->ExitDataChunk()) return xErrorTxt("Couldn't exit data chunk");
  return 1;
}

namespace {

// The pictures of the gender's own row.
XLONG OwnCount(const TPlayerIcons& icons, XLONG gender) {
  // A negative count counts as zero.
  const XLONG own = gender == 0 ? icons.male : gender == 1 ? icons.female : 0;
  return own > 0 ? own : 0;
}

}  // namespace

XLONG PlayerIconCount(const TPlayerIcons& icons, XLONG gender) {
  return OwnCount(icons, gender) + (icons.other > 0 ? icons.other : 0);
}

XLONG PlayerIconInRange(const TPlayerIcons& icons, XLONG gender, XLONG index) {
  const XLONG last = PlayerIconCount(icons, gender) - 1;
  // With a count of zero, last is -1, so no upper clamp applies and only a negative index is
  // raised to 0. For example, with male 3 and other 2, gender 0 has last 4, so index 7 gives 4 and
  // index -2 gives 0.
  if (last >= 0 && index > last) return last;
  return index < 0 ? 0 : index;
}

void PlayerIconOrigin(const TPlayerIcons& icons, XLONG gender, XLONG index, XLONG* x, XLONG* y) {
  // Rows: 0 male, 1 female, 2 the others; an own row runs on into the others.
  XLONG row = gender == 0 ? 0 : gender == 1 ? 1 : 2;
  const XLONG own = OwnCount(icons, gender);
  XLONG k = PlayerIconInRange(icons, gender, index);
  // An index past the own row continues in the others' row. For example, with male 3, index 4
  // becomes row 2, k 1, so x = (width + 1) + 1 and y = 2 * (height + 1) + 1. The one-pixel gaps
  // give the +1 terms.
  if (k >= own && row != 2) {
    row = 2;
    k -= own;
  }
  *x = (icons.width + 1) * k + 1;
  *y = row * (icons.height + 1) + 1;
}

XLONG CopyPlayerIcon(const TPlayerIcons& icons, CBitmap* sheet, CBitmap* target, XLONG gender,
                     XLONG index) {
  if (!sheet || !target) return 0;
  XLONG x = 0, y = 0;
  PlayerIconOrigin(icons, gender, index, &x, &y);
  // The picture must lie fully on the sheet, and the target must be at least the picture's size.
  if (x < 0 || y < 0 || x + icons.width > sheet->width || y + icons.height > sheet->height ||
      target->width < icons.width || target->height < icons.height)
    return 0;
  return target->Blt(sheet, x, y, 0, 0, icons.width, icons.height, 0, 0, 0);
}
