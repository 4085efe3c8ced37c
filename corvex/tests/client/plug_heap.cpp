// A plug-in that hands the host blocks from its own `new` and frees the host's: one heap serves
// every module of the process. The standard containers cross the boundary both ways.
#include <cstring>
#include <string>
#include <vector>

#include "corvex/corvex.h"

CORVEX_PLUGIN_EXPORT char* PlugNewBlock(XULONG size) {
  char* block = new char[size];
  memset(block, 0x5A, size);
  return block;
}

CORVEX_PLUGIN_EXPORT void PlugDeleteBlock(char* block) { delete[] block; }

// Grows the host's string and vector (reallocating their buffers here) and returns new ones
// that the host frees.
CORVEX_PLUGIN_EXPORT std::string* PlugGrow(std::string* text, std::vector<int>* numbers) {
  for (int i = 0; i < 1000; i++) {
    text->append("plug-in ");
    numbers->push_back(i);
  }
  std::vector<int> copy(*numbers);
  numbers->swap(copy);
  return new std::string(*text + "|made by the plug-in");
}
