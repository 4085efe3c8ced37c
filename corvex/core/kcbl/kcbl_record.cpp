// Item records: built in a growing scratch area, then packed into one allocation.
#include <cstdint>
#include <new>

#include "corvex/core/error.h"
#include "corvex/core/kcbl/kcbl_internal.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"

// Only buffers that Grow or GrowSlots moved to the heap are freed; the inline arrays go with the
// object.
CKCBLBuilder::~CKCBLBuilder() {
  if (bytes != firstBytes) XFREE(bytes);
  if (slots != firstSlots) XFREE(slots);
}

// Once `failed` is set, every later Grow refuses until Begin clears it. The SIZE_MAX / 4 limit
// keeps the doubling below from overflowing. Example: cap 256, len 250, more 10 gives want 512.
bool CKCBLBuilder::Grow(size_t more) {
  if (failed || more > SIZE_MAX / 4 - len) {
    failed = true;
    return false;
  }
  size_t want = cap;
  while (want - len < more) want *= 2;
  char* grown = static_cast<char*>(XALLOC(want));
  if (!grown) {
    failed = true;
    return false;
  }
  xMemcpy(grown, bytes, len);
  if (bytes != firstBytes) XFREE(bytes);
  bytes = grown;
  cap = want;
  return true;
}

// When growth fails the bytes are dropped and `failed` stays set, so Make refuses the record.
void CKCBLBuilder::Put(const char* s, size_t n) {
  if (cap - len < n && !Grow(n)) return;
  xMemcpy(bytes + len, s, n);
  len += n;
}

// Clears `failed`, so one builder can serve item after item; slot 0 becomes the keyword.
void CKCBLBuilder::Begin() {
  len = 0;
  used = 0;
  failed = false;
  Open(KCBL_VALUE_PLAIN);
}

// Copies only the `used` slots. A failure here leaves `failed` for Open to set.
bool CKCBLBuilder::GrowSlots() {
  const XLONG want = slotCap * 2;
  TSlot* grown = static_cast<TSlot*>(XALLOC(sizeof(TSlot) * static_cast<size_t>(want)));
  if (!grown) return false;
  xMemcpy(grown, slots, sizeof(TSlot) * static_cast<size_t>(used));
  if (slots != firstSlots) XFREE(slots);
  slots = grown;
  slotCap = want;
  return true;
}

void CKCBLBuilder::Open(XULONG kind) {
  if (used == slotCap && !GrowSlots()) {
    // The record will fail as out of memory; the last slot takes the string meanwhile.
    failed = true;
    used--;
  }
  slots[used++] = TSlot{len, len, len, 0, kind};
  hasOpen = true;
}

void CKCBLBuilder::MakeArray() {
  TSlot& s = slots[used - 1];
  s.kind = KCBL_VALUE_ARRAY;
  s.elem = s.start;
}

// Each element ends with its own NUL and the next begins behind it, so "{1,2}" is stored as "1\0"
// then "2\0" with count 2.
void CKCBLBuilder::EndElement() {
  TSlot& s = slots[used - 1];
  Put('\0');
  s.count++;
  s.elem = len;
}

// Example "{x,}" with keepEmpty: the comma ended "x" (count 1, elem == len), so the empty tail
// still becomes a second element. An empty array sets `end` before its NUL, so its length is 0.
void CKCBLBuilder::Close(bool keepEmpty) {
  TSlot& s = slots[used - 1];
  if (s.kind == KCBL_VALUE_ARRAY) {
    if (len > s.elem || (keepEmpty && s.count > 0)) EndElement();
    s.end = len;
    if (!s.count) Put('\0');  // an empty array still reads as the empty string
  } else {
    s.end = len;
    Put('\0');
  }
  hasOpen = false;
}

// Rewinding `len` to the string's start throws away its bytes.
void CKCBLBuilder::Cancel() {
  len = slots[used - 1].start;
  used--;
  hasOpen = false;
}

// used >= 2 keeps the keyword itself from counting as the last string.
bool CKCBLBuilder::LastIsRawTag() const {
  const TSlot& s = slots[used - 1];
  return !failed && used >= 2 && s.kind == KCBL_VALUE_PLAIN && KcblIsRawTag(bytes + s.start);
}

// The text is not NUL-terminated here; *n gives its length.
const char* CKCBLBuilder::OpenText(size_t* n) const {
  const TSlot& s = slots[used - 1];
  *n = len - s.start;
  return bytes + s.start;
}

// Layout: the record, then a value table with one entry per string after the keyword, then a copy
// of the bytes; slot offsets are rebased onto that copy. A still-open string is refused, and sizes
// stay below INT32_MAX because `size` is an XLONG.
TKCBLKeyword* CKCBLBuilder::Make() {
  const size_t values = static_cast<size_t>(used - 1);
  const size_t head = sizeof(TKCBLKeyword) + values * sizeof(TKCBLValue);
  if (failed || hasOpen || head > INT32_MAX || len > INT32_MAX - head) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  char* block = static_cast<char*>(XALLOC(head + len));
  if (!block) {
    xError(XERR_NOMEM);
    return nullptr;
  }
  TKCBLKeyword* r = reinterpret_cast<TKCBLKeyword*>(block);
  char* text = block + head;
  xMemcpy(text, bytes, len);
  r->keyword = text + slots[0].start;
  r->values = reinterpret_cast<TKCBLValue*>(block + sizeof(TKCBLKeyword));
  r->numStrings = static_cast<XLONG>(values);
  r->size = static_cast<XLONG>(len);
  r->chunk = nullptr;
  for (size_t i = 0; i < values; i++) {
    const TSlot& s = slots[i + 1];
    r->values[i] =
        TKCBLValue{text + s.start, static_cast<XULONG>(s.end - s.start), s.count, s.kind};
  }
  return r;
}

namespace {
// Every chunk opens with this one record. Nothing changes a placeholder (the cursor calls give
// no access to it), so the chunks share it rather than each holding a copy.
char placeholderText[] = "; I don't exist";
// The size is taken with sizeof, so it counts the text's NUL.
TKCBLKeyword placeholder = {placeholderText, nullptr, 0, sizeof(placeholderText), nullptr};
}  // namespace

TKCBLKeyword* KcblPlaceholder() { return &placeholder; }

void KcblFreeRecord(TKCBLKeyword* record) {
  if (record != &placeholder) XFREE(record);
}

TKCBLChunk* KcblNewChunk(TKCBLChunk* parent) {
  TKCBLChunk* chunk = new (std::nothrow) TKCBLChunk;
  if (!chunk || !chunk->list.InsertLast(KcblPlaceholder())) {
    delete chunk;
    xError(XERR_NOMEM);
    return nullptr;
  }
  chunk->parent = parent;
  return chunk;
}

// Iterative: the first record of `c` is removed, and if it holds a sub-chunk the walk descends
// into it. An emptied chunk is deleted and the walk climbs to its parent, so each sub-chunk's
// parent must be the chunk holding its record.
void KcblFreeTree(TKCBLChunk* root) {
  TKCBLChunk* c = root;
  for (;;) {
    if (!c->list.First()) {
      if (c == root) return;
      TKCBLChunk* parent = c->parent;
      delete c;
      c = parent;
      continue;
    }
    TKCBLKeyword* r = static_cast<TKCBLKeyword*>(c->list.Get());
    c->list.Delete(1);
    TKCBLChunk* below = r->chunk;
    KcblFreeRecord(r);
    if (below) c = below;
  }
}

// A prefix match, so any text that merely begins with the tag passes.
bool KcblIsRawTag(const char* text) { return xStrncmp(text, kKcblRawTag, kKcblRawTagLength) == 0; }
