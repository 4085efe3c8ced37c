#pragma once
// The byte-coded command list in which chat lines and commands travel and wait: a code byte per
// record followed by the code's argument, in one buffer of 1024 bytes. The client program and
// every game plug-in compile it in.
#include "corvex/core/types.h"

class CCmdString {
public:
  static constexpr XLONG SIZE = 1024;
  // Record codes with an argument; every other code has none.
  static constexpr XUBYTE END = 0;          // closes the list
  static constexpr XUBYTE NUMBER = 16;      // 32-bit number, big-endian
  static constexpr XUBYTE LINE = 17;        // NUL-terminated string
  static constexpr XUBYTE BYTE = 128;       // one byte
  static constexpr XUBYTE USERLIST = 130;   // NUL-terminated string, or nothing without one
  static constexpr XUBYTE USERJOINED = 132; // NUL-terminated string
  static constexpr XUBYTE USERLEFT = 133;   // NUL-terminated string

  CCmdString();
  ~CCmdString();
  CCmdString(const CCmdString&) = delete;
  CCmdString& operator=(const CCmdString&) = delete;

  // Appends one record: the code byte and, by the code, a number (16; 128 keeps the low byte),
  // a text (17, 130, 132, 133) or nothing. A record that does not fit whole is refused with a
  // text and leaves the list as it was; 1 on success. Code 0 closes the list.
  XLONG AddCommand(XUBYTE code);
  XLONG AddCommand(XUBYTE code, XLONG number);
  XLONG AddCommand(XUBYTE code, const char* text);
  // Appends serialised records (a received list). More than the buffer holds in all is refused
  // with a text; a size below 1 empties the list. 1 on success.
  XLONG SetCmdString(const void* data, XLONG size);
  // The serialised list, closed first unless it is; null when the closing code found no room.
  const XUBYTE* GetCmdString();

  const XUBYTE* GetData() const { return buffer; }
  XLONG GetLength() const { return length; }
  bool IsClosed() const { return closed; }

private:
  XLONG Append(XUBYTE code, XLONG number, const char* text);
  void Clear();

  XUBYTE buffer[SIZE];
  XLONG length = 0;
  bool closed = false;
};
