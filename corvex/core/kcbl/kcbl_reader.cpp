// Reading KCBL text: one item per line, with continued lines, quoted strings, arrays, trailing
// comments, chunks and raw-data blocks. The text comes from files and from the network, so every
// path is bounded by the end of the text and the nesting depth.
#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/kcbl/kcbl_bounded.h"
#include "corvex/core/kcbl/kcbl_internal.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/reserve.h"

namespace {

constexpr char kBinary[] = "Binary/corrupt data detected while trying to add it to a kbcl list";
constexpr char kNoQuoteEnd[] = "Missing terminating \" in string";
constexpr char kRawBinary[] = "Binary data detected in a rawdata ascii chunk";
constexpr char kTooDeep[] = "CKCBL::Import: chunks nested deeper than 256 levels";
constexpr char kTooMany[] = "CKCBL::Import: the text holds more items than allowed";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsPrintable(char c) { return c >= 32 && c <= 126; }

// A file's text read a block at a time, ahead of the reader, into one reserved range, so the
// reader's pointers stay where they are; the pages it has read past are given back. A long file
// never stands whole in memory beside the document made of it.
class CKCBLFileText {
public:
  CKCBLFileText() = default;
  ~CKCBLFileText() { xPlatformUnreserve(base, reserved); }
  CKCBLFileText(const CKCBLFileText&) = delete;
  CKCBLFileText& operator=(const CKCBLFileText&) = delete;

  // Opens the file and reserves room for it; false with the error recorded.
  bool Open(const char* name) {
    XULONG size = 0;
    if (!file.Open(name, XFILE_READ) || !file.GetSize(&size)) return false;
    if (size > INT32_MAX - 1) return xErrorTxt("CKCBL::Load: the file is too big");
    reserved = size;
    left = size;
    base = static_cast<char*>(xPlatformReserve(reserved));
    filled = base;
    dropped = base;
    return base != nullptr;
  }
  const char* Text() const { return base; }
  // Reads the next block; *end moves behind it. False at the end of the file, or when the read
  // fails (Failed).
  bool More(const char** end) {
    if (!left || failed) return false;
    const XULONG n = left < kBlock ? left : kBlock;
    if (!file.Read(filled, n)) {
      failed = true;
      return false;
    }
    filled += n;
    left -= n;
    *end = filled;
    return true;
  }
  // Nothing before `at` is read again.
  void Passed(const char* at) {
    if (at - dropped < static_cast<ptrdiff_t>(kBlock)) return;
    xPlatformDiscard(dropped, at);
    dropped = at;
  }
  bool Failed() const { return failed; }

private:
  static constexpr XULONG kBlock = 1 << 20;
  CFile file;
  char* base = nullptr;
  size_t reserved = 0;
  char* filled = nullptr;
  const char* dropped = nullptr;
  XULONG left = 0;
  bool failed = false;
};

class CKCBLReader {
public:
  CKCBLReader(const char* text, const char* end, TKCBLChunk* main, XLONG maxItems,
              CKCBLFileText* source = nullptr)
      : p(text), end(end), source(source), chunk(main), itemsLeft(maxItems) {}

  bool Run() {
    while (In(p)) {
      // Each line starts an item: what lies before it is never looked at again.
      if (source) source->Passed(p);
      if (!Line()) return false;
    }
    return true;
  }
  bool OverMaxItems() const { return over; }

private:
  bool Line();
  bool Item();
  bool Quoted();
  bool Comment(bool inKeyword, bool touched);
  bool Finish();
  bool RawBlock();
  bool RawFollows(bool inKeyword) const;
  bool Add(TKCBLChunk* sub);

  // Whether `at` is in the text: before `end` and before the first NUL. The NUL is found as the
  // reader comes to it, every byte being looked at in order, so a read that stops early (at the
  // item bound, say) never scans what follows. Text read from a file comes as the reader reaches
  // its end so far.
  bool In(const char* at) {
    if (at >= end && !(source && source->More(&end))) return false;
    if (*at) return true;
    end = at;
    source = nullptr;
    return false;
  }
  void SkipBlanks() {
    while (In(p) && IsBlank(*p)) p++;
  }
  void ToBreak() {
    while (In(p) && !IsBreak(*p)) p++;
  }
  // One optional CR, then one optional LF.
  void Break() {
    if (In(p) && *p == '\r') p++;
    if (In(p) && *p == '\n') p++;
  }
  const char* RestOfLine() {
    const char* start = p;
    ToBreak();
    b.Put(start, static_cast<size_t>(p - start));
    return start;
  }
  static bool Fail(const char* text) { return xErrorTxt(text); }

  const char* p;
  const char* end;  // brought forward to the first NUL once the reader comes to it
  CKCBLFileText* source;  // where more of the text comes from; null once it is all in
  TKCBLChunk* chunk;
  XLONG depth = 0;
  XLONG itemsLeft;  // 0: no bound
  bool over = false;
  CKCBLBuilder b;
};

bool CKCBLReader::Line() {
  SkipBlanks();
  if (In(p) && (*p == '}' || *p == ']')) {
    // A "}" in the main chunk has no parent to return to and is ignored, as is every "]".
    if (*p == '}' && chunk->parent) {
      chunk = chunk->parent;
      depth--;
    }
    ToBreak();
    Break();
    return true;
  }
  if (In(p) && *p == ';') {
    b.Begin();
    RestOfLine();
    b.Close();
    Break();
    return Add(nullptr);
  }
  return Item();
}

bool CKCBLReader::Item() {
  b.Begin();
  bool inKeyword = true;  // the first string is the keyword
  bool touched = false;   // the open value has text, quotes or braces
  XLONG braces = 0;       // open braces of an array
  char last = 0;          // last significant character outside quotes and comments
  while (In(p)) {
    const char c = *p;
    if (IsBreak(c)) {
      Break();
      if (last == ',') continue;
      if (!RawFollows(inKeyword)) {
        const char* q = p;
        while (In(q) && IsBlank(*q)) q++;
        if (In(q) && *q == '"') {
          p = q;
          continue;
        }
      }
      break;
    }
    if (IsBlank(c)) {
      p++;
    } else if (c == '"') {
      if (!Quoted()) return false;
      touched = true;
      last = c;
    } else if (c == ';') {
      if (last != ',') return Comment(inKeyword, touched);
      ToBreak();  // a comment right after a comma is dropped
    } else if (c == '=' || c == ',') {
      p++;
      last = c;
      if (braces) {
        b.EndElement();
      } else {
        b.Close(true);
        b.Open(KCBL_VALUE_PLAIN);
        inKeyword = false;
        touched = false;
      }
    } else if (c == '{' && !inKeyword) {
      p++;
      last = c;
      touched = true;
      // Braces nested in an array only group; their elements belong to the array.
      if (!braces && !b.IsArray()) b.MakeArray();
      braces++;
    } else if (c == '}' && braces) {
      p++;
      last = c;
      braces--;
    } else if (IsPrintable(c)) {
      b.Put(c);
      p++;
      last = c;
      touched = true;
    } else {
      return Fail(kBinary);
    }
  }
  b.Close(true);
  return Finish();
}

bool CKCBLReader::Quoted() {
  p++;
  while (In(p)) {
    char c = *p++;
    if (c == '"') return true;
    if (IsBreak(c)) break;
    if (c == '\\') {
      if (!In(p) || IsBreak(*p)) break;
      c = *p++;
      if (c == 'n')
        c = '\n';
      else if (c == 't')
        c = '\t';
      else if (c == 'r')
        c = '\r';
    }
    b.Put(c);
  }
  return Fail(kNoQuoteEnd);
}

// A trailing comment becomes a value of its own and ends the item.
bool CKCBLReader::Comment(bool inKeyword, bool touched) {
  if (inKeyword || touched)
    b.Close(true);
  else
    b.Cancel();  // the empty value opened by a "=" before the comment
  b.Open(KCBL_VALUE_COMMENT);
  RestOfLine();
  b.Close();
  Break();
  return Finish();
}

// A line that opens a raw-data block does not go on with a quoted line: that line is raw text.
bool CKCBLReader::RawFollows(bool inKeyword) const {
  if (inKeyword || b.Failed() || b.IsArray() || xStrcmp(b.Keyword(), "[") != 0) return false;
  size_t n;
  const char* text = b.OpenText(&n);
  return n >= kKcblRawTagLength && xMemcmp(text, kKcblRawTag, kKcblRawTagLength) == 0;
}

bool CKCBLReader::Finish() {
  if (b.Failed()) return xError(XERR_NOMEM);
  const char* keyword = b.Keyword();
  if (xStrcmp(keyword, "{") == 0) {
    if (depth >= CKCBL::MAX_DEPTH) return Fail(kTooDeep);
    TKCBLChunk* sub = KcblNewChunk(chunk);
    if (!sub) return false;
    if (!Add(sub)) return false;
    chunk = sub;
    depth++;
    return true;
  }
  if (xStrcmp(keyword, "[") == 0) {
    if (!b.LastIsRawTag()) return Fail(kKcblRawMalformed);
    if (!RawBlock()) return false;
  }
  return Add(nullptr);
}

// The lines after a raw-data header, each with its line break, up to a line that begins with "]".
bool CKCBLReader::RawBlock() {
  b.Open(KCBL_VALUE_PLAIN);
  const char* start = p;
  while (In(p)) {
    const char* q = p;
    while (In(q) && IsBlank(*q)) q++;
    if (In(q) && *q == ']') break;
    for (; In(p) && !IsBreak(*p); p++)
      if (!IsPrintable(*p) && *p != '\t') return Fail(kRawBinary);
    Break();
  }
  b.Put(start, static_cast<size_t>(p - start));
  b.Close();
  return true;
}

// Appends the record at the end of the current chunk; a chunk item takes its sub-chunk along.
bool CKCBLReader::Add(TKCBLChunk* sub) {
  // Counted before anything is made for it: past the bound nothing more is read.
  if (itemsLeft && --itemsLeft == 0) {
    over = true;
    if (sub) {
      KcblFreeTree(sub);
      delete sub;
    }
    return Fail(kTooMany);
  }
  TKCBLKeyword* record = b.Make();
  if (record && chunk->list.InsertLast(record)) {
    record->chunk = sub;
    return true;
  }
  if (record) KcblFreeRecord(record);
  if (sub) {
    KcblFreeTree(sub);
    delete sub;
  }
  return xError(XERR_NOMEM);
}

// Reads `text` (up to `size` bytes or the first NUL; a negative size reads to the NUL) into the
// main chunk; `maxItems` 0 reads without a bound.
bool ReadText(const char* text, XLONG size, TKCBLChunk* main, XLONG maxItems, bool* over) {
  // Never a byte past the first NUL (the reader stops there), nor past `size`.
  const size_t length = size < 0 ? xStrlen(text) : static_cast<size_t>(size);
  // One more than the bound: the reader stops when it reaches that one.
  CKCBLReader reader(text, text + length, main, maxItems ? maxItems + 1 : 0);
  const bool ok = reader.Run();
  *over = reader.OverMaxItems();
  return ok;
}

// The whole file in a block with a NUL behind it (freed with XFREE), or null.
char* ReadWholeFile(const char* name, XULONG* size) {
  CFile file;
  if (!file.Open(name, XFILE_READ) || !file.GetSize(size)) return nullptr;
  if (*size > INT32_MAX - 1) {
    xErrorTxt("CKCBL::Load: the file is too big");
    return nullptr;
  }
  char* text = static_cast<char*>(XALLOC(*size + 1));
  if (!text) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  if (!file.Read(text, *size)) {
    XFREE(text);
    return nullptr;
  }
  text[*size] = 0;
  return text;
}

}  // namespace

XLONG CKCBL::Import(const char* text, XLONG size) {
  Free();
  if (!text) return xErrorTxt("CKCBL::Import: no text given");
  if (!Init()) return 0;
  bool over = false;
  const bool ok = ReadText(text, size, &mainChunk, 0, &over);
  MainChunk();
  FirstItem();
  return ok ? 1 : 0;
}

XLONG CKCBL::Load(const char* name) {
  XULONG size = 0;
  char* text = ReadWholeFile(name, &size);
  if (!text) return 0;
  const XLONG ok = Import(text, static_cast<XLONG>(size));
  XFREE(text);
  return ok;
}

XLONG CKCBLBounded::Import(const char* text, XLONG size) {
  overMaxItems = 0;
  // An empty import leaves the document empty and ready to read into.
  if (!text || !CKCBL::Import("", 0)) return CKCBL::Import(text, size);
  bool over = false;
  const bool ok = ReadText(text, size, &mainChunk, maxItems, &over);
  overMaxItems = over ? 1 : 0;
  MainChunk();
  FirstItem();
  return ok ? 1 : 0;
}

XLONG CKCBLBounded::Load(const char* name) {
  overMaxItems = 0;
  CKCBLFileText text;
  if (!text.Open(name) || !CKCBL::Import("", 0)) return 0;
  // One more than the bound: the reader stops when it reaches that one.
  CKCBLReader reader(text.Text(), text.Text(), &mainChunk, maxItems ? maxItems + 1 : 0, &text);
  bool ok = reader.Run();
  overMaxItems = reader.OverMaxItems() ? 1 : 0;
  if (ok && text.Failed()) ok = false;
  MainChunk();
  FirstItem();
  return ok ? 1 : 0;
}
