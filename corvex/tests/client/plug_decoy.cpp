// Must never be loaded: on load it leaves "decoy-loaded" in the working folder.
#include <cstdio>

namespace {
struct CMark {
  CMark() {
    if (FILE* f = fopen("decoy-loaded", "w")) fclose(f);
  }
} mark;
}  // namespace
