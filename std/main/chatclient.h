#pragma once
// The casino chat as the tables and the lobby use it. There is no link to the chat server yet:
// a line is queued as the command string it would travel as and goes no further.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CCmdString;

class CChatClient {
public:
  CChatClient() = default;
  ~CChatClient();
  CChatClient(const CChatClient&) = delete;
  CChatClient& operator=(const CChatClient&) = delete;

  // Queues a line: an empty line does nothing; with commands not allowed a leading "/" becomes
  // a blank. 1 when queued.
  XLONG SendLine(const char* line, XLONG commandsAllowed);
  // The command strings waiting to be sent, oldest first (CCmdString*, owned).
  CLList* GetOutgoing() { return &outgoing; }

private:
  CLList outgoing;
};
