// The process entry of every program. Programs compile it in; the library never holds it.
#include "corvex/startup/main.h"

#include <cstring>
#include <new>

#include "corvex/platform/module.h"
#include "corvex/platform/platform.h"
#include "corvex/startup/startup.h"

namespace {

// argv[1..] joined by single blanks: the one command line that the start-up splits again.
char* JoinArguments(int argc, char** argv) {
  size_t length = 0;
  for (int i = 1; i < argc; i++) length += strlen(argv[i]) + 1;
  char* line = new (std::nothrow) char[length + 1];
  if (!line) return nullptr;
  char* p = line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) *p++ = ' ';
    const size_t n = strlen(argv[i]);
    memcpy(p, argv[i], n);
    p += n;
  }
  *p = 0;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  xPlatformWatchEndSignals();
  // The update module and the resource scripts work relative to the installation folder.
  if (!xPlatformChangeToProgramFolder()) {
    xPlatformMessageBox("Error", "Unable to change to the program's folder");
    return 1;
  }
  char* line = JoinArguments(argc, argv);
  if (!line) {
    xPlatformMessageBox("Error", "Out of memory");
    return 1;
  }
  TStartupArgs args{};
  const XLONG started = xStartup(line, &args);
  delete[] line;
  if (!started) return 1;
  const XLONG result = xMain(args.count, args.words);
  xShutdown(&args);
  return result ? 0 : 1;
}
