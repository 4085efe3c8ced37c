#pragma once
// KCBL documents: the keyword/chunk text of every configuration file, resource script and network
// message. A chunk is a list of items; an item is a keyword with value strings; an item whose
// keyword is "{" owns a sub-chunk. Values are held as text and parsed when read.
#include "corvex/core/kcbl/kcbl_args.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

// What a value string is. The kind is kept beside the text, so every byte 1..255 can stand in a
// value and none of them is mistaken for a marker.
enum : XULONG {
  KCBL_VALUE_PLAIN = 0,
  KCBL_VALUE_COMMENT = 1,  // a trailing comment; its text begins with ";"
  KCBL_VALUE_ARRAY = 2,
};

struct TKCBLValue {
  char* text;     // the characters; of an array, its first element with the others behind it
  XULONG length;  // strlen of the text; of an array, all elements with their NULs
  XULONG count;   // elements of an array
  XULONG kind;
};

// One item: a single allocation holding this record, the value table and the packed strings.
struct TKCBLKeyword {
  char* keyword;
  TKCBLValue* values;
  XLONG numStrings;
  XLONG size;         // bytes of the packed strings
  TKCBLChunk* chunk;  // the sub-chunk of a "{" item, else null
};

struct TKCBLSink;
class CFile;

// The tag-list calls that make an item, for a document and a writer alike.
template <class TMaker>
struct TKCBLItemCalls {
  template <class... A>
  XLONG NewItem(const char* keyword, A&&... args) {
    TKCBLArg list[sizeof...(A)];
    kcbl_args::In::Pack(list, std::forward<A>(args)...);
    return static_cast<TMaker*>(this)->NewItemList(keyword, list);
  }
  template <class... A>
  XLONG NewChunk(A&&... args) {
    TKCBLArg list[sizeof...(A)];
    kcbl_args::In::Pack(list, std::forward<A>(args)...);
    return static_cast<TMaker*>(this)->NewItemList("{", list);
  }
};

class CORVEX_API CKCBL : public TKCBLItemCalls<CKCBL> {
public:
  // Chunks nest at most this deep; deeper text fails to import.
  static constexpr XLONG MAX_DEPTH = 256;
  static constexpr XLONG DEFAULT_LINE_LENGTH = 1000000;

  CKCBL();
  virtual ~CKCBL();
  CKCBL(const CKCBL&) = delete;
  CKCBL& operator=(const CKCBL&) = delete;

  // Replaces the document by the text: up to `size` bytes or the first NUL, whichever comes
  // first (a negative size reads to the NUL). On failure the lines before the bad one stay.
  XLONG Import(const char* text, XLONG size = -1);
  // The text into `buffer` (at least ExportSize + 1 bytes; nothing is written past `size`).
  XLONG Export(char* buffer, XLONG size, XLONG* length, XLONG sizeOnly);
  XLONG ExportSize(XLONG* length) { return Export(nullptr, -1, length, 1); }
  XLONG Load(const char* file);
  XLONG Save(const char* file);
  void SetMaxLineLength(XLONG n);
  void SetFloatPrecision(XLONG p);
  void SetDoublePrecision(XLONG p);
  void RestartMode(XLONG on) { restartMode = on; }
  // Empties the document and marks it uninitialised.
  void Free();

  // The cursor: a current chunk and, in it, a current item.
  // Goes up with every change to the document: what a reader noted from it holds while this
  // stays the same.
  XULONG Revision() const { return revision; }

  void MainChunk() { curChunk = &mainChunk; }
  XLONG FirstItem();
  XLONG NextItem(XLONG deep);
  XLONG EnterChunk();
  XLONG ExitChunk();
  XLONG ItemExists();
  TKCBLKeyword* GetCurKeyword();
  // Keyword and the given values compare ignoring case; a null keyword matches any item.
  XLONG FindItem(const char* keyword, const char* value1 = nullptr, const char* value2 = nullptr,
                 const char* value3 = nullptr);
  XLONG FindSubChunk(const char* value1 = nullptr, const char* value2 = nullptr,
                     const char* value3 = nullptr) {
    return FindItem("{", value1, value2, value3);
  }
  XLONG FindRawdata(const char* value1 = nullptr, const char* value2 = nullptr,
                    const char* value3 = nullptr) {
    return FindItem("[", value1, value2, value3);
  }

  // The current item: 0 none, 1 plain item, 2 chunk item.
  XLONG ItemType();
  // Value i: 0 no item, 1 comment, 2 plain value (also when missing), 3 array.
  XLONG GetDataType(XLONG i);
  XLONG IsComment();
  const char* GetKeyword();
  XLONG GetNumStrings();
  // Value i, or null outside 0 .. count - 1; of an array, its first element.
  const char* GetString(XLONG i);
  XLONG GetBool(XLONG i, int* value);
  XLONG GetLong(XLONG i, XLONG* value);
  XLONG GetULong(XLONG i, XULONG* value);
  XLONG GetFloat(XLONG i, float* value);
  XLONG GetDouble(XLONG i, double* value);
  XLONG GetNumArrayItems(XLONG i, XLONG* n);
  XLONG GetBoolArray(XLONG i, int* values, XLONG n);
  XLONG GetLongArray(XLONG i, XLONG* values, XLONG n);
  XLONG GetULongArray(XLONG i, XULONG* values, XLONG n);
  XLONG GetFloatArray(XLONG i, float* values, XLONG n);
  XLONG GetDoubleArray(XLONG i, double* values, XLONG n);

  // Tag lists, see kcbl_args.h.
  template <class... A>
  XLONG ReplaceItem(const char* keyword, A&&... args) {
    TKCBLArg list[sizeof...(A)];
    kcbl_args::In::Pack(list, std::forward<A>(args)...);
    return ReplaceItemList(keyword, list);
  }
  template <class... A>
  XLONG GetItem(const char* keyword, A&&... args) {
    TKCBLArg list[sizeof...(A)];
    kcbl_args::Out::Pack(list, std::forward<A>(args)...);
    return GetItemList(keyword, list);
  }
  template <class... A>
  XLONG ReplaceValues(A&&... args) {
    TKCBLArg list[sizeof...(A)];
    kcbl_args::In::Pack(list, std::forward<A>(args)...);
    return ReplaceValuesList(list);
  }
  XLONG KillItem();

  // The unpacked forms of the tag lists, each ended by KEND.
  XLONG NewItemList(const char* keyword, const TKCBLArg* list);
  XLONG ReplaceItemList(const char* keyword, const TKCBLArg* list);
  // The current item's values replaced; its keyword, its sub-chunk and the cursor stay.
  XLONG ReplaceValuesList(const TKCBLArg* list);
  XLONG GetItemList(const char* keyword, const TKCBLArg* list);

protected:
  TKCBLChunk* curChunk;
  TKCBLChunk mainChunk;
  XLONG initialised;
  XLONG floatPrecision;   // -1: "%f"; else 0..10 decimals
  XLONG doublePrecision;  // the same for doubles
  XLONG maxLineLength;
  XLONG restartMode;

private:
  XULONG revision = 0;

  friend class CKCBLFileWriter;
  XLONG Init();
  // The record under the cursor, the placeholder included.
  TKCBLKeyword* CurrentRecord();
  // Puts a finished record after the cursor (a "{" record also opens its sub-chunk).
  XLONG InsertRecord(TKCBLKeyword* record);
  XLONG ChunkDepth(const TKCBLChunk* chunk) const;
  TKCBLKeyword* BuildRecord(const char* keyword, const TKCBLArg* list);
  const TKCBLValue* Value(XLONG i);
  XLONG ReadArray(XLONG i, XLONG n, void* values, XULONG tag);
  XLONG Write(TKCBLSink* sink);
};

// Writes items into a file as they are made, one at a time: a long list never stands whole in
// memory. The text is the one Save writes for a document built by the same calls.
class CORVEX_API CKCBLFileWriter : public TKCBLItemCalls<CKCBLFileWriter> {
public:
  CKCBLFileWriter();
  ~CKCBLFileWriter();
  CKCBLFileWriter(const CKCBLFileWriter&) = delete;
  CKCBLFileWriter& operator=(const CKCBLFileWriter&) = delete;

  // Creates or empties the file. Without one the items are still made (and refused as a
  // document refuses them), and Close fails.
  XLONG Open(const char* file);
  // As CKCBL's: an item in the open chunk, a chunk item whose sub-chunk takes the items that
  // follow, and the end of that sub-chunk. 0 when the item cannot be made; a failure to write
  // is kept for Close.
  XLONG NewItemList(const char* keyword, const TKCBLArg* list);
  XLONG ExitChunk();
  // Ends the chunks left open and the file: 1 when every line went into it.
  XLONG Close();

private:
  CKCBL format;  // makes each item's record, with a document's precision and line length
  TKCBLSink* sink;
  CFile* file;
  XLONG depth = 0;
};
