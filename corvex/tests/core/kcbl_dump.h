#pragma once
// Dumps of a KCBL document's tree, made through the document's own cursor walk.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corvex/testing.h"
#include "corvex/tests/support/output.h"

// Calls `item(depth, record)` for every item, depth-first, through the cursor interface.
template <class F>
void KcblWalk(CKCBL& k, F item) {
  k.MainChunk();
  k.FirstItem();
  int depth = 0;
  for (;;) {
    if (k.ItemExists()) {
      item(depth, *k.GetCurKeyword());
      if (k.ItemType() == 2) {
        k.EnterChunk();
        depth++;
      } else {
        k.NextItem(0);
      }
      continue;
    }
    if (!k.ExitChunk()) break;
    depth--;
    k.NextItem(0);
  }
  k.MainChunk();
  k.FirstItem();
}

inline std::string KcblElements(const TKCBLValue& v, const char* sep,
                                std::string (*each)(const std::string&)) {
  std::string out;
  const char* e = v.text;
  for (XULONG i = 0; i < v.count; i++) {
    const std::string element(e);
    if (i) out += sep;
    out += each(element);
    e += element.size() + 1;
  }
  return out;
}

// Readable: one line per item, two blanks per depth, "keyword=v1|v2"; arrays as {a,b}; bytes
// outside printable ASCII as \xNN.
inline std::string KcblShow(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

inline std::string KcblDump(CKCBL& k) {
  std::string out;
  KcblWalk(k, [&](int depth, const TKCBLKeyword& r) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + KcblShow(r.keyword);
    for (XLONG i = 0; i < r.numStrings; i++) {
      const TKCBLValue& v = r.values[i];
      out += i ? "|" : "=";
      if (v.kind == KCBL_VALUE_ARRAY)
        out += "{" + KcblElements(v, ",", KcblShow) + "}";
      else
        out += KcblShow(v.text);
    }
    out += "\n";
  });
  return out;
}

inline std::string KcblHex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Exact: "<depth> <keyword hex>" and per value " P<hex>", " C<hex>" (comment) or
// " A<count>:<hex>:<hex>..." (array); the form the Python reference reader prints.
inline std::string KcblHexDump(CKCBL& k) {
  std::string out;
  KcblWalk(k, [&](int depth, const TKCBLKeyword& r) {
    out += std::to_string(depth) + " " + KcblHex(r.keyword);
    for (XLONG i = 0; i < r.numStrings; i++) {
      const TKCBLValue& v = r.values[i];
      if (v.kind == KCBL_VALUE_ARRAY)
        out +=
            " A" + std::to_string(v.count) + (v.count ? ":" : "") + KcblElements(v, ":", KcblHex);
      else
        out += (v.kind == KCBL_VALUE_COMMENT ? " C" : " P") + KcblHex(v.text);
    }
    out += "\n";
  });
  return out;
}

// The document's text, through ExportSize and Export.
inline std::string KcblText(CKCBL& k) {
  XLONG size = 0;
  if (!k.ExportSize(&size) || size < 0) return "<ExportSize failed>";
  std::string buffer(static_cast<size_t>(size) + 1, '\0');
  XLONG length = 0;
  if (!k.Export(buffer.data(), size + 1, &length, 0)) return "<Export failed>";
  // An empty document reports length 1 (its NUL); no text holds a NUL.
  return std::string(buffer.c_str());
}

// The tree of each file as the Python reference reader (kcbl_reference.py, written from the text
// rules alone) sees it, in KcblHexDump's form. On failure fewer dumps than files come back and
// `error` holds what the reader printed.
inline std::vector<std::string> KcblReferenceDumps(const std::vector<std::string>& files,
                                                   std::string* error) {
  std::vector<std::string> dumps;
  const char* src = std::getenv("CORVEX_TEST_SRC");
  if (!src) {
    *error = "CORVEX_TEST_SRC is not set";
    return dumps;
  }
  std::string command =
      std::string("/usr/bin/python3 ") + src + "/corvex/tests/core/kcbl_reference.py";
  for (const std::string& f : files) command += " " + f;
  int status;
  const std::string output = Output(command, &status);
  if (status == -1) {
    *error = "cannot start " + command;
    return dumps;
  }
  if (status != 0) {
    *error = output.substr(0, 2000);
    return dumps;
  }
  for (size_t at = 0, end; (end = output.find("==\n", at)) != std::string::npos; at = end + 3)
    dumps.push_back(output.substr(at, end - at));
  return dumps;
}
