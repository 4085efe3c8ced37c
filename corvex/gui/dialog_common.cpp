// CDialog: the keys every control chunk may carry, the sub-chunks that configure a control's
// parts, and the controls nested in list, combo and group boxes.
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/dialog_read_internal.h"

using dialog_read::ReadFlags;
using dialog_read::Seek;
using dialog_read::TValues;

using dialog_read::kMaxTextBuffer;

// Reads the shared keys for a control entry, naming it in error messages by the name NameOf gives,
// and returns CommonKeys' result unchanged.
XLONG CDialog::GetCommon(CResData* res, TGuiCtrl* entry, const char* typeName) {
  return CommonKeys(res, entry->control, NameOf(res, entry), typeName);
}

// A missing "Bitmap" item counts as success and leaves the control untouched. CF_BITMAP is set,
// and the four bitmaps passed in read order, only after all four were read.
XLONG CDialog::SetBitmaps(CResData* res, CControlBase* c, const char* name, const char* typeName) {
  if (!Seek(res, "Bitmap")) return 1;
  CBitmap* b[4];
  if (!GetBitmaps(res, b[0], b[1], b[2], b[3]))
    return xErrorf("Unable to get the Bitmap's in the \"%s\" %s ctrl", name, typeName);
  c->SetFlag(CF_BITMAP);
  c->SetBitmap(b[0], b[1], b[2], b[3]);
  return 1;
}

XLONG CDialog::SetAnimBitmaps(CResData* res, CControlBase* c, const char* name,
                              const char* typeName) {
  // Every "AnimBitmap" item in the chunk is applied, in script order, and not just the first as
  // with Seek. Value 0 is the animation, 1 its state and 2 the mode.
  for (XLONG more = res->FirstItem(); more; more = res->NextItem(0)) {
    if (xStricmp(res->GetKeyword(), "AnimBitmap") != 0) continue;
    TValues v(res);
    TCntrlAnim* anim = res->GetAnim(0);
    const XLONG animState = v.Flags(1), mode = v.Flags(2);
    // Both messages are logged, and the function returns the second one's result, so the first bad
    // item stops the rest.
    if (!anim || !v.ok) {
      xErrorf("Unable to get one of the anim bitmaps in the \"%s\" button", name);
      return xErrorf("Unable to get the AnimBitmap's in the \"%s\" %s ctrl", name, typeName);
    }
    c->SetFlag(CF_BITMAP);
    c->SetAnimBitmap(anim, animState, mode);
  }
  return 1;
}

XLONG CDialog::CommonKeys(CResData* res, CControlBase* c, const char* name, const char* typeName) {
  // The keys are read in a fixed order, and the first failure returns at once. Keys applied before
  // it stay applied. Each Seek restarts at the chunk's first item, so the walk in SetAnimBitmaps
  // does not disturb the lookups after it.
  if (!SetBitmaps(res, c, name, typeName) || !SetAnimBitmaps(res, c, name, typeName)) return 0;
  if (Seek(res, "TextBufferSize")) {
    XLONG size = 0;
    // An item with no readable number fails. So does a size above 1 << 20 (1048576) bytes.
    if (!res->GetLong(0, &size) || size > kMaxTextBuffer)
      return xErrorf("Unable to get the buffer size in the \"%s\" %s ctrl", name, typeName);
    // This is virtual. On a CEdit it also makes this buffer the one later texts are copied into.
    if (!c->AllocBuffer(size)) return 0;
  }
  if (Seek(res, "Font")) {
    CFont* f = res->GetFont(0);
    if (!f) return xErrorf("Unable to get the font in the \"%s\" %s ctrl", name, typeName);
    c->SetFont(f, nullptr);
  }
  if (Seek(res, "TextColor")) {
    TRGBA colour{};
    if (!res->GetColor(0, &colour, 0))
      return xErrorf("Unable to get the text color in the \"%s\" %s ctrl", name, typeName);
    c->SetTextColor(colour);
  }
  if (Seek(res, "Colors")) {
    TCntrlColor* sets[4];
    // All four colour sets, values 0 to 3, must be present. The first missing one is named in the
    // error, as in "color nr 2".
    for (XLONG i = 0; i < 4; i++) {
      sets[i] = res->GetCntrlColor(i);
      if (!sets[i])
        return xErrorf("Unable to get color nr %d in the \"%s\" %s ctrl", i, name, typeName);
    }
    c->SetColors(sets[0], sets[1], sets[2], sets[3]);
  }
  if (Seek(res, "Alpha")) {
    XLONG alphaValue = 0;
    if (!res->GetLong(0, &alphaValue))
      return xErrorf("Unable to get the alpha value for \"%s\" %s ctrl", name, typeName);
    c->SetAlpha(alphaValue);
    c->SetFlag(CF_TRANSLUCENT);
  }
  return 1;
}

XLONG CDialog::PartChunk(CResData* res, CControlBase* part, const char* chunk, const char* name,
                         const char* partText, const char* typeName) {
  // A null part, no "{" item with value `chunk`, or a failed EnterChunk all return 1 and apply
  // nothing. Once the chunk is entered, ExitChunk always runs, even on failure, so the reader
  // returns to the parent chunk.
  if (!part || !Seek(res, "{", chunk) || !res->EnterChunk()) return 1;
  XLONG ok = 1;
  if (Seek(res, "Flags")) {
    XLONG bits = 0;
    // ReadFlags fails when value 0 is absent, so a "Flags" item with no value is an error here.
    if (ReadFlags(res, 0, &bits)) {
      // The script's flags replace the part's low sixteen.
      part->RemoveFlag(0xFFFF);
      // For example, part flags 0x30004 and script flags 0x0002 give 0x30002.
      part->SetFlag(bits);
    } else {
      ok = xErrorf("Unable to get the flags for \"%s\" %s", name, partText);
    }
  }
  // CommonKeys is skipped when the flags failed, so one error is reported per part.
  if (ok) ok = CommonKeys(res, part, name, typeName);
  res->ExitChunk();
  return ok;
}
