// The test plug-in "nullgame": the null game's tables behind the plug-in entry, as every game's
// xMain runs them. Its tests script it through "nullgame.cfg" in the working folder (lines of
// "key value": options <script>, bet <amount>, rounds <n>, result <net per round>, done_at
// <turn>, fail 1: xMain fails at once) and read what it got and did from "nullgame.txt". Built with the tests, never staged.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/tests/table/entry_games.h"

namespace {

XLONG failAtOnce = 0;

void ReadScript(XULONG userId) {
  FILE* f = fopen("nullgame.cfg", "r");
  if (!f) return;
  char key[32], value[1024];
  while (fscanf(f, "%31s %1023s", key, value) == 2) {
    if (!strcmp(key, "options")) entryRecord.options = value;
    if (!strcmp(key, "bet")) entryRecord.bet = strtod(value, nullptr);
    if (!strcmp(key, "rounds")) entryRecord.rounds = static_cast<XLONG>(strtol(value, nullptr, 10));
    if (!strcmp(key, "result")) entryRecord.results[userId] = strtod(value, nullptr);
    if (!strcmp(key, "fail")) failAtOnce = static_cast<XLONG>(strtol(value, nullptr, 10));
    if (!strcmp(key, "done_at"))
      entryRecord.doneAtTurn = static_cast<XLONG>(strtol(value, nullptr, 10));
  }
  fclose(f);
}

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat, CCommRemoteClient* hostLink,
            const char* userName, CSound* sound, TServerMessage* serverMessage, XULONG flags) {
  entryRecord = TEntryRecord{};
  failAtOnce = 0;
  ReadScript(userId);
  FILE* out = fopen("nullgame.txt", "a");
  if (!out) return 0;
  fprintf(out, "args %" PRIu32 " %" PRIu32 " %#" PRIxPTR " %#" PRIxPTR " %#" PRIxPTR " %#" PRIxPTR
               " %#" PRIxPTR " %" PRIu32 "\n",
          userId, tableId, Address(chat), Address(hostLink), Address(userName), Address(sound),
          Address(serverMessage), flags);
  fprintf(out, "name %s\n", userName ? userName : "(null)");
  fflush(out);
  if (failAtOnce) {
    fclose(out);
    return 0;
  }
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  const XLONG result = xRunTableEntry(kEntryGame, args);
  const TEntryRecord& r = entryRecord;
  fprintf(out,
          "ran %d tables %d/%d %d/%d creator %" PRIu32 " flip %d chat %#" PRIxPTR
          " turns %d/%zu rounds %d\n",
          result, r.clients, r.clientsGone, r.servers, r.serversGone, r.creatorAtInit,
          r.flipAtInit, Address(r.chatAtInit), r.clientTurns, r.serverTurns.size(),
          r.roundsPlayed);
  fclose(out);
  entryRecord = TEntryRecord{};
  return result;
}
