#pragma once
// The client program online against stand-ins: a Python casino server (casino_server.py) that
// names a user process, the openssl program or our own stand-in user process (user_process.cpp)
// as that user process, over TLS verified against a CA made at test time.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/link_bytes.h"
#include "corvex/tests/comm/openssl_peer.h"

namespace online {

// Debian's OpenSSL configuration raises the minimum itself; the peers run with an empty one.
const int kEmptyConfig = setenv("OPENSSL_CONF", "/dev/null", 1);

constexpr size_t npos = std::string::npos;
constexpr XLONG kBox = 16;
constexpr XLONG kBoxTitle = 12;
constexpr XLONG kBoxText = 14;
constexpr XLONG kBoxClose = 15;
constexpr XLONG kLogin = 140;
constexpr XLONG kLoginCancel = 106;
constexpr XLONG kLoginOk = 141;
constexpr XLONG kLoginName = 143;
constexpr XLONG kLoginPassword = 144;

std::string Payload(const char* text) { return std::string(text, strlen(text) + 1); }

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

XULONG BigEndian(const std::string& s, size_t at) {
  return (XULONG(XUBYTE(s[at])) << 24) | (XULONG(XUBYTE(s[at + 1])) << 16) |
         (XULONG(XUBYTE(s[at + 2])) << 8) | XUBYTE(s[at + 3]);
}

// A raw frame as the wire carries it.
std::string RawFrame(const std::string& data) {
  std::string f = "PCKT";
  f += '\1';
  f += std::string(3, '\0');
  const XULONG size = static_cast<XULONG>(12 + data.size());
  for (int shift = 24; shift >= 0; shift -= 8) f += static_cast<char>((size >> shift) & 0xFF);
  return f + data;
}

// The CA, its server certificates (for 127.0.0.1 and localhost; from a foreign CA; for another
// name only), made once for the whole program.
const std::string& CertDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/connect-certs-XXXXXX";
    const std::string d = mkdtemp(pattern);
    const std::string script =
        "set -e; cd " + d + "; exec 2>certs.log;"
        "key() { openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \"$@\"; };"
        "ca() { key -x509 -days 2 -subj \"/CN=$1\" -keyout $2.key -out $2.pem; };"
        "sign() { printf 'subjectAltName=%s\\n' \"$3\" > $1.ext;"
        "  openssl x509 -req -in srv.csr -CA $2.pem -CAkey $2.key -CAcreateserial -days 2"
        "  -out $1.pem -extfile $1.ext; };"
        "ca CasinoCA ca; ca ForeignCA foreign-ca;"
        "key -subj /CN=localhost -keyout srv.key -out srv.csr;"
        "sign srv ca IP:127.0.0.1,DNS:localhost;"
        "sign foreign foreign-ca IP:127.0.0.1,DNS:localhost;"
        "sign other ca DNS:other.test";
    std::string quoted;
    for (char ch : script) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    EXPECT_EQ(std::system(("/bin/bash -c '" + quoted + "'").c_str()), 0);
    return d;
  }();
  return dir;
}

// Real time for the peers: every frame of the program's loop waits a millisecond, and, once a
// stand-in user process listens (`userProcess`), a frame waits until that process has handled
// every byte the program wrote to it (its file "handled"), so that the program's waits of 2000
// turns count from the answer however busy the machine is; `each` runs every frame.
class CPacer : public CMsgSys {
public:
  std::function<void()> each;
  linkbytes::CPeerWait userProcess;
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message != 2) return 1;
    const timespec tick = {0, 1000 * 1000};
    nanosleep(&tick, nullptr);
    if (!userProcess.Await())
      ADD_FAILURE() << "the user process never handled the program's "
                    << userProcess.WrittenSoFar() << " bytes";
    if (each) each();
    return 1;
  }
};

}  // namespace online

using namespace online;

class OnlineTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    ASSERT_EQ(kEmptyConfig, 0);
    for (const char* f : {"ca.pem", "srv.pem", "srv.key", "foreign.pem", "other.pem"})
      std::filesystem::copy_file(CertDir() + "/" + f, dir + "/" + f);
    std::filesystem::rename(dir + "/ca.pem", dir + "/casino-ca.pem");
    ASSERT_EQ(RegisterMsg(&pacer, 2, 1), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&pacer);
    if (casinoPid > 0) kill(casinoPid, SIGKILL);
    if (casino) pclose(casino);
    if (userProcessPid > 0) kill(userProcessPid, SIGTERM);
    if (userProcess) pclose(userProcess);
    MainClientTest::TearDown();
  }
  // The stand-in casino server in `mode` with these answers.
  void StartCasino(const std::string& mode, const std::vector<std::string>& answers = {}) {
    std::string command = std::string("/usr/bin/python3 -u ") + std::getenv("CORVEX_TEST_SRC") +
                          "/corvex/tests/client/casino_server.py " + dir + "/casino.log " + mode;
    for (const std::string& a : answers) command += " " + Hex(a);
    casino = popen(command.c_str(), "r");
    ASSERT_NE(casino, nullptr);
    ASSERT_EQ(fscanf(casino, "%d %d", &casinoPort, &casinoPid), 2);
  }
  // Our stand-in user process in `mode`, in its own folder "up"; the casino names it.
  void StartUserProcess(const std::string& mode) {
    std::filesystem::create_directory(dir + "/up");
    const std::string command = "exec " + std::string(USER_PROCESS) + " " + dir + "/up " + dir +
                                "/srv.pem " + dir + "/srv.key " + mode + " 2>" + dir +
                                "/up/err.txt";
    userProcess = popen(command.c_str(), "r");
    ASSERT_NE(userProcess, nullptr);
    ASSERT_EQ(fscanf(userProcess, "%d %d", &userProcessPort, &userProcessPid), 2)
        << ReadFile("up/err.txt");
    pacer.userProcess.port = userProcessPort;
    pacer.userProcess.pid = userProcessPid;
    pacer.userProcess.handledFile = dir + "/up/handled";
    StartCasino("answer", {Payload(("UserProcess=127.0.0.1:" + std::to_string(userProcessPort))
                                       .c_str())});
  }
  // The login window filled in and sent.
  void LogIn(const char* name, const char* password) {
    player.Then(
        "the login window", [] { return CPlayerDriver::Window(kLogin) != nullptr; },
        [this, name, password] {
          player.Click(kLogin, kLoginName);
          player.Type(name);
          player.Click(kLogin, kLoginPassword);
          player.Type(password);
          player.Click(kLogin, kLoginOk);
        });
  }
  XLONG RunOnline() {
    return Run({"127.0.0.1", std::to_string(casinoPort), "127.0.0.1", std::to_string(chatPort)});
  }
  // Expects the connection's error box, keeps its text and closes it.
  void ExpectFailureBox() {
    player.Then(
        "the connection's error box", [] { return CPlayerDriver::Window(kBox) != nullptr; },
        [this] {
          boxTitle = CPlayerDriver::Text(kBox, kBoxTitle);
          boxText = CPlayerDriver::Text(kBox, kBoxText);
          player.Click(kBox, kBoxClose);
        });
  }
  using TBoxes = std::vector<std::pair<std::string, std::string>>;
  // Waits for a message box, keeps its title and text in `boxes` and closes it.
  void KeepBox(const std::string& what, TBoxes& boxes) {
    player.Then(
        what, [] { return CPlayerDriver::Window(kBox) != nullptr; },
        [&boxes, this] {
          boxes.emplace_back(CPlayerDriver::Text(kBox, kBoxTitle),
                             CPlayerDriver::Text(kBox, kBoxText));
          player.Click(kBox, kBoxClose);
        });
  }
  // Fills `dialog` as `fill` does, presses its `button`, and keeps the box that brings.
  void TryThenBox(const std::string& what, XLONG dialog, XLONG button,
                  std::function<void()> fill, TBoxes& boxes) {
    player.Do(what, [this, fill, dialog, button] {
      fill();
      player.Click(dialog, button);
    });
    KeepBox("the box of " + what, boxes);
  }
  // The casino's log once it has written `lines` lines.
  std::string CasinoLog(size_t lines) {
    std::string log;
    Until([&] {
      log = ReadFile("casino.log");
      return static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) >= lines;
    });
    return log;
  }

  CPacer pacer;
  FILE* casino = nullptr;
  int casinoPort = 0;
  int casinoPid = -1;
  // Nobody listens there unless a test starts a chat server.
  int chatPort = 1;
  std::string boxTitle, boxText;
  FILE* userProcess = nullptr;
  int userProcessPid = -1;
  int userProcessPort = 0;
};

