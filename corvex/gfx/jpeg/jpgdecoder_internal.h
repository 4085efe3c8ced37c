#pragma once
// The baseline JPEG decoder behind CJPGPic: one record per load, so that nothing (tables, their
// presence, restart state) carries over from the file before. Every refusal is a text; the
// decoder never writes outside its buffers whatever the file says.
#include "corvex/core/jpgnatural.h"
#include "corvex/core/types.h"

class CBitmapBase;
class CFile;

// The refusals' texts.
inline constexpr char JPG_NOT_JFIF[] = "JPG - Not a JFIF file";
inline constexpr char JPG_CORRUPT[] = "JPG - Corrupt file";
inline constexpr char JPG_PRECISION[] = "JPG - Unsupported sample precision";
inline constexpr char JPG_MULTI_SCAN[] = "JPG - Multi-scan files are not supported";
inline constexpr char JPG_SIZE[] = "JPG - Unsupported picture size";
inline constexpr char JPG_SAMPLING[] = "JPG - Unsupported sampling factors";
inline constexpr char JPG_COMPONENTS[] = "JPG - Unsupported number of colour components";
inline constexpr char JPG_NOT_BASELINE[] = "Unhandle jpeg format. We only support baseline jpegs!";
inline constexpr char JPG_NO_MEMORY[] = "Out of memory";

enum : XUBYTE {
  JPG_SOF0 = 0xC0,
  JPG_SOS = 0xDA,
};

// Bytes of the file or of a block of memory, taken a block at a time and unscrambled on the way
// in.
struct TJPGSource {
  static constexpr XULONG BLOCK = 4096;

  void Start(CFile* source, XUBYTE xorKey, XULONG length);
  void Start(const XUBYTE* source, XUBYTE xorKey, XULONG length);
  bool Byte(XUBYTE* b) {
    if (pos == len && !Fill()) return false;
    *b = buf[pos++];
    return true;
  }
  bool Word(XUWORD* w);
  bool Block(XUBYTE* out, XULONG count);
  bool Skip(XULONG count);
  // Bytes handed out since the start.
  XULONG Offset() const { return base + pos; }

  CFile* file;           // null when reading memory
  const XUBYTE* memory;  // the bytes not yet in buf
  XUBYTE key;
  XULONG left;  // bytes of the source not yet in buf
  XULONG base;  // offset of buf[0]
  XULONG pos, len;
  XUBYTE buf[BLOCK];

private:
  bool Fill();
};

// A Huffman table as the file gives it, with the decoding form derived when it is read.
struct TJPGHuffman {
  static constexpr int FAST_BITS = 9;

  XUBYTE present;
  XUBYTE symbols[256];
  XLONG maxCode[18];            // largest code of each length, -1 when none; [17] ends every search
  XLONG valOffset[17];          // symbol index minus the smallest code of each length
  XUWORD fast[1 << FAST_BITS];  // (length << 8) | symbol for codes of FAST_BITS or fewer; 0 else
  // AC tables: a code and its value within FAST_BITS as value * 256 + run * 16 + bits taken;
  // 0 else.
  XLONG acFast[1 << FAST_BITS];
};

struct TJPGComponent {
  XUBYTE id;
  XUBYTE h, v;         // sampling factors
  XUBYTE tq;           // quantisation table
  XUBYTE dc, ac;       // Huffman tables of the scan
  XUWORD pred;         // DC prediction, kept modulo 2^16 like the coefficients it feeds
  XLONG blocksAcross;  // blocks of one MCU row of this component
  XLONG stride;        // bytes of one sample row of the MCU-row buffer
  XUBYTE* samples;     // one MCU row of samples
};

class CJPGDecoder {
public:
  static constexpr int MAX_COMPONENTS = 10;
  static constexpr int MAX_SCAN = 4;
  static constexpr int MAX_BLOCKS = 10;  // per MCU

  // Decodes the file from its position into the bitmap; null, or the refusal's text.
  const char* Decode(CFile* file, XLONG scrambled, CBitmapBase* bitmap);
  // The same from `size` bytes of memory (a scrambled block still ends in its trailer).
  const char* Decode(const XUBYTE* data, XULONG size, XLONG scrambled, CBitmapBase* bitmap);
  ~CJPGDecoder();

private:
  // Reads the picture from the started source.
  const char* DecodeSource(CBitmapBase* bitmap);
  // Headers.
  const char* ReadJFIF();
  const char* ReadMarker(XUBYTE* code);
  // Reads tables up to the segment wanted (SOF0 or SOS), which it reads too.
  const char* ReadTablesUntil(XUBYTE wanted);
  const char* ReadQuantTables();
  const char* ReadHuffmanTables();
  const char* ReadFrameHeader();
  const char* ReadScanHeader();
  const char* Skip(XULONG start, XULONG length);

  // Frame.
  const char* SetUp(CBitmapBase* bitmap);
  void DecodeRows(CBitmapBase* bitmap);
  void ConvertRows(CBitmapBase* bitmap, XLONG mcuRow);
  // Row `row` of the MCU row of component i, replicated to the full width when `widen`.
  const XUBYTE* SampleRow(int i, XLONG row, bool widen);
  void FreeBuffers();

  // Entropy-coded data.
  void Refill();
  int DecodeSymbol(const TJPGHuffman& table);
  XLONG Receive(int size);
  // Fills `block`; false when it holds no AC term.
  bool DecodeBlock(TJPGComponent& c);
  void DecodeMCU(XLONG column);
  bool Restart();

  TJPGSource src;
  XUWORD width, height;
  int count;  // frame components
  TJPGComponent comp[MAX_COMPONENTS];
  int scanCount;
  TJPGComponent* scan[MAX_SCAN];
  XUBYTE quantPresent[4];
  XLONG quant[4][64];  // natural order
  TJPGHuffman dcTables[4], acTables[4];
  XUWORD restartInterval, restartsToGo;
  XUBYTE nextRestart;
  XUBYTE marker;  // pending, 0 = none
  XLONG maxH, maxV, mcusAcross, mcusDown;
  XULONGLONG bits;  // the next bits of the scan, first at the top
  int bitCount;
  XWORD block[64];            // coefficients in row-major order
  XUBYTE* work;               // every sample buffer in one block
  XUBYTE* wideRow[3];         // a component's row replicated to the MCU row's full width
  const XUBYTE* wideFrom[3];  // the sample row now in wideRow
};

// The inverse transform of one block, dequantised on the way in, into 8 rows of samples.
void xJPGInverseDCT(const XWORD* coefficients, const XLONG* quant, XUBYTE* out, XLONG stride);
// The same for a block whose only coefficient is its DC term.
void xJPGFlatBlock(XWORD dc, XLONG quant, XUBYTE* out, XLONG stride);

// The range-limit table: 256 zeros, 0 to 255, 384 x 255, 384 zeros, 0 to 127. From offset 256
// it clamps -256..1151 to 0..255; from offset 384, a transform output (centred on 0) masked to
// 10 bits gives its sample, folding the wrapped extremes back to 0 or 255.
struct TJPGRange {
  XUBYTE table[1408];
};
constexpr TJPGRange MakeJPGRange() {
  TJPGRange r{};
  for (int i = 0; i < 256; i++) r.table[256 + i] = static_cast<XUBYTE>(i);
  for (int i = 512; i < 896; i++) r.table[i] = 255;
  for (int i = 0; i < 128; i++) r.table[1280 + i] = static_cast<XUBYTE>(i);
  return r;
}
inline constexpr TJPGRange JPG_RANGE = MakeJPGRange();
