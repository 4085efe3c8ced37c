/*
 * Mixes sample channels into a 64-bit block holding a left and a right sum per output frame, then
 * packs that block into output bytes. xSoundMixerFor picks the Mix instance that a channel keeps
 * as its mix function. xSoundMixChannel steps the channel's fixed-point position up to the
 * sample's end, then loops or idles the channel. xSoundConvert scales and clamps the sums.
 */
#include "corvex/sound/mixconvert_internal.h"

namespace {

// The value a source sample adds before its factor: 16-bit as it is, 8-bit scaled up.
inline XLONGLONG Value(const XWORD* data, XULONGLONG i) { return data[i]; }
inline XLONGLONG Value(const XBYTE* data, XULONGLONG i) { return XLONGLONG{data[i]} * 256; }

template <typename T, int channels>
void Mix(const TSoundChannel& c, XULONGLONG position, XLONG count, XLONGLONG* acc) {
  const T* data = static_cast<const T*>(c.sample->data);
  const XLONGLONG lf = c.leftFactor, rf = c.rightFactor;
  for (XLONG k = 0; k < count; k++, position += c.step) {
    // The integer part of the position picks the source frame; stereo data interleaves two values,
    // so frame 5 starts at index 10.
    const XULONGLONG frame = (position >> XSND_FRACTION) * channels;
    const XLONGLONG left = Value(data, frame);
    const XLONGLONG right = channels == 2 ? Value(data, frame + 1) : left;
    acc[2 * k] += left * lf;
    acc[2 * k + 1] += right * rf;
  }
}

// Output frames, from `position` on by `step`, whose source frame lies before the end: the
// ceiling of (end - position) / step.
XULONGLONG FramesLeft(XULONGLONG position, XULONGLONG step, XULONG length) {
  const XULONGLONG end = XULONGLONG{length} << XSND_FRACTION;
  if (position >= end) return 0;
  return (end - position + step - 1) / step;
}

inline XLONG Saturate(XLONGLONG v, XLONG low, XLONG high) {
  return v < low ? low : (v > high ? high : static_cast<XLONG>(v));
}

}  // namespace

TMixFunc xSoundMixerFor(XULONG flags) {
  if (flags & XSND_16BIT) return (flags & XSND_STEREO) ? Mix<XWORD, 2> : Mix<XWORD, 1>;
  return (flags & XSND_STEREO) ? Mix<XBYTE, 2> : Mix<XBYTE, 1>;
}

void xSoundMixChannel(TSoundChannel& c, XLONGLONG* acc, XLONG frames) {
  const XULONG length = c.sample->length;
  while (frames > 0) {
    const XULONGLONG left = FramesLeft(c.position, c.step, length);
    // Ended when the sample runs out before the request does: with 3 frames left and 8 asked, 3
    // are mixed here and the rest come after the loop restarts.
    const bool ended = left < static_cast<XULONGLONG>(frames);
    const XLONG count = ended ? static_cast<XLONG>(left) : frames;
    c.mix(c, c.position, count, acc);
    acc += 2 * count;
    frames -= count;
    if (!ended) {
      c.position += c.step * static_cast<XULONGLONG>(count);
      return;
    }
    // A looping channel restarts at frame 0 for the rest of the block, dropping any fraction past
    // the end.
    c.position = 0;
    // An empty sample ends even when looping, or it would never leave this loop.
    if (!(c.flags & XCHN_LOOP) || length == 0) {
      c.flags |= XCHN_IDLE;
      return;
    }
  }
}

void xSoundConvert(const XLONGLONG* acc, XLONG frames, XULONG outputFlags, XUBYTE* out) {
  const bool stereo = outputFlags & XSND_STEREO;
  const bool wide = outputFlags & XSND_16BIT;
  const XLONG values = stereo ? 2 * frames : frames;
  for (XLONG i = 0; i < values; i++) {
    const XLONGLONG a = stereo ? acc[i] : (acc[2 * i] + acc[2 * i + 1]) >> 1;
    if (wide) {
      XLONG v;
      // 0x3FFF800 is 32767 shifted left by 11 and -0x4000000 is -32768 shifted, so these tests
      // clamp exactly where a >> 11 would leave the 16-bit range.
      if (a >= 0x3FFF800)
        v = 32767;
      else if (a <= -0x4000000)
        v = -32768;
      else
        v = static_cast<XLONG>(a >> 11);
      const XUWORD u = static_cast<XUWORD>(v);
      out[2 * i] = static_cast<XUBYTE>(u & 0xFF);
      out[2 * i + 1] = static_cast<XUBYTE>(u >> 8);
    } else {
      // Shifts 8 bits further than the 16-bit case and adds 128, so a sum of 0 becomes 128, the
      // middle of unsigned 8-bit output.
      out[i] = static_cast<XUBYTE>(Saturate((a >> 19) + 128, 0, 255));
    }
  }
}
