// Sends arbitrary KCBL texts to the offline user process through the lobby's "InfoNode": the
// input's part before its first NUL to a process that is not logged in, the rest to one that is.
// No crash or sanitizer report, and the database files stay whole records from which the
// account still reads. Every input starts from the same database files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_start.h"
#include "std/main/upserver.h"

namespace {

const char* const kFiles[] = {"obuser.db", "obtable.db", "obdbraw.db"};

// One user process and the lobby node it answers; logins are slow (the password hash), so the
// logged-in pair lives across inputs.
struct TPair {
  std::unique_ptr<CUPServer> up;
  std::unique_ptr<CCommNode> lobby;

  void Start(XULONG id) {
    lobby.reset();
    up = std::make_unique<CUPServer>();
    if (!up->Init(111111, id)) abort();
    lobby = std::make_unique<CCommNode>();
    lobby->SetId(id);
    lobby->SetName("InfoNode");
    if (!lobby->InitCommNode(CNODE_CLIENT)) abort();
  }
  void Send(const std::string& text) {
    if (lobby->SendInit()) {
      // A text that does not import is sent as the empty document.
      lobby->SendDocument().Import(text.data(), static_cast<XLONG>(text.size()));
      lobby->SendKCBLPacket();
    }
    up->Poll();
    while (lobby->IsDataAvailable())
      if (lobby->RecvKCBLPacket()) lobby->RecvKCBLFree();
  }
};

TPair loggedOut;
TPair loggedIn;
CDBConn* db = nullptr;
XULONG userId = 0;
std::string snapshot[3];

std::string ReadAll(const char* file) {
  std::string bytes;
  if (FILE* f = fopen(file, "rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;) bytes.append(buffer, n);
    fclose(f);
  }
  return bytes;
}

void WriteAll(const char* file, const std::string& bytes) {
  unlink(file);
  if (bytes.empty()) return;
  FILE* f = fopen(file, "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void DropDbErrors() {
  while (obdbError* e = db->GetLastDBError()) XFREE(e);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  FuzzScratchFolder("upserver");
  if (!CommBaseStartup()) abort();
  // The comm lists go before the framework's state records do, as at a program's end.
  atexit([] { CommBaseExit(); });
  db = new CDBConn;
  db->Init();
  obdbUser u{};
  strcpy(u.userName, "fuzzer");
  strcpy(u.password, "fuzzpw");
  strcpy(u.nickName, "fuzznick");
  XLONG result = 0;
  if (!db->CreateUser(&u, userId, "", "", result) || !result) abort();
  for (int i = 0; i < 3; i++) snapshot[i] = ReadAll(kFiles[i]);
  loggedOut.Start(1111);
  loggedIn.Start(1112);
  loggedIn.Send("Login = fuzzer, fuzzpw\n");
  if (loggedIn.up->GetState() != 1) abort();
  DropDbErrors();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  for (int i = 0; i < 3; i++) WriteAll(kFiles[i], snapshot[i]);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  loggedOut.Send(input.substr(0, split));
  // An input that logged in leaves a process that is no longer logged out.
  if (loggedOut.up->GetState() != 0) loggedOut.Start(1111);
  if (split != std::string::npos) loggedIn.Send(input.substr(split + 1));

  for (const char* file : {"obuser.db", "obtable.db"}) {
    const size_t record = file[2] == 'u' ? sizeof(obdbUser) : sizeof(obdbTable);
    if (ReadAll(file).size() % record != 0) abort();
  }
  // The name or password may have changed; the account is still there and readable.
  obdbUser u{};
  XLONG result = 0;
  if (!db->GetUserInfo(userId, &u, result) || !result) abort();
  DropDbErrors();
  return 0;
}
