#pragma once
// How far the bytes of a TCP link have gone, read from the kernel: the tests hold the program's
// frames while a stand-in peer has not yet handled what the program sent, so that the program's
// waits, counted in frames, never run out on a busy machine.
#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <linux/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace linkbytes {

// The port of `fd`'s own end (`peer` false) or of its peer's; 0 when `fd` is no IPv4 socket.
inline int Port(int fd, bool peer) {
  sockaddr_in a{};
  socklen_t size = sizeof(a);
  const int r = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size)
                     : getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  return r == 0 && a.sin_family == AF_INET ? ntohs(a.sin_port) : 0;
}

// The connected socket of this process whose own end (`peer` false) or peer's end is at `port`;
// -1 when there is none. `hint` is tried first.
inline int FindSocket(int port, bool peer, int hint = -1) {
  if (hint >= 0 && Port(hint, peer) == port && Port(hint, !peer) != 0) return hint;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  int found = -1;
  while (dirent* e = readdir(fds)) {
    const int fd = atoi(e->d_name);
    if (e->d_name[0] != '.' && fd != dirfd(fds) && Port(fd, peer) == port &&
        Port(fd, !peer) != 0) {
      found = fd;
      break;
    }
  }
  closedir(fds);
  return found;
}

// The kernel's record of `fd` and the bytes of its queue `request` (SIOCOUTQ: written and not
// acknowledged; SIOCINQ: received and not read); false on failure.
inline bool Record(int fd, int request, tcp_info& info, int& queued) {
  socklen_t size = sizeof(info);
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
         ioctl(fd, request, &queued) == 0;
}

// Every byte written to `fd`, the connecting end, so far, delivered or not; -1 on failure.
inline long long Written(int fd) {
  tcp_info info{};
  int queued = 0;
  if (!Record(fd, SIOCOUTQ, info, queued)) return -1;
  // The count of bytes acknowledged starts with the connection's SYN.
  return static_cast<long long>(info.tcpi_bytes_acked) - 1 + queued;
}

// The bytes received on `fd` and not read yet; -1 on failure.
inline long long Unread(int fd) {
  int unread = 0;
  return ioctl(fd, SIOCINQ, &unread) == 0 ? unread : -1;
}

// Every byte read from `fd` so far; -1 on failure.
inline long long Read(int fd) {
  tcp_info info{};
  int unread = 0;
  if (!Record(fd, SIOCINQ, info, unread)) return -1;
  return static_cast<long long>(info.tcpi_bytes_received) - unread;
}

// A stand-in peer that notes in a file the count of bytes it has taken whenever all of them are
// handled (read, answered, nothing left to send): a frame of the program waits for that count to
// reach what the program wrote to the peer's port.
class CPeerWait {
public:
  int port = 0;
  pid_t pid = -1;
  std::string handledFile;

  // Waits until the peer has handled every byte written to it so far, or has ended, or has sent
  // something the program has yet to read (a peer blocked in a long send waits for the program);
  // false when it hangs (the limit only ends a hung run: a working peer is never that slow).
  bool Await() {
    if (port <= 0) return true;
    socket = FindSocket(port, true, socket);
    const long long written = socket >= 0 ? Written(socket) : -1;
    if (written < 0) return true;
    const time_t giveUp = time(nullptr) + 600;
    const timespec tick = {0, 1000 * 1000};
    while (Handled() < written && Unread(socket) == 0 && Runs()) {
      if (time(nullptr) > giveUp) {
        port = 0;
        return false;
      }
      nanosleep(&tick, nullptr);
    }
    return true;
  }
  // Bytes written to the peer so far; -1 with no link.
  long long WrittenSoFar() const { return socket >= 0 ? Written(socket) : -1; }

private:
  long long Handled() const {
    long long n = -1;
    if (FILE* f = fopen(handledFile.c_str(), "r")) {
      if (fscanf(f, "%lld", &n) != 1) n = -1;
      fclose(f);
    }
    return n;
  }
  // Whether the peer still runs (not ended, nor a zombie waiting to be reaped).
  bool Runs() const {
    char state = 'X';
    if (FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
      if (fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = 'X';
      fclose(f);
    }
    return state != 'X' && state != 'Z';
  }
  int socket = -1;
};

}  // namespace linkbytes
