#pragma once
// The slot game's entry: the slot client table and, offline, the slot server table run by the
// tables' common entry with the slot's rules. Unlike blackjack's: the in-process table books
// locally and never resumes, it drops idle players after 2 rounds, the wait window goes once both
// tables stand, and a failing handler ends the game with 0 and no box of its own.
#include "std/table/tableentry.h"

class CTableRandom;

// The slot's rules for the tables' common entry, each failed step of the set-up named.
inline TTableEntryRules xSlotEntryRules() {
  TTableEntryRules rules = xPlainTableRules();
  rules.maxIdle = 2;
  rules.serverResumes = false;
  rules.hideWaitLate = true;
  rules.texts = {"xMain(), unable to allocate memory for clienttable!",
                 "xMain(), unable to init clienttable!",
                 "xMain(), unable to allocate memory for servertable!",
                 "xMain(), unable to init servertable!",
                 "xMain(), playing for real, but have no comm object!"};
  return rules;
}

// What xMain returns. `draws`, when given, is the offline server table's source of chance in
// place of the generator (tests force outcomes through it); it must outlive the run.
XLONG xRunSlotEntry(const TGameArgs& args, CTableRandom* draws = nullptr);
