// The command line split into words at blanks, as the start-up hands it to xMain.
#include <cstring>
#include <new>

#include "corvex/startup/startup.h"

XLONG xStartupSplitCommandLine(const char* line, TStartupArgs* args) {
  if (!args) return 0;
  args->count = 0;
  args->words = nullptr;
  if (!line) line = "";
  const size_t length = strlen(line);
  // One slot per character bounds the number of words, and the last stays null.
  char** words = new (std::nothrow) char*[length + 1]();
  if (!words) return 0;
  XLONG count = 0;
  for (size_t i = 0; i < length;) {
    if (line[i] == ' ') {
      i++;
      continue;
    }
    size_t end = i;
    while (end < length && line[end] != ' ') end++;
    char* word = new (std::nothrow) char[end - i + 1];
    if (!word) {
      args->words = words;
      args->count = count;
      xStartupFreeCommandLine(args);
      return 0;
    }
    memcpy(word, line + i, end - i);
    word[end - i] = 0;
    words[count++] = word;
    i = end;
  }
  args->words = words;
  args->count = count;
  return 1;
}

void xStartupFreeCommandLine(TStartupArgs* args) {
  if (!args) return;
  if (args->words) {
    for (XLONG i = 0; i < args->count; i++) delete[] args->words[i];
    delete[] args->words;
  }
  args->words = nullptr;
  args->count = 0;
}
