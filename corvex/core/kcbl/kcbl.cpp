// The KCBL document: its chunks, the cursor, searching, and adding and removing items.
#include <new>

#include "corvex/core/error.h"
#include "corvex/core/kcbl/kcbl_internal.h"
#include "corvex/core/xstring.h"

namespace {
constexpr XLONG kMaxPrecision = 10;
constexpr char kTooDeep[] = "CKCBL::NewItem: chunks nested deeper than 256 levels";
}  // namespace

CKCBL::CKCBL()
    : curChunk(&mainChunk),
      initialised(0),
      floatPrecision(-1),
      doublePrecision(-1),
      maxLineLength(DEFAULT_LINE_LENGTH),
      restartMode(1) {}

CKCBL::~CKCBL() { Free(); }

// Revision goes up before the tree is freed, so readers notice the change; Init must run again to
// put the placeholder back.
void CKCBL::Free() {
  revision++;
  KcblFreeTree(&mainChunk);
  initialised = 0;
  curChunk = &mainChunk;
}

// Repeated calls return 1 at once; only the first adds the placeholder that opens the main chunk.
XLONG CKCBL::Init() {
  if (initialised) return 1;
  if (!mainChunk.list.InsertLast(KcblPlaceholder())) return xError(XERR_NOMEM);
  initialised = 1;
  curChunk = &mainChunk;
  return 1;
}

// 0 restores the default; a negative length is ignored and the old one stays.
void CKCBL::SetMaxLineLength(XLONG n) {
  if (n == 0)
    maxLineLength = DEFAULT_LINE_LENGTH;
  else if (n > 0)
    maxLineLength = n;
}

// Clamped like the double precision: 12 becomes 10 and -5 becomes -1.
void CKCBL::SetFloatPrecision(XLONG p) { floatPrecision = p < 0 ? -1 : p > 10 ? kMaxPrecision : p; }

void CKCBL::SetDoublePrecision(XLONG p) {
  doublePrecision = p < 0 ? -1 : p > 10 ? kMaxPrecision : p;
}

TKCBLKeyword* CKCBL::CurrentRecord() { return static_cast<TKCBLKeyword*>(curChunk->list.Get()); }

// The placeholder opens every chunk and is no item to the reader.
TKCBLKeyword* CKCBL::GetCurKeyword() {
  // Node 0 is the placeholder, so a cursor resting on it has no current item.
  if (curChunk->list.GetCurrNodeNr() == 0) return nullptr;
  return CurrentRecord();
}

// Moves onto the placeholder and steps past it; 0 when the chunk holds nothing but the
// placeholder.
XLONG CKCBL::FirstItem() {
  curChunk->list.First();
  return curChunk->list.Next() ? 1 : 0;
}

// With deep set, this walks depth first: a chunk item is entered, and at a sub-chunk's end the
// cursor climbs to the parent and steps past the "{" item, yet 0 is returned, so callers see the
// end of each sub-chunk.
XLONG CKCBL::NextItem(XLONG deep) {
  TKCBLKeyword* r = CurrentRecord();
  if (!deep) return curChunk->list.Next() ? 1 : 0;
  if (r && r->chunk) return EnterChunk();
  if (r && curChunk->list.Next()) return 1;
  // The end of the chunk: a sub-chunk hands over to the item after it in its parent.
  if (!curChunk->parent) return 0;
  curChunk = curChunk->parent;
  curChunk->list.Next();
  return 0;
}

XLONG CKCBL::EnterChunk() {
  TKCBLKeyword* r = GetCurKeyword();
  if (!r || !r->chunk) return 0;
  curChunk = r->chunk;
  FirstItem();
  return 1;
}

XLONG CKCBL::ExitChunk() {
  if (!curChunk->parent) return 0;
  curChunk = curChunk->parent;
  return 1;
}

XLONG CKCBL::ItemExists() { return GetCurKeyword() ? 1 : 0; }

namespace {
// A null value slot is not compared; a given value past numStrings fails. For example, ("Bet",
// null, "x") checks only value 1.
bool Matches(const TKCBLKeyword* r, const char* keyword, const char* const values[3]) {
  if (keyword && xStricmp(r->keyword, keyword) != 0) return false;
  for (XLONG i = 0; i < 3; i++) {
    if (!values[i]) continue;
    if (i >= r->numStrings || xStricmp(r->values[i].text, values[i]) != 0) return false;
  }
  return true;
}
}  // namespace

// The search begins at the current item, or at the first one when the cursor is on the
// placeholder. In restart mode it wraps once to the first item and gives up on reaching the start
// again. Without restart mode it stops at the chunk's end.
XLONG CKCBL::FindItem(const char* keyword, const char* value1, const char* value2,
                      const char* value3) {
  CLList& list = curChunk->list;
  if (!list.Exists() && !restartMode) return 0;
  if (!GetCurKeyword() && !FirstItem()) return 0;
  const char* const values[3] = {value1, value2, value3};
  const void* start = list.Get();
  bool wrapped = false;
  for (;;) {
    if (Matches(CurrentRecord(), keyword, values)) return 1;
    if (!list.Next()) {
      if (!restartMode || wrapped) return 0;
      wrapped = true;
      FirstItem();
    }
    if (wrapped && list.Get() == start) return 0;
  }
}

// Counts parent links: the main chunk is 0 and its sub-chunk is 1.
XLONG CKCBL::ChunkDepth(const TKCBLChunk* chunk) const {
  XLONG depth = 0;
  for (; chunk->parent; chunk = chunk->parent) depth++;
  return depth;
}

// Takes ownership of the record: every failure path frees it, so the caller must not use it after
// the call.
XLONG CKCBL::InsertRecord(TKCBLKeyword* record) {
  TKCBLChunk* sub = nullptr;
  if (!Init()) {
    KcblFreeRecord(record);
    return 0;
  }
  if (xStrcmp(record->keyword, "{") == 0) {
    // A "{" inside a chunk of depth 256 is refused, so sub-chunks reach at most depth 256.
    if (ChunkDepth(curChunk) >= MAX_DEPTH) {
      KcblFreeRecord(record);
      return xErrorTxt(kTooDeep);
    }
    sub = KcblNewChunk(curChunk);
    if (!sub) {
      KcblFreeRecord(record);
      return 0;
    }
  }
  if (!curChunk->list.InsertAfter(record)) {
    KcblFreeRecord(record);
    if (sub) {
      KcblFreeTree(sub);
      delete sub;
    }
    return xError(XERR_NOMEM);
  }
  revision++;
  if (sub) {
    record->chunk = sub;
    // The cursor moves into the new, empty sub-chunk, so the items that follow fill it until
    // ExitChunk.
    curChunk = sub;
  }
  return 1;
}

XLONG CKCBL::NewItemList(const char* keyword, const TKCBLArg* list) {
  if (!keyword) return xErrorTxt("CKCBL::NewItem: no keyword given");
  TKCBLKeyword* record = BuildRecord(keyword, list);
  return record ? InsertRecord(record) : 0;
}

// The new record is built before KillItem, so a failed build leaves the old item in place. The old
// sub-chunk is freed, unlike in ReplaceValuesList.
XLONG CKCBL::ReplaceItemList(const char* keyword, const TKCBLArg* list) {
  if (keyword && !FindItem(keyword)) return 0;
  TKCBLKeyword* old = GetCurKeyword();
  if (!old) return 0;
  TKCBLKeyword* record = BuildRecord(keyword ? keyword : old->keyword, list);
  if (!record) return 0;
  KillItem();
  return InsertRecord(record);
}

XLONG CKCBL::ReplaceValuesList(const TKCBLArg* list) {
  TKCBLKeyword* old = GetCurKeyword();
  if (!old) return 0;
  TKCBLKeyword* record = BuildRecord(old->keyword, list);
  if (!record) return 0;
  CLList& items = curChunk->list;
  if (!items.InsertAfter(record)) {
    KcblFreeRecord(record);
    return xError(XERR_NOMEM);
  }
  // The sub-chunk moves over as it is: its parent is this chunk either way.
  record->chunk = old->chunk;
  old->chunk = nullptr;
  // Steps back onto the old record so Delete removes it and not the new one.
  items.Prev();
  items.Delete(1);  // the cursor moves on to the new record
  KcblFreeRecord(old);
  revision++;
  return 1;
}

XLONG CKCBL::KillItem() {
  TKCBLKeyword* r = GetCurKeyword();
  if (!r) return 0;
  revision++;
  // The cursor ends on the item before; the placeholder guarantees there is one.
  CLList& list = curChunk->list;
  list.Prev();
  const void* before = list.Get();
  list.Next();
  list.Delete(1);
  // Delete may land on either neighbour; stepping back unless it is on the noted node leaves the
  // cursor on the item before in both cases.
  if (list.Get() != before) list.Prev();
  if (r->chunk) {
    KcblFreeTree(r->chunk);
    delete r->chunk;
  }
  KcblFreeRecord(r);
  return 1;
}

XLONG CKCBL::ItemType() {
  const TKCBLKeyword* r = GetCurKeyword();
  return !r ? 0 : r->chunk ? 2 : 1;
}

XLONG CKCBL::IsComment() {
  const TKCBLKeyword* r = GetCurKeyword();
  if (!r) return 0;
  const char c = r->keyword[0];
  return c == ';' || c == ' ' || c == '\t' || c == '\0';
}

const char* CKCBL::GetKeyword() {
  const TKCBLKeyword* r = GetCurKeyword();
  return r ? r->keyword : nullptr;
}

XLONG CKCBL::GetNumStrings() {
  const TKCBLKeyword* r = GetCurKeyword();
  return r ? r->numStrings : 0;
}

const TKCBLValue* CKCBL::Value(XLONG i) {
  const TKCBLKeyword* r = GetCurKeyword();
  if (!r || i < 0 || i >= r->numStrings) return nullptr;
  return &r->values[i];
}

const char* CKCBL::GetString(XLONG i) {
  const TKCBLValue* v = Value(i);
  return v ? v->text : nullptr;
}

// A missing index reports 2, the same as a plain value.
XLONG CKCBL::GetDataType(XLONG i) {
  if (!GetCurKeyword()) return 0;
  const TKCBLValue* v = Value(i);
  if (!v || v->kind == KCBL_VALUE_PLAIN) return 2;
  return v->kind == KCBL_VALUE_COMMENT ? 1 : 3;
}
