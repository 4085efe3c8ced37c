#pragma once
// The controls that show one seat's player: think bubble, icon, two further tags, name tag and
// seat button, and the icon cut from the players' icon sheet.
#include "corvex/core/types.h"

class CBitmap;
class CControlBase;
class CDialog;

// Where an icon lies on the sheet: rows 0 and 1 hold up to their lengths of cells, a frame past
// a row's length runs on into row 2; every cell has a one-pixel border.
struct TIconSheet {
  XLONG firstRow = 0, secondRow = 0;  // cells in rows 0 and 1
  XLONG cellWidth = 0, cellHeight = 0;
  XLONG colourKey = 0;  // the sheet's transparent colour
};

// The cell of (row, frame): row and frame after the rules above (a negative frame is 0, the
// greyed flag 4 is taken off the row and reported) and the cell's top-left corner.
struct TIconCell {
  XLONG row, frame, x, y;
  bool greyed;
};
TIconCell xIconCell(const TIconSheet& sheet, XLONG row, XLONG frame);

class CPlayerTag {
public:
  enum { BUBBLE, ICON, TAG1, TAG2, NAME, SEAT, CONTROLS };
  static constexpr XLONG GREYED = 4;

  CPlayerTag() = default;
  ~CPlayerTag();
  CPlayerTag(const CPlayerTag&) = delete;
  CPlayerTag& operator=(const CPlayerTag&) = delete;

  // The six controls, in the order above (not owned; any may be null).
  void SetControls(CControlBase* bubble, CControlBase* icon, CControlBase* tag1,
                   CControlBase* tag2, CControlBase* name, CControlBase* seatButton);
  bool IsReady() const { return ready; }
  // 1 shows the bubble; any other value hides it and clears its area.
  void ShowThinkBubble(XLONG value);
  // Copied into the name tag's buffer, cut to its size.
  void SetName(const char* text);
  // The sheet (not owned) and its layout; the icon is made again.
  XLONG SetIconSheet(CBitmap* sheet, const TIconSheet& layout);
  XLONG SetIcon(XLONG row, XLONG frame);
  // 0 hides the icon, the two tags and the name tag and clears their areas; above 0 shows them;
  // below 0 changes nothing.
  void SetSeatStatus(XLONG status);
  void ShowSeatButton();
  void HideSeatButton();
  // The seat button, when it lives in a window of its own (not owned).
  void SetSeatButton(CControlBase* button) { controls[SEAT] = button; }

  // The icon shown, or null (no sheet, or a cell not wholly on it).
  CBitmap* GetIconBitmap() const { return icon; }
  CControlBase* GetControl(XLONG which) const;

private:
  XLONG MakeIconBitmap();
  void DropIcon();

  CControlBase* controls[CONTROLS] = {};
  bool ready = false;
  CBitmap* sheet = nullptr;
  TIconSheet layout;
  XLONG iconRow = 0, iconFrame = 0;
  CBitmap* icon = nullptr;  // owned, the icon control shows it
};

// Replaces `tag` with a new one on `dialog`'s controls `ids` (in the order of CPlayerTag's
// controls; 0: none), its icon cut from `sheet`, its bubble and seat status off.
void xNewPlayerTag(CPlayerTag*& tag, CDialog* dialog, const XLONG (&ids)[CPlayerTag::CONTROLS],
                   CBitmap* sheet, const TIconSheet& layout);
