#include "std/main/servermsg.h"

#include <cstring>

namespace {

constexpr char kPing[] = "Ping";  // sent and answered with its NUL
constexpr XULONG kHeader = 5;     // "Msg", state, kind
constexpr XUBYTE kSeparator = 1;

// Copies `n` bytes into a text field of `size` bytes, cut to fit and ended with a NUL.
void CopyField(char* field, XULONG size, const XUBYTE* from, XULONG n) {
  if (n > size - 1) n = size - 1;
  memcpy(field, from, n);
  field[n] = 0;
}

}  // namespace

TRawPayload ReadRawPayload(const XUBYTE* payload, XULONG size, TServerMessage* record) {
  if (!payload) return RAW_OTHER;
  if (size == sizeof(kPing) && memcmp(payload, kPing, sizeof(kPing)) == 0) return RAW_PING;
  if (size < 3 || memcmp(payload, "Msg", 3) != 0) return RAW_OTHER;
  if (size < kHeader || !record) return RAW_MSG;
  record->state = payload[3];
  record->kind = static_cast<XUBYTE>(payload[4] - 1);
  const XUBYTE* body = payload + kHeader;
  const XULONG bodySize = size - kHeader;
  const void* found = memchr(body, kSeparator, bodySize);
  if (!found) {
    CopyField(record->title, sizeof(record->title), body, bodySize);
    static constexpr char kNoText[] = "Unable to extract server msg";
    memcpy(record->text, kNoText, sizeof(kNoText));
  } else {
    const XULONG separator = static_cast<XULONG>(static_cast<const XUBYTE*>(found) - body);
    CopyField(record->title, sizeof(record->title), body, separator);
    // One byte after the separator is skipped; a payload that ends there has no text.
    const XULONG textStart = separator + 2;
    const XULONG textSize = textStart < bodySize ? bodySize - textStart : 0;
    CopyField(record->text, sizeof(record->text), body + (textSize ? textStart : 0), textSize);
  }
  record->pending = 1;
  return RAW_MSG;
}
