#include "std/wheel/rlecoder.h"

void CRleCoder::SetBuffers(XUBYTE* input, XULONG inputSize, XUBYTE* output, XULONG outputSize) {
  in.SetBuffer(input, inputSize);
  out.SetBuffer(output, outputSize);
}

void CRleCoder::WritePending(XULONG value, XLONG repeats) {
  if (repeats > 0) {
    out.WriteBits(1, 1);
    out.WriteBits(static_cast<XULONG>(repeats), 4);
  } else {
    out.WriteBits(0, 1);
  }
  out.WriteBits(value, FIELD_BITS);
}

XULONG CRleCoder::Encode(XLONG count) {
  in.Reset();
  out.Reset();
  if (count <= 0) return 0;
  XULONG pending = in.ReadBits(FIELD_BITS);
  XLONG repeats = 0;
  for (XLONG i = 1; i < count; ++i) {
    const XULONG field = in.ReadBits(FIELD_BITS);
    if (field != pending) {
      WritePending(pending, repeats);
      pending = field;
      repeats = 0;
    } else if (++repeats == MAX_RUN) {
      // The count field says 15: a run of 16 ends here and the current field starts afresh.
      WritePending(pending, MAX_RUN - 1);
      repeats = 0;
    }
  }
  WritePending(pending, repeats);
  out.Flush();
  return out.GetIndex();
}

XULONG CRleCoder::Decode(XULONG inputBytes) {
  in.Reset();
  out.Reset();
  fieldCount = 0;
  while (in.GetIndex() < inputBytes) {
    XLONG copies = 1;
    if (in.ReadBits(1)) copies = in.ReadBits(4) + 1;
    const XULONG field = in.ReadBits(FIELD_BITS);
    // Past the output's end nothing more is written; the count still tells the caller.
    for (XLONG i = 0; i < copies && !out.Overflowed(); ++i) out.WriteBits(field, FIELD_BITS);
    fieldCount += static_cast<XULONG>(copies);
  }
  out.Flush();
  return out.GetIndex();
}
