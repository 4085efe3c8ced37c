/*
 * Splits a chat user entry at its '<' separators into the three fixed fields of an infodesk line,
 * naming a table's game through the games list.
 */
#include "std/main/infodesk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "std/main/gameslist.h"

namespace {

// Copies `n` bytes of `from` into a 40-byte field, cut to fit.
void Take(char (&field)[40], const char* from, size_t n) {
  // At most 39 bytes are copied, which leaves room for the terminator.
  if (n > sizeof(field) - 1) n = sizeof(field) - 1;
  memcpy(field, from, n);
  field[n] = 0;
}

}  // namespace

const char* TableGameName(CGamesList* games, XLONG tableId) {
  // A game id is the table id rounded down to a thousand: table 10042 looks up game 10000.
  const char* name = games ? games->GetNameById(tableId - tableId % 1000) : nullptr;
  return name ? name : "???";
}

void ReadInfodeskEntry(const char* entry, CGamesList* games, TInfodeskLine* line) {
  memset(line, 0, sizeof(*line));
  if (!entry) return;
  const char* first = strchr(entry, '<');
  if (!first) {
    Take(line->name, entry, strlen(entry));
    return;
  }
  Take(line->name, entry, static_cast<size_t>(first - entry));
  const char* second = strchr(first + 1, '<');
  if (!second) return;
  Take(line->second, first + 1, static_cast<size_t>(second - first - 1));
  const char* rest = second + 1;
  if (const char* underscore = strchr(rest, '_')) {
    Take(line->third, underscore + 1, strlen(underscore + 1));
  } else if (const char* table = strstr(rest, "10")) {
    errno = 0;
    const long id = strtol(table, nullptr, 10);
    const char* game =
        errno == 0 && id <= 0x7FFFFFFF ? TableGameName(games, static_cast<XLONG>(id)) : "???";
    Take(line->third, game, strlen(game));
  } else {
    Take(line->third, rest, strlen(rest));
  }
}
