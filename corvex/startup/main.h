#pragma once
// The program's side of the start-up: a program links corvex_startup, whose `main` changes to
// the program's own folder, runs the start-up (corvex/startup), hands the command line's words to
// the program's xMain and takes everything down again. The exit status is 0 when xMain returned
// non-zero, else 1.
#include "corvex/core/types.h"

// The program's own main function, given the arguments after the program's name.
XLONG xMain(XLONG argc, char** argv);
