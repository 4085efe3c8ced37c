#pragma once
// Environment variables a test changes: each is given back its value from before the test (or
// is unset again) when the scope ends.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CEnvScope {
public:
  CEnvScope() = default;
  CEnvScope(const CEnvScope&) = delete;
  CEnvScope& operator=(const CEnvScope&) = delete;
  ~CEnvScope() { Restore(); }

  // Remembers the variable's value the first time it is named; later changes need no call.
  void Keep(const char* name) {
    for (const auto& kept : saved)
      if (kept.first == name) return;
    const char* old = getenv(name);
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  void Set(const char* name, const std::string& value) {
    Keep(name);
    setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Keep(name);
    unsetenv(name);
  }
  // Gives every kept variable its old value back and forgets them.
  void Restore() {
    for (auto& [name, value] : saved)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    saved.clear();
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
