// Writing KCBL text: one line per item, a "}" line after each chunk, values bare where the reader
// takes them back unchanged and quoted (and split at the maximum line length) otherwise.
#include <cstdint>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/kcbl/kcbl_internal.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"

// Where the text goes: a caller's buffer (never written past `cap`), nothing (counting only), or
// a line buffer that grows and goes to a file after each line.
struct TKCBLSink {
  ~TKCBLSink() {
    if (grows && buf) XFREE(buf);
  }
  char* buf = nullptr;
  size_t cap = 0;
  size_t len = 0;
  size_t column = 0;  // characters since the last line break
  bool grows = false;
  bool failed = false;
  CFileBase* file = nullptr;

  void Put(const char* s, size_t n) {
    column += n;
    if (buf || grows) {
      if (cap - len < n && !Make(n)) return;
      xMemcpy(buf + len, s, n);
    }
    len += n;
  }
  void Put(char c) { Put(&c, 1); }
  void Blanks(size_t n) {
    static const char kBlanks[] = "                                ";
    for (; n > sizeof(kBlanks) - 1; n -= sizeof(kBlanks) - 1) Put(kBlanks, sizeof(kBlanks) - 1);
    Put(kBlanks, n);
  }
  void NewLine() {
    Put('\n');
    column = 0;
  }
  bool Make(size_t n);
  // The end of a line: a file takes the line and the buffer starts again.
  bool EndLine() {
    if (failed || !file) return !failed;
    if (len > UINT32_MAX || !file->Write(buf, static_cast<XULONG>(len))) failed = true;
    len = 0;
    return !failed;
  }
};

bool TKCBLSink::Make(size_t n) {
  if (!grows || n > SIZE_MAX / 4 - len) {
    failed = true;
    return false;
  }
  // Room for the line and some more; a line that keeps growing doubles the buffer.
  const size_t want = len + n + 200 > cap * 2 ? len + n + 200 : cap * 2;
  char* grown = static_cast<char*>(XALLOC(want));
  if (!grown) {
    failed = true;
    return false;
  }
  xMemcpy(grown, buf, len);
  if (buf) XFREE(buf);
  buf = grown;
  cap = want;
  return true;
}

namespace {

constexpr size_t kIndent = 4;
constexpr char kTooDeep[] = "CKCBL::NewItem: chunks nested deeper than 256 levels";

// Bytes a bare value may hold: printable, and nothing the reader splits or drops at.
struct TBareTable {
  bool bare[256] = {};
  constexpr TBareTable() {
    for (int c = 33; c <= 126; c++) bare[c] = true;
    for (unsigned char c : {'=', ',', '{', '}', '"', ';'}) bare[c] = false;
  }
};
constexpr TBareTable kBare;

bool IsBare(const TKCBLValue& v) {
  if (!v.length) return false;
  for (XULONG i = 0; i < v.length; i++)
    if (!kBare.bare[static_cast<unsigned char>(v.text[i])]) return false;
  return true;
}

// The escaped form of one byte inside quotes; its length.
size_t Escape(char c, char out[2]) {
  char e = 0;
  switch (c) {
    case '\t':
      e = 't';
      break;
    case '\n':
      e = 'n';
      break;
    case '\r':
      e = 'r';
      break;
    case '"':
      e = '"';
      break;
    case '\\':
      e = '\\';
      break;
    default:
      out[0] = c;
      return 1;
  }
  out[0] = '\\';
  out[1] = e;
  return 2;
}

// A quoted value; past the line length it closes the quote and goes on in a new quote on the
// next line, indented to `resume` (the reader joins the parts).
void PutQuoted(TKCBLSink* s, const TKCBLValue& v, size_t max, size_t resume, bool split) {
  s->Put('"');
  bool started = false;
  for (XULONG i = 0; i < v.length; i++) {
    char e[2];
    const size_t n = Escape(v.text[i], e);
    if (split && started && s->column + n > max - 2) {
      s->Put('"');
      s->NewLine();
      s->Blanks(resume);
      s->Put('"');
      started = false;
    }
    s->Put(e, n);
    started = true;
  }
  s->Put('"');
}

void PutArray(TKCBLSink* s, const TKCBLValue& v) {
  s->Put("{ ", 2);
  const char* element = v.text;
  for (XULONG k = 0; k < v.count; k++) {
    const size_t n = xStrlen(element);
    if (k) s->Put(", ", 2);
    s->Put(element, n);
    element += n + 1;
  }
  s->Put('}');
}

bool IsRawItem(const TKCBLKeyword* r) { return xStrcmp(r->keyword, "[") == 0; }

// One item's line (and a raw-data item's block) at chunk depth `depth`.
bool PutItem(TKCBLSink* s, const TKCBLKeyword* r, size_t depth, size_t maxLine) {
  const bool raw = IsRawItem(r);
  const XLONG n = r->numStrings;
  if (raw &&
      (n < 2 || r->values[n - 2].kind != KCBL_VALUE_PLAIN || !KcblIsRawTag(r->values[n - 2].text)))
    return xErrorTxt(kKcblRawMalformed);
  const XLONG onLine = raw ? n - 1 : n;
  const size_t keyLength = xStrlen(r->keyword);
  const size_t max = maxLine > keyLength + 6 ? maxLine : keyLength + 6;
  const size_t resume = depth * kIndent + keyLength + 3;
  s->Blanks(depth * kIndent);
  s->Put(r->keyword, keyLength);
  if (onLine > 0 && r->values[0].kind != KCBL_VALUE_COMMENT) s->Put(" = ", 3);
  for (XLONG i = 0; i < onLine; i++) {
    const TKCBLValue& v = r->values[i];
    if (v.kind == KCBL_VALUE_COMMENT) {
      if (i + 1 < onLine)
        s->Put(", \t\t", 4);
      else
        s->Put("\t\t", 2);
      s->Put(v.text, v.length);
      if (i + 1 < onLine) {
        s->NewLine();
        s->Put('\t');
      }
      continue;
    }
    if (i > 0 && r->values[i - 1].kind != KCBL_VALUE_COMMENT) s->Put(", ", 2);
    if (v.kind == KCBL_VALUE_ARRAY)
      PutArray(s, v);
    else if (IsBare(v) && v.length <= max && s->column <= max - v.length)
      s->Put(v.text, v.length);
    else  // a raw-data header must stay on its line, or the raw text would join it
      PutQuoted(s, v, max, resume, !(raw && i == onLine - 1));
  }
  s->NewLine();
  if (raw) {
    const TKCBLValue& text = r->values[n - 1];
    s->Put(text.text, text.length);
    if (text.length && text.text[text.length - 1] != '\n' && text.text[text.length - 1] != '\r')
      s->NewLine();
    s->Blanks(depth > 1 ? (depth - 1) * kIndent : 0);
    s->Put(']');
    s->NewLine();
  }
  return true;
}

void PutChunkEnd(TKCBLSink* s, size_t depth) {
  s->Blanks(depth * kIndent);
  s->Put('}');
  s->NewLine();
}

}  // namespace

// Walks the document depth-first without recursion. Every list's cursor is saved on entry and
// restored on leaving, so the document's position is as it was.
XLONG CKCBL::Write(TKCBLSink* s) {
  TKCBLChunk* c = &mainChunk;
  size_t depth = 0;
  c->list.Push();
  c->list.First();
  c->list.Next();
  for (;;) {
    if (s->failed || s->len > INT32_MAX - 1) break;
    if (c->list.Exists()) {
      const TKCBLKeyword* r = static_cast<const TKCBLKeyword*>(c->list.Get());
      if (!PutItem(s, r, depth, static_cast<size_t>(maxLineLength)) || !s->EndLine()) break;
      if (r->chunk) {
        c = r->chunk;
        depth++;
        c->list.Push();
        c->list.First();
      }
      c->list.Next();
      continue;
    }
    c->list.Pop();
    if (!c->parent) return 1;
    c = c->parent;
    depth--;
    PutChunkEnd(s, depth);
    if (!s->EndLine()) break;
    c->list.Next();
  }
  for (; c; c = c->parent) c->list.Pop();
  return 0;
}

XLONG CKCBL::Export(char* buffer, XLONG size, XLONG* length, XLONG sizeOnly) {
  XLONG ignored;
  if (!length) length = &ignored;
  *length = 0;
  const bool write = !sizeOnly;
  if (write && (!buffer || size < 1)) {
    *length = -1;
    return xErrorTxt("CKCBL::Export: no room for the text");
  }
  if (!initialised) {
    if (write) buffer[0] = 0;
    *length = 1;
    return 1;
  }
  TKCBLSink sink;
  if (write) {
    sink.buf = buffer;
    sink.cap = static_cast<size_t>(size);
  }
  const XLONG ok = Write(&sink);
  if (!ok || sink.failed || sink.len > INT32_MAX - 1 || (write && sink.len >= sink.cap)) {
    if (write) buffer[0] = 0;
    *length = -1;
    if (ok) xErrorTxt("CKCBL::Export: the text does not fit into the buffer, or passes 2 GB");
    return 0;
  }
  if (write) buffer[sink.len] = 0;
  *length = static_cast<XLONG>(sink.len);
  return 1;
}

XLONG CKCBL::Save(const char* name) {
  CFile file;
  if (!file.Open(name, XFILE_WRITE)) return 0;
  TKCBLSink sink;
  sink.grows = true;
  sink.file = &file;
  if (!Write(&sink) || !file.Flush()) return 0;
  file.Close();
  return 1;
}

CKCBLFileWriter::CKCBLFileWriter() : sink(new TKCBLSink), file(nullptr) { sink->grows = true; }

CKCBLFileWriter::~CKCBLFileWriter() {
  delete sink;
  delete file;
}

XLONG CKCBLFileWriter::Open(const char* name) {
  CFile* opened = new CFile;
  if (!opened->Open(name, XFILE_WRITE)) {
    delete opened;
    return 0;
  }
  delete file;
  file = opened;
  sink->file = file;
  sink->failed = false;
  sink->len = 0;
  depth = 0;
  return 1;
}

XLONG CKCBLFileWriter::NewItemList(const char* keyword, const TKCBLArg* list) {
  if (!keyword) return xErrorTxt("CKCBL::NewItem: no keyword given");
  const bool chunk = xStrcmp(keyword, "{") == 0;
  if (chunk && depth >= CKCBL::MAX_DEPTH) return xErrorTxt(kTooDeep);
  TKCBLKeyword* record = format.BuildRecord(keyword, list);
  if (!record) return 0;
  const bool ok = PutItem(sink, record, static_cast<size_t>(depth),
                          static_cast<size_t>(format.maxLineLength));
  KcblFreeRecord(record);
  if (!ok) return 0;
  sink->EndLine();
  if (chunk) depth++;
  return 1;
}

XLONG CKCBLFileWriter::ExitChunk() {
  if (depth == 0) return 0;
  depth--;
  PutChunkEnd(sink, static_cast<size_t>(depth));
  sink->EndLine();
  return 1;
}

XLONG CKCBLFileWriter::Close() {
  while (ExitChunk()) {
  }
  if (!file) return 0;
  const bool ok = !sink->failed && file->Flush();
  file->Close();
  delete file;
  file = nullptr;
  sink->file = nullptr;
  return ok ? 1 : 0;
}
