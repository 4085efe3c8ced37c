#include "std/main/cmdstring.h"

#include "corvex/core/byteorder.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"

CCmdString::CCmdString() { xMemZero(buffer, sizeof(buffer)); }

CCmdString::~CCmdString() {
  buffer[0] = 0;
  buffer[1] = 0;
}

void CCmdString::Clear() {
  xMemZero(buffer, sizeof(buffer));
  length = 0;
  closed = false;
}

XLONG CCmdString::AddCommand(XUBYTE code) { return Append(code, 0, nullptr); }

XLONG CCmdString::AddCommand(XUBYTE code, XLONG number) { return Append(code, number, nullptr); }

XLONG CCmdString::AddCommand(XUBYTE code, const char* text) { return Append(code, 0, text); }

XLONG CCmdString::Append(XUBYTE code, XLONG number, const char* text) {
  // The argument's size by the code; a string code without a text carries an empty one, so a
  // reader always finds its NUL (130 alone may go without).
  size_t argSize = 0;
  switch (code) {
    case NUMBER:
      argSize = 4;
      break;
    case BYTE:
      argSize = 1;
      break;
    case LINE:
    case USERJOINED:
    case USERLEFT:
      argSize = (text ? xStrlen(text) : 0) + 1;
      break;
    case USERLIST:
      argSize = text ? xStrlen(text) + 1 : 0;
      break;
    default:
      break;
  }
  // Room for the whole record is checked before anything is written, so that a refused record
  // leaves no code byte without its argument behind.
  const size_t used = static_cast<size_t>(length);
  if (used + 1 >= SIZE)
    return xErrorTxt("No space left for command in CCmdString::AddCommand");
  if (argSize && used + 1 + argSize >= SIZE)
    return xErrorTxt("No space left for command data in CCmdString::AddCommand");

  XUBYTE* at = buffer + used;
  *at++ = code;
  if (code == NUMBER) {
    const XULONG big = XULONG_FromProcToStd(static_cast<XULONG>(number));
    xMemcpy(at, &big, 4);
  } else if (code == BYTE) {
    *at = static_cast<XUBYTE>(number);
  } else if (argSize) {
    if (text) xMemcpy(at, text, argSize - 1);
    at[argSize - 1] = 0;
  }
  length += static_cast<XLONG>(1 + argSize);
  if (code == END) closed = true;
  return 1;
}

XLONG CCmdString::SetCmdString(const void* data, XLONG size) {
  // The data is appended, so what is there already counts too.
  if (size > SIZE || (size > 0 && length + size > SIZE))
    return xErrorTxt("No space left for command in CCmdString:SetCmdString");
  if (size < 1) {
    Clear();
    return 1;
  }
  if (!data) return xErrorTxt("CCmdString:SetCmdString: no data");
  xMemcpy(buffer + length, data, static_cast<size_t>(size));
  length += size;
  return 1;
}

const XUBYTE* CCmdString::GetCmdString() {
  if (!closed && !AddCommand(END)) return nullptr;
  return buffer;
}
