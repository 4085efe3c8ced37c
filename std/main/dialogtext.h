#pragma once
// Small things the client's dialogs do with their controls.
#include "corvex/core/types.h"
#include "corvex/gui/winctrl.h"

class CBitmap;
class CControlBase;
class CDialog;
class CResData;

// A new dialog of window `id` of `res` with the callback; null (nothing left behind) when it
// cannot be made.
CDialog* NewDialog(CResData* res, XLONG id, TWinCallback callback, void* data);
// Copies `text` (null: empty) into the control's text buffer, cut to its size, and redraws it;
// 0 when the control has no buffer.
XLONG CopyControlText(CDialog* dialog, XLONG control, const char* text);
// The control's text, or "" when it has none.
const char* ControlText(CDialog* dialog, XLONG control);
// Enables (CS_NORMAL) or disables (CS_DISABLED) the control, when there is one.
void EnableControl(CDialog* dialog, XLONG control, XLONG on);
// Shows (CS_NORMAL) or hides (CS_HIDDEN) the control, when there is one.
void ShowControl(CDialog* dialog, XLONG control, XLONG on);
// Gives `control` for all its faces a new screen-ready picture of the `width` x `height` square
// of `sheet` at (x, y); `shown` holds the picture the control showed before, which is freed, and
// receives the new one. 0 when the square does not lie on the sheet or memory ran out. With
// `greyed`, every pixel is blended halfway towards the colour of the top-left one.
XLONG ShowPictureCut(CControlBase* control, CBitmap* sheet, XLONG x, XLONG y, XLONG width,
                     XLONG height, CBitmap*& shown, bool greyed = false);
// A new cleared bitmap of `width` x `height` in the pixel format of `source`, or null.
CBitmap* NewBitmapLike(const CBitmap* source, XLONG width, XLONG height);
// Shows `picture` (not owned) in every state of the control and repaints it.
void ShowControlPicture(CControlBase* control, CBitmap* picture);
// A shown control about to move or shrink: the place it leaves is repainted from what lies
// beneath, the screen's background included (a repaint of the windows alone leaves the old
// picture wherever no control of theirs lies).
void UncoverControl(CControlBase* control);
// Moves a control to (x, y) of its window, its old place repainted from what lies beneath and the
// new one cleared for it, so nothing of it stays behind for a frame.
void MoveControl(CControlBase* control, XLONG x, XLONG y);
// The text of the selected row of a combo box, or "".
const char* ComboText(CDialog* dialog, XLONG control);
// Selects the first row of the combo box whose text is `text`; 0 when there is none.
XLONG ComboSelect(CDialog* dialog, XLONG control, const char* text);
