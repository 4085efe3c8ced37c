// TLS of the comm links on OpenSSL 3: encryption records, contexts, handshakes and records I/O.
// Clients verify the server against the owner's CA file and the host they dialled; both sides
// speak TLS 1.2 or newer. Handshakes run in steps so that no link stalls the frame loop.
#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/posix/socket_internal.h"
#include "corvex/platform/socket.h"

namespace {

// Replaces an owned text by a copy of `text` (null clears it); 0 when out of memory.
bool CopyText(char*& field, const char* text) {
  // The copy is made before the old text is freed, so on failure the field keeps its previous
  // value.
  char* copy = text ? xStrDup(text) : nullptr;
  if (text && !copy) return false;
  delete[] field;
  field = copy;
  return true;
}

// Loads the library's error strings, so that xGetSSLErrorText returns readable texts rather than
// bare numbers.
void InitLibraryOnce() {
  static bool done = false;
  if (done) return;
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  done = true;
}

// The reason for a failed TLS call: the library's queued error, the verification result, or
// the socket error behind a failed system call.
void Reason(SSL* ssl, int error, char* out, size_t size) {
  const char* queued = xGetSSLErrorText();
  // The verification result is checked first, because a failed certificate check also queues a
  // generic handshake error. Queued text "X" plus a failed verify gives "X: " followed by the
  // verify text.
  const long verify = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
  if (verify != X509_V_OK)
    snprintf(out, size, "%s%s%s", queued, *queued ? ": " : "",
             X509_verify_cert_error_string(verify));
  else if (*queued)
    snprintf(out, size, "%s", queued);
  else if (error == SSL_ERROR_SYSCALL)
    snprintf(out, size, "%s",
             xGetWinsockErrorText(errno ? xMapSocketErrorCode(errno) : 10054 /* reset */));
  else
    snprintf(out, size, "SSL error %d", error);
}

// Records "<failure> (<reason>)", the form of every TLS failure text.
XLONG RecordFailure(SSL* ssl, int error, const char* failure) {
  char reason[512];
  Reason(ssl, error, reason, sizeof(reason));
  return xErrorf("%s (%s)", failure, reason);
}

// Turns an SSL_read or SSL_write result into the XIO scheme. It relies on the caller having
// cleared errno and the error queue, since SSL_get_error and Reason read both.
XLONG Io(SCryptData* c, int n, const char* failure) {
  if (n > 0) return n;
  const int error = SSL_get_error(c->sslConnection, n);
  switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
    case SSL_ERROR_WANT_X509_LOOKUP:
      // Zero means nothing moved yet; the caller retries when the socket is ready again.
      return 0;
    case SSL_ERROR_ZERO_RETURN:
      return XIO_CLOSED;
    default:
      // The socket's own error tells a reset by the peer apart from a broken session.
      if (error == SSL_ERROR_SYSCALL) xSocketSetLastError(errno ? errno : ECONNRESET);
      // The return of RecordFailure is dropped; callers only see XIO_FAILED and find the text in
      // the recorded error.
      RecordFailure(c->sslConnection, error, failure);
      return XIO_FAILED;
  }
}

}  // namespace

// ---- Records ----

XLONG xStartupSockets(XULONG& started, XLONG withEncryption, SCryptData*& cryptData) {
  // Cleared first so that the caller never keeps an earlier pointer on any failure path.
  cryptData = nullptr;
  if (withEncryption == 1) {
    cryptData = new SCryptData{};
    if (!cryptData) return xErrorTxt("xStartupSockets: Unable to allocate memory.");
  }
  // Without the globals nothing can be counted, so the fresh record is freed and the
  // not-initialised text (10093) is reported.
  if (!sglb) {
    delete cryptData;
    cryptData = nullptr;
    return xSetSocketErrorCode(10093);  // not initialised
  }
  // Writing to a closed peer must fail with EPIPE, not end the process (OpenSSL writes with
  // write(), so MSG_NOSIGNAL alone does not cover it).
  if (sglb->socketStartups == 0) signal(SIGPIPE, SIG_IGN);
  // `started` receives the new startup count; SIGPIPE is changed only on the first startup.
  started = ++sglb->socketStartups;
  return 1;
}

void xFreeEncryption(SCryptData*& cryptData) {
  if (!cryptData) return;
  // Cleared before freeing so that xTlsOn is false for anything still looking at the record.
  cryptData->encryption = 0;
  xTlsFree(cryptData);
  delete[] cryptData->privateKeyFile;
  delete[] cryptData->certificateFile;
  delete[] cryptData->caFile;
  delete[] cryptData->host;
  delete cryptData;
  cryptData = nullptr;
}

XLONG xClosedownSockets(XULONG& started, SCryptData* cryptData) {
  xFreeEncryption(cryptData);
  started = 0;
  return 1;
}

// Must be called before xSetEncryption on a client, which refuses to run without caFile. A null
// path clears it.
XLONG xSetEncryptionCAFile(SCryptData* c, const char* caFile) {
  if (!c) return xErrorTxt("xSetEncryptionCAFile: cryptData is not valid.");
  if (!CopyText(c->caFile, caFile))
    return xErrorTxt("xSetEncryptionCAFile: Unable to allocate memory.");
  return 1;
}

XLONG xSetEncryption(SCryptData* c, const char* privateKeyFile, const char* certificateFile,
                     XLONG server) {
  if (!c) return xErrorTxt("xSetEncryption: cryptData is not valid.");
  // Set before the checks, so the record counts as encrypted even when setup fails below.
  c->encryption = 1;
  if (privateKeyFile) {
    if (!server)
      return xErrorTxt(
          "xSetEncryption: This is a client but there is a private key passed to it anyway.");
    if (!CopyText(c->privateKeyFile, privateKeyFile))
      return xErrorTxt("xSetEncryption: Unable to allocate memory.");
  } else if (server) {
    return xErrorTxt("xSetEncryption: This is a server but there is no private key passed to it.");
  }
  if (certificateFile) {
    if (!server)
      return xErrorTxt(
          "xSetEncryption: This is a client but there is a certificate passed to it anyway.");
    if (!CopyText(c->certificateFile, certificateFile))
      return xErrorTxt("xSetEncryption: Unable to allocate memory.");
  } else if (server) {
    return xErrorTxt("xSetEncryption: This is a server but there is no certificate passed to it.");
  }
  if (!server && !c->caFile)
    return xErrorTxt(
        "xSetEncryption: This is a client but there is no CA file to verify the server with.");
  InitLibraryOnce();
  ERR_clear_error();
  const SSL_METHOD* method = server ? TLS_server_method() : TLS_client_method();
  if (!method)
    return xErrorf("xSetEncryption: method selection failed, SSLv23_*_method failed. (%s)",
                   xGetSSLErrorText());
  // A record set up again (a reconnect) gets a fresh context.
  xTlsFree(c);
  c->sslContext = SSL_CTX_new(method);
  if (!c->sslContext)
    return xErrorf("xSetEncryption: Unable to set encrypted mode, SSL_CTX_new failed. (%s)",
                   xGetSSLErrorText());
  SSL_CTX* ctx = c->sslContext;
  // Handshakes offering only versions below TLS 1.2 fail.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Writes are retried from wherever the send buffer now stands and report partial counts.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!server) {
    if (SSL_CTX_load_verify_locations(ctx, c->caFile, nullptr) != 1)
      return xErrorf(
          "xSetEncryption: Unable to load the CA file, SSL_CTX_load_verify_locations failed. "
          "(%s)",
          xGetSSLErrorText());
    // With SSL_VERIFY_PEER, a server certificate that does not chain to the CA file aborts the
    // handshake; Reason later reads why through SSL_get_verify_result.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    return 1;
  }
  // A server loads its certificate, then its key, then checks that the two belong together; any
  // failure returns with the library's text.
  if (SSL_CTX_use_certificate_file(ctx, c->certificateFile, SSL_FILETYPE_PEM) != 1)
    return xErrorf(
        "xSetEncryption: Unable to set certificate to use, SSL_CTX_use_certificate_file failed. "
        "(%s)",
        xGetSSLErrorText());
  if (SSL_CTX_use_PrivateKey_file(ctx, c->privateKeyFile, SSL_FILETYPE_PEM) != 1)
    return xErrorf(
        "xSetEncryption: Unable to set private key to use, SSL_CTX_use_PrivateKey_file failed. "
        "(%s)",
        xGetSSLErrorText());
  if (SSL_CTX_check_private_key(ctx) != 1)
    return xErrorf(
        "xSetEncryption: Private key check failed, SSL_CTX_check_private_key failed. (%s)",
        xGetSSLErrorText());
  return 1;
}

XLONG xSetClientEncryption(SCryptData* c) { return xSetEncryption(c, nullptr, nullptr, 0); }

XLONG xSetServerEncryption(SCryptData* c, const char* privateKeyFile, const char* certificateFile) {
  return xSetEncryption(c, privateKeyFile, certificateFile, 1);
}

// The clone gets its own context, rebuilt from the same files, rather than sharing the source's.
// It is a server exactly when the source holds a private key. The host and any connection are not
// carried over.
XLONG xCloneEncryption(SCryptData* source, SCryptData*& clone) {
  if (!source) return xErrorTxt("xCloneEncryption: Unable to clone encryption, indata is NULL.");
  clone = new SCryptData{};
  if (!clone) return xErrorTxt("xCloneEncryption: Unable to allocate memory.");
  clone->handshakeTimeout = source->handshakeTimeout;
  if (!CopyText(clone->caFile, source->caFile))
    return xErrorTxt("xCloneEncryption: Unable to allocate memory.");
  if (!source->privateKeyFile) return xSetClientEncryption(clone);
  return xSetServerEncryption(clone, source->privateKeyFile, source->certificateFile);
}

// ---- Connections ----

XLONG xTlsNewConnection(XSOCKET sock, SCryptData* c, bool server, const char* failure) {
  ERR_clear_error();
  if (!c->sslContext) return xErrorf("%s (%s)", failure, "no SSL context");
  SSL* ssl = SSL_new(c->sslContext);
  if (!ssl) return RecordFailure(nullptr, SSL_ERROR_SSL, failure);
  SSL_free(c->sslConnection);
  c->sslConnection = ssl;
  SSL_set_fd(ssl, sock);
  if (server) {
    SSL_set_accept_state(ssl);
    return 1;
  }
  SSL_set_connect_state(ssl);
  const char* host = c->host ? c->host : "";
  in_addr ip;
  // A dotted IPv4 literal is checked against the certificate's IP entries. Any other host is
  // checked as a DNS name and also sent as SNI.
  const bool ok = inet_pton(AF_INET, host, &ip) == 1
                      ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host) == 1
                      : SSL_set1_host(ssl, host) == 1 && SSL_set_tlsext_host_name(ssl, host) == 1;
  if (!ok) return xErrorf("%s (%s)", failure, "cannot check the certificate against the host");
  return 1;
}

// Callers repeat this until it stops returning TLS_PENDING, waiting for socket readiness in
// between; errno is cleared so that a SYSCALL failure reports only this step's errno.
XLONG xTlsHandshakeStep(SCryptData* c, const char* failure) {
  ERR_clear_error();
  errno = 0;
  const int r = SSL_do_handshake(c->sslConnection);
  if (r == 1) return TLS_DONE;
  const int error = SSL_get_error(c->sslConnection, r);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return TLS_PENDING;
  RecordFailure(c->sslConnection, error, failure);
  return TLS_FAILED;
}

bool xTlsHandshaking(const SCryptData* c, XSOCKET sock, bool* wantWrite) {
  // Bound to this very socket: a connection left from an earlier link never counts.
  if (!xTlsOn(c) || !c->sslConnection || SSL_get_fd(c->sslConnection) != sock ||
      SSL_is_init_finished(c->sslConnection))
    return false;
  // Tells the caller whether to wait for the socket to become writable or readable before the next
  // step.
  if (wantWrite) *wantWrite = SSL_want_write(c->sslConnection);
  return true;
}

void xTlsShutdown(SCryptData* c) {
  // Only a finished handshake gets close_notify. The queue is cleared before and after, so neither
  // stale errors nor this shutdown's errors reach later calls.
  if (c && c->sslConnection && SSL_is_init_finished(c->sslConnection)) {
    ERR_clear_error();
    SSL_shutdown(c->sslConnection);
    ERR_clear_error();
  }
}

void xTlsFreeConnection(SCryptData* c) {
  SSL_free(c->sslConnection);
  c->sslConnection = nullptr;
}

// The connection is freed before its context.
void xTlsFree(SCryptData* c) {
  xTlsFreeConnection(c);
  SSL_CTX_free(c->sslContext);
  c->sslContext = nullptr;
}

XLONG xTlsWrite(SCryptData* c, const XUBYTE* data, XULONG size) {
  ERR_clear_error();
  errno = 0;
  return Io(
      c, SSL_write(c->sslConnection, data, static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size)),
      "xSocketHandler: SSL_write failed.");
}

XLONG xTlsRead(SCryptData* c, XUBYTE* data, XULONG size) {
  ERR_clear_error();
  errno = 0;
  return Io(
      c, SSL_read(c->sslConnection, data, static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size)),
      "xSocketHandler: SSL_read failed.");
}
