// JPEG headers: the JFIF segment, markers, quantisation and Huffman tables, the restart interval,
// the frame and the scan. Every count from the file is checked against what is left of its
// segment before it is used.
#include <cstring>

#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

namespace {

// Marker codes, the byte after 0xFF, that ReadTablesUntil handles by name, alongside JPG_SOF0 and
// JPG_SOS.
enum : XUBYTE {
  DHT = 0xC4,
  DNL = 0xDC,
  DQT = 0xDB,
  DRI = 0xDD,
  EOI = 0xD9,
};

// ReadTablesUntil refuses codes in these three ranges with JPG_NOT_BASELINE; DHT (0xC4) lies
// outside them, so it still reaches its own case.
bool IsOtherFrame(XUBYTE code) {
  return (code >= 0xC1 && code <= 0xC3) || (code >= 0xC5 && code <= 0xC7) ||
         (code >= 0xC9 && code <= 0xCE);
}

// The canonical codes of the counts (ITU T.81 Annex C) and the decoding form of Annex F.2.2.3.
// False when the codes of some length run out (a code reaching 2^length).
bool Derive(TJPGHuffman& t, const XUBYTE counts[17]) {
  constexpr int kFast = TJPGHuffman::FAST_BITS;
  memset(t.fast, 0, sizeof(t.fast));
  memset(t.acFast, 0, sizeof(t.acFast));
  XLONG code = 0;
  int k = 0;
  for (int length = 1; length <= 16; length++) {
    // valOffset turns a code of this length into its index in symbols. Example with one code of
    // length 1 and two of length 2: length 1 gives offset 0, so code 0 is symbol 0; code becomes
    // 2, length 2 gives offset 1 - 2 = -1, so codes 2 and 3 are symbols 1 and 2.
    t.valOffset[length] = k - code;
    for (int i = 0; i < counts[length]; i++, code++, k++) {
      // A code of 2^length needs more bits than this length has, so the counts claim more codes
      // than can exist.
      if (code >= (XLONG{1} << length)) return false;
      // A short code fills every kFast-bit prefix that begins with it, 2^(kFast - length) entries,
      // each holding the length in the high byte and the symbol in the low byte; an entry of zero
      // means the prefix starts no short code.
      if (length <= kFast) {
        const int first = code << (kFast - length), n = 1 << (kFast - length);
        for (int j = 0; j < n; j++)
          t.fast[first + j] = static_cast<XUWORD>(length << 8 | t.symbols[k]);
      }
    }
    // -1 for a length with no codes, so that no read value is at or below it.
    t.maxCode[length] = counts[length] ? code - 1 : -1;
    // Canonical order: the next length's first code is this length's next free code with a bit
    // appended.
    code <<= 1;
  }
  // Above any value a 17-bit string can hold.
  t.maxCode[17] = 0xFFFFF;
  // Set only once every code has fitted; ReadHuffmanTables clears it first, so a refused table
  // stays absent.
  t.present = 1;
  return true;
}

// For AC tables: the prefixes that hold a whole coefficient, code and value bits together.
void DeriveFastAC(TJPGHuffman& t) {
  constexpr int kFast = TJPGHuffman::FAST_BITS;
  for (int prefix = 0; prefix < (1 << kFast); prefix++) {
    const int e = t.fast[prefix];
    if (!e) continue;
    // An AC symbol holds the zero run in its high four bits and the count of value bits in its low
    // four.
    const int length = e >> 8, run = (e >> 4) & 15, size = e & 15;
    // Size 0 carries no value bits, and a code plus its value bits longer than kFast does not fit
    // in one prefix; both stay on the slow path.
    if (!size || length + size > kFast) continue;
    XLONG v = (prefix >> (kFast - length - size)) & ((1 << size) - 1);
    // Value bits below 2^(size-1) stand for negative values: with size 3, the bits 010 (2) give 2
    // - 7 = -5.
    if (v < (1 << (size - 1))) v -= (1 << size) - 1;
    // Packed as value × 256 + run × 16 + the bits the whole coefficient uses.
    t.acFast[prefix] = v * 256 + run * 16 + length + size;
  }
}

}  // namespace

const char* CJPGDecoder::Skip(XULONG start, XULONG length) {
  // end is where the segment stops; having read past it already means its length was too small.
  const XULONG end = start + length, at = src.Offset();
  if (at > end || !src.Skip(end - at)) return JPG_CORRUPT;
  return nullptr;
}

const char* CJPGDecoder::ReadJFIF() {
  XUWORD soi, app0, length, version;
  XUBYTE id[5];
  // SOI must be followed at once by the APP0 segment.
  if (!src.Word(&soi) || soi != 0xFFD8 || !src.Word(&app0) || app0 != 0xFFE0) return JPG_NOT_JFIF;
  const XULONG start = src.Offset();
  // 9 covers the length word, the five identifier bytes and the version word; only major version 1
  // is accepted.
  if (!src.Word(&length) || length < 9 || !src.Block(id, 5) || memcmp(id, "JFIF", 5) != 0 ||
      !src.Word(&version) || version >> 8 != 1)
    return JPG_NOT_JFIF;
  // The rest of APP0 is passed over unread.
  return Skip(start, length);
}

const char* CJPGDecoder::ReadMarker(XUBYTE* code) {
  // A marker held in `marker` is handed out once and cleared.
  if (marker) {
    *code = marker;
    marker = 0;
    return nullptr;
  }
  XUBYTE b;
  for (;;) {
    // Bytes up to the next 0xFF are skipped, then any run of 0xFF fill bytes.
    do {
      if (!src.Byte(&b)) return JPG_CORRUPT;
    } while (b != 0xFF);
    do {
      if (!src.Byte(&b)) return JPG_CORRUPT;
    } while (b == 0xFF);
    if (b) break;  // 0xFF 0x00 is data
  }
  *code = b;
  return nullptr;
}

const char* CJPGDecoder::ReadQuantTables() {
  XUWORD length;
  // The length counts its own two bytes; `left` is what follows it.
  if (!src.Word(&length) || length < 2) return JPG_CORRUPT;
  XLONG left = XLONG{length} - 2;
  while (left > 0) {
    XUBYTE pq;
    if (!src.Byte(&pq)) return JPG_CORRUPT;
    const int precision = pq >> 4, number = pq & 15;
    // One byte of precision and number, then 64 entries of one byte, or two at precision 1.
    const XLONG size = precision ? 129 : 65;
    if (number >= 4 || precision > 1 || size > left) return JPG_CORRUPT;
    for (int k = 0; k < 64; k++) {
      XUBYTE b;
      XUWORD w;
      if (precision ? !src.Word(&w) : !src.Byte(&b)) return JPG_CORRUPT;
      // JPG_NATURAL maps the file's position k to the entry's place in the table.
      quant[number][JPG_NATURAL[k]] = precision ? w : b;
    }
    quantPresent[number] = 1;
    left -= size;
  }
  return nullptr;
}

const char* CJPGDecoder::ReadHuffmanTables() {
  XUWORD length;
  if (!src.Word(&length) || length < 2) return JPG_CORRUPT;
  XLONG left = XLONG{length} - 2;
  while (left > 0) {
    XUBYTE tc, counts[17];
    // Each table needs its class and number byte and 16 counts before any symbol.
    if (left < 17 || !src.Byte(&tc) || !src.Block(counts + 1, 16)) return JPG_CORRUPT;
    const int number = tc & 15, klass = tc >> 4;
    XLONG total = 0;
    for (int i = 1; i <= 16; i++) total += counts[i];
    // At most 256 symbols, and they must all lie within the segment.
    if (number >= 4 || klass > 1 || total > 256 || total > left - 17) return JPG_CORRUPT;
    TJPGHuffman& t = klass ? acTables[number] : dcTables[number];
    // Cleared before the symbols are read, so a failing read or Derive leaves no stale table
    // marked present.
    t.present = 0;
    if (!src.Block(t.symbols, static_cast<XULONG>(total)) || !Derive(t, counts)) return JPG_CORRUPT;
    // Only AC tables get the whole-coefficient prefixes.
    if (klass) DeriveFastAC(t);
    left -= 17 + total;
  }
  return nullptr;
}

const char* CJPGDecoder::ReadFrameHeader() {
  const XULONG start = src.Offset();
  XUWORD length, h, w;
  XUBYTE precision, n;
  if (!src.Word(&length) || !src.Byte(&precision)) return JPG_CORRUPT;
  // Precision is checked before the dimensions, so another precision reports JPG_PRECISION rather
  // than JPG_CORRUPT.
  if (precision != 8) return JPG_PRECISION;
  if (!src.Word(&h) || !src.Word(&w) || !src.Byte(&n)) return JPG_CORRUPT;
  // Grey or Y, Cb, Cr only: other counts (CMYK, YCCK, two) would convert into wrong colours.
  if (n != 1 && n != 3) return JPG_COMPONENTS;
  // Two length bytes, one precision, two height, two width, one count, then three per component.
  if (length < 8 + 3 * n) return JPG_CORRUPT;
  // A height of 0 leaves the earlier value, which a DNL segment may set; SetUp refuses a height
  // still at 0.
  if (h) height = h;
  width = w;
  count = n;
  for (int i = 0; i < n; i++) {
    XUBYTE hv;
    TJPGComponent& c = comp[i];
    // tq below 4 keeps quantPresent[c.tq] in SetUp within its four entries.
    if (!src.Byte(&c.id) || !src.Byte(&hv) || !src.Byte(&c.tq) || c.tq >= 4) return JPG_CORRUPT;
    // The sampling factors are only range-checked in SetUp, as 1 to 4.
    c.h = hv >> 4;
    c.v = hv & 15;
  }
  return Skip(start, length);
}

const char* CJPGDecoder::ReadScanHeader() {
  XUWORD length;
  XUBYTE n;
  // The length must be exactly 2 + 1 + 2 per component + 3 spectral bytes.
  if (!src.Word(&length) || !src.Byte(&n) || n < 1 || n > MAX_SCAN || length != 2 * n + 6)
    return JPG_CORRUPT;
  for (int i = 0; i < n; i++) {
    XUBYTE id, tables;
    if (!src.Byte(&id) || !src.Byte(&tables)) return JPG_CORRUPT;
    TJPGComponent* c = nullptr;
    // Scan components are found by id among the frame's, so the frame header has to come first.
    for (int j = 0; j < count && !c; j++)
      if (comp[j].id == id) c = &comp[j];
    if (!c) return JPG_CORRUPT;
    // The same component twice in one scan is refused.
    for (int j = 0; j < i; j++)
      if (scan[j] == c) return JPG_CORRUPT;
    // Table numbers are checked in SetUp against 4 and against the tables present.
    c->dc = tables >> 4;
    c->ac = tables & 15;
    scan[i] = c;
  }
  XUBYTE spectral[3];  // start, end and approximation: fixed in baseline files
  if (!src.Block(spectral, 3)) return JPG_CORRUPT;
  scanCount = n;
  nextRestart = 0;
  // Only the first scan is decoded: it must carry the whole picture.
  if (n != count) return JPG_MULTI_SCAN;
  return nullptr;
}

// DecodeSource calls this twice: once until SOF0, then until SOS; whichever marker is not awaited
// is refused when met.
const char* CJPGDecoder::ReadTablesUntil(XUBYTE wanted) {
  for (;;) {
    XUBYTE code;
    XUWORD length, value;
    if (const char* failure = ReadMarker(&code)) return failure;
    if (code == JPG_SOF0) {
      if (wanted != JPG_SOF0) return JPG_CORRUPT;
      return ReadFrameHeader();
    }
    if (IsOtherFrame(code)) return JPG_NOT_BASELINE;
    const char* failure = nullptr;
    switch (code) {
      case DHT:
        failure = ReadHuffmanTables();
        break;
      case DQT:
        failure = ReadQuantTables();
        break;
      case DRI:
        // DRI must be exactly four bytes long.
        if (!src.Word(&length) || length != 4 || !src.Word(&restartInterval)) failure = JPG_CORRUPT;
        break;
      case DNL:
        // Only the height word is read; the length is not checked.
        if (!src.Word(&length) || !src.Word(&value)) return JPG_CORRUPT;
        height = value;
        break;
      case EOI:
        // The file ended before the awaited marker.
        return JPG_CORRUPT;  // no picture
      case JPG_SOS:
        if (wanted != JPG_SOS) return JPG_CORRUPT;
        return ReadScanHeader();
      default: {
        // start is taken before the length word, which the length includes, so Skip passes the
        // whole segment.
        const XULONG start = src.Offset();
        if (!src.Word(&length) || length < 2) return JPG_CORRUPT;
        failure = Skip(start, length);
        break;
      }
    }
    if (failure) return failure;
  }
}
