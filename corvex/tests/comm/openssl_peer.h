#pragma once
// The openssl program as a peer of the comm tests: stdin held open through a pipe, stdout into a
// file, stderr appended to peer-err.txt.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "corvex/tests/comm/link_support.h"

struct Peer {
  pid_t pid = -1;
  int in = -1;
  int status = -1;
  Peer(const std::vector<std::string>& args, const char* out, const char* input = nullptr) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid = fork();
    if (pid == 0) {
      dup2(input ? open(input, O_RDONLY) : fds[0], 0);
      dup2(open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open("peer-err.txt", O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
      close(fds[1]);
      std::vector<char*> argv{const_cast<char*>("openssl")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp("openssl", argv.data());
      _exit(127);
    }
    close(fds[0]);
    in = fds[1];
  }
  // The port the peer listens on, read from the kernel's socket table.
  XUWORD ListeningPort() {
    XUWORD port = 0;
    Until([&] {
      std::vector<std::string> inodes;
      const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
      if (DIR* d = opendir(fdDir.c_str())) {
        while (dirent* e = readdir(d)) {
          char link[64] = {0};
          if (readlink((fdDir + "/" + e->d_name).c_str(), link, sizeof(link) - 1) > 0 &&
              strncmp(link, "socket:[", 8) == 0)
            inodes.emplace_back(link + 8, strlen(link) - 9);
        }
        closedir(d);
      }
      std::ifstream tcp("/proc/net/tcp");
      std::string line;
      while (std::getline(tcp, line)) {
        char local[64], remote[64], state[8];
        unsigned long inode = 0;
        if (sscanf(line.c_str(), "%*d: %63s %63s %7s %*s %*s %*s %*s %*s %lu", local, remote, state,
                   &inode) == 4 &&
            strcmp(state, "0A") == 0)
          for (const std::string& i : inodes)
            if (i == std::to_string(inode))
              port = static_cast<XUWORD>(strtoul(strchr(local, ':') + 1, nullptr, 16));
      }
      return port != 0;
    });
    return port;
  }
  // Writes bytes to its stdin.
  bool Write(const std::string& bytes) {
    return in >= 0 && write(in, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Whether it has ended; its wait status is then in `status`.
  bool Exited() {
    if (status == -1 && waitpid(pid, &status, WNOHANG) != pid) status = -1;
    return status != -1;
  }
  // Closes its stdin (it stops at EOF) and waits for it.
  int Finish() {
    if (in >= 0) close(in);
    in = -1;
    Until([&] { return Exited(); }, 10000);
    return status;
  }
  ~Peer() {
    if (!Exited()) kill(pid, SIGTERM);
    Finish();
  }
};
