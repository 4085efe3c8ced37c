#include <functional>
#include <string>

#include "corvex/tests/support/fixture.h"

namespace {

// Appends its name and the message id to a shared trace; an optional action runs inside.
class Listener : public CMsgSys {
public:
  Listener(std::string* trace, std::string name) : trace(trace), name(std::move(name)) {}
  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override {
    *trace += name + std::to_string(message) + " ";
    lastA = a;
    lastB = b;
    if (onMsg) onMsg(message);
    return 1;
  }
  std::string* trace;
  std::string name;
  XLONG lastA = 0, lastB = 0;
  std::function<void(XULONG)> onMsg;
};

}  // namespace

class MsgSysTest : public CorvexTest {
protected:
  XLONG Entries() { return glb->msgList ? glb->msgList->GetNumNodes() : 0; }
  std::string trace;
};

TEST_F(MsgSysTest, DescendingPriorityEarlierFirstAmongEquals) {
  Listener low(&trace, "low"), first(&trace, "first"), later(&trace, "later");
  ASSERT_EQ(RegisterMsg(&low, 2, 5), 1);
  ASSERT_EQ(RegisterMsg(&first, 2, 10), 1);
  ASSERT_EQ(RegisterMsg(&later, 2, 10), 1);
  ASSERT_EQ(RegisterMsg(&later, 3, -104), 1);
  EXPECT_EQ(SendMsg(2, 7, -8), 1);
  EXPECT_EQ(trace, "first2 later2 low2 ");
  EXPECT_EQ(low.lastA, 7);
  EXPECT_EQ(low.lastB, -8);
  // The same registration twice stays one entry.
  EXPECT_EQ(RegisterMsg(&first, 2, 10), 1);
  EXPECT_EQ(Entries(), 4);
}

TEST_F(MsgSysTest, SendWithoutListenerGivesZero) {
  EXPECT_EQ(SendMsg(2, 0, 0), 0);
  Listener l(&trace, "l");
  RegisterMsg(&l, 3, 0);
  EXPECT_EQ(SendMsg(2, 0, 0), 0);
  EXPECT_EQ(trace, "");
}

TEST_F(MsgSysTest, UnRegisterByPriorityAnyPriorityAndAll) {
  Listener a(&trace, "a"), b(&trace, "b");
  RegisterMsg(&a, 2, 1);
  RegisterMsg(&a, 2, 5);
  RegisterMsg(&a, 3, 0);
  RegisterMsg(&b, 2, 0);
  UnRegisterMsg(&a, 2, 4);  // no such priority
  EXPECT_EQ(Entries(), 4);
  UnRegisterMsg(&a, 2, 1);
  SendMsg(2, 0, 0);
  EXPECT_EQ(trace, "a2 b2 ");
  UnRegisterMsg(&a, 2, -1);
  EXPECT_EQ(Entries(), 2);
  // a's remaining entry is the first of the list.
  RegisterMsg(&a, 4, 9);
  UnRegisterMsgAll(&a);
  EXPECT_EQ(Entries(), 1);
  trace.clear();
  SendMsg(2, 0, 0);
  SendMsg(3, 0, 0);
  EXPECT_EQ(trace, "b2 ");
}

// A window destroyed while drawing: the listener removes itself and the next one, both objects
// die inside the send, and the next one is not called.
TEST_F(MsgSysTest, ListenerDestroyingItselfAndNextDuringSend) {
  Listener* self = new Listener(&trace, "self");
  Listener* next = new Listener(&trace, "next");
  Listener last(&trace, "last");
  RegisterMsg(self, 2, 10);
  RegisterMsg(next, 2, 5);
  RegisterMsg(&last, 2, 0);
  self->onMsg = [&](XULONG) {
    delete next;
    next = nullptr;
    delete self;
  };
  EXPECT_EQ(SendMsg(2, 0, 0), 1);
  EXPECT_EQ(trace, "self2 last2 ");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(MsgSysTest, ListenerAddedDuringSendCountsFromNextSend) {
  Listener a(&trace, "a"), b(&trace, "b");
  RegisterMsg(&a, 2, 10);
  a.onMsg = [&](XULONG) { RegisterMsg(&b, 2, 0); };
  SendMsg(2, 0, 0);
  EXPECT_EQ(trace, "a2 ");
  SendMsg(2, 0, 0);
  EXPECT_EQ(trace, "a2 a2 b2 ");
}

TEST_F(MsgSysTest, NestedSendWithRemovalInside) {
  Listener a(&trace, "a"), b(&trace, "b"), c(&trace, "c");
  RegisterMsg(&a, 2, 10);
  RegisterMsg(&b, 2, 5);
  RegisterMsg(&c, 3, 0);
  RegisterMsg(&b, 3, 1);
  a.onMsg = [&](XULONG) {
    SendMsg(3, 0, 0);
    UnRegisterMsg(&c, 3, -1);
    // Removed during the outer send: gone for a send nested in it, too.
    EXPECT_EQ(SendMsg(3, 0, 0), 1);
  };
  SendMsg(2, 0, 0);
  EXPECT_EQ(trace, "a2 b3 c3 b3 b2 ");
  // Swept after the outermost send.
  EXPECT_EQ(Entries(), 3);
}
