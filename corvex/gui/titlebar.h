#pragma once
// The bar at the top of a window (id 1001): its caption, an optional close button (id 1002),
// and dragging the window.
#include "corvex/gui/control.h"

class CButton;
class CStatic;

// Flag of a title bar: it carries a close button.
enum : XLONG { CF_CLOSE_BUTTON = 0x80000 };

// Messages the title bar sends to its window and the window's owner.
enum : XLONG { TB_DRAG = 9, TB_DRAG_END = 10, TB_ACTIVATE = 11 };

class CORVEX_API CTitlebar : public CControlBase {
public:
  static constexpr XLONG BUTTON_SIZE = 14;

  ~CTitlebar() override;
  using CControlBase::Create;
  using CControlBase::Validate;
  // Borrows `caption`. States: 3 the window is active, 2 inactive, 1 dragged, 4 disabled.
  XLONG Create(const char* caption, XLONG width, XLONG height, CWindowBase* window, XLONG flags);
  // Also the close button and the caption.
  XLONG Destroy() override;
  XLONG Copy(CControlBase* from) override;
  XLONG SetDefault() override;
  XLONG SetPos(XLONG x, XLONG y) override;
  XLONG SetSize(XLONG w, XLONG h) override;
  XLONG GuiMsgHandler(XLONG message, XLONG x, XLONG y, XPTR data, void* extra) override;
  XLONG Draw(XLONG originX, XLONG originY, XLONG layer) override;
  XLONG Validate() override;
  XLONG ClearClipListIndex() override;
  // The title bar's bevel: no outline, rings from the edge inwards.
  void DrawExtruded(XLONG originX, XLONG originY, const TCntrlColor* set);

  CButton* closeButton = nullptr;  // owned; only with CF_CLOSE_BUTTON
  CStatic* caption = nullptr;      // owned
  XLONG buttonSize = BUTTON_SIZE;

private:
  // Places the close button and the caption after a move or resize.
  void PlaceParts();
  // Message 9 or 10 to the window and through the window manager.
  void SendDrag(XLONG message, XLONG px, XLONG py);
};
