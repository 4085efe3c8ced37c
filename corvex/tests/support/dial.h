#pragma once
// A raw link to a listener on this machine, connected: the tests' side of a stand-in peer.
#include <gtest/gtest.h>

#include <memory>

#include "corvex/comm/commserver.h"

inline std::unique_ptr<CCommRemoteClient> DialLoopback(XUWORD port) {
  auto link = std::make_unique<CCommRemoteClient>();
  EXPECT_EQ(link->Startup(), 1);
  link->SetPacketTypes(1, 1);
  link->SetRemoteLocation("127.0.0.1", port);
  EXPECT_EQ(link->Connect(), 1) << link->GetErrorMessage();
  for (int i = 0; i < 1000 && !link->IsConnected(); i++) link->NonBlockedConnectHandler();
  EXPECT_EQ(link->IsConnected(), 1);
  return link;
}
