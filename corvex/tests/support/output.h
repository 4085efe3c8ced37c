#pragma once
// Runs peers and reference scripts through the shell and reads what they print.
#include <string>
#include <vector>

// The command's standard output, byte for byte. `status` (when given) receives pclose's status
// (0 when the command succeeded), or -1 when the command could not be started.
std::string Output(const std::string& command, int* status = nullptr);

// The same, split into lines without their line ends (a last unended line included).
std::vector<std::string> OutputLines(const std::string& command, int* status = nullptr);
