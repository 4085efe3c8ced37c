#pragma once
// The video-poker entry's rules for the tables' common entry. Unlike blackjack's: the in-process
// table never resumes, a seat idles two rounds before it is freed, a failing handler ends the
// game with 0 (the host's box follows), a lost link gives its own words, and each failed step of
// the set-up says which one it was.
#include "std/table/tableentry.h"

inline TTableEntryRules xDrawpokerEntryRules() {
  TTableEntryRules rules = xPlainTableRules();
  rules.maxIdle = 2;
  rules.serverResumes = false;
  rules.texts = {"Unable to create client table!",
                 "Unable to init ClientTable!",
                 "Unable to create local ServerTable!",
                 "Unable to init local ServerTable!",
                 "Running on remote server but got no commObj!"};
  return rules;
}
