/*
 * Implements LZSS as two templates, Pack and Unpack, fed by small source and sink adapters for
 * memory and files. Pack slides a 4096-byte ring window with 17 bytes of look-ahead, takes the
 * longest earlier match from the search tree at each step, and writes literals or matches, then
 * the end marker. Unpack rebuilds the same window from the bits and feeds each byte to its sink
 * until the marker. Memory sinks count bytes past their capacity; the file sink buffers 4096 bytes
 * and enforces a limit.
 */
#include "corvex/core/lzss.h"

#include <cerrno>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/timing.h"

namespace {

constexpr XULONG kMask = CLzss::WINDOW_SIZE - 1;
constexpr int kLiteralBits = 9;  // flag 1, byte
// Pack ends the stream with this header, carrying a position AddString never adds to the tree.
constexpr int kMarkerBits = 13;  // flag 0, position 0
constexpr int kMatchBits = 17;   // flag 0, position, length - 2

// Input bytes of the compressor.
struct TMemorySource {
  const XUBYTE* p;
  const XUBYTE* end;
  const XUBYTE* start;
  bool Next(XUBYTE* c) {
    if (p == end) return false;
    *c = *p++;
    return true;
  }
  XLONG Count() const { return static_cast<XLONG>(p - start); }
};

struct TFileSource {
  CFile* file;
  XLONG count;
  bool Next(XUBYTE* c) {
    if (!file->ReadByte(c)) return false;
    count++;
    return true;
  }
  XLONG Count() const { return count; }
};

// Output bits of the compressor, most significant first. Bytes beyond the capacity are counted.
struct TMemoryBitSink {
  XUBYTE* out;
  XULONG capacity;
  XULONGLONG count = 0;
  XULONG acc = 0;
  int bits = 0;
  void Put(XULONG value, int n) {
    // At most 7 pending bits plus 17 new ones are held, so 32 bits suffice; e.g. literal 0x141
    // into an empty acc writes 0xA0 and keeps one bit.
    acc = (acc << n) | value;
    bits += n;
    while (bits >= 8) {
      bits -= 8;
      // Bytes past capacity are only counted, so capacity 0 measures the packed size.
      if (count < capacity) out[count] = static_cast<XUBYTE>(acc >> bits);
      count++;
    }
  }
  XLONG Flush() {
    if (bits > 0) Put(0, 8 - bits);
    return 1;
  }
};

struct TFileBitSink {
  CBitFile* file;
  XLONG ok = 1;
  void Put(XULONG value, int n) {
    // A failed write marks ok and writing goes on; Flush reports it.
    if (!file->WriteBits(value, static_cast<XUBYTE>(n))) ok = 0;
  }
  XLONG Flush() { return file->FlushBits() && ok; }
};

// Input bits of the expander. Past the input's end the bits read as 0 and are counted, so a
// stream whose end marker lies (partly) beyond the input is told from a whole one.
template <class Bytes>
struct TBitReader {
  Bytes bytes;
  XULONGLONG acc = 0;  // the next bits, most significant first
  int bits = 0;
  XULONG padding = 0;  // zero bytes fed after the input ended

  // Bytes land below the bits already held; reading stops with more than 56 bits so the shift 56 -
  // bits never goes negative, e.g. from empty a memory input fills all 64.
  void Need(int n) {
    if (bits >= n) return;
    // A memory input is read ahead; a file only as far as the item reaches, so nothing behind
    // the end marker is consumed.
    while (bits < n || (Bytes::kReadAhead && bits <= 56)) {
      XUBYTE b = 0;
      // Past the end a zero byte is fed and counted.
      if (!bytes.Next(&b)) padding++;
      acc |= XULONGLONG{b} << (56 - bits);
      bits += 8;
    }
  }
  XULONG Peek(int n) const { return static_cast<XULONG>(acc >> (64 - n)); }
  void Skip(int n) {
    acc <<= n;
    bits -= n;
  }
  // Consumed bits include padding when padding bits outnumber those still held: one padding byte
  // with 5 bits left means 3 zero bits were read.
  bool Overrun() const { return XULONGLONG{padding} * 8 > static_cast<XULONGLONG>(bits); }
};

struct TMemoryBytes {
  static constexpr bool kReadAhead = true;
  const XUBYTE* p;
  const XUBYTE* end;
  bool Next(XUBYTE* c) {
    if (p == end) return false;
    *c = *p++;
    return true;
  }
};

struct TFileBytes {
  static constexpr bool kReadAhead = false;
  CFile* file;
  bool Next(XUBYTE* c) { return file->ReadByte(c) == 1; }
};

// Output bytes of the expander.
struct TMemorySink {
  XUBYTE* out;
  XULONG capacity;
  XULONGLONG count = 0;
  void Put(XUBYTE b) {
    // Storing stops at capacity but counting does not, so ExpandBuffer learns the full size.
    if (count < capacity) out[count] = b;
    count++;
  }
  bool Going() const { return true; }
  XLONG Finish() { return 1; }
};

struct TFileSink {
  CFile* file;
  XULONGLONG limit;
  XULONGLONG count = 0;
  XULONG used = 0;
  XLONG ok = 1;
  int error = 0;  // the system's reason the first failed write gave
  XUBYTE buffer[4096] = {};
  void Put(XUBYTE b) {
    // The byte numbered limit + 1 fails, the error is recorded while ok still holds, and Going
    // then stops Unpack.
    if (++count > limit) {
      if (ok) xErrorTxt("LZSS: the unpacked data is larger than allowed");
      ok = 0;
      return;
    }
    buffer[used++] = b;
    if (used == sizeof(buffer)) Finish();
  }
  bool Going() const { return ok != 0; }
  XLONG Finish() {
    if (used && !file->Write(buffer, used)) {
      if (!error) error = errno;
      ok = 0;
    }
    used = 0;
    return ok;
  }
};

}  // namespace

CLzss::CLzss()
    : window{}, tree{}, callback(nullptr), interval(0), lastReport(0), writeError(0) {}

XLONG CLzss::SetCallback(TLzssCallback cb, XLONG ms) {
  callback = cb;
  interval = ms;
  return 1;
}

void CLzss::Report(XLONG done, XLONG total, XLONG starting) {
  if (callback) callback(done, total, starting);
}

template <class Source, class Sink>
XLONG CLzss::Pack(Source& in, Sink& out, XLONG total) {
  lastReport = 0;
  Report(0, total, 1);
  // Unpack zeroes its window too, so matches reaching unwritten slots copy the same zeros.
  memset(window, 0, sizeof(window));
  memset(tree, 0, sizeof(tree));
  XULONG current = 1;
  XULONG lookAhead = 0;
  XUBYTE c;
  while (lookAhead < LOOK_AHEAD && in.Next(&c)) window[current + lookAhead++] = c;
  InitTree(current);
  XULONG matchLength = 0;
  XULONG matchPosition = 0;
  while (lookAhead > 0) {
    // Near the input's end a match may reach past the bytes left, so it is cut.
    if (matchLength > lookAhead) matchLength = lookAhead;
    XULONG replace;
    // A length-2 match (17 bits) already beats two literals (18), so only shorter matches go as
    // literals.
    if (matchLength < 2) {
      out.Put(0x100 | window[current], kLiteralBits);
      replace = 1;
    } else {
      // E.g. length 5 at position 0x123 gives (0x123 << 4) | 3 = 0x1233.
      out.Put(matchPosition << 4 | (matchLength - 2), kMatchBits);
      replace = matchLength;
    }
    for (XULONG i = 0; i < replace; i++) {
      // The slot 17 ahead holds the oldest string still in the tree; it is removed before its byte
      // is overwritten, and once the input ends the look-ahead shrinks instead.
      const XULONG ahead = (current + LOOK_AHEAD) & kMask;
      DeleteString(ahead);
      if (in.Next(&c))
        window[ahead] = c;
      else
        lookAhead--;
      current = (current + 1) & kMask;
      // AddString files the new position and returns the match the next step uses.
      if (lookAhead) matchLength = AddString(current, &matchPosition);
    }
    if (callback) {
      const XULONG now = xGetTime();
      if (now - lastReport > static_cast<XULONG>(interval)) {
        lastReport = now;
        Report(in.Count(), total, 0);
      }
    }
  }
  Report(total, total, 0);
  out.Put(0, kMarkerBits);
  return out.Flush();
}

template <class Bits, class Sink>
XLONG CLzss::Unpack(Bits& in, Sink& out) {
  memset(window, 0, sizeof(window));
  XULONG current = 1;
  // A sink that refuses more ends the expansion at once.
  while (out.Going()) {
    in.Need(kLiteralBits);
    if (in.Peek(1)) {
      const XUBYTE b = static_cast<XUBYTE>(in.Peek(kLiteralBits));
      in.Skip(kLiteralBits);
      window[current] = b;
      current = (current + 1) & kMask;
      out.Put(b);
      continue;
    }
    in.Need(kMarkerBits);
    // The flag is 0, so the 13 bits are just the position.
    const XULONG position = in.Peek(kMarkerBits);
    if (position == 0) {
      in.Skip(kMarkerBits);
      break;
    }
    in.Need(kMatchBits);
    const XULONG length = (in.Peek(kMatchBits) & 0xF) + 2;
    in.Skip(kMatchBits);
    for (XULONG k = 0; k < length; k++) {
      // Copying a byte at a time lets a match overlap its own output: position current - 1 with
      // length 5 repeats one byte five times.
      const XUBYTE b = window[(position + k) & kMask];
      window[current] = b;
      current = (current + 1) & kMask;
      out.Put(b);
    }
  }
  if (in.Overrun()) return xErrorTxt("LZSS: the packed data ends before its end marker");
  return out.Finish();
}

XLONG CLzss::CompressFile(CFile* in, CBitFile* out) {
  if (!in || !out) return xError(XERR_UNDEFINED);
  XULONG size = 0;
  // The size is the progress total; failing to get it gives 0.
  if (!in->GetSize(&size)) return 0;
  TFileSource source{in, 0};
  TFileBitSink sink{out};
  return Pack(source, sink, static_cast<XLONG>(size));
}

XLONG CLzss::ExpandFile(CBitFile* in, CFile* out, XULONGLONG limit) {
  if (!in || !out) return xError(XERR_UNDEFINED);
  TBitReader<TFileBytes> bits{{in}};
  TFileSink sink{out, limit};
  const XLONG ok = Unpack(bits, sink);
  writeError = sink.error;
  return ok;
}

XLONG CLzss::Compress(const char* inName, const char* outName) {
  CFile in;
  CBitFile out;
  if (!in.Open(inName, XFILE_READ) || !out.Open(outName, XFILE_WRITE | XFILE_MKDIRS)) return 0;
  const XLONG result = CompressFile(&in, &out);
  // A write lost at close would otherwise go unseen.
  return out.Flush() && result;
}

XLONG CLzss::Expand(const char* inName, const char* outName) {
  return Expand(inName, outName, ~0ULL);
}

XLONG CLzss::Expand(const char* inName, const char* outName, XULONGLONG limit, XLONG inMode) {
  CBitFile in;
  CFile out;
  writeError = 0;
  // Only the XFILE_NOLINKS bit of inMode reaches the output's open.
  if (!in.Open(inName, inMode) || !out.Open(outName, XFILE_WRITE | (inMode & XFILE_NOLINKS))) return 0;
  const XLONG result = ExpandFile(&in, &out, limit);
  const XLONG flushed = out.Flush();
  // A flush that fails with no write error recorded takes errno then.
  if (!flushed && !writeError) writeError = errno;
  return flushed && result;
}

XUBYTE* CLzss::CompressBuf(const XUBYTE* in, XULONG* length, XULONG capacity) {
  if (!length || (!in && *length)) {
    xError(XERR_UNDEFINED);
    return nullptr;
  }
  XUBYTE* out = nullptr;
  if (capacity) {
    out = static_cast<XUBYTE*>(XALLOC(capacity));
    if (!out) {
      xError(XERR_NOMEM);
      return nullptr;
    }
  }
  TMemorySource source{in, in + *length, in};
  TMemoryBitSink sink{out, capacity};
  Pack(source, sink, static_cast<XLONG>(*length) - 1);
  *length = static_cast<XULONG>(sink.count);
  return out;
}

XUBYTE* CLzss::CompressBuffer(const XUBYTE* in, XULONG* length) {
  if (!length || *length == 0) return nullptr;
  XULONG packed = *length;
  // The first pass measures; the second packs into a buffer of exactly that size.
  CompressBuf(in, &packed, 0);
  if (packed == 0) return nullptr;
  return CompressBuf(in, length, packed);
}

XLONG CLzss::ExpandBuffer(const XUBYTE* in, XULONG inLength, XUBYTE* out, XULONG* length) {
  if (!length || (!in && inLength) || (!out && *length)) return xError(XERR_UNDEFINED);
  TBitReader<TMemoryBytes> bits{{in, in + inLength}};
  TMemorySink sink{out, *length};
  const bool counting = *length == 0;
  if (!Unpack(bits, sink)) return 0;
  if (sink.count > 0xFFFFFFFFu) return xErrorTxt("LZSS: the unpacked data exceeds 4 GiB");
  *length = static_cast<XULONG>(sink.count);
  // Counting mode always gives 0; otherwise e.g. capacity 100 with 150 unpacked gives *length 150
  // and 0.
  return !counting && sink.count <= sink.capacity;
}

XLONG CLzss::ExpandBufferToFile(const XUBYTE* in, XULONG inLength, CFile* out, XULONGLONG limit) {
  if ((!in && inLength) || !out) return xError(XERR_UNDEFINED);
  TBitReader<TMemoryBytes> bits{{in, in + inLength}};
  TFileSink sink{out, limit};
  return Unpack(bits, sink);
}
