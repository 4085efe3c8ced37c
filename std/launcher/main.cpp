// The launcher's entry: the start-up (corvex/startup) hands it the command line's words.
#include "corvex/startup/main.h"

#include "std/launcher/launcher.h"

XLONG xMain(XLONG argc, char** argv) {
  CLauncher run;
  return run.Run(argc, argv);
}
