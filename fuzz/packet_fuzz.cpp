// Splits an arbitrary frame and reads it through every node accessor, as the receive side and
// the plug-ins' packet callbacks do: no crash, overread or leak. Inputs whose size field claims
// more bytes than they hold are skipped: the transfer never passes such a frame on.
#include <cstdint>
#include <cstring>

#include "fuzz_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
  if (length < SXPacket::HEADER_SIZE) return 0;
  XULONG claimed;
  memcpy(&claimed, bytes + 8, 4);
  claimed = XULONG_FromStdToProc(claimed);
  if (claimed > length) return 0;
  // The frame in a block of exactly its own size, as the transfer hands it over.
  XUBYTE* block = new XUBYTE[claimed < SXPacket::HEADER_SIZE ? length : claimed];
  memcpy(block, bytes, claimed < SXPacket::HEADER_SIZE ? length : claimed);
  auto* frame = reinterpret_cast<SXPacketCNode*>(block);

  volatile XULONG sink = 0;
  XUBYTE type;
  XULONG id, nodeType, session, size;
  char* name;
  XUBYTE* data;
  if (ExtractPacket(frame, type, id, name, nodeType, session, data, size)) {
    for (XULONG i = 0; i < size; i++) sink = sink + data[i];
    if (name) sink = sink + static_cast<XULONG>(strlen(name));
    delete[] data;
  }
  XULONG v;
  XUBYTE* p;
  if (frame->GetPacketType(type)) sink = sink + type;
  if (frame->GetNodeId(v)) sink = sink + v;
  if (frame->GetNodeSessionIndex(v)) sink = sink + v;
  if (frame->GetNodeType(v)) sink = sink + v;
  if (frame->GetNodeNameSize(v)) sink = sink + v;
  if (frame->GetFullNodeHeaderSize(v) && frame->GetNodeDataPtr(p) && frame->GetPacketSize(size))
    for (XUBYTE* end = block + size; p < end; p++) sink = sink + *p;
  if (char* n = frame->GetNodeName()) sink = sink + static_cast<XULONG>(strlen(n));
  SXPacket* copy = nullptr;
  if (frame->ValidateHeader() && frame->MakeNewPacket(copy))
    delete[] reinterpret_cast<XUBYTE*>(copy);
  delete[] block;
  return 0;
}
