#pragma once
// The player pictures' sheet (resource string 10511): three rows of pictures of one size with a
// pixel between pictures and rows: male pictures, female pictures, then pictures for everyone.
// The infodesk and the player's details dialog choose from it by gender and index.
#include "corvex/core/types.h"

class CBitmap;
class CResData;

struct TPlayerIcons {
  XLONG width, height;        // "PLAYERICONS_WIDTH", "PLAYERICONS_HEIGHT"
  XLONG male, female, other;  // pictures in each row
};

// Reads the five counts from the data chunk of `res`; 0 with the missing value's message
// recorded.
XLONG ReadPlayerIcons(CResData* res, TPlayerIcons* icons);

// Where the picture of (gender, index) starts on the sheet. Gender 0 chooses among the male
// pictures followed by the others, gender 1 among the female ones followed by the others, any
// other gender among the others alone; a negative index is the first and one past the last is
// the last picture of that choice.
void PlayerIconOrigin(const TPlayerIcons& icons, XLONG gender, XLONG index, XLONG* x, XLONG* y);

// How many pictures the choice of `gender` holds (its own row and the others).
XLONG PlayerIconCount(const TPlayerIcons& icons, XLONG gender);
// `index` kept within the choice of `gender`: 0 to its count less one.
XLONG PlayerIconInRange(const TPlayerIcons& icons, XLONG gender, XLONG index);

// Copies that picture out of `sheet` into `target` (both 24-bit, target of the picture's size);
// 0 when the picture does not lie on the sheet.
XLONG CopyPlayerIcon(const TPlayerIcons& icons, CBitmap* sheet, CBitmap* target, XLONG gender,
                     XLONG index);
