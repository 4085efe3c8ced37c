#pragma once
// Pieces the KCBL reader, writer and document share; not part of the public interface.
#include <cstddef>

#include "corvex/core/kcbl/kcbl.h"

inline constexpr char kKcblRawMalformed[] = "Malformed rawdata string";
inline constexpr char kKcblRawTag[] = "ASCIIDATA";
inline constexpr size_t kKcblRawTagLength = sizeof(kKcblRawTag) - 1;

// Collects a keyword and its value strings, then packs them into one item record.
class CKCBLBuilder {
public:
  CKCBLBuilder() = default;
  ~CKCBLBuilder();
  CKCBLBuilder(const CKCBLBuilder&) = delete;
  CKCBLBuilder& operator=(const CKCBLBuilder&) = delete;

  // Forgets everything and opens the keyword.
  void Begin();
  void Put(char c) {
    if (len < cap || Grow(1)) bytes[len++] = c;
  }
  void Put(const char* s, size_t n);
  // Opens the next value string.
  void Open(XULONG kind);
  // The open string becomes an array; what it holds so far begins its first element.
  void MakeArray();
  bool IsArray() const { return slots[used - 1].kind == KCBL_VALUE_ARRAY; }
  void EndElement();
  // Ends the open string. An array keeps a pending element that holds text; an empty one only
  // with `keepEmpty` (the reader: "{x,}" is two elements wherever it stands) and when it follows
  // a separator.
  void Close(bool keepEmpty = false);
  // Forgets the open string.
  void Cancel();
  // The open string so far.
  const char* OpenText(size_t* n) const;
  const char* Keyword() const { return bytes + slots[0].start; }
  // Whether the last string is a plain one beginning with "ASCIIDATA" (a raw-data header).
  bool LastIsRawTag() const;
  // Memory ran out on the way; Make will fail.
  bool Failed() const { return failed; }
  // One allocation holding the record, its value table and the strings; null when memory runs
  // out (error 14 recorded).
  TKCBLKeyword* Make();

private:
  bool Grow(size_t more);
  bool GrowSlots();

  struct TSlot {
    size_t start;
    size_t end;   // behind the text (a plain string's NUL is not counted)
    size_t elem;  // where an array's pending element begins
    XULONG count;
    XULONG kind;
  };
  char firstBytes[256];
  char* bytes = firstBytes;
  size_t len = 0;
  size_t cap = sizeof(firstBytes);
  TSlot firstSlots[16];
  TSlot* slots = firstSlots;
  XLONG used = 0;  // strings; the last one is open while `hasOpen`
  XLONG slotCap = 16;
  bool hasOpen = false;
  bool failed = false;
};

// The placeholder record that opens every chunk; KcblFreeRecord leaves it alone.
TKCBLKeyword* KcblPlaceholder();
void KcblFreeRecord(TKCBLKeyword* record);
// Frees every record and sub-chunk below `root`, without recursion; `root` is left empty.
void KcblFreeTree(TKCBLChunk* root);
// A new sub-chunk holding its placeholder, or null (error 14).
TKCBLChunk* KcblNewChunk(TKCBLChunk* parent);
bool KcblIsRawTag(const char* text);
