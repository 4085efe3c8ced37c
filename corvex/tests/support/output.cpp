/*
 * Runs a shell command through `popen`, collects its standard output and passes on `pclose`'s
 * status. `OutputLines` splits that text into lines.
 */
#include "corvex/tests/support/output.h"

#include <cstdio>

std::string Output(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char chunk[65536];
  // Reads until `fread` returns 0, at the end of the output or on an error.
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), p)) > 0;) out.append(chunk, n);
  const int closed = pclose(p);
  if (status) *status = closed;
  return out;
}

std::vector<std::string> OutputLines(const std::string& command, int* status) {
  const std::string out = Output(command, status);
  std::vector<std::string> lines;
  // "a\n\nb\n" gives "a", "", "b": a final line end adds no empty line.
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}
