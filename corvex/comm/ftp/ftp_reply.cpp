/*
 * Splits the bytes of an FTP control link into whole replies. Feed appends to `pending`, and Next
 * takes lines through TakeLine, uses OpensReply to find a reply's first line, and adds later lines
 * to `current` until a line with the same code and a blank closes it. Once a line passes MAX_LINE
 * the reader stays broken and drops all input until Reset is called.
 */
#include "corvex/comm/ftp/ftp_reply.h"

#include <cstring>

void CFTPReplyReader::Reset() {
  pending.clear();
  scanned = 0;
  current.clear();
  inReply = false;
  broken = false;
}

void CFTPReplyReader::Feed(const XUBYTE* data, size_t size) {
  if (!broken) pending.append(reinterpret_cast<const char*>(data), size);
}

bool CFTPReplyReader::TakeLine(std::string& line) {
  const size_t end = pending.find('\n', scanned);
  if (end == std::string::npos) {
    // Remembers how far the search got, so the next call looks only at newly fed bytes instead of
    // scanning the whole buffer again.
    scanned = pending.size();
    return false;
  }
  size_t length = end;
  if (length > 0 && pending[length - 1] == '\r') length--;
  line.assign(pending, 0, length);
  pending.erase(0, end + 1);
  scanned = 0;
  return true;
}

bool CFTPReplyReader::OpensReply(const std::string& line) {
  if (line.size() < 3) return false;
  for (int i = 0; i < 3; i++)
    if (line[i] < '0' || line[i] > '9') return false;
  return line.size() == 3 || line[3] == ' ' || line[3] == '-';
}

CFTPReplyReader::Result CFTPReplyReader::Next(std::string& reply) {
  std::string line;
  while (!broken) {
    if (!TakeLine(line)) {
      // A line end may still come, but not within the limit.
      if (pending.size() > MAX_LINE + 1) broken = true;
      break;
    }
    if (line.size() > MAX_LINE) {
      broken = true;
      break;
    }
    if (!inReply) {
      // Text outside a reply (a stray line) is not an answer to anything.
      if (!OpensReply(line)) continue;
      memcpy(code, line.data(), 3);
      current = line;
      if (line.size() > 3 && line[3] == '-') {
        inReply = true;
        continue;
      }
      reply.swap(current);
      return READY;
    }
    // A middle line that starts with the same code followed by "-" does not close the reply.
    const bool last = line.size() >= 3 && memcmp(line.data(), code, 3) == 0 &&
                      (line.size() == 3 || line[3] == ' ');
    // Middle lines past MAX_REPLY are dropped, but the closing line is always appended, so the
    // reply still ends correctly.
    if (last || current.size() + 1 + line.size() <= MAX_REPLY) {
      current += '\n';
      current += line;
    }
    if (last) {
      inReply = false;
      reply.swap(current);
      current.clear();
      return READY;
    }
  }
  if (broken) {
    pending.clear();
    current.clear();
    return LINE_TOO_LONG;
  }
  return NONE;
}
