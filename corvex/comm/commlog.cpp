// The comm objects' log file. Payloads are KCBL text (node data, raw requests); the values of
// items and chunks that carry secrets are written as "xxxxx", and the file is created 0600.
#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commmask_internal.h"
#include "corvex/core/byteorder.h"
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/timing.h"
#include "corvex/platform/dbfile.h"

namespace {

const char kMask[] = "xxxxx";
const char kStars[] = "********************************************\n";  // 44

// Requests with a password among their values, whose keywords do not say so.
const char* const kSecretRequests[] = {"Login", "UsernameCheck", "SetUserInfo"};

std::vector<std::string>& OwnerSecrets() {
  static std::vector<std::string> keywords;
  return keywords;
}

bool ContainsNoCase(const char* text, const char* word) {
  const size_t n = strlen(word);
  for (const char* p = text; *p; p++)
    if (strncasecmp(p, word, n) == 0) return true;
  return false;
}

bool IsSecretKeyword(const char* keyword) {
  if (!keyword) return false;
  if (ContainsNoCase(keyword, "pass")) return true;
  for (const char* k : kSecretRequests)
    if (strcasecmp(keyword, k) == 0) return true;
  for (const std::string& k : OwnerSecrets())
    if (strcasecmp(keyword, k.c_str()) == 0) return true;
  return false;
}

// Whether any secret keyword stands anywhere in the bytes (for text that is not KCBL).
bool MentionsSecret(const std::string& bytes) {
  const char* text = bytes.c_str();  // stops at a NUL: the rest is looked at on its own
  for (size_t at = 0; at < bytes.size(); at += strlen(text + at) + 1) {
    const char* part = text + at;
    if (ContainsNoCase(part, "pass")) return true;
    for (const char* k : kSecretRequests)
      if (ContainsNoCase(part, k)) return true;
    for (const std::string& k : OwnerSecrets())
      if (ContainsNoCase(part, k.c_str())) return true;
  }
  return false;
}

// Writes the current item's values from index `from` on as the mask.
void MaskValues(CKCBL& doc, XLONG from) {
  const XLONG n = doc.GetNumStrings();
  if (n <= from) return;
  std::vector<TKCBLArg> list(static_cast<size_t>(n) + 1);
  for (XLONG i = 0; i < n; i++) {
    list[i].tag = KSTRING.number;
    list[i].count = 0;
    list[i].s = i < from ? doc.GetString(i) : kMask;
  }
  list.back().tag = KEND.number;
  list.back().count = 0;
  doc.ReplaceValuesList(list.data());
}

// Masks every value of every secret item of the current chunk and its sub-chunks. A chunk named
// by a secret keyword (its first value) keeps that name and has everything else masked, its
// sub-chunks' names included; `all` says the current chunk is inside one.
bool MaskChunk(CKCBL& doc, bool all) {
  bool masked = false;
  for (XLONG ok = doc.FirstItem(); ok; ok = doc.NextItem(0)) {
    if (doc.ItemType() == 2) {
      const bool secret = all || IsSecretKeyword(doc.GetString(0));
      if (secret) MaskValues(doc, all ? 0 : 1);
      if (doc.EnterChunk()) {
        masked |= MaskChunk(doc, secret);
        doc.ExitChunk();
      }
      masked |= secret;
      continue;
    }
    if (!all && !IsSecretKeyword(doc.GetKeyword())) continue;
    MaskValues(doc, 0);
    masked = true;
  }
  return masked;
}

XULONG Field(const XUBYTE* p) {
  XULONG v;
  memcpy(&v, p, 4);
  return XULONG_FromStdToProc(v);
}

// The length of the frame header in front of the payload when `data` is one whole frame, else 0.
// Looked at quietly: a caption's data need not be a frame, and that is no error.
size_t FrameHeaderLength(const XUBYTE* data, size_t size) {
  if (size < SXPacket::HEADER_SIZE || memcmp(data, "PCKT", 4) != 0 || Field(data + 8) != size)
    return 0;
  if (data[4] == PACKET_TYPE_RAW) return SXPacket::HEADER_SIZE;
  if (data[4] < PACKET_TYPE_CNODE || data[4] > PACKET_TYPE_CNODEUNREG ||
      size < SXPacketCNode::NODE_HEADER_SIZE)
    return 0;
  const XULONGLONG header = Field(data + 24) + XULONGLONG{SXPacketCNode::NODE_HEADER_SIZE};
  return header <= size ? static_cast<size_t>(header) : 0;
}

// Appends a record's data section: a whole frame keeps its header as it is and has its payload
// masked; any other data is masked as a whole. A data record ends the bytes with a line end, a
// route record does not.
void AppendData(std::string& record, const void* data, XULONG size, bool lineEnd) {
  const XUBYTE* bytes = static_cast<const XUBYTE*>(data);
  const size_t header = FrameHeaderLength(bytes, size);
  record += "*********\n";
  record.append(reinterpret_cast<const char*>(bytes), header);
  record += xCommMaskPayload(bytes + header, size - header);
  if (lineEnd) record += "\n";
  record += "*********\n";
}

}  // namespace

std::string xCommMaskPayload(const XUBYTE* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) return bytes;
  CKCBL doc;
  if (!doc.Import(bytes.data(), static_cast<XLONG>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size))) {
    if (MentionsSecret(bytes)) return "(not shown: a secret may stand in text that is not KCBL)";
    return bytes;
  }
  doc.MainChunk();
  if (!MaskChunk(doc, false)) return bytes;
  XLONG length = 0;
  doc.MainChunk();
  if (!doc.ExportSize(&length) || length < 0) return "(not shown)";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (!doc.Export(text.data(), length + 1, &length, 0)) return "(not shown)";
  text.resize(static_cast<size_t>(length));
  return text;
}

XLONG CommAddSecretKeyword(const char* keyword) {
  if (!keyword || !*keyword) return 0;
  OwnerSecrets().emplace_back(keyword);
  return 1;
}

void CCommBase::LogData(const char* caption, const void* data, XULONG size) {
  if (logOn != 1 || !logFileName) return;
  std::string r = kStars;
  r += kStars;
  r += caption ? caption : "";
  r += " | Object name: ";
  r += objName ? objName : "No object name";
  r += " | Class name: ";
  if (objName) r += GetClassName();
  char line[96];
  snprintf(line, sizeof(line), "\nTimestamp: %" PRIu32 "  |  Address: %" PRIuPTR "\n", xGetTime(),
           reinterpret_cast<XUPTR>(this));
  r += line;
  if (data) AppendData(r, data, size, true);
  r += kStars;
  r += kStars;
  r += "\n";
  xPlatformAppendPrivate(logFileName, r.data(), r.size());
}

void CCommBase::LogRoute(CCommBase* source, const char* caption, const void* data, XULONG size) {
  if (logOn != 1 || !logFileName) return;
  std::string r = kStars;
  r += kStars;
  r += caption ? caption : "";
  const char* from = source->GetObjName();
  r += "From object: ";
  r += objName && from ? from : "No object name";
  if (objName) {
    r += "From class: ";
    r += source->GetClassName();
  }
  r += "To object(this): ";
  r += objName ? objName : "No object name";
  if (objName) {
    r += "To class(this): ";
    r += GetClassName();
  }
  if (data) AppendData(r, data, size, false);
  r += kStars;
  r += kStars;
  xPlatformAppendPrivate(logFileName, r.data(), r.size());
}
