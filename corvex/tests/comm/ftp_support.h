#pragma once
// Helpers of the FTP tests: FTP servers started on 127.0.0.1 at their own ports (pyftpdlib,
// vsftpd, a scripted python3 server), served files made at test time, curl as a second client,
// and a driver that runs the client's Update until the wanted status shows.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "corvex/testing.h"

// The bytes the scripted server and the served files hold: byte i is (i * 7 + 3) mod 256.
inline std::string FtpPayload(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; i++) s[i] = static_cast<char>((i * 7 + 3) % 256);
  return s;
}

inline std::string FtpSourceDir() {
  const char* src = getenv("CORVEX_TEST_SRC");
  return std::string(src ? src : ".") + "/corvex/tests/comm/";
}

// A server process; its first line of output is its port. Killed when the object goes.
class FtpServerProcess {
public:
  FtpServerProcess() = default;
  FtpServerProcess(const FtpServerProcess&) = delete;
  FtpServerProcess& operator=(const FtpServerProcess&) = delete;
  ~FtpServerProcess() { Stop(); }

  // Starts `argv`; with `readPort` the port is read from its first output line.
  bool Start(const std::vector<std::string>& argv, bool readPort) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    if (readPort) {
      std::string line;
      char c;
      while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
      port = static_cast<XUWORD>(atoi(line.c_str()));
    }
    close(out[0]);
    return pid > 0 && (!readPort || port != 0);
  }

  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  // Whether the process has ended (reaped here).
  bool Ended() {
    if (pid <= 0) return true;
    if (waitpid(pid, nullptr, WNOHANG) != pid) return false;
    pid = -1;
    return true;
  }

  pid_t pid = -1;
  XUWORD port = 0;
};

// A port on 127.0.0.1 that was free a moment ago, for servers that cannot be told to pick one.
inline XUWORD FtpFreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

inline bool FtpPortAnswers(XUWORD port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(s);
  return ok;
}

// pyftpdlib serving `root` to one user, run with the Debian python3 that holds it.
inline bool StartPyftpd(FtpServerProcess& server, const std::string& root, const char* user,
                        const char* password, const char* masquerade = nullptr) {
  std::vector<std::string> argv = {"/usr/bin/python3", FtpSourceDir() + "ftp_pyftpd.py", root, user,
                                   password};
  if (masquerade) argv.push_back(masquerade);
  return server.Start(argv, true);
}

// vsftpd in the foreground, anonymous and read-only, with a multi-line banner; `dir` receives
// its configuration and banner, `root` is what it serves.
inline bool StartVsftpd(FtpServerProcess& server, const std::string& dir, const std::string& root) {
  const std::string banner = dir + "/banner.txt";
  FILE* f = fopen(banner.c_str(), "w");
  if (!f) return false;
  fputs("Welcome to the test site.\nDownloads only.\n", f);
  fclose(f);
  for (int attempt = 0; attempt < 5; attempt++) {
    const XUWORD port = FtpFreePort();
    const std::string conf = dir + "/vsftpd.conf";
    f = fopen(conf.c_str(), "w");
    if (!f) return false;
    fprintf(f,
            "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%u\n"
            "background=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=NO\n"
            "anon_root=%s\nbanner_file=%s\nconnect_from_port_20=NO\nseccomp_sandbox=NO\n"
            "xferlog_enable=NO\n%s",
            port, root.c_str(), banner.c_str(),
            geteuid() == 0 ? "" : "run_as_launching_user=YES\n");
    fclose(f);
    if (!server.Start({"/usr/sbin/vsftpd", conf}, false)) return false;
    for (int i = 0; i < 200 && !server.Ended(); i++) {
      if (FtpPortAnswers(port)) {
        server.port = port;
        return true;
      }
      usleep(10000);
    }
    server.Stop();
  }
  return false;
}

// curl's download of `url` into `out`; active mode names 127.0.0.1 in its PORT.
inline bool CurlFetch(const std::string& url, const std::string& out, bool active) {
  std::string cmd = "curl -s -S --max-time 30 ";
  if (active) cmd += "-P 127.0.0.1 ";
  cmd += "-o '" + out + "' '" + url + "'";
  return system(cmd.c_str()) == 0;
}

// Runs Update until `done` holds for the status (true) or `limitMs` of real time pass (false).
// `advanceMs` moves the fake clock after each step. Every event seen is kept in `events`, every
// step that gave 0 leaves its error text in `errors`.
struct FtpDriver {
  CFTP& ftp;
  std::vector<XULONG> events;
  std::vector<std::string> errors;
  TFTPStatus status{};
  long longestStepMs = 0;

  explicit FtpDriver(CFTP& client) : ftp(client) {}

  bool Run(const std::function<bool(const TFTPStatus&)>& done, XULONG advanceMs = 0,
           int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
      const auto before = std::chrono::steady_clock::now();
      const XLONG r = ftp.Update();
      const long took = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - before)
                            .count();
      if (took > longestStepMs) longestStepMs = took;
      ftp.GetStatus(&status);
      if (!r) {
        XLONG code = 0;
        CErrorBase* e = xGetErrorObject();
        errors.push_back(e ? e->GetError(&code) : "");
      }
      if (status.event) events.push_back(status.event);
      if (done(status)) return true;
      if (advanceMs)
        xTestAdvanceClock(advanceMs);
      else
        usleep(100);
    }
    return false;
  }

  // Until the first event.
  bool RunToEvent(XULONG advanceMs = 0, int limitMs = 20000) {
    return Run([](const TFTPStatus& s) { return s.event != 0; }, advanceMs, limitMs);
  }

  // Until logged in (state 5) or an event.
  bool RunToReady(XULONG advanceMs = 0, int limitMs = 20000) {
    return Run([](const TFTPStatus& s) { return s.state == FTP_STATE_READY || s.event != 0; },
               advanceMs, limitMs);
  }

  std::string LastError() const { return errors.empty() ? "" : errors.back(); }
};

inline std::string FtpReadFile(const std::string& path) {
  std::string data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) data.append(buf, n);
  fclose(f);
  return data;
}

inline bool FtpFileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
