/*
 * Starting samples on channels and handing channels out, under the lock the playback thread mixes
 * with. AllocChannel reserves single channels that callers name in Play; AllocAutoChannels pools
 * channels, from which Play with XSND_NONE takes an idle one or the busy one of lowest priority.
 * Each Play gives a new handle, and the handle calls find only a non-idle channel carrying it.
 */
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/sound/mixconvert_internal.h"
#include "corvex/sound/sound.h"

namespace {

XLONG Clamp(XLONG v, XLONG low, XLONG high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

XULONG CSound::Play(XULONG id, XUWORD channel, XUWORD priority, XUWORD volume, XUWORD balance,
                    XULONG frequency, XULONG flags) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  TSample* s = FindSample(id);
  if (!s) return xError(XERR_NOSAMPLE);
  XLONG chn = -1;
  // A named channel must be reserved by AllocChannel; a pooled channel is refused here.
  if (channel != XSND_NONE) {
    if (channel >= channelCount || !(channels[channel].flags & XCHN_ALLOCATED))
      return xError(XERR_CHANNEL);
    chn = channel;
  } else {
    XLONG lowest = -1;
    XLONG lowestPriority = 10000;
    // The loop stops at the first idle pooled channel; otherwise it keeps the busy one of lowest
    // priority, the earliest on ties.
    for (XLONG i = 0; i < channelCount && chn < 0; i++) {
      const TSoundChannel& c = channels[i];
      if (!(c.flags & XCHN_AUTO)) continue;
      if (c.flags & XCHN_IDLE)
        chn = i;
      else if (c.priority < lowestPriority) {
        lowest = i;
        lowestPriority = c.priority;
      }
    }
    if (chn < 0) {
      // For example, with busy priorities 5 and 3, a request at 3 takes the channel at 3, and one
      // at 2 fails.
      if (lowest < 0 || priority < lowestPriority) return xError(XERR_UNDEFINED);
      chn = lowest;
    }
  }
  TSoundChannel& c = channels[chn];
  // Keeping only the ownership bits clears IDLE and LOOP, so the channel plays from the start.
  c.flags &= XCHN_AUTO | XCHN_ALLOCATED;
  if (flags & XPLAY_LOOP) c.flags |= XCHN_LOOP;
  // 0 and XSND_KEEP both mean the sample's own rate.
  if (frequency == 0 || frequency == XSND_KEEP) frequency = s->frequency;
  c.handle = nextHandle++;
  c.sample = s;
  c.position = 0;
  c.priority = priority;
  ChannelVBF(static_cast<XUWORD>(chn), volume, balance, frequency);
  c.mix = xSoundMixerFor(s->flags);
  return c.handle;
}

XLONG CSound::ChannelVBF(XUWORD channel, XUWORD volume, XUWORD balance, XULONG frequency) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (channel >= channelCount) return 0;
  TSoundChannel& c = channels[channel];
  if (volume != XSND_NONE) c.volume = Clamp(volume, 0, 255);
  if (balance != XSND_NONE) c.balance = Clamp(static_cast<XWORD>(balance), -128, 127);
  if (volume != XSND_NONE || balance != XSND_NONE) {
    // Factors are out of 2048: volume 255 gives 255 * 2048 / 256 = 2040 on each side.
    const XLONG full = c.volume * 2048 / 256;
    c.leftFactor = c.rightFactor = full;
    if (outputFlags & XSND_STEREO) {
      // Balance lowers only the far side: volume 255 with balance -64 gives right 255 * 1024 / 256
      // = 1020 and left 2040.
      if (c.balance < 0) c.rightFactor = c.volume * ((c.balance + 128) * 2048 / 128) / 256;
      if (c.balance > 0) c.leftFactor = c.volume * ((127 - c.balance) * 2048 / 127) / 256;
    }
  }
  // The step is the rate ratio with 11 fraction bits, e.g. 22050 Hz into 44100 gives 1024; it is
  // kept at least 1, and before Init the rate is not touched.
  if (frequency != XSND_KEEP && outputRate != 0) {
    c.frequency = frequency;
    const XULONGLONG step = (XULONGLONG{frequency} << XSND_FRACTION) / outputRate;
    c.step = step ? step : 1;
  }
  return 1;
}

XLONG CSound::SetVBF(XUWORD channel, XUWORD volume, XUWORD balance, XULONG frequency) {
  return ChannelVBF(channel, volume, balance, frequency);
}

XLONG CSound::SetVBF(int channel, XUWORD volume, XUWORD balance, XULONG frequency) {
  // Channels outside XUWORD are refused rather than truncated.
  if (channel < 0 || channel > 0xFFFF) return 0;
  return ChannelVBF(static_cast<XUWORD>(channel), volume, balance, frequency);
}

XLONG CSound::SetVBF(XULONG handle, XUWORD volume, XUWORD balance, XULONG frequency) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const XLONG chn = FindHandle(handle);
  if (chn < 0) return 0;
  ChannelVBF(static_cast<XUWORD>(chn), volume, balance, frequency);
  return 1;
}

XLONG CSound::FindHandle(XULONG handle) {
  // Idle channels are skipped, so the handle of a stopped sound is not found.
  for (XLONG i = 0; i < channelCount; i++)
    if (!(channels[i].flags & XCHN_IDLE) && channels[i].handle == handle) return i;
  return -1;
}

XUWORD CSound::GetChannel(XULONG handle) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const XLONG chn = FindHandle(handle);
  return chn < 0 ? XSND_NONE : static_cast<XUWORD>(chn);
}

XLONG CSound::IsPlaying(XULONG handle) { return GetChannel(handle) != XSND_NONE; }

XLONG CSound::StopPlay(XULONG handle) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const XLONG chn = FindHandle(handle);
  if (chn < 0) return 0;
  StopChn(static_cast<XUWORD>(chn));
  return 1;
}

XLONG CSound::StopChn(XUWORD channel) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (channel >= channelCount) return 0;
  channels[channel].flags |= XCHN_IDLE;
  return 1;
}

void CSound::FillInfo(XLONG chn, TSampleInfo* info) {
  const TSoundChannel& c = channels[chn];
  memset(info, 0, sizeof(*info));
  if (c.sample && c.sample->name) {
    // The memset above leaves the terminator past the copied name.
    strncpy(info->name, c.sample->name, sizeof(info->name) - 1);
  }
  info->priority = c.priority;
  info->frequency = c.frequency;
  info->volume = static_cast<XUWORD>(c.volume);
  info->balance = static_cast<XUWORD>(c.balance);
  info->channel = chn;
  info->handle = c.handle;
}

XLONG CSound::GetChannelInfo(XUWORD channel, TSampleInfo* info) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (channel >= channelCount) return xError(XERR_CHANNEL);
  if (info) FillInfo(channel, info);
  // The info is filled even for an idle channel; the result says whether the channel is playing.
  return !(channels[channel].flags & XCHN_IDLE);
}

XLONG CSound::GetSampleInfo(XULONG handle, TSampleInfo* info) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  const XLONG chn = FindHandle(handle);
  if (chn < 0) return 0;
  if (info) FillInfo(chn, info);
  return 1;
}

XLONG CSound::AllocAutoChannels(XUWORD n) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // A request larger than the free count fails whole.
  if (n > freeChannels) return 0;
  XLONG left = n;
  for (XLONG i = 0; i < channelCount && left > 0; i++) {
    if (channels[i].flags & (XCHN_AUTO | XCHN_ALLOCATED)) continue;
    channels[i].flags |= XCHN_AUTO;
    left--;
  }
  freeChannels -= n;
  return 1;
}

XLONG CSound::FreeAutoChannels() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  for (XLONG i = 0; i < channelCount; i++) {
    if (!(channels[i].flags & XCHN_AUTO)) continue;
    // Pooled channels go back to the free count, silenced.
    channels[i].flags = (channels[i].flags & ~XCHN_AUTO) | XCHN_IDLE;
    freeChannels++;
  }
  return 1;
}

XLONG CSound::AllocChannel() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // -1 when nothing is free; otherwise the index of the first channel neither pooled nor reserved.
  if (freeChannels == 0) return -1;
  if (channelCount == 0) return 0;
  XLONG i = 0;
  while (i < channelCount && (channels[i].flags & (XCHN_AUTO | XCHN_ALLOCATED))) i++;
  if (i < channelCount) {
    channels[i].flags |= XCHN_ALLOCATED;
    freeChannels--;
  }
  return i;
}

XLONG CSound::FreeChannel(XUWORD channel) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (channel < channelCount && (channels[channel].flags & XCHN_ALLOCATED)) {
    channels[channel].flags = (channels[channel].flags & ~XCHN_ALLOCATED) | XCHN_IDLE;
    freeChannels++;
  }
  return 1;
}
