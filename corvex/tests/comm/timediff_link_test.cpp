// The clock-offset exchange over a TCP link between two comm objects. The server node lives in a
// forked child behind a listener: in one process the two nodes, of one name and id, would reach
// each other through the in-process delivery before the link carried anything.
#include <sys/wait.h>
#include <unistd.h>

#include "corvex/tests/comm/comm_fixture.h"
#include "corvex/tests/comm/comm_objects_support.h"

namespace {

const char kName[] = "Table";
const char kSuffix[] = ":timeDiff";
constexpr XULONG kId = 7;
// The frames of both loops are paced as a game's are, so the client's limit of waiting calls
// spans seconds, not a burst of unpaced turns.
constexpr XLONG kFrameMs = 20;

template <class Side>
bool Named(Side& side) {
  side.SetId(kId);
  return side.SetName(kName, kSuffix) && side.Init(0);
}

// The child: a listener hands its one link to a remote client; the server node answers over it
// and the child ends when the link closes. Exit status 0 when the server finished.
int ServeTime(int portPipe) {
  SetMinimumFrameTime(kFrameMs);
  CTimeDiffServer server;
  if (!Named(server)) return 1;
  Accepted accepted;
  CCommRemoteServer listener;
  StartServer(listener, accepted);
  const XUWORD port = listener.GetLocalAddress().port;
  if (write(portPipe, &port, sizeof(port)) != sizeof(port)) return 2;
  close(portPipe);
  const XULONG start = xGetTime();
  while (accepted.clients.empty() && xGetTime() - start < 10000) listener.NonBlockedHandler();
  if (accepted.clients.empty()) return 3;
  while (accepted.clients[0]->IsConnected() && xGetTime() - start < 10000) {
    xHandler();
    if (!server.Handler()) return 4;
  }
  return server.GetState() == CTimeDiffServer::STATE_FINISHED ? 0 : 5;
}

class TimeDiffLinkTest : public CommBaseTest {};

TEST_F(TimeDiffLinkTest, ClientLearnsTheOffsetOverTcp) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    _exit(ServeTime(fds[1]));
  }
  close(fds[1]);
  XUWORD port = 0;
  ASSERT_EQ(read(fds[0], &port, sizeof(port)), static_cast<ssize_t>(sizeof(port)));
  close(fds[0]);

  SetMinimumFrameTime(kFrameMs);
  CTimeDiffClient client;
  ASSERT_TRUE(Named(client));
  {
    CCommRemoteClient link;
    Dial(link, port);
    // The exchange starts once the link is up and the server's node is announced on it.
    const char* node = client.GetName();
    ASSERT_TRUE(Turn(nullptr, {&link}, [&] {
      return link.IsConnected() &&
             link.HasOtherSideNode(node, static_cast<XULONG>(strlen(node)), kId, CNODE_CLIENT);
    })) << LastError();
    const XULONG before = xGetTime();
    ASSERT_TRUE(Turn(nullptr, {}, [&] {
      EXPECT_EQ(client.Handler(), 1) << (client.GetErrorMsg() ? client.GetErrorMsg() : "");
      return client.IsClientDone() == 1;
    }));
    const XULONG elapsed = xGetTime() - before;
    // "Done" is on its way; the link stays until it has left.
    ASSERT_TRUE(Turn(nullptr, {}, [&] { return link.IsFlushed() == 1; }));
    // Both processes read one system clock: the server's answer lies within the round trip, so
    // the server is ahead by at most the round trip (or level, counted as behind by 0).
    if (client.GetSign() == CTimeDiffClient::SIGN_SERVER_AHEAD) {
      EXPECT_GE(client.GetOffset(), 1u);
      EXPECT_LE(client.GetOffset(), elapsed);
    } else {
      EXPECT_EQ(client.GetSign(), CTimeDiffClient::SIGN_SERVER_BEHIND);
      EXPECT_EQ(client.GetOffset(), 0u);
    }
    EXPECT_LE(client.GetTimeDiff(client.GetServerTime()), elapsed + 1000);
    EXPECT_EQ(link.Disconnect(), 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
