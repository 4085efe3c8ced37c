// Bytes from the chat server through the chat client's receive path, delivered twice (the
// second delivery meets the lists the first one left). Every read stays inside the message, the
// lists keep their caps, and every line handed out is a whole C string.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_start.h"
#include "std/main/chatclient.h"

namespace {

constexpr XLONG kUsers = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartGlobals();
  CChatClient chat;
  chat.SetMaxUsers(kUsers);
  chat.Ignore("an");
  chat.ClearLists();
  const XLONG length = size > 4096 ? 4096 : static_cast<XLONG>(size);
  for (int round = 0; round < 2; round++) {
    chat.TakeMessage(data, length);
    chat.ProcessReceived();
    if (chat.GetUserList(0)->GetNumNodes() > kUsers) abort();
    if (chat.GetTextLines()->GetNumNodes() > CChatClient::MAX_LINES) abort();
  }
  // A message takes at most one line per three bytes (code, kind, NUL).
  if (chat.GetTextLines()->GetNumNodes() > 2 * (length / 3 + 1)) abort();
  CLList* users = chat.GetUserList(1);
  if (users) {
    for (users->First(); users->Exists(); users->Next()) {
      const char* entry = static_cast<const char*>(users->Get());
      if (!*entry || strlen(entry) >= static_cast<size_t>(length)) abort();
    }
  }
  for (char* line; (line = chat.GetNewLine()) != nullptr;) {
    if (strlen(line) >= static_cast<size_t>(length)) abort();
    delete[] line;
  }
  if (chat.GetHistory()->GetNumNodes() > CChatClient::MAX_HISTORY) abort();
  return 0;
}
