// The socket error codes and texts of the comm layer (the WinSock numbering it was written for),
// and the one table that maps errno and resolver results onto them.
#include <netdb.h>
#include <openssl/err.h>

#include <cerrno>

#include "corvex/core/error.h"
#include "corvex/platform/posix/socket_internal.h"
#include "corvex/platform/socket.h"

namespace {

// One row of the text table: a socket error code in the WinSock numbering and the text shown for
// it.
struct TCodeText {
  XLONG code;
  const char* text;
};

// Looked up by xGetWinsockErrorText with a linear scan, so each code should appear once; codes
// missing here read as "Unknown winsocket error".
const TCodeText kTexts[] = {
    {10000, "[0] No Error"},
    {10004, "WSAEINTR: Interrupted system call"},
    {10009, "WSAEBADF: Bad file number"},
    {10013, "WSACCESS: Permission denied"},
    {10014, "WSAEFAULT: Bad address"},
    {10022, "WSAEINVAL: Invalid argument"},
    {10024, "WSAEMFILE: Too many open files"},
    {10035, "WSAEWOULDBLOCK: Operation would block"},
    {10036, "WSAEINPROGRESS: Operation now in progress"},
    {10037, "WSAEALREADY: Operation already in progress"},
    {10038, "WSAENOTSOCK: Socket operation on non-socket"},
    {10039, "WSAEDESTADDRREQ: Destination address required"},
    {10040, "WSAEMSGSIZE: Message too long"},
    {10041, "WSAEPROTOTYPE: Protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT: Bad protocol option"},
    {10043, "WSAEPROTONOSUPPORT: Protocol not supported"},
    {10044, "WSAESOCKTNOSUPPORT: Socket type not supported"},
    {10045, "WSAEOPNOTSUPP: Operation not supported on socket"},
    {10046, "WSAEPFNNOSUPPORT: Protocol family not supported"},
    {10047, "WSAEAFNNOSUPPORT: Address family not supported by protocol family"},
    {10048, "WSAEADDRINUSE: Address already in use"},
    {10049, "WSAEADDRNOTAVAIL: Can't assign requested address"},
    {10050, "WSAENETDOWN: Network is down"},
    {10051, "WSAENETUNREACH: Network is unreachable"},
    {10052, "WSAENETRESET: Net dropped connection or reset"},
    {10053, "WSAECONNABORTED: Software caused connection abort"},
    {10054, "WSAECONNRESET: Connection reset by peer"},
    {10055, "WSAENOBUFS: No buffer space available"},
    {10056, "WSAEISCONN: Socket is already connected"},
    {10057, "WSAENOTCONN: Socket is not connected"},
    {10058, "WSAESHUTDOWN: Can't send after socket shutdown"},
    {10059, "WSAETOOMANYREFS: Too many references, can't splice"},
    {10060, "WSAETIMEDOUT: Connection timed out"},
    {10061, "WSAECONNREFUSED: Connection refused"},
    {10062, "WSAELOOP: Too many levels of symbolic links"},
    {10063, "WSAENAMETOOLONG: File name too long"},
    {10064, "WSAEHOSTDOWN: Host is down"},
    {10065, "WSAEHOSTUNREACH: No Route to Host"},
    {10066, "WSAENOTEMPTY: Directory not empty"},
    {10067, "WSAEPROCLIM: Too many processes"},
    {10068, "WSAEUSERS: Too many users"},
    {10069, "WSAEDQUOT: Disc Quota Exceeded"},
    {10070, "WSAESTALE: Stale NFS file handle"},
    {10071, "WSAEREMOTE: Too many levels of remote in path"},
    {10091, "WSASYSNOTREADY: Network SubSystem is unavailable"},
    {10092, "WSAVERNOTSUPPORTED: WINSOCK DLL Version out of range"},
    {10093, "WSANOTINITIALISED: Successful WSASTARTUP not yet performed"},
    {11001, "WSAHOST_NOT_FOUND: Host not found"},
    {11002, "WSATRY_AGAIN: Non-Authoritative Host not found"},
    {11003, "WSANO_RECOVERY: Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {11004, "WSANO_DATA: Valid name, no data record of requested type"},
};

// One row of the mapping from what the system reports to the socket error codes of kTexts.
struct TSystemCode {
  int system;  // errno value, or a (negative) getaddrinfo result
  XLONG code;
};

// Several system values share one code, such as EACCES and EPERM to 10013, or EPIPE and ESHUTDOWN
// to 10058, so a code cannot be mapped back to a single errno. The first matching row wins.
const TSystemCode kSystemCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},
    {EPERM, 10013},        {EFAULT, 10014},          {EINVAL, 10022},
    {EMFILE, 10024},       {ENFILE, 10024},          {EAGAIN, 10035},
    {EINPROGRESS, 10036},  {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},         {ENOMEM, 10055},
    {EISCONN, 10056},      {ENOTCONN, 10057},        {EPIPE, 10058},
    {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {ELOOP, 10062},           {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},
    {EUSERS, 10068},       {EDQUOT, 10069},          {ESTALE, 10070},
    {EREMOTE, 10071},      {EAI_NONAME, 11001},      {EAI_AGAIN, 11002},
    {EAI_FAIL, 11003},     {EAI_NODATA, 11004},      {EAI_ADDRFAMILY, 11004},
};

// Per thread, so a failure on one thread never replaces the code another thread is about to read.
// Written only by xSocketSetLastError and read by xGetLastSocketError and xSetSocketError.
thread_local XLONG lastError = 0;

}  // namespace

// Gives a static string, so the pointer stays valid for the life of the program. For example,
// 10061 yields its ECONNREFUSED text.
const char* xGetWinsockErrorText(XLONG code) {
  for (const TCodeText& row : kTexts)
    if (row.code == code) return row.text;
  return "Unknown winsocket error";
}

// For example, ECONNRESET becomes 10054. A value with no row passes through unchanged, so it later
// falls outside kTexts.
XLONG xMapSocketErrorCode(int systemCode) {
  for (const TSystemCode& row : kSystemCodes)
    if (row.system == systemCode) return row.code;
  return systemCode;  // no row: reads as an unknown code
}

XLONG xGetLastSocketError() { return lastError; }

// Callers pass the errno or getaddrinfo result right after the failing call, before anything else
// can change errno.
void xSocketSetLastError(int systemCode) { lastError = xMapSocketErrorCode(systemCode); }

// Turns this thread's last recorded code into a text for xErrorTxt and returns whatever xErrorTxt
// returns.
XLONG xSetSocketError() { return xSetSocketErrorCode(lastError); }

XLONG xSetSocketErrorCode(XLONG code) { return xErrorTxt(xGetWinsockErrorText(code)); }

// An in-progress connect counts like a would-block: the caller waits and tries again instead of
// failing the link.
XLONG xIsWouldBlockError(XLONG code) { return code == 10035 || code == 10036; }

// ERR_get_error pops only the oldest queued error, so each call reports one error. Later errors
// stay queued until the next ERR_clear_error.
const char* xGetSSLErrorText() {
  // Per-thread buffer: the returned text stays valid until this thread calls again.
  thread_local char text[256];
  const unsigned long e = ERR_get_error();
  // An empty queue gives "", which Reason tests to choose its next source.
  if (!e) return "";
  ERR_error_string_n(e, text, sizeof(text));
  return text;
}
