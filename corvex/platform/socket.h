#pragma once
// TCP links for the comm objects: IPv4 sockets driven without blocking the frame loop, with
// optional TLS through OpenSSL. Results are 1 (success) or 0 with the error recorded; failures
// report the socket error codes and texts of the WinSock table the comm layer was written for.
#include "corvex/core/types.h"

struct ssl_ctx_st;
struct ssl_st;

typedef int XSOCKET;
constexpr XSOCKET INVALID_SOCKET = -1;

// The address of one end: IPv4 address in network order, port in host order.
struct TSockAddr {
  XULONG address;
  XUWORD port;
};

// Encryption record of one link; all zero means plain. Paths and the host are owned copies.
struct CORVEX_API SCryptData {
  XLONG encryption;
  char* privateKeyFile;     // servers only
  char* certificateFile;    // servers only
  char* caFile;             // clients: the CA the server's certificate must chain to
  char* host;               // clients: the name or address dialled, checked against the cert
  XULONG handshakeTimeout;  // ms for connect and handshake; 0 = 15 s
  ssl_ctx_st* sslContext;
  ssl_st* sslConnection;
};

constexpr XULONG XSOCKET_DEFAULT_TIMEOUT = 15000;

// ---- Start and stop ----
CORVEX_API XLONG xStartupSockets(XULONG& started, XLONG withEncryption, SCryptData*& cryptData);
CORVEX_API XLONG xClosedownSockets(XULONG& started, SCryptData* cryptData);

// ---- Encryption set-up ----
CORVEX_API XLONG xSetEncryption(SCryptData* cryptData, const char* privateKeyFile,
                                const char* certificateFile, XLONG server);
CORVEX_API XLONG xSetClientEncryption(SCryptData* cryptData);
CORVEX_API XLONG xSetServerEncryption(SCryptData* cryptData, const char* privateKeyFile,
                                      const char* certificateFile);
// The CA file a client verifies servers against; kept across reconnects. Null clears it.
CORVEX_API XLONG xSetEncryptionCAFile(SCryptData* cryptData, const char* caFile);
CORVEX_API XLONG xCloneEncryption(SCryptData* source, SCryptData*& clone);
// Frees a record with its TLS state and texts; the pointer is cleared.
CORVEX_API void xFreeEncryption(SCryptData*& cryptData);

// ---- Names and addresses ----
CORVEX_API XULONG xSocketGetAddr(const char* host, SCryptData* cryptData);
CORVEX_API XULONG xGetLocalIp();
// The addresses of a connected socket's own end and of its peer; 0 with the socket error
// recorded.
CORVEX_API XLONG xGetSocketName(XSOCKET sock, TSockAddr& addr);
CORVEX_API XLONG xGetPeerName(XSOCKET sock, TSockAddr& addr);

// ---- Connecting ----
CORVEX_API XLONG xConnectSocket(const char* host, XUWORD port, XSOCKET& sock, TSockAddr& addr,
                                SCryptData* cryptData);
// The steps of a blocked connect (xBlockedConnectHandler of corvex/comm/connect.h). The first
// waits in poll, without turning frames, for the TCP connect of xConnectSocket and starts the
// TLS handshake; with timeout > 0 that is the deadline of the connect and the handshake, else the
// link's own time-out runs. 1 when the link is up or its handshake goes on.
CORVEX_API XLONG xConnectWaitTcp(XSOCKET& sock, XLONG& connected, XLONG timeout,
                                 SCryptData* cryptData);
// Then, turn by turn: one short wait for the handshake (at most 10 ms) and the step it allows.
// IDLE: nothing arrived, the caller turns a frame and asks again; STEPPED: ask again; DONE: the
// link is up (blocking) or there was no handshake; FAILED: the link is closed with its error.
enum : XLONG { XCONNECT_FAILED = 0, XCONNECT_DONE = 1, XCONNECT_STEPPED = 2, XCONNECT_IDLE = 3 };
CORVEX_API XLONG xConnectHandshakeTurn(XSOCKET& sock, XLONG& connected, SCryptData* cryptData);
CORVEX_API XLONG xNonBlockedConnectHandler(XSOCKET& sock, XLONG& connected, SCryptData* cryptData);
CORVEX_API XLONG xCheckConnectionUp(XSOCKET& sock, XLONG& connected, SCryptData* cryptData);
CORVEX_API XLONG xDisconnectSocket(XSOCKET& sock, XLONG& connected, SCryptData* cryptData);
CORVEX_API XLONG xCloseSocket(XSOCKET& sock, SCryptData* cryptData);

// ---- Listening and accepting ----
// bindAddress in network order; 0 listens on every address.
CORVEX_API XLONG xStartListenSocket(XUWORD port, XSOCKET& sock, TSockAddr& addr,
                                    SCryptData* cryptData, XULONG bindAddress = 0);
CORVEX_API XLONG xStopListenSocket(XSOCKET& sock, XLONG& listening, SCryptData* cryptData);
CORVEX_API XLONG xBlockedStartListenHandler(XSOCKET sock, XSOCKET acceptedSock, XLONG& listening,
                                            SCryptData* cryptData);
CORVEX_API XLONG xBlockedListenHandler(XSOCKET& sock, XSOCKET& acceptedSock, TSockAddr& addr,
                                       XLONG& listening, XLONG& accepted, SCryptData* cryptData);
CORVEX_API XLONG xNonBlockedListenHandler(XSOCKET& sock, XSOCKET& acceptedSock, TSockAddr& addr,
                                          XLONG& listening, XLONG& accepted, SCryptData* cryptData);
CORVEX_API XLONG xAcceptIncomingConnection(XSOCKET sock, XSOCKET& acceptedSock, TSockAddr& addr,
                                           SCryptData* cryptData);

// ---- Moving bytes ----
// One step: offer sendBuf[sent..sendTotal) once, read once into recvBuf[received..recvSize).
// 1 with connected 0 means the peer closed in order; 0 is a failure with its text.
CORVEX_API XLONG xSocketHandler(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf, XULONG& received,
                                XULONG recvSize, const XUBYTE* sendBuf, XULONG& sent,
                                XULONG sendTotal, SCryptData* cryptData);
CORVEX_API XLONG xBlockedHandler(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf, XULONG& received,
                                 XULONG recvSize, const XUBYTE* sendBuf, XULONG& sent,
                                 XULONG sendTotal, SCryptData* cryptData);
CORVEX_API XLONG xNonBlockedHandler(XSOCKET& sock, XLONG& connected, XUBYTE* recvBuf,
                                    XULONG& received, XULONG recvSize, const XUBYTE* sendBuf,
                                    XULONG& sent, XULONG sendTotal, SCryptData* cryptData);
CORVEX_API XLONG SetSocketBlockingMode(XSOCKET& sock, XLONG& connected, XLONG nonBlocking,
                                       SCryptData* cryptData);
CORVEX_API XLONG MakeSocketBlocking(XSOCKET& sock, XLONG& connected, SCryptData* cryptData);
CORVEX_API XLONG MakeSocketNonBlocking(XSOCKET& sock, XLONG& connected, SCryptData* cryptData);

// ---- Error codes and texts ----
CORVEX_API const char* xGetWinsockErrorText(XLONG code);
// The code of the last failed socket call of this thread.
CORVEX_API XLONG xGetLastSocketError();
// The socket error code for an errno value, or (negative) a getaddrinfo result.
CORVEX_API XLONG xMapSocketErrorCode(int systemCode);
CORVEX_API XLONG xSetSocketError();
CORVEX_API XLONG xSetSocketErrorCode(XLONG code);
CORVEX_API XLONG xIsWouldBlockError(XLONG code);
// The text of the oldest queued OpenSSL error (taken off the queue), or "" when none.
CORVEX_API const char* xGetSSLErrorText();
