#pragma once
// The casino chat: a plain raw link to the chat server, the lines it sends for the chat windows,
// the users of the current channel, a local ignore list and a few local commands. The client
// program and every game plug-in compile this in; a plug-in drives the program's object through
// its own copy, so the layout never depends on build options.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CCmdString;
class CCommRemoteClient;

class CChatClient {
public:
  // Kinds of text lines: what the server sent, and what this side reports.
  static constexpr XUBYTE KIND_SERVER = 0;
  static constexpr XUBYTE KIND_LOCAL = 1;
  static constexpr XLONG MAX_LINES = 100;
  static constexpr XLONG MAX_HISTORY = 20;
  static constexpr XLONG MAX_IGNORED_NAME = 29;
  static constexpr XLONG MAX_CHANNEL = 50;
  static constexpr XLONG MAX_USER_NAME = 49;
  // The server feeds the user list, so it has a cap.
  static constexpr XLONG DEFAULT_MAX_USERS = 4096;

  // Codes of the records the server sends.
  static constexpr XUBYTE REC_LINE = 128;       // kind byte, text
  static constexpr XUBYTE REC_SKIP = 129;       // one byte
  static constexpr XUBYTE REC_USERS = 130;      // user-list text: replaces the list
  static constexpr XUBYTE REC_MORE_USERS = 131; // user-list text: adds to it
  static constexpr XUBYTE REC_JOINED = 132;     // one user entry
  static constexpr XUBYTE REC_LEFT = 133;       // one user entry

  CChatClient();
  ~CChatClient();
  CChatClient(const CChatClient&) = delete;
  CChatClient& operator=(const CChatClient&) = delete;

  // Creates the link to the chat server at host:port and starts connecting; 1 or 0.
  XLONG Startup(const char* host, XLONG port);
  // Queues the server's connect line with the player's names (and, with joinLobby, the join of
  // "Lobby"). Unless alreadyConnected, one step of the link's connect is run first. 1 when
  // queued; 0 while the link is not up, without a display name, or when a name holds a quote.
  XLONG Connect(XLONG userId, const char* displayName, const char* secondName, XLONG joinLobby,
                XLONG alreadyConnected);
  // One poll: one message in, every received record processed, everything queued sent. 0 when
  // the link is down (it is never redialled).
  XLONG Ticker();
  // Queues a line for the server, or runs the local command it names. An empty line does
  // nothing; with commands not allowed (what the player typed) a leading "/" goes out as a blank.
  // A line that does not fit one command string is refused whole. 1 when done.
  XLONG SendLine(const char* line, XLONG commandsAllowed);
  // Sends "/join <channel>" for a channel name of 1 to MAX_CHANNEL characters.
  XLONG JoinChannel(const char* channel);
  // Adds (removes) a name to (from) the ignore list through the local command; 0 when it was
  // listed (not listed) already or holds a quote.
  XLONG Ignore(const char* name);
  XLONG Unignore(const char* name);
  XLONG IsIgnored(const char* name);
  // The oldest text line's text in a new block (the caller frees it with delete[]), also kept in
  // the history; null when there is none.
  char* GetNewLine();
  // The user entries (char*, "<name><..."); with onlyChanged, null unless the list changed since
  // the last such call.
  CLList* GetUserList(XLONG onlyChanged);
  // Appends a formatted line of `kind` to `target` (the text lines keep MAX_LINES) and writes it
  // to the debug output. Outside text goes in only as an argument.
  XLONG AddText(CLList* target, XUBYTE kind, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // Empties the text lines, the received and outgoing command strings and the history.
  void ClearLists();

  // The user list: an entry is the server's text, beginning with the name and "<".
  void FreeUserList();
  XLONG AllocateUserList(const char* names);
  XLONG AddToUserList(const char* names);
  XLONG RemoveFromUserList(const char* entry);

  // The receive path, one server message at a time: queued as a command string, then every
  // queued one is walked record by record. Ticker runs both.
  XLONG TakeMessage(const void* data, XLONG size);
  void ProcessReceived();

  CLList* GetTextLines() { return &lines; }
  CLList* GetHistory() { return &history; }
  // The command strings waiting to be sent, oldest first (CCmdString*, owned).
  CLList* GetOutgoing() { return &outgoing; }
  CLList* GetIgnoreList() { return &ignored; }
  XLONG GetPort() const { return port; }
  void SetMaxUsers(XLONG n) { maxUsers = n > 0 ? n : DEFAULT_MAX_USERS; }
  XLONG IsConnected() const;
  CCommRemoteClient* GetLink() { return link; }

private:
  XLONG Queue(const char* line);
  XLONG RunLocalCommand(const char* line, bool& handled);
  XLONG SaveLog(const char* fileName);
  XLONG ListIgnores();
  void Process(const XUBYTE* data, XLONG size);
  XLONG AddUserEntry(const char* entry, size_t length);
  XLONG AddNames(const char* names);
  static void FreeStrings(CLList& list);
  static void FreeCmdStrings(CLList& list);

  CCommRemoteClient* link;
  CLList ignored;   // char*
  CLList lines;     // char*: kind byte, then the text
  CLList received;  // CCmdString*
  CLList history;   // char*
  CLList outgoing;  // CCmdString*
  CLList users;     // char*
  XLONG usersChanged;
  XLONG port;
  XLONG maxUsers;
};
