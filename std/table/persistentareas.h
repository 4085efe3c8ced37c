#pragma once
// The screen's record of changed persistent areas, kept while a picture is composed into a
// bitmap of its own in the layer's place, and given back afterwards.
#include <cstring>

#include "corvex/gfx/screens/screen.h"

struct TPersistentAreas {
  CRect list[CScreenBase::PAGES][CScreenBase::LIST_SIZE];
  XLONG count[CScreenBase::PAGES];
  explicit TPersistentAreas(const CScreenBase& s) {
    std::memcpy(list, s.persistentList, sizeof list);
    std::memcpy(count, s.persistentCount, sizeof count);
  }
  void Restore(CScreenBase& s) const {
    std::memcpy(s.persistentList, list, sizeof list);
    std::memcpy(s.persistentCount, count, sizeof count);
  }
};
