#pragma once
// What check boxes and radio buttons share. Boxes are in state 6 (selected) or 7 (not
// selected); a box with a size carries a static label beside it.
#include "corvex/gui/control.h"
#include "corvex/gui/static.h"

class CGroupbox;

// Messages of the selection controls.
enum : XLONG {
  GUIMSG_SELECTED = 6,    // to the owner: the box became selected
  GUIMSG_UNSELECTED = 7,  // to the owner: the box became unselected; group to radio: deselect
  GUIMSG_RADIO = 13,      // radio to group: y = the id of the radio now selected
};

// What check boxes and radio buttons share: the box, its label, arming and the toggle latch.
class CORVEX_API CSelectControl : public CControlBase {
public:
  // No animation.
  void TimerHandler(XULONG time) override;
  XLONG SetTextColor(TRGBA colour) override;
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetSize(XLONG w, XLONG h) override;
  XLONG SetParent(XLONG windowId, CWindowBase* window) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  XLONG ClearClipListIndex() override;

  CBitmap* checkBitmap = nullptr;  // the window manager's default check mark
  XLONG boxSize = 0;
  XLONG latch = 0;  // the box toggled during this press
  XLONG labelless = 0;
  CStatic* label = nullptr;  // null when label-less

protected:
  // Box size 0: label-less. Else flags 0x104 and a label beside the box. Either way the mouse
  // area is the whole control, the label's part too.
  void Setup(XLONG id, const char* text, XLONG x, XLONG y, XLONG width, XLONG height, XLONG boxSize,
             XWORD hotkey, XLONG flags);
  // What a click (or the hot key's release) does to the box; `from` is the state it acts on.
  virtual void Toggle(XLONG from) = 0;
  // The mouse is offered to the label before the box.
  virtual bool LabelTakesMouse() const { return false; }
  // Sets the state without reports.
  void Show(XLONG newState);
  // The box and its label take the mouse.
  void PlaceMouseArea();
  bool Selected() const { return state == CS_SELECTED; }

private:
  XLONG HotKey(XPTR data);
  XLONG Mouse(XLONG mx, XLONG my, XPTR data, void* extra);
  // The colour-set and bitmap slot of a state (6 reads as pressed, 7 as normal).
  static int LookSlot(XLONG state);
  CBitmap* BoxBitmap() const;
  void DrawBox(XLONG originX, XLONG originY);

  CStatic labelStatic;
  XLONG heldFrom = 0;  // the state the hot key's press began in; 0 when none held
};
