#pragma once
// Replies of an FTP control link as RFC 959 shapes them: lines end at CRLF (LF alone too); a
// first line "xyz-" opens a reply that runs to a line beginning "xyz ". One read may hold several
// replies or part of one, so the bytes are kept until a reply is complete.
#include <cstddef>
#include <string>

#include "corvex/core/types.h"

class CORVEX_API CFTPReplyReader {
public:
  // Longest line taken, without its line end.
  static constexpr size_t MAX_LINE = 4096;
  // Text kept of one reply; further middle lines are passed over.
  static constexpr size_t MAX_REPLY = 65536;

  enum Result { NONE, READY, LINE_TOO_LONG };

  void Reset();
  // Keeps received bytes for Next.
  void Feed(const XUBYTE* data, size_t size);
  // The next complete reply: READY with `reply` holding its lines joined by "\n" (the code is its
  // first three characters); NONE while it is incomplete; LINE_TOO_LONG once a line passes
  // MAX_LINE, after which the link cannot be trusted to stay in step and nothing more is read.
  Result Next(std::string& reply);

private:
  // Takes one line out of `pending`; false while no line end has arrived.
  bool TakeLine(std::string& line);
  // Whether `line` opens a reply: three digits, then a blank, a "-" or nothing.
  static bool OpensReply(const std::string& line);

  std::string pending;  // bytes received and not yet taken
  size_t scanned = 0;   // bytes of `pending` already searched for a line end
  std::string current;  // lines of the reply being assembled
  char code[3] = {0, 0, 0};
  bool inReply = false;
  bool broken = false;
};
