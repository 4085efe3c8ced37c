#pragma once
// Texts through comm objects and nodes, for the comm tests and their peer program.
#include <string>

#include "corvex/testing.h"

// The oldest raw data of a comm object as text; empty when none.
inline std::string RawText(CCommBase& comm) {
  XUBYTE* data = nullptr;
  XULONG size = 0;
  if (!comm.RecvRawData(data, size)) return "";
  std::string s(reinterpret_cast<char*>(data), size);
  delete[] data;
  return s;
}

// Sends one item "Say = <text>" from `node`.
inline bool Say(CCommNode& node, const char* text) {
  return node.SendInit() && node.SendDocument().NewItem("Say", KSTRING, text, KEND) &&
         node.SendKCBLPacket();
}

// The text of the next packet waiting at `node` ("?" when it says nothing); empty when none.
inline std::string Said(CCommNode& node) {
  if (!node.IsDataAvailable() || !node.RecvKCBLPacket()) return "";
  CKCBL& doc = node.RecvDocument();
  doc.MainChunk();
  std::string s = doc.FindItem("Say") && doc.GetString(0) ? doc.GetString(0) : "?";
  node.RecvKCBLFree();
  return s;
}
