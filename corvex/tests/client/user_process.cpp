// The stand-in user process of the online tests: a TLS listener that takes one client, echoes its
// "PingPong", and on "RequestNode" answers the lobby node "InfoNode" (id = its port) through the
// offline user process's handlers on its own database (in FOLDER, with the account "lou" /
// "lucky7", "Lucky Lou" of Canada, $1234.50). The node's log (UserProc.LOG, secrets masked) records what
// the client sent. Prints "<port> <pid>" on stdout; ends when the client hangs up.
// usage: user_process FOLDER CERT KEY MODE
//   MODE "serve" answers; "silent" never echoes; "close" hangs up after the node request;
//   "neither" answers a "Login" with neither "Success" nor "Message"; "mute" never answers one;
//   "negative" and "infinite" answer "Success" with such a balance. In these the node is a
//   scripted one that notes each "Login" in logins.txt. "drop" serves until a file "drop"
//   appears in FOLDER, then hangs up. "register" takes any new name, notes a registration's values
//   one a line in registration.txt, answers it "Success" with the customer number 4711, and takes
//   any login, noting its name. "resume" takes any login and has a stored game to resume: $25
//   at table type 10624000, resumed at table 10624007.
// In "serve" and "drop" the cashier's requests are answered by the offline user process's
// cashier too, and FOLDER steers it: a file "cashier_script" (KCBL items) is sent to the client as
// a "CashierScript" of a cashier answer, then removed; while a file "cashier_silent" stands, the
// cashier's requests are noted in silenced.txt and never reach the user process.
// Whenever nothing the client sent waits to be read, answered or sent back, the count of the
// client's bytes taken so far is written to "handled" (whole, by a rename): the tests hold the
// client's frames until it reaches what the client wrote.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corvex/comm/packet.h"
#include "corvex/tests/support/link_bytes.h"
#include "corvex/testing.h"
#include "std/main/lobbycontext.h"
#include "std/main/upserver.h"

namespace {

int Fail(const char* what) {
  CErrorBase* e = xGetErrorObject();
  fprintf(stderr, "user_process: %s (%s)\n", what, e ? e->GetError(nullptr) : "");
  return 1;
}

// Whether a node frame carries the cashier's "PrivatePlayerData" chunk "Cashier".
bool IsCashierRequest(SXPacket* packet) {
  XUBYTE type = 0;
  XULONG size = 0, header = 0;
  XUBYTE* data = nullptr;
  SXPacketCNode* frame = static_cast<SXPacketCNode*>(packet);
  if (!packet->GetPacketType(type) || type != PACKET_TYPE_CNODE || !frame->GetNodeDataPtr(data) ||
      !packet->GetPacketSize(size) || !frame->GetFullNodeHeaderSize(header) || header > size)
    return false;
  CKCBL doc;
  if (!doc.Import(reinterpret_cast<const char*>(data), static_cast<XLONG>(size - header)))
    return false;
  doc.MainChunk();
  return doc.FindSubChunk("PrivatePlayerData", "Cashier") != 0;
}

// Swallows the cashier's requests while "cashier_silent" stands, noting each.
XLONG SilenceCashier(SXPacket* packet, SXPacketCNode*, XLONG& keep) {
  if (access("cashier_silent", F_OK) != 0 || !IsCashierRequest(packet)) return 1;
  keep = 0;
  if (FILE* f = fopen("silenced.txt", "a")) {
    fputs("cashier request\n", f);
    fclose(f);
  }
  return 1;
}

std::vector<std::unique_ptr<CCommRemoteClient>> links;

XLONG Take(CCommRemoteServerBase* listener, void*, XLONG) {
  auto link = std::make_unique<CCommRemoteClient>();
  link->SetObjName("UserProcessLink");
  if (!link->Startup()) return 0;
  link->SetPacketTypes(1, 1);
  link->SetPacketCallbackRecv(SilenceCashier);
  const XLONG r = link->SetConnectFromServer(static_cast<CCommRemoteServer*>(listener));
  links.push_back(std::move(link));
  return r;
}

bool MakeAccount() {
  CDBConn db;
  if (!db.Init()) return false;
  obdbUser u{};
  strcpy(u.userName, "lou");
  strcpy(u.password, "lucky7");
  strcpy(u.nickName, "Lucky Lou");
  // Every detail the form asks for online: first and last name, address, postcode, city,
  // country, phone and e-mail.
  strcpy(u.textA, "Lou");
  strcpy(u.textB, "Lucky");
  strcpy(u.textC, "1 Main St");
  strcpy(u.textE, "89501");
  strcpy(u.textF, "Reno");
  strcpy(u.textH, "Canada");
  strcpy(u.textI, "555-0100");
  strcpy(u.textJ, "lou@example.com");
  XULONG id = 0;
  XLONG made = 0, set = 0;
  return db.CreateUser(&u, id, "", "", made) && made && db.SetUserCash(id, 1234.5, set) && set;
}

// The lobby node of the modes that answer logins badly or not at all.
class CScriptedNode {
public:
  CScriptedNode(const std::string& mode, XULONG id) : mode(mode) {
    node.SetId(id);
    ok = node.SetName("InfoNode") && node.InitCommNode(CNODE_SERVER);
  }
  ~CScriptedNode() { node.ExitCommNode(); }
  bool HasRequest() { return node.IsDataAvailable() != 0; }
  void Poll() {
    if (!node.IsDataAvailable() || !node.RecvKCBLPacket()) return;
    CKCBL& in = node.RecvDocument();
    if (mode == "register") Register(in);
    if (mode == "resume") Resume(in);
    if (FindLobbyItem(in, "Login")) {
      const char* name = in.GetString(0);
      if (FILE* f = fopen("logins.txt", "a")) {
        fprintf(f, "Login %s\n", name ? name : "");
        fclose(f);
      }
      if (mode != "mute" && node.SendInit()) {
        CKCBL& out = node.SendDocument();
        out.NewItem("Login", KEND);
        const double cash = mode == "negative" ? -0.01 : mode == "register" || mode == "resume" ? 50.0 : HUGE_VAL;
        if (mode != "neither")
          out.NewItem("Success", KLONG, XLONG{7}, KDOUBLE, cash, KSTRING,
                      mode == "register" && name ? name : "Lucky Lou", KSTRING, "Reno",
                      KLONG, XLONG{0}, KLONG, XLONG{0}, KLONG, XLONG{mode == "resume"}, KSTRING,
                      "", KEND);
        node.SendKCBLPacket();
      }
    }
    node.RecvKCBLFree();
  }
  bool ok = false;

private:
  void Answer(const char* item, XULONG customer) {
    if (!node.SendInit()) return;
    node.SendDocument().NewItem(item, KEND);
    if (customer)
      node.SendDocument().NewItem("Success", KULONG, customer, KEND);
    else
      node.SendDocument().NewItem("Success", KEND);
    node.SendKCBLPacket();
  }
  // The stored game: $25 at table type 10624000, resumed at table 10624007.
  void Resume(CKCBL& in) {
    const bool question = FindLobbyItem(in, "GetReconnectInfo");
    const bool restore = !question && FindLobbyItem(in, "RestoreReconnect");
    if ((!question && !restore) || !node.SendInit()) return;
    CKCBL& out = node.SendDocument();
    out.NewItem(question ? "ReconnectAnswer" : "ReconnectCreated", KEND);
    if (question)
      out.NewItem("Success", KDOUBLE, 25.0, KLONG, XLONG{10624000}, KEND);
    else
      out.NewItem("Success", KLONG, XLONG{10624007}, KEND);
    node.SendKCBLPacket();
  }
  void Register(CKCBL& in) {
    if (FindLobbyItem(in, "UsernameCheck")) Answer("UsernameCheck", 0);
    if (!FindLobbyItem(in, "SetUserInfo")) return;
    if (FILE* f = fopen("registration.txt", "w")) {
      for (XLONG i = 0; i < in.GetNumStrings(); i++) fprintf(f, "%s\n", in.GetString(i));
      fclose(f);
    }
    Answer("SetUserInfo", 4711);
  }

  CCommNode node;
  std::string mode;
};

// Sends the items of "cashier_script" as a cashier answer's script from the lobby node `nodeId`
// to user `userId`, once.
void SendCashierScript(CCommRemoteClient& link, XULONG nodeId, XULONG userId) {
  FILE* f = fopen("cashier_script", "r");
  if (!f) return;
  std::string items;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;) items.append(buffer, n);
  fclose(f);
  unlink("cashier_script");
  // The last item ends its line before the chunks close.
  if (!items.empty() && items.back() != '\n') items += '\n';
  const std::string text = "{ = PrivatePlayerData, Cashier, " + std::to_string(userId) +
                           ", 0\n{ = CashierScript\n" + items + "}\n}\n";
  if (!link.SendCommNodeData("InfoNode", nodeId, CNODE_SERVER, 0, text.c_str(),
                             static_cast<XULONG>(text.size() + 1)))
    Fail("cashier script");
}

// Notes in "handled" the client's bytes taken from the link's socket `fd` when all of them are
// handled: nothing half read, queued or waiting on the node. `noted` is the last count written.
void NoteHandled(CCommRemoteClient& link, int fd, bool requestWaits, long long& noted) {
  const long long taken = linkbytes::Read(fd);
  if (taken <= noted || requestWaits || !link.IsFlushed()) return;
  if (FILE* f = fopen("handled.part", "w")) {
    fprintf(f, "%lld\n", taken);
    fclose(f);
    if (rename("handled.part", "handled") == 0) noted = taken;
  }
}

int Serve(const std::string& mode, CCommRemoteServer& server) {
  std::unique_ptr<CUPServer> userProcess;
  std::unique_ptr<CScriptedNode> scripted;
  const XULONG port = server.GetLocalAddress().port;
  const XULONG start = xGetTime();
  int socket = -1;
  long long handled = -1;
  // The test ends it; the limit only ends one whose test hung or died.
  while (xGetTime() - start < 600000) {
    server.NonBlockedHandler();
    xHandler();
    if (links.empty()) continue;
    CCommRemoteClient& link = *links.front();
    if (!link.IsConnected()) return 0;
    XUBYTE* data = nullptr;
    XULONG size = 0;
    while (link.RecvRawData(data, size)) {
      const std::string text(reinterpret_cast<char*>(data), size);
      delete[] data;
      if (text.compare(0, 8, "PingPong") == 0 && mode != "silent")
        link.SendRawData(text.data(), static_cast<XULONG>(text.size()));
      if (text == std::string("RequestNode", 12)) {
        if (mode == "close") {
          link.Disconnect();
          return 0;
        }
        if (mode != "serve" && mode != "drop") {
          scripted = std::make_unique<CScriptedNode>(mode, port);
          if (!scripted->ok) return Fail("scripted node");
        } else {
          userProcess = std::make_unique<CUPServer>();
          if (!userProcess->Init(0, port)) return Fail("user process");
          userProcess->SetNodeLog(1);
        }
      }
    }
    if (userProcess) {
      userProcess->Poll();
      SendCashierScript(link, port, userProcess->GetUserId());
    }
    if (scripted) scripted->Poll();
    if (mode == "drop" && access("drop", F_OK) == 0) {
      link.Disconnect();
      return 0;
    }
    socket = linkbytes::FindSocket(static_cast<int>(port), false, socket);
    if (socket >= 0)
      NoteHandled(link, socket,
                  (userProcess && userProcess->HasRequest()) || (scripted && scripted->HasRequest()),
                  handled);
  }
  return Fail("never ended");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || chdir(argv[1]) != 0) return 2;
  CGlobalsScope globals;
  if (!globals.Started() || !CommBaseStartup()) return Fail("globals");
  if (!MakeAccount()) return Fail("account");
  // As the client does: the cashier's secrets are masked in the node's log.
  for (const char* keyword : {"Pincode", "ReqTransfer", "ReggedCreditcards"})
    CommAddSecretKeyword(keyword);
  int status;
  {
    CCommRemoteServer server;
    server.SetPort(0);
    if (!server.Startup() || !server.SetEncryption(1, argv[3], argv[2])) return Fail("tls");
    server.SetCallbackFunction(Take, nullptr, 0);
    if (!server.StartListen() || !server.NonBlockedStartListenHandler()) return Fail("listen");
    printf("%u %d\n", static_cast<unsigned>(server.GetLocalAddress().port), getpid());
    fflush(stdout);
    status = Serve(argv[4], server);
    links.clear();
  }
  CommBaseExit();
  return status;
}
