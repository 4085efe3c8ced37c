/*
 * Declares the 14-byte file header and 40-byte info header of a BMP file as plain fields, the type
 * tag and two compression codes, and the routines turning these headers into raw bytes and back.
 */
#pragma once
// Internal to the BMP type: the file's two headers as little-endian fields.
#include "corvex/core/types.h"

struct TBMPFileHeader {
  static constexpr int SIZE = 14;
  XUWORD type;  // "BM"
  XULONG fileSize;
  XUWORD reserved1, reserved2;
  XULONG pixelOffset;
};

struct TBMPInfoHeader {
  static constexpr int SIZE = 40;
  XULONG size;
  XLONG width, height;
  XUWORD planes, bitsPerPixel;
  XULONG compression, imageSize;
  XLONG xResolution, yResolution;
  XULONG coloursUsed, coloursImportant;
};

constexpr XUWORD BMP_TYPE = 0x4D42;
constexpr XULONG BMP_RGB = 0;
constexpr XULONG BMP_RLE8 = 1;

void xBMPParseHeaders(const XUBYTE* bytes, TBMPFileHeader* file, TBMPInfoHeader* info);
void xBMPFormatHeaders(const TBMPFileHeader& file, const TBMPInfoHeader& info, XUBYTE* bytes);
