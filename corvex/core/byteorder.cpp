/*
 * Converts values between the processor's byte order and big-endian. A stored 1 shows the
 * processor's order, and the result is cached in glb when glb exists. Every exported converter
 * calls one template, which reverses the bytes only on a little-endian processor.
 */
#include "corvex/core/byteorder.h"

#include <cstring>

#include "corvex/core/globals.h"

namespace {

// Neither constant is 0, because 0 in glb->byteOrder means the order has not been tested yet.
constexpr XUBYTE kBigEndian = 1;
constexpr XUBYTE kLittleEndian = 2;

XUBYTE TestByteOrder() {
  const XUWORD one = 1;
  XUBYTE first;
  memcpy(&first, &one, 1);
  return first == 1 ? kLittleEndian : kBigEndian;
}

// The flag in glb is tested once and kept; without glb the test runs each time.
bool MustSwap() {
  if (!glb) return TestByteOrder() == kLittleEndian;
  if (!glb->byteOrder) glb->byteOrder = TestByteOrder();
  return glb->byteOrder == kLittleEndian;
}

template <typename T>
T Convert(T v) {
  if (!MustSwap()) return v;
  // Working on a copied byte array lets the same swap serve floats and doubles.
  unsigned char b[sizeof(T)];
  memcpy(b, &v, sizeof(T));
  // Swaps from both ends inward: for 4 bytes, b[0]<->b[3] and b[1]<->b[2].
  for (size_t i = 0; i < sizeof(T) / 2; ++i) {
    const unsigned char t = b[i];
    b[i] = b[sizeof(T) - 1 - i];
    b[sizeof(T) - 1 - i] = t;
  }
  memcpy(&v, b, sizeof(T));
  return v;
}

}  // namespace

XULONG XULONG_FromProcToStd(XULONG v) { return Convert(v); }
XULONG XULONG_FromStdToProc(XULONG v) { return Convert(v); }
XUWORD XUWORD_FromProcToStd(XUWORD v) { return Convert(v); }
XUWORD XUWORD_FromStdToProc(XUWORD v) { return Convert(v); }
XFLOAT XFLOAT_FromProcToStd(XFLOAT v) { return Convert(v); }
XFLOAT XFLOAT_FromStdToProc(XFLOAT v) { return Convert(v); }
XDOUBLE XDOUBLE_FromProcToStd(XDOUBLE v) { return Convert(v); }
XDOUBLE XDOUBLE_FromStdToProc(XDOUBLE v) { return Convert(v); }
