// The framework's modal message box: a text, an "OK" button and a close button, with a nested
// frame loop until one of them is released or the user asks to quit.
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/globals.h"
#include "corvex/gfx/font.h"
#include "corvex/gui/button.h"
#include "corvex/gui/frame.h"
#include "corvex/gui/static.h"
#include "corvex/gui/titlebar.h"
#include "corvex/gui/winctrl.h"

namespace {

constexpr XLONG kBoxFlags =
    XWIN_TITLEBAR | XWIN_FRAME | XWIN_MODAL | XWIN_DRAG | XWIN_CENTER | XWIN_BORDER;  // 0x26b
constexpr XLONG kOkButtonId = 1;
constexpr XLONG kButtonFlags = 0x11801;  // bevelled, outlined, text centred both ways
constexpr XLONG kResultOk = 1, kResultClosed = 2;

bool boxOpen = false;

void BoxCallback(XLONG msg, XLONG, XLONG control, XLONG, void*) {
  if (msg != GUIMSG_RELEASED) return;
  if (control == kOkButtonId) glb->msgBoxWord = kResultOk;
  if (control == ID_CLOSE_BUTTON) glb->msgBoxWord = kResultClosed;
}

// Width and height of `text` in the default font; 0, 0 without one.
void TextSize(const char* text, XLONG& w, XLONG& h) {
  CFont* font = glb->winCtrl->defaultFont;
  const XLONG size = font && text ? font->GetTextSize(text, -1, -1, 0) : 0;
  w = size & 0xFFFF;
  h = (size >> 16) & 0xFFFF;
}

void ReplaceFlags(CControlBase* c, XLONG flags) {
  c->RemoveFlag(c->GetFlags());
  c->SetFlag(flags);
}

}  // namespace

XLONG xMessageBox(const char* title, const char* text, XLONG flags) {
  if (!glb || !glb->winCtrl || !glb->msgBoxWindow || !glb->msgBoxText || !glb->msgBoxButton)
    return 0;
  if (boxOpen) return xErrorTxt("xMessageBox: a message box is already open");
  boxOpen = true;
  CWindow* box = glb->msgBoxWindow;
  CStatic* label = glb->msgBoxText;
  CButton* ok = glb->msgBoxButton;

  XLONG bw, bh, tw, th, titleW, titleH;
  TextSize("OK", bw, bh);
  bw += 6;
  bh += 6;
  TextSize(text, tw, th);
  TextSize(title, titleW, titleH);
  XLONG width = std::max(tw, titleW) + 20;
  if (width > 640) {
    width = 630;
    // The text wraps in the narrower box: its height is that of the wrapped lines, or the last
    // ones would lie under the button.
    CFont* font = glb->winCtrl->defaultFont;
    if (font && text) th = font->GetTextHeight(text, static_cast<XWORD>(width - 6), 0xFFFF, 0);
  }
  XLONG height = th + 55;
  if (height > 480) height = 470;

  box->Create(0, title, 0, 0, width, height, flags | kBoxFlags);
  if (box->frame) box->frame->SetAlpha(50);
  if (box->titlebar && box->titlebar->caption)
    ReplaceFlags(box->titlebar->caption, CF_NO_BACKGROUND);
  label->Create(text, 3, 3, width - 6, height - 50, 0);
  ReplaceFlags(label, CF_NO_BACKGROUND);
  ok->Create(kOkButtonId, "OK", (width - bw) / 2, height - bh - 25, bw, bh, GUIKEY_ENTER,
             kButtonFlags);
  box->AddCntrl(label);
  box->AddCntrl(ok);
  glb->msgBoxWord = 0;
  glb->winCtrl->AddWindow(box, BoxCallback, nullptr);

  // The user asking to quit ends the box too; the quit stays for the program's own loop.
  bool quit = false;
  while (!glb->msgBoxWord && !quit) quit = xHandler() != 0 || xDoUserWantToQuit();

  glb->winCtrl->RemoveWindow(box->GetID());
  box->Destroy();
  label->Destroy();
  ok->Destroy();
  glb->winCtrl->Validate();
  if (!quit) xHandler();
  boxOpen = false;
  return glb->msgBoxWord == kResultOk ? 1 : 0;
}
