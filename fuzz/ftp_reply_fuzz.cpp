// Feeds arbitrary control-link bytes to the FTP reply reader in pieces whose sizes the input's
// first byte chooses, as reads of any size would bring them: no crash, overread or leak, and
// every reply taken opens with its code and stays within the kept text's bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvex/corvex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
  if (length == 0) return 0;
  const size_t piece = bytes[0] % 64 + 1;
  CFTPReplyReader reader;
  std::string reply;
  for (size_t at = 1; at < length; at += piece) {
    const size_t n = length - at < piece ? length - at : piece;
    reader.Feed(bytes + at, n);
    for (;;) {
      const CFTPReplyReader::Result r = reader.Next(reply);
      if (r != CFTPReplyReader::READY) break;
      if (reply.size() < 3 || reply[0] < '0' || reply[0] > '9') abort();
      if (reply.size() > CFTPReplyReader::MAX_REPLY + CFTPReplyReader::MAX_LINE + 1) abort();
    }
  }
  return 0;
}
