// Starting programs and web addresses. Every start gets an argument vector, never a shell, so
// blanks, quotes and ";" in outside values stay plain characters of an argument.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/system.h"
#include "corvex/platform/platform.h"

extern char** environ;

namespace {

// Children we started and have not reaped yet.
std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

}  // namespace

void xReapChildren() {
  std::vector<pid_t>& kids = Children();
  for (size_t i = 0; i < kids.size();) {
    if (waitpid(kids[i], nullptr, WNOHANG) != 0) {
      kids[i] = kids.back();
      kids.pop_back();
    } else {
      i++;
    }
  }
}

namespace {

// Starts argv[0] with the given arguments; 0 or the error number. A detached child leads a
// session of its own: no terminal of ours reaches it, so it outlives us.
int Spawn(const char* program, std::vector<char*>& argv, bool detach = false,
          pid_t* started = nullptr) {
  xReapChildren();
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return ENOMEM;
  // The child starts with no blocked signals and SIGPIPE back at its default, whatever this
  // process chose for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (detach) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, program, nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err == 0) Children().push_back(pid);
  if (started) *started = pid;
  return err;
}

// xdg-open that finds no browser ends at once with a failure; one that found one either ends
// with success or hands over to the browser it runs. Waited for this long.
constexpr int kOpenerWaitMs = 1500;

// 0 when the opener ended with a failure within the wait, else 1.
XLONG OpenerSucceeded(pid_t pid) {
  for (int waited = 0; waited < kOpenerWaitMs; waited += 10) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      std::vector<pid_t>& kids = Children();
      for (pid_t& k : kids)
        if (k == pid) {
          k = kids.back();
          kids.pop_back();
          break;
        }
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    if (done < 0) return 1;
    usleep(10000);
  }
  return 1;
}

// What went wrong, by the error number of the start.
const char* ExecuteFailureText(int err) {
  switch (err) {
    case ENOMEM:
      return "The operating system is out of memory or resources.";
    case ENOENT:
      return "The specified file was not found.";
    case ENOTDIR:
      return "The specified path was not found.";
    case EACCES:
    case EPERM:
      return "The operating system denied access to the specified file.";
    case ENOEXEC:
      return "The .exe file is invalid (non-Win32® .exe or error in .exe image).";
    default:
      return "Unknown error.";
  }
}

// `prefix` is lower case.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; text++, prefix++) {
    const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text + 32) : *text;
    if (c != *prefix) return false;
  }
  return true;
}

bool HasControlBytes(const char* text) {
  for (; *text; text++) {
    const unsigned char c = static_cast<unsigned char>(*text);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A bare name found in the working folder starts from there; otherwise PATH is searched.
std::string ProgramPath(const char* file) {
  if (!strchr(file, '/') && *file && access(file, F_OK) == 0) return std::string("./") + file;
  return file;
}

}  // namespace

XLONG xExecuteFile(const char* file, const char* parameters) {
  if (!file) file = "";
  if (!parameters) parameters = "";
  const std::string program = ProgramPath(file);
  std::vector<std::string> words;
  for (const char* p = parameters; *p;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    if (p > start) words.emplace_back(start, p);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file));
  for (std::string& w : words) argv.push_back(w.data());
  const int err = *file ? Spawn(program.c_str(), argv) : ENOENT;
  if (err == 0) return 1;
  return xErrorf("Unable to execute file (%s %s) %s", file, parameters, ExecuteFailureText(err));
}

XLONG xExecuteArgs(const char* file, const char* const* args, XULONG flags) {
  if (!file) file = "";
  const std::string program = ProgramPath(file);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file));
  for (; args && *args; args++) argv.push_back(const_cast<char*>(*args));
  const int err = *file ? Spawn(program.c_str(), argv, (flags & XEXEC_DETACH) != 0) : ENOENT;
  if (err == 0) return 1;
  return xErrorf("Unable to execute file (%s) %s", file, ExecuteFailureText(err));
}

XLONG xShowURL(const char* address) {
  if (!address || HasControlBytes(address)) return 0;
  if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://")) return 0;
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(address)};
  pid_t pid = 0;
  // No opener, or one that finds no browser: the caller shows the player why nothing opened.
  return Spawn("xdg-open", argv, false, &pid) == 0 && OpenerSucceeded(pid);
}

XULONG xGetProcessId() { return static_cast<XULONG>(getpid()); }
