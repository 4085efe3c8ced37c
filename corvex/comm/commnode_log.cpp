// The node's traffic log: one entry per event, appended to a file created 0600, with the
// payload's secrets masked as in the comm objects' log.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "corvex/comm/commmask_internal.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/timing.h"
#include "corvex/platform/dbfile.h"

namespace {

// Each entry opens and closes with two of these rules, so entries stand apart in the file.
const char kRule[] = "\n---------------------------------------\n";

const char* TypeName(XULONG type) {
  switch (type) {
    case CNODE_ANY:
      return "ANY";
    case CNODE_SERVER:
      return "SERVER";
    case CNODE_CLIENT:
      return "CLIENT";
    // Any value other than the three known types is written as ERROR.
    default:
      return "ERROR";
  }
}

}  // namespace

void CCommNode::LogFileRead(const void* data, XULONG size) {
  LogFileWriteData("\n>READ< ", data, size);
}

void CCommNode::LogFileWrite(const void* data, XULONG size) {
  LogFileWriteData("\n>WRITE< ", data, size);
}

void CCommNode::LogFileInit() { LogFileWriteData("\n>INIT< ", nullptr, 0); }

void CCommNode::LogFileExit() { LogFileWriteData("\n>EXIT< ", nullptr, 0); }

void CCommNode::LogFileWriteNodeType(std::string& entry) const {
  entry += "  | Node type: ";
  entry += TypeName(nodeType);
}

XLONG CCommNode::LogFileWriteData(const char* tag, const void* data, XULONG size) {
  // Logging switched off counts as success; only a missing file name, as after ExitCommNode, is a
  // failure.
  if (!logOn) return 1;
  if (!logFileName)
    return Fail("CCommNode::LogFileWriteData:not a valid logfile name (logFileName == NULL)");
  std::string r = kRule;
  r += kRule;
  r += tag;
  r += "  | Object name: ";
  r += objName ? objName : "No objectname is available";
  r += "  | Node name: ";
  r += name ? name : "No nodename is available";
  char line[160];
  snprintf(line, sizeof(line), "  | Node id: %" PRIu32, id);
  r += line;
  LogFileWriteNodeType(r);
  snprintf(line, sizeof(line), "\n\nTimestamp: %" PRIu32 "  |   Address: %" PRIuPTR "\n",
           xGetTime(), reinterpret_cast<XUPTR>(this));
  r += line;
  // Only entries with data get a payload section; INIT, EXIT and DENY pass null. Payloads go
  // through xCommMaskPayload, so the values of secret KCBL items are written masked.
  if (data) {
    r += "\n-\n";
    r += xCommMaskPayload(static_cast<const XUBYTE*>(data), size);
    r += "\n-\n";
  }
  r += kRule;
  r += kRule;
  xPlatformAppendPrivate(logFileName, r.data(), r.size());
  // Returns 1 whatever the append did, and the READ and WRITE loggers ignore the result.
  return 1;
}
