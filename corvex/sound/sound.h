#pragma once
// The software mixer: samples loaded from WAVE and MP3 files, up to 32 channels with their own
// volume, balance and rate, mixed on the playback thread of the output device; one MIDI song.
#include <mutex>

#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "corvex/core/winmsg.h"

class CSoundDeviceWav;
class CMidiSong;

// Format flags of samples and of the output.
constexpr XULONG XSND_STEREO = 4;
constexpr XULONG XSND_16BIT = 8;
constexpr XULONG XSND_KINDMASK = 0xF0;
constexpr XULONG XSND_WAVEOUT = 16;  // output kind: the wave device

// Channel flags.
constexpr XULONG XCHN_IDLE = 1;
constexpr XULONG XCHN_LOOP = 2;
constexpr XULONG XCHN_AUTO = 4;
constexpr XULONG XCHN_ALLOCATED = 8;

// Play flags.
constexpr XULONG XPLAY_LOOP = 2;

constexpr XLONG XSND_MAX_CHANNELS = 32;
constexpr XUWORD XSND_NONE = 0xFFFF;      // "any channel", "keep volume", "keep balance"
constexpr XULONG XSND_KEEP = 0xFFFFFFFF;  // "keep the rate", "no handle", "every sample"
// Fixed-point positions and steps carry this many fraction bits.
constexpr int XSND_FRACTION = 11;

struct TSample {
  XULONG id;
  char* name;
  XULONG length;  // frames
  XULONG bytesPerFrame;
  XULONG frequency;
  XULONG flags;  // XSND_STEREO, XSND_16BIT
  void* data;    // 8-bit data is signed
};

struct TSoundChannel;
// Adds `count` output frames of a sample, read from `position` on by `step`, into the
// accumulator pairs at `acc`.
typedef void (*TMixFunc)(const TSoundChannel& c, XULONGLONG position, XLONG count, XLONGLONG* acc);

struct TSoundChannel {
  TSample* sample;
  XULONGLONG position;  // frame << XSND_FRACTION
  XULONGLONG step;
  XULONG flags;
  XUWORD priority;
  XULONG handle;
  XULONG frequency;
  XLONG volume;   // 0..255
  XLONG balance;  // -128..127
  XLONG leftFactor;
  XLONG rightFactor;
  TMixFunc mix;
};

struct TSampleInfo {
  char name[128];
  XUWORD priority;
  XULONG frequency;
  XUWORD volume;
  XUWORD balance;
  XLONG channel;
  XULONG handle;
};

class CORVEX_API CSound : public CWinMsg {
public:
  CSound();
  ~CSound() override;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  XLONG Init(XULONG rate, XUWORD flags, XUWORD channels);
  XLONG Pause();
  XLONG Stop();
  XLONG Exit();
  XLONG Free();

  XULONG LoadSample(const char* name, XULONG id = 0);
  XLONG FreeSample(XULONG id);
  XLONG FreeAllSamples();
  TSample* GetSample(XULONG id);
  XULONG GetSampleSize(XULONG id);

  XULONG Play(XULONG id, XUWORD channel, XUWORD priority, XUWORD volume, XUWORD balance,
              XULONG frequency, XULONG flags);
  XLONG SetVBF(XULONG handle, XUWORD volume, XUWORD balance, XULONG frequency);
  XLONG SetVBF(XUWORD channel, XUWORD volume, XUWORD balance, XULONG frequency);
  // A plain int names a channel, as the channel loops of the callers pass it.
  XLONG SetVBF(int channel, XUWORD volume, XUWORD balance, XULONG frequency);
  XUWORD GetChannel(XULONG handle);
  XLONG IsPlaying(XULONG handle);
  XLONG StopPlay(XULONG handle);
  XLONG StopChn(XUWORD channel);
  XLONG GetChannelInfo(XUWORD channel, TSampleInfo* info);
  XLONG GetSampleInfo(XULONG handle, TSampleInfo* info);

  XLONG AllocAutoChannels(XUWORD n);
  XLONG FreeAutoChannels();
  XLONG AllocChannel();
  XLONG FreeChannel(XUWORD channel);

  XLONG MIDI_Open(const char* name);
  XLONG MIDI_Close();
  XLONG MIDI_Play();
  XLONG MIDI_Stop();
  XLONG MIDI_Pause(XLONG flag);
  XLONG MIDI_Restart();
  XLONG MIDI_SetLoop(XLONG flag);
  XLONG MIDI_GetState();
  // The music switch of the options: 1 plays the open song on from where it stands, whether
  // paused or stopped; 0 pauses it. 0 when no song is open.
  XLONG MIDI_PlayOrPause(XLONG play);
  // Opens a tune looping, playing when `play` is set and otherwise paused, so that
  // MIDI_PlayOrPause with the music option decides later; 0 when it cannot be opened.
  XLONG MIDI_OpenTune(const char* name, XLONG play);
  // The file of the open song, or null; whether it is playing now.
  const char* MIDI_GetName();
  XLONG MIDI_IsPlaying();
  // The SoundFont the MIDI synthesiser loads (a copy is kept); null means the system's
  // General MIDI font. Takes effect at the next MIDI_Open.
  XLONG MIDI_SetSoundFont(const char* path);

  XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam) override;

  // The output device, or null before Init and after Exit.
  CSoundDeviceWav* GetDevice() { return device; }
  XUWORD GetOutputFlags() const { return outputFlags; }
  XULONG GetOutputRate() const { return outputRate; }

private:
  friend class CSoundDeviceWav;

  XULONG LoadWav(const char* name);
  XULONG LoadMp3(const char* name);
  XULONG AddSample(TSample* sample);
  TSample* FindSample(XULONG id);
  void DropSample(TSample* sample);
  XLONG FindHandle(XULONG handle);
  XLONG ChannelVBF(XUWORD channel, XUWORD volume, XUWORD balance, XULONG frequency);
  void FillInfo(XLONG channel, TSampleInfo* info);
  // Run by the device on the playback thread, under the lock: clears `acc` (2 x frames) and
  // mixes every playing channel and the MIDI song into it.
  void MixBlock(XLONGLONG* acc, XLONG frames);

  CSoundDeviceWav* device;
  XLONG running;
  XUWORD outputFlags;
  XULONG outputKind;
  XULONG outputRate;
  XLONG channelCount;
  XLONG freeChannels;
  XULONG nextSampleId;
  XULONG nextHandle;
  CLList samples;
  TSoundChannel channels[XSND_MAX_CHANNELS];
  CMidiSong* midi;
  char* soundFont;
  char* midiName;
  XLONG midiState;
  XLONG midiLoop;
  // Guards samples, channels and the song; recursive because FreeAllSamples holds it while
  // FreeSample takes it again.
  std::recursive_mutex lock;
};
