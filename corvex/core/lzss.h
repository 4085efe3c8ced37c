#pragma once
// LZSS over a 4096-byte window: a headerless bit stream of literals (1, byte) and matches
// (0, 12-bit window position, length - 2 in 4 bits), ended by the position 0.
#include "corvex/core/bitfile.h"
#include "corvex/core/file.h"
#include "corvex/core/types.h"

// Progress of the compressors: (bytes done, total, 1 on the first report else 0).
typedef void (*TLzssCallback)(XLONG done, XLONG total, XLONG starting);

class CORVEX_API CLzss {
public:
  static constexpr XULONG WINDOW_SIZE = 4096;
  static constexpr XULONG LOOK_AHEAD = 17;
  static constexpr XULONG TREE_ROOT = WINDOW_SIZE;

  CLzss();
  CLzss(const CLzss&) = delete;
  CLzss& operator=(const CLzss&) = delete;

  XLONG SetCallback(TLzssCallback callback, XLONG interval);

  // File to file; 0 when a file does not open or the worker fails.
  XLONG Compress(const char* inName, const char* outName);
  XLONG Expand(const char* inName, const char* outName);
  // The same, failing (with the error recorded) as soon as the output would pass `limit` bytes;
  // `inMode` may add XFILE_NOLINKS, for the input's open and the output's.
  XLONG Expand(const char* inName, const char* outName, XULONGLONG limit,
               XLONG inMode = XFILE_READ);
  // 1, or 0 with the error recorded when a write fails.
  XLONG CompressFile(CFile* in, CBitFile* out);
  // 1, or 0 with the error recorded when the input ends before its end marker or a write fails.
  XLONG ExpandFile(CBitFile* in, CFile* out, XULONGLONG limit = ~0ULL);
  // The system's reason (an errno value) the last Expand or ExpandFile could not write its
  // output, a full disk among them; 0 when no write failed.
  int WriteError() const { return writeError; }

  // A new tracked buffer of exactly the packed size, which *length receives; null for an empty
  // input or when memory runs out.
  XUBYTE* CompressBuffer(const XUBYTE* in, XULONG* length);
  // Packs into a new buffer of `capacity` bytes (bytes beyond it are counted, not stored); with
  // capacity 0 only counts and returns null. *length receives the packed size.
  XUBYTE* CompressBuf(const XUBYTE* in, XULONG* length, XULONG capacity);
  // Unpacks at most inLength bytes of input. *length 0 only counts: the unpacked size goes to
  // *length and the result is 0. Otherwise *length is the output's capacity; it receives the full
  // unpacked size, and the result is 1 when everything fit. A stream whose end marker does not lie
  // wholly inside the input gives 0 with the error recorded.
  XLONG ExpandBuffer(const XUBYTE* in, XULONG inLength, XUBYTE* out, XULONG* length);
  // Unpacks at most inLength bytes of input into `out`, a block at a time, failing as ExpandFile
  // does.
  XLONG ExpandBufferToFile(const XUBYTE* in, XULONG inLength, CFile* out, XULONGLONG limit = ~0ULL);

private:
  struct TNode {
    XUWORD parent;
    XUWORD smaller;
    XUWORD larger;
  };

  template <class Source, class Sink>
  XLONG Pack(Source& in, Sink& out, XLONG total);
  template <class Bits, class Sink>
  XLONG Unpack(Bits& in, Sink& out);

  void InitTree(XULONG root);
  void ContractNode(XULONG oldNode, XULONG newNode);
  void ReplaceNode(XULONG oldNode, XULONG newNode);
  void DeleteString(XULONG p);
  XULONG AddString(XULONG n, XULONG* matchPosition);
  void Report(XLONG done, XLONG total, XLONG starting);

  XUBYTE window[WINDOW_SIZE];
  TNode tree[WINDOW_SIZE + 1];
  TLzssCallback callback;
  XLONG interval;
  XULONG lastReport;
  int writeError;
};
