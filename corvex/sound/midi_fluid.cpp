// MIDI songs on libfluidsynth: its player is timed by the samples it renders, so the song moves
// exactly as fast as the mixer pulls it, and nothing runs besides the playback thread.
#include <fluidsynth.h>

#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/memory.h"
#include "corvex/platform/platform.h"
#include "corvex/sound/midisong_internal.h"
#include "corvex/sound/sound.h"

namespace {

const char kDefaultFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Frames rendered per synthesiser call.
constexpr int kChunk = 256;
// A full-scale float sample in accumulator units: a 16-bit sample at full volume (x 2048).
constexpr float kScale = 32768.0f * 2048.0f;

void Silence(int, const char*, void*) {}

}  // namespace

struct CMidiSong::TEngine {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  float left[kChunk];
  float right[kChunk];

  ~TEngine() {
    if (player) delete_fluid_player(player);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

CMidiSong* CMidiSong::Open(const char* file, const char* soundFont, XULONG rate) {
  // The library's own messages would go to the console.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; level++)
    fluid_set_log_function(level, Silence, nullptr);
  if (!xFileExists(file) || !fluid_is_midifile(file))
    return xErrorf("MIDI_Open: \"%s\" is not a MIDI file", file), nullptr;
  const char* font = soundFont ? soundFont : kDefaultFont;
  if (!xFileExists(font) || !fluid_is_soundfont(font))
    return xErrorf("MIDI_Open: the SoundFont \"%s\" cannot be loaded", font), nullptr;
  std::vector<char> song;
  {
    CFile f;
    XULONG size;
    if (!f.Open(file, XFILE_READ) || !f.GetSize(&size)) return 0;
    song.resize(size);
    if (size && !f.Read(song.data(), size)) return 0;
  }
  TEngine* e = new TEngine;
  if (!e) return xError(XERR_NOMEM), nullptr;
  bool ok = (e->settings = new_fluid_settings()) != nullptr &&
            fluid_settings_setnum(e->settings, "synth.sample-rate", rate) == FLUID_OK &&
            fluid_settings_setstr(e->settings, "player.timing-source", "sample") == FLUID_OK &&
            // No effect tails: a stopped song is silent at once.
            fluid_settings_setint(e->settings, "synth.reverb.active", 0) == FLUID_OK &&
            fluid_settings_setint(e->settings, "synth.chorus.active", 0) == FLUID_OK &&
            (e->synth = new_fluid_synth(e->settings)) != nullptr &&
            fluid_synth_sfload(e->synth, font, 1) != FLUID_FAILED &&
            (e->player = new_fluid_player(e->synth)) != nullptr &&
            fluid_player_add_mem(e->player, song.data(), song.size()) == FLUID_OK;
  if (!ok) {
    delete e;
    return xErrorf("MIDI_Open: the synthesiser cannot play \"%s\"", file), nullptr;
  }
  CMidiSong* s = new CMidiSong(e);
  if (!s) {
    delete e;
    return xError(XERR_NOMEM), nullptr;
  }
  return s;
}

CMidiSong::~CMidiSong() { delete engine; }

XLONG CMidiSong::Play() {
  if (fluid_player_play(engine->player) != FLUID_OK) return 0;
  mode = PLAYING;
  return 1;
}

XLONG CMidiSong::Halt(TMode to) {
  mode = to;
  fluid_player_stop(engine->player);
  fluid_synth_all_sounds_off(engine->synth, -1);
  return 1;
}

XLONG CMidiSong::Rewind() { return fluid_player_seek(engine->player, 0) == FLUID_OK; }

void CMidiSong::Render(XLONGLONG* acc, XLONG frames) {
  while (frames > 0) {
    const int n = frames < kChunk ? static_cast<int>(frames) : kChunk;
    fluid_synth_write_float(engine->synth, n, engine->left, 0, 1, engine->right, 0, 1);
    for (int i = 0; i < n; i++) {
      acc[2 * i] += static_cast<XLONGLONG>(engine->left[i] * kScale);
      acc[2 * i + 1] += static_cast<XLONGLONG>(engine->right[i] * kScale);
    }
    acc += 2 * n;
    frames -= n;
  }
  if (mode == PLAYING && fluid_player_get_status(engine->player) == FLUID_PLAYER_DONE) {
    mode = STOPPED;
    xPlatformPostMessage(XWM_MIDIDONE, 0, 0);
  }
}
