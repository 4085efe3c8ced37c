#include "std/main/chatclient.h"

#include "corvex/core/xstring.h"
#include "std/table/cmdstring.h"

CChatClient::~CChatClient() {
  for (outgoing.First(); outgoing.Exists(); outgoing.Next())
    delete static_cast<CCmdString*>(outgoing.Get());
  outgoing.KillAll();
}

XLONG CChatClient::SendLine(const char* line, XLONG commandsAllowed) {
  if (!line || !*line) return 0;
  CCmdString* cmd = new CCmdString;
  if (!cmd) return 0;
  XLONG ok = cmd->AddCommand(CCmdString::NUMBER, 0);
  if (ok && line[0] == '/' && !commandsAllowed) {
    // A typed line is never a server command: its "/" goes out as a blank.
    char* copy = xStrDup(line);
    if (copy) copy[0] = ' ';
    ok = copy && cmd->AddCommand(CCmdString::LINE, copy);
    delete[] copy;
  } else if (ok) {
    ok = cmd->AddCommand(CCmdString::LINE, line);
  }
  if (!ok || !outgoing.InsertLast(cmd)) {
    delete cmd;
    return 0;
  }
  return 1;
}
