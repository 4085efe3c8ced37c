#pragma once
// The table selection window's player list: who of the chat's users is in this game, and at
// which table. A pure function of the chat client's user list.
#include <string>
#include <vector>

#include "corvex/core/types.h"

struct TTablePlayer {
  static constexpr XLONG NAME_LENGTH = 19;
  char name[NAME_LENGTH + 1];
  XLONG table;  // 0: in the game's chat channel, not at a table
  bool cut;     // the name was longer: it is shown ending in "..."
};

// Each user entry reads "name<...<place": the name is cut at 19 characters and the place at 49.
// A place that begins with `channel` lists the user at table 0; a place read as a decimal table
// id lists him at id - base when that is 1 to 999; everybody else is left out. Sorted by table,
// users at one table in their order in `users`.
std::vector<TTablePlayer> BuildTablePlayers(const std::vector<const char*>& users,
                                            const char* channel, XULONG baseTableId);

// The user entry the chat server would list for a player: "name<second<place". Offline there is
// no chat: the player's own entry stands for the list, so he is counted and listed where he is.
std::string LocalUserEntry(const char* name, const char* second, const char* place);
