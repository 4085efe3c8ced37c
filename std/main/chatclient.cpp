/*
 * Keeps the chat side of the client: a raw link to the chat server, queues of outgoing and
 * received command strings, the text lines shown to the player, a line history, the channel's user
 * list and a local ignore list. Startup must run before Connect, which queues the connect line.
 * Ticker then polls the link, moves at most one message into the received queue, walks every
 * queued record into text lines or user-list changes, and sends and frees every queued outgoing
 * command string. Lines starting with "/" are first matched against the local commands, which
 * answer only into the text lines. Every list owns its char* or CCmdString* nodes, which
 * FreeStrings and FreeCmdStrings free.
 */
#include "std/main/chatclient.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "corvex/comm/commclient.h"
#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/filename.h"
#include "corvex/platform/platform.h"
#include "corvex/platform/userconfig.h"
#include "std/main/cmdstring.h"
#include "std/main/wordreader.h"

namespace {

// The user's own folder, where a saved chat log goes.
constexpr char kLogFolder[] = "ORLA_Casino";

// The commands this side answers itself, in the order they are tried.
enum TLocalCommand { CMD_SAVELOG, CMD_IGNORE, CMD_UNIGNORE, CMD_LISTIGNORES, CMD_NONE };
// Indexed by TLocalCommand, so its order must match the enum. RunLocalCommand compares only the
// first strlen letters of each word, ignoring case, so "savelogs x" still matches "savelog" and
// passes "s x" as the file name.
const char* const kLocalCommands[] = {"savelog", "ignore", "unignore", "listignores"};

// A name that goes between quote marks of a server line must not close them early.
bool HoldsQuote(const char* text) { return text && xStrchr(text, '"'); }

// The length of the name an entry begins with: up to its first "<".
size_t NameLength(const char* entry, size_t length) {
  // Example: "bob<3>" with length 6 gives 3, and a bare "bob" with no "<" gives its whole length,
  // 3.
  const void* lt = xMemchr(entry, '<', length);
  return lt ? static_cast<size_t>(static_cast<const char*>(lt) - entry) : length;
}

// The NUL-terminated text at `at` of a received record, and `at` moved past it; null when the
// text runs to the end of the data without its NUL.
const char* ReadText(const XUBYTE* data, XLONG size, XLONG& at) {
  if (at >= size) return nullptr;
  // Searching only size - at bytes keeps the scan inside the record. With at 4 and a NUL at index
  // 9, the text is data[4..8] and at becomes 10.
  const void* nul = xMemchr(data + at, 0, static_cast<size_t>(size - at));
  if (!nul) return nullptr;
  const char* text = reinterpret_cast<const char*>(data + at);
  at = static_cast<XLONG>(static_cast<const XUBYTE*>(nul) - data) + 1;
  return text;
}

// One argument of a local command, quoted or not.
void ReadName(const char* argument, char* name, XLONG size) {
  while (*argument == ' ' || *argument == '\t') argument++;
  // A leading quote mark takes a quoted name, so a name with blanks can be given in quotes;
  // otherwise only the first word is taken. Both calls get the size of name.
  if (*argument == '"')
    xGetNextQuoted(argument, name, size, nullptr);
  else
    xGetNextWord(argument, name, size, nullptr);
}

}  // namespace

// link stays null until Startup, and maxUsers keeps the default cap until SetMaxUsers is called.
CChatClient::CChatClient()
    : link(nullptr), usersChanged(0), port(0), maxUsers(DEFAULT_MAX_USERS) {}

// The ignore list is freed here and not in ClearLists, so clearing the chat keeps the ignored
// names. The link is disconnected only while it is still up, then deleted.
CChatClient::~CChatClient() {
  FreeStrings(ignored);
  ClearLists();
  FreeUserList();
  if (link && link->IsConnected()) link->Disconnect();
  delete link;
}

// Frees each char* node with delete[] and then drops the nodes, because the list does not free
// what it holds.
void CChatClient::FreeStrings(CLList& list) {
  for (list.First(); list.Exists(); list.Next()) delete[] static_cast<char*>(list.Get());
  list.KillAll();
}

void CChatClient::FreeCmdStrings(CLList& list) {
  for (list.First(); list.Exists(); list.Next()) delete static_cast<CCmdString*>(list.Get());
  list.KillAll();
}

void CChatClient::ClearLists() {
  FreeStrings(lines);
  FreeCmdStrings(received);
  FreeStrings(history);
  FreeCmdStrings(outgoing);
}

XLONG CChatClient::IsConnected() const { return link && link->IsConnected(); }

// A second Startup is refused so that the existing link is kept. The link sends raw packets, with
// acknowledgements off in both directions.
XLONG CChatClient::Startup(const char* host, XLONG serverPort) {
  if (link) return xErrorTxt("CChatClient::Startup: the chat client is started already");
  link = new CCommRemoteClient;
  if (!link) return xErrorTxt("CChatClient::Startup, Unable to allocate memory for internal lists.");
  port = serverPort;
  link->SetRemoteLocation(host, port);
  link->SetPacketTypes(1, 0);
  link->SetInAckMode(0);
  link->SetOutAckMode(0);
  // The connect line carries an account text in the clear, and the log would keep it: the
  // chat link is never logged.
  link->SetLogFileName("LOG.LOG");
  link->SetLog(0);
  link->SetObjName("ChatClientCommToServer");
  // Both steps must succeed, and the two greeting lines are added only after they do.
  if (!link->Startup() || !link->Connect()) return 0;
  AddText(&lines, KIND_LOCAL, "Chat client v1.0 initialized...");
  AddText(&lines, KIND_LOCAL, "%s", "");
  return 1;
}

// userId is not used. Without alreadyConnected, one non-blocking connect step runs while the link
// is not yet up, and the call still returns 0 until the link reports connected.
XLONG CChatClient::Connect(XLONG /*userId*/, const char* displayName, const char* secondName,
                           XLONG joinLobby, XLONG alreadyConnected) {
  if (!link) return 0;
  if (!alreadyConnected && !link->IsConnected() && !link->NonBlockedConnectHandler()) return 0;
  if (!link->IsConnected() || !displayName || !*displayName) return 0;
  if (!secondName) secondName = "";
  // The texts say which name is wrong, never what the second one holds.
  if (HoldsQuote(displayName))
    return xErrorTxt("CChatClient::Connect: the display name holds a quote mark");
  if (HoldsQuote(secondName))
    return xErrorTxt("CChatClient::Connect: the second name holds a quote mark");
  // The fixed part is "/connect " (9), four quote marks, one blank and the NUL: 15 bytes, within
  // the 16 added.
  const size_t size = xStrlen(displayName) + xStrlen(secondName) + 16;
  char* line = new char[size];
  if (!line) return xErrorTxt("CChatClient::Connect: Unable to allocate memory");
  snprintf(line, size, "/connect \"%s\" \"%s\"", displayName, secondName);
  XLONG ok = Queue(line);
  // The buffer is zeroed before it is freed, so the account text carried in the connect line does
  // not stay behind in freed memory.
  xMemset(line, 0, size);
  delete[] line;
  // The join is queued only after the connect line was queued, so the two go out in that order.
  if (ok && joinLobby) ok = JoinChannel("Lobby");
  return ok;
}

XLONG CChatClient::JoinChannel(const char* channel) {
  const size_t length = channel ? xStrlen(channel) : 0;
  // With MAX_CHANNEL at 50, line holds "/join " (6), up to 50 letters and the NUL, which is 57 of
  // its 58 bytes.
  if (length < 1 || length > static_cast<size_t>(MAX_CHANNEL))
    return xErrorTxt("CChatClient::JoinChannel: a channel name has 1 to 50 characters");
  char line[MAX_CHANNEL + 8];
  snprintf(line, sizeof(line), "/join %s", channel);
  // Sent with commands allowed, so the leading "/" is kept rather than turned into a blank.
  return SendLine(line, 1);
}

// Builds one command string: a NUMBER 0 followed by the line. If either AddCommand call fails or
// the length check fails, the whole command string is dropped, so nothing is ever queued in part.
XLONG CChatClient::Queue(const char* line) {
  CCmdString* cmd = new CCmdString;
  if (!cmd) return xErrorTxt("CChatClient::SendLine, Unable to allocate memory for command string.");
  // The closing code must fit as well, or the server would get a line without its end.
  XLONG ok = cmd->AddCommand(CCmdString::NUMBER, 0) && cmd->AddCommand(CCmdString::LINE, line);
  // Example: a length of SIZE - 1 fails this check, and the line is refused.
  if (ok && cmd->GetLength() + 1 >= CCmdString::SIZE)
    ok = xErrorTxt("No space left for command in CCmdString::AddCommand");
  if (!ok || !outgoing.InsertLast(cmd)) {
    delete cmd;
    return 0;
  }
  return 1;
}

// Local commands are tried before the commandsAllowed check, so a player can type "/ignore bob"
// even though other typed "/" lines are blanked.
XLONG CChatClient::SendLine(const char* line, XLONG commandsAllowed) {
  if (!line || !*line) return 0;
  if (line[0] == '/') {
    bool handled = false;
    const XLONG result = RunLocalCommand(line + 1, handled);
    if (handled) return result;
    if (!commandsAllowed) {
      // A typed line is never a server command: its "/" goes out as a blank.
      char* copy = xStrDup(line);
      if (!copy) return xErrorTxt("CChatClient::SendLine: Unable to allocate memory");
      // Example: a typed "/kick bob" is queued as " kick bob", which no longer starts with "/".
      copy[0] = ' ';
      const XLONG ok = Queue(copy);
      delete[] copy;
      return ok;
    }
  }
  return Queue(line);
}

// When no local word matches, it returns 0 and leaves handled false, so SendLine sends the line
// on. Once handled, the result is 1 only when the command did something; a missing argument
// returns 0 without a message.
XLONG CChatClient::RunLocalCommand(const char* command, bool& handled) {
  XLONG which = CMD_SAVELOG;
  size_t wordLength = 0;
  for (; which < CMD_NONE; which++) {
    wordLength = xStrlen(kLocalCommands[which]);
    if (strncasecmp(command, kLocalCommands[which], wordLength) == 0) break;
  }
  if (which == CMD_NONE) return 0;
  handled = true;
  const char* argument = command + wordLength;
  while (*argument == ' ' || *argument == '\t') argument++;
  // listignores takes no argument, so it runs before the empty-argument check.
  if (which == CMD_LISTIGNORES) return ListIgnores();
  if (!*argument) return 0;
  // savelog gets the rest of the line as it stands, quotes and inner blanks included.
  if (which == CMD_SAVELOG) return SaveLog(argument);

  // Names are cut to MAX_IGNORED_NAME (29) characters here, and both ignore and unignore compare
  // that cut form.
  char name[MAX_IGNORED_NAME + 1];
  ReadName(argument, name, sizeof(name));
  if (!*name) return 0;
  if (which == CMD_IGNORE) {
    // Duplicates are refused, so each name is listed once and a single unignore removes it.
    if (IsIgnored(name)) {
      AddText(&lines, KIND_LOCAL, "\"%s\" is allready in the ignore list", name);
      return 0;
    }
    char* copy = xStrDup(name);
    if (!copy || !ignored.InsertLast(copy)) {
      delete[] copy;
      return xErrorTxt("CChatClient::SendLine: Unable to allocate memory");
    }
    AddText(&lines, KIND_LOCAL, "\"%s\" added to the ignore list", name);
    return 1;
  }
  // unignore removes only the first exact, case-sensitive match. Delete is called before the
  // string is freed, so the list never holds a freed pointer.
  for (ignored.First(); ignored.Exists(); ignored.Next()) {
    char* listed = static_cast<char*>(ignored.Get());
    if (xStrcmp(listed, name) != 0) continue;
    ignored.Delete();
    delete[] listed;
    AddText(&lines, KIND_LOCAL, "Removed \"%s\" from the ignore list", name);
    return 1;
  }
  AddText(&lines, KIND_LOCAL, "Unable to find \"%s\"", name);
  return 0;
}

// xPlatformUserConfigFile checks the name and places it under kLogFolder; when it fails, the
// player is told which characters a name may have.
XLONG CChatClient::SaveLog(const char* fileName) {
  // The log holds other players' lines: it goes only to a plain file name in the user's own
  // folder, and replaces a file there only when the player says so.
  char asked[1024], path[1024];
  if (!fileName || !xPlatformUserConfigFile(kLogFolder, fileName, 1, asked, sizeof(asked))) {
    AddText(&lines, KIND_LOCAL,
            "Unable to save log file: give a file name of letters, digits, \".\", \"_\" or \"-\"");
    return 0;
  }
  // A name matches a file of another case: the question and the report name the file written.
  if (!xPlatformFileName(asked, path, sizeof(path))) xStrncpy(path, asked, sizeof(path) - 1);
  if (xFileExists(path)) {
    char question[1200];
    snprintf(question, sizeof(question), "The file \"%s\" exists. Replace it with the chat log?",
             path);
    XLONG yes = 0;
    // Both a failed question and a "no" answer leave the existing file as it is.
    if (!xPlatformAskYesNo("Save chat log", question, &yes) || !yes) {
      AddText(&lines, KIND_LOCAL, "The log was not saved: \"%s\" exists", path);
      return 0;
    }
  }
  std::string text;
  for (lines.First(); lines.Exists(); lines.Next()) {
    // Other players' lines may hold control bytes: only printable text is written.
    for (const char* c = static_cast<const char*>(lines.Get()) + 1; *c; c++) {
      const XUBYTE b = static_cast<XUBYTE>(*c);
      // Bytes 0x20 to 0x7E and 0xA0 and up are kept, so ASCII controls, DEL and 0x80 to 0x9F are
      // dropped. A tab is written as one blank.
      if ((b >= 0x20 && b < 0x7F) || b >= 0xA0) text += *c;
      if (b == '\t') text += ' ';
    }
    text += '\n';
  }
  // The text is built before the result is reported, so the "saved" line itself is not in the
  // file.
  if (!xFileReplace(path, text.data(), static_cast<XULONG>(text.size()))) {
    AddText(&lines, KIND_LOCAL, "Unable to save log file");
    return 0;
  }
  AddText(&lines, KIND_LOCAL, "Log file saved to \"%s\"", path);
  return 1;
}

// Writes the ignored names into the text lines between blank lines, followed by the total. It only
// reads the list and always returns 1.
XLONG CChatClient::ListIgnores() {
  AddText(&lines, KIND_LOCAL, "People on the ignore list");
  AddText(&lines, KIND_LOCAL, "%s", "");
  for (ignored.First(); ignored.Exists(); ignored.Next())
    AddText(&lines, KIND_LOCAL, " %s", static_cast<const char*>(ignored.Get()));
  AddText(&lines, KIND_LOCAL, "%s", "");
  AddText(&lines, KIND_LOCAL, "Total : %d", static_cast<int>(ignored.GetNumNodes()));
  AddText(&lines, KIND_LOCAL, "%s", "");
  return 1;
}

// Goes through SendLine with commands allowed, so RunLocalCommand catches the "/ignore" line and
// only the local list changes. The name is checked uncut, but it is listed cut to 29 characters.
XLONG CChatClient::Ignore(const char* name) {
  if (!name || !*name || IsIgnored(name)) return 0;
  if (HoldsQuote(name)) return xErrorTxt("CChatClient::Ignore: the name holds a quote mark");
  char line[MAX_IGNORED_NAME + 16];
  // %.*s keeps the line in bounds: "/ignore " (8), two quote marks, at most 29 letters and the NUL
  // make 40 of the 45 bytes.
  snprintf(line, sizeof(line), "/ignore \"%.*s\"", static_cast<int>(MAX_IGNORED_NAME), name);
  return SendLine(line, 1);
}

// Only a name already listed, and so at most 29 characters, gets past this check, which lets "%s"
// fit line without cutting. Like Ignore, the line is handled as a local command.
XLONG CChatClient::Unignore(const char* name) {
  if (!name || !IsIgnored(name)) return 0;
  if (HoldsQuote(name)) return xErrorTxt("CChatClient::Unignore: the name holds a quote mark");
  char line[MAX_IGNORED_NAME + 16];
  snprintf(line, sizeof(line), "/unignore \"%s\"", name);
  return SendLine(line, 1);
}

// An exact, case-sensitive compare. The filter on incoming lines in Process uses a prefix compare
// instead.
XLONG CChatClient::IsIgnored(const char* name) {
  if (!name) return 0;
  for (ignored.First(); ignored.Exists(); ignored.Next())
    if (xStrcmp(static_cast<const char*>(ignored.Get()), name) == 0) return 1;
  return 0;
}

// Measures the text with a first vsnprintf and formats it with a copy of the va_list, since one
// va_list cannot be read twice. The block is length + 2 bytes: the kind byte, the text and the
// NUL.
XLONG CChatClient::AddText(CLList* target, XUBYTE kind, const char* format, ...) {
  if (!target || !format) return 0;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length means formatting failed, so no entry is made.
  char* entry = length >= 0 ? new char[static_cast<size_t>(length) + 2] : nullptr;
  if (entry) {
    entry[0] = static_cast<char>(kind);
    vsnprintf(entry + 1, static_cast<size_t>(length) + 1, format, again);
  }
  va_end(again);
  if (!entry) return xErrorTxt("CChatClient::AddText, Unable to allocate memory");
  if (!target->InsertLast(entry)) {
    delete[] entry;
    return xErrorTxt("CChatClient::AddText, Unable to allocate memory");
  }
  dprintf("%s\n", entry + 1);
  // Only the text lines are capped: the oldest are dropped until MAX_LINES (100) remain. Other
  // targets are not trimmed here.
  if (target == &lines) {
    while (lines.GetNumNodes() > MAX_LINES) {
      lines.First();
      delete[] static_cast<char*>(lines.Get());
      lines.Delete();
    }
  }
  return 1;
}

// Two copies of the oldest line's text, without its kind byte, are made: one is returned and one
// goes into the history. If any allocation fails, the line stays in the list.
char* CChatClient::GetNewLine() {
  if (!lines.First()) return nullptr;
  char* line = static_cast<char*>(lines.Get());
  char* copy = xStrDup(line + 1);
  char* kept = copy ? xStrDup(line + 1) : nullptr;
  if (!copy || !kept || !history.InsertLast(kept)) {
    delete[] copy;
    delete[] kept;
    xErrorTxt("CChatClient::GetNewLine, Unable to allocate memory");
    return nullptr;
  }
  // The cursor is set back to the first node, so Delete removes the line that was just copied.
  lines.First();
  lines.Delete();
  delete[] line;
  // The history keeps the newest MAX_HISTORY (20) texts, dropping from the front.
  while (history.GetNumNodes() > MAX_HISTORY) {
    history.First();
    delete[] static_cast<char*>(history.Get());
    history.Delete();
  }
  return copy;
}

// With onlyChanged, reading the flag also clears it, so only the first caller after a change gets
// the list.
CLList* CChatClient::GetUserList(XLONG onlyChanged) {
  if (!onlyChanged) return &users;
  if (!usersChanged) return nullptr;
  usersChanged = 0;
  return &users;
}

void CChatClient::FreeUserList() {
  // Clearing a list that is already empty does not count as a change.
  if (users.GetNumNodes()) usersChanged = 1;
  FreeStrings(users);
}

// Copies length bytes of entry into a new NUL-ended block. Once the list reaches maxUsers, every
// further entry is dropped with an error.
XLONG CChatClient::AddUserEntry(const char* entry, size_t length) {
  if (users.GetNumNodes() >= maxUsers)
    return xErrorf("CChatClient: the user list holds %d entries, a new one is dropped",
                   static_cast<int>(maxUsers));
  char* copy = new char[length + 1];
  if (copy) {
    xMemcpy(copy, entry, length);
    copy[length] = 0;
  }
  if (!copy || !users.InsertLast(copy)) {
    delete[] copy;
    return xErrorTxt("CChatClient: Unable to allocate memory for a user entry");
  }
  usersChanged = 1;
  return 1;
}

XLONG CChatClient::AddNames(const char* names) {
  if (!names) return 0;
  XLONG ok = 1;
  // Every name ends with "|"; a last one without it is not taken.
  for (const char* bar; (bar = xStrchr(names, '|')) != nullptr; names = bar + 1)
    if (bar > names && !AddUserEntry(names, static_cast<size_t>(bar - names))) ok = 0;
  return ok;
}

XLONG CChatClient::AllocateUserList(const char* names) {
  FreeUserList();
  // The flag is set even when the list was already empty, so an empty new list still reports a
  // change.
  usersChanged = 1;
  return AddNames(names);
}

// Duplicates are judged only by the name before "<": when "bob<2>" joins while "bob<1>" is listed,
// the old entry stays and the call returns 1.
XLONG CChatClient::AddToUserList(const char* entry) {
  if (!entry) return 0;
  const size_t length = xStrlen(entry);
  const size_t name = NameLength(entry, length);
  // A name length of 0 means the entry is empty or starts with "<".
  if (name < 1 || name > static_cast<size_t>(MAX_USER_NAME))
    return xErrorTxt("CChatClient::AddToUserList: a user name has 1 to 49 characters");
  for (users.First(); users.Exists(); users.Next()) {
    const char* listed = static_cast<const char*>(users.Get());
    const size_t listedLength = xStrlen(listed);
    if (NameLength(listed, listedLength) == name && xMemcmp(listed, entry, name) == 0) return 1;
  }
  return AddUserEntry(entry, length);
}

// Unlike AddToUserList, this matches the whole entry text exactly, and it removes every copy.
XLONG CChatClient::RemoveFromUserList(const char* entry) {
  if (!entry) return 0;
  XLONG removed = 0;
  for (users.First(); users.Exists();) {
    char* listed = static_cast<char*>(users.Get());
    if (xStrcmp(listed, entry) != 0) {
      users.Next();
      continue;
    }
    users.Delete();  // the cursor moves on to the next entry
    delete[] listed;
    removed++;
  }
  if (removed) usersChanged = 1;
  return removed ? 1 : 0;
}

// When SetCmdString or the insert fails, the message is dropped and its command string is deleted.
XLONG CChatClient::TakeMessage(const void* data, XLONG size) {
  if (size < 1) return 0;
  CCmdString* cmd = new CCmdString;
  if (!cmd) return xErrorTxt("CChatClient::Ticker, Unable to allocate memory for command string.");
  if (!cmd->SetCmdString(data, size) || !received.InsertLast(cmd)) {
    delete cmd;
    return 0;
  }
  return 1;
}

// Each command string is processed and then deleted while its node stays in place; KillAll drops
// the nodes afterwards.
void CChatClient::ProcessReceived() {
  for (received.First(); received.Exists(); received.Next()) {
    CCmdString* cmd = static_cast<CCmdString*>(received.Get());
    Process(cmd->GetData(), cmd->GetLength());
    delete cmd;
  }
  received.KillAll();
}

void CChatClient::Process(const XUBYTE* data, XLONG size) {
  // The bytes came from outside: every read stays inside the received length, and a text
  // without its NUL ends the walk.
  for (XLONG at = 0; at < size;) {
    // Bytes outside 128 to 133 are skipped one at a time until the next record code.
    const XUBYTE code = data[at++];
    if (code < REC_LINE || code > REC_LEFT) continue;
    // REC_SKIP drops the byte after it; if that passes size, the loop ends.
    if (code == REC_SKIP) {
      at++;
      continue;
    }
    XUBYTE kind = 0;
    if (code == REC_LINE) {
      // A REC_LINE in the last byte has no kind byte, so the walk ends there.
      if (at >= size) return;
      kind = data[at++];
    }
    const char* text = ReadText(data, size, at);
    if (!text) return;
    switch (code) {
      case REC_LINE: {
        bool ignore = false;
        // Each ignored name is compared as a prefix of the text from its second character. With
        // "bob" listed, a text "Xbob: hi" is dropped. An empty text skips the check.
        for (ignored.First(); !ignore && *text && ignored.Exists(); ignored.Next()) {
          const char* name = static_cast<const char*>(ignored.Get());
          ignore = xStrncmp(text + 1, name, xStrlen(name)) == 0;
        }
        if (!ignore) AddText(&lines, kind, "%s", text);
        break;
      }
      case REC_USERS:
        AllocateUserList(text);
        break;
      case REC_MORE_USERS:
        AddNames(text);
        break;
      case REC_JOINED:
        AddToUserList(text);
        break;
      case REC_LEFT:
        RemoveFromUserList(text);
        break;
    }
  }
}

// Each poll runs in this order: one step of the link's handler, at most one received message, all
// processing, then all sends. When the handler step fails, it returns 0 and nothing queued is
// sent.
XLONG CChatClient::Ticker() {
  if (!link || !link->IsConnected()) return 0;
  if (!link->NonBlockedHandler()) return 0;
  XUBYTE* data = nullptr;
  XULONG size = 0;
  if (link->RecvRawData(data, size)) {
    // A message over the command string's size is refused there, with its text.
    if (size) TakeMessage(data, size > CCmdString::SIZE ? CCmdString::SIZE + 1 : XLONG(size));
    delete[] data;
  }
  ProcessReceived();
  for (outgoing.First(); outgoing.Exists(); outgoing.Next()) {
    CCmdString* cmd = static_cast<CCmdString*>(outgoing.Get());
    const XUBYTE* bytes = cmd->GetCmdString();
    // A command string whose bytes are null is not sent. Each one is deleted after its turn, and
    // KillAll then clears the nodes.
    if (bytes) link->SendRawData(bytes, static_cast<XULONG>(cmd->GetLength()));
    delete cmd;
  }
  outgoing.KillAll();
  return 1;
}
