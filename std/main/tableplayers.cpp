/*
 * Turns the chat's user entries into one game's player list. Each entry is split at its first two
 * '<'. The text before the first is the name, and the text after the second decides the table.
 * Entries that match neither the channel nor a table id in range are dropped. LocalUserEntry
 * builds an entry of the same shape.
 */
#include "std/main/tableplayers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPlaceLength = 49;

}  // namespace

std::vector<TTablePlayer> BuildTablePlayers(const std::vector<const char*>& users,
                                            const char* channel, XULONG baseTableId) {
  std::vector<TTablePlayer> list;
  const size_t channelLength = channel ? strlen(channel) : 0;
  for (const char* entry : users) {
    if (!entry) continue;
    const char* first = strchr(entry, '<');
    const char* second = first ? strchr(first + 1, '<') : nullptr;
    if (!second) continue;
    TTablePlayer p{};
    const size_t nameLength =
        std::min(static_cast<size_t>(first - entry), static_cast<size_t>(TTablePlayer::NAME_LENGTH));
    memcpy(p.name, entry, nameLength);
    // cut is set only when the name had more than 19 characters.
    p.cut = nameLength < static_cast<size_t>(first - entry);
    char place[kPlaceLength + 1] = {};
    // strncpy stops at 49 characters; the array's last zero still ends the place.
    strncpy(place, second + 1, kPlaceLength);
    if (channelLength && strncmp(place, channel, channelLength) == 0) {
      p.table = 0;
    } else {
      errno = 0;
      char* end = nullptr;
      const unsigned long long id = strtoull(place, &end, 10);
      // With base 5000, place "5003" gives table 3, while "5000" and "6000" are skipped.
      if (end == place || errno || place[0] == '-' || id < baseTableId + 1ull ||
          id > baseTableId + 999ull)
        continue;
      p.table = static_cast<XLONG>(id - baseTableId);
    }
    list.push_back(p);
  }
  // The neighbour swaps this stands for keep users of one table in order.
  std::stable_sort(list.begin(), list.end(),
                   [](const TTablePlayer& a, const TTablePlayer& b) { return a.table < b.table; });
  return list;
}

std::string LocalUserEntry(const char* name, const char* second, const char* place) {
  std::string entry = name ? name : "";
  entry += '<';
  entry += second ? second : "";
  entry += '<';
  entry += place ? place : "";
  return entry;
}
