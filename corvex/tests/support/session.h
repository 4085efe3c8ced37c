#pragma once
// The session a process leads: field 6 of /proc/<pid>/stat (-1 when it cannot be read).
#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

inline pid_t SessionOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string state;
  pid_t parent = 0, group = 0, session = 0;
  rest >> state >> parent >> group >> session;
  return session;
}
