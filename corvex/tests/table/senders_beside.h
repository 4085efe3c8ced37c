#pragma once
// Scripted clients beside a client table in the same process.
#include "std/table/testing/table_harness.h"

// Their nodes are theirs; any other in-process sender is the table's own player `own`.
class CTestSendersBeside : public CTestSenders {
public:
  explicit CTestSendersBeside(XULONG own) : own(own) {}
  XULONG UserOf(const SPacketSource& source) override {
    const XULONG user = CTestSenders::UserOf(source);
    return user ? user : source.inProcess ? own : 0;
  }

private:
  XULONG own;
};
