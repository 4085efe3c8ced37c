#pragma once
// The process's peak resident size, for the bounds on memory of the plain build.
#include <fstream>
#include <iterator>
#include <string>

// The most memory the process has held since the last call (its peak resident size, reset).
inline size_t PeakSinceLast() {
  std::ifstream in("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = status.find("VmHWM:");
  const size_t kb = at == std::string::npos ? 0 : std::stoul(status.substr(at + 6));
  std::ofstream("/proc/self/clear_refs") << "5";
  return kb * 1024;
}

// The process's resident size now.
inline size_t ResidentNow() {
  std::ifstream in("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::stoul(status.substr(at + 6)) * 1024;
}
