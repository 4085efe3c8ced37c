#pragma once
// The infodesk's list of the players in the chat: how the chat's user entries read and how they
// are paged.
#include <cstddef>

#include "corvex/core/types.h"

class CGamesList;

// The texts of one line, each cut to the infodesk's 40-character buffers.
struct TInfodeskLine {
  char name[40];
  char second[40];
  char third[40];
};

// An entry "name", "name<place" (the name alone) or "name<place<where": "where" is shown after its
// first "_" when it has one; else, when it holds "10", as the name of the game of the table whose
// id starts there ("???" for none); else whole.
void ReadInfodeskEntry(const char* entry, CGamesList* games, TInfodeskLine* line);

// The game name of table `tableId` (its game id is the table id cut to a multiple of 1000), or
// "???".
const char* TableGameName(CGamesList* games, XLONG tableId);

// Pages of `users` on `lines` lines: one more than the full pages.
inline XLONG InfodeskPageCount(XLONG users, XLONG lines) {
  return lines > 0 ? users / lines + 1 : 1;
}
