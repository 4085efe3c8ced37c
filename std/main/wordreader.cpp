#include "std/main/wordreader.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The shared walk: `lead` are the characters skipped before the argument, `stop` tells where
// it ends; `closing` is consumed after it when present.
template <typename Lead, typename Stop>
const char* ReadArgument(const char* text, char* buffer, XLONG size, XLONG* counter, Lead lead,
                         Stop stop, char closing) {
  if (buffer && size > 0) buffer[0] = 0;
  if (!text) return nullptr;
  const char* p = text;
  while (*p && lead(*p)) p++;
  XLONG copied = 0;
  for (; *p && !stop(*p); p++)
    if (buffer && copied + 1 < size) buffer[copied++] = *p;
  if (buffer && size > 0) buffer[copied] = 0;
  if (closing && *p == closing) p++;
  while (IsBlank(*p)) p++;
  if (counter) *counter += static_cast<XLONG>(p - text);
  return *p ? p : nullptr;
}

}  // namespace

const char* xGetNextWord(const char* text, char* buffer, XLONG size, XLONG* counter) {
  return ReadArgument(text, buffer, size, counter, IsBlank, IsBlank, 0);
}

const char* xGetNextQuoted(const char* text, char* buffer, XLONG size, XLONG* counter) {
  return ReadArgument(
      text, buffer, size, counter, [](char c) { return IsBlank(c) || c == '"'; },
      [](char c) { return c == '"'; }, '"');
}
