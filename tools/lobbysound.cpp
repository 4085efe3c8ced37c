// lobbysound SOUND OUT: writes one sound of the casino client's lobby or of its tables.
//   click, chip, tick   the click samples: short RIFF WAVE files, 16-bit mono PCM at 22050 Hz,
//                       synthesised from decaying partials and seeded noise
//   card                a card dealt onto the cloth: a brush of noise and a soft landing (the
//                       tables play click and chip too)
//   lobby               the lobby music: a Standard MIDI File (format 1: a tempo track, then
//                       vibraphone, piano, bass and brushed drums), eight bars that loop
//   launcher            the launcher's music: a short Standard MIDI File (format 1, tempo track
//                       and piano), two bars of rising chords
// data/xrs/mc_main.xrs names them (strings 10750-10753), data/xrs/lc_main.xrs the launcher's.
// Everything is computed, nothing read, so a build always gives the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

void Le(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Be(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// RIFF, the 16-byte "fmt " chunk, then "data" at once (the mixer's reader wants it so).
std::string Wave(const std::vector<double>& samples) {
  std::string data;
  for (double v : samples)
    Le(data,
       static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000))),
       2);
  std::string out = "RIFF";
  Le(out, static_cast<uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  Le(out, 16, 4);
  Le(out, 1, 2);  // PCM
  Le(out, 1, 2);  // mono
  Le(out, kRate, 4);
  Le(out, kRate * 2, 4);
  Le(out, 2, 2);
  Le(out, 16, 2);
  out += "data";
  Le(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

// Seeded noise in -1 .. 1 (xorshift32).
class CNoise {
public:
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }

private:
  uint32_t state = 0x2545F491u;
};

struct TPartial {
  double hz, level, decay;  // decay: time constant in seconds
};

// A strike at `at` seconds: partials and a burst of noise, all dying away, added into `out`.
void Strike(std::vector<double>& out, double at, const std::vector<TPartial>& partials,
            double noise, double noiseDecay, CNoise& rng) {
  const size_t start = static_cast<size_t>(at * kRate);
  double low = 0;
  for (size_t i = start; i < out.size(); i++) {
    const double t = static_cast<double>(i - start) / kRate;
    double v = 0;
    for (const TPartial& p : partials)
      v += p.level * std::exp(-t / p.decay) * std::sin(2 * M_PI * p.hz * t);
    // Noise with its lowest part taken off, so it clicks rather than hisses.
    const double n = rng.Next();
    low += 0.2 * (n - low);
    v += noise * std::exp(-t / noiseDecay) * (n - low);
    out[i] += v;
  }
}

// Ends every sample with a short fade, so that it never stops on a step.
std::vector<double> Faded(std::vector<double> s) {
  const size_t fade = std::min<size_t>(s.size(), kRate / 200);
  for (size_t i = 0; i < fade; i++) s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
  return s;
}

std::string Click() {
  CNoise rng;
  std::vector<double> s(static_cast<size_t>(0.06 * kRate));
  Strike(s, 0, {{2400, 0.45, 0.006}, {5200, 0.2, 0.003}, {900, 0.15, 0.012}}, 0.35, 0.002, rng);
  return Wave(Faded(s));
}

// Two chips knocking together, the second a little softer.
std::string Chip() {
  CNoise rng;
  std::vector<double> s(static_cast<size_t>(0.14 * kRate));
  const std::vector<TPartial> clack = {{3150, 0.35, 0.01}, {4720, 0.25, 0.007}, {1800, 0.1, 0.015}};
  Strike(s, 0, clack, 0.4, 0.003, rng);
  std::vector<TPartial> second = clack;
  for (TPartial& p : second) p.level *= 0.6, p.hz *= 1.04;
  Strike(s, 0.045, second, 0.25, 0.003, rng);
  return Wave(Faded(s));
}

std::string Tick() {
  CNoise rng;
  std::vector<double> s(static_cast<size_t>(0.04 * kRate));
  Strike(s, 0, {{1250, 0.4, 0.008}, {2500, 0.1, 0.004}}, 0.1, 0.0015, rng);
  return Wave(Faded(s));
}

// A card sliding over the cloth: noise that swells and fades, then the card lands.
std::string Card() {
  CNoise rng;
  std::vector<double> s(static_cast<size_t>(0.16 * kRate));
  const double slide = 0.11;
  double low = 0, lower = 0;
  for (size_t i = 0; i < s.size(); i++) {
    const double t = static_cast<double>(i) / kRate;
    if (t >= slide) break;
    // Band-limited: the noise less its lowest part, then smoothed, for a brushed sound.
    const double n = rng.Next();
    low += 0.5 * (n - low);
    lower += 0.05 * (n - lower);
    const double swell = std::sin(M_PI * t / slide);
    s[i] = 0.3 * swell * swell * (low - lower);
  }
  Strike(s, slide, {{180, 0.35, 0.012}, {620, 0.12, 0.006}}, 0.2, 0.003, rng);
  return Wave(Faded(s));
}

// ---- the MIDI song ----

constexpr int kDivision = 96;  // ticks a quarter note
constexpr int kBar = 4 * kDivision;

struct TEvent {
  int tick;
  int order;  // at the same tick: note-offs (0) before anything else (1)
  std::string bytes;
};

class CTrack {
public:
  void Add(int tick, int order, std::string bytes) {
    events.push_back({tick, order, std::move(bytes)});
  }
  void Meta(int tick, int type, const std::string& data) {
    std::string b = {'\xFF', static_cast<char>(type), static_cast<char>(data.size())};
    Add(tick, 1, b + data);
  }
  void Program(int channel, int program) {
    Add(0, 1, {static_cast<char>(0xC0 | channel), static_cast<char>(program)});
  }
  void Note(int channel, int tick, int length, int key, int velocity) {
    Add(tick, 1,
        {static_cast<char>(0x90 | channel), static_cast<char>(key), static_cast<char>(velocity)});
    Add(tick + length, 0, {static_cast<char>(0x80 | channel), static_cast<char>(key), 64});
  }
  // "MTrk", its length, the events by time with variable-length deltas, then the track's end.
  std::string Chunk(int endTick) {
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    int now = 0;
    for (const TEvent& e : events) {
      Delta(body, e.tick - now);
      body += e.bytes;
      now = e.tick;
    }
    Delta(body, std::max(endTick - now, 0));
    body += std::string("\xFF\x2F\x00", 3);
    std::string out = "MTrk";
    Be(out, static_cast<uint32_t>(body.size()), 4);
    return out + body;
  }

private:
  static void Delta(std::string& s, int value) {
    uint32_t v = static_cast<uint32_t>(value);
    std::string bytes(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    s += bytes;
  }
  std::vector<TEvent> events;
};

std::string Lobby() {
  const int bars = 8, end = bars * kBar;
  // A slow swing in C: Dm7 G7 Cmaj7 A7, twice, the second time ending on C6.
  const std::vector<std::vector<int>> chords = {
      {50, 53, 57, 60}, {55, 59, 62, 65}, {48, 52, 55, 59}, {57, 61, 64, 67},
      {50, 53, 57, 60}, {55, 59, 62, 65}, {48, 52, 55, 57}, {48, 52, 55, 57}};
  const int roots[8] = {38, 43, 36, 45, 38, 43, 36, 36};
  // The tune: (beat in eighths, length in eighths, key) per bar.
  const std::vector<std::vector<std::array<int, 3>>> tune = {
      {{0, 3, 74}, {3, 1, 72}, {4, 2, 69}, {6, 2, 65}},
      {{0, 2, 67}, {2, 2, 71}, {4, 4, 74}},
      {{0, 3, 76}, {3, 1, 74}, {4, 4, 71}},
      {{0, 2, 73}, {2, 2, 76}, {4, 4, 79}},
      {{0, 3, 77}, {3, 1, 76}, {4, 2, 74}, {6, 2, 72}},
      {{0, 2, 71}, {2, 2, 74}, {4, 4, 77}},
      {{0, 6, 76}, {6, 2, 74}},
      {{0, 8, 72}}};

  CTrack tempo, vibes, piano, bass, drums;
  tempo.Meta(0, 0x03, "Lobby");
  tempo.Meta(0, 0x58, std::string("\x04\x02\x18\x08", 4));  // 4/4
  tempo.Meta(0, 0x51, std::string("\x09\x27\xC0", 3));      // 600000 us a quarter: 100 bpm
  vibes.Program(0, 11);
  piano.Program(1, 4);
  bass.Program(2, 32);
  for (int bar = 0; bar < bars; bar++) {
    const int at = bar * kBar;
    for (const auto& [beat, length, key] : tune[static_cast<size_t>(bar)])
      vibes.Note(0, at + beat * kDivision / 2, length * kDivision / 2 - 8, key, 84);
    // Chords on beats 1 and the off-beat of 2, swung.
    for (int key : chords[static_cast<size_t>(bar)]) {
      piano.Note(1, at, kDivision + kDivision / 2, key, 62);
      piano.Note(1, at + 2 * kDivision + 64, kDivision, key, 54);
    }
    // A walking bass: root, fifth, octave, a step towards the next root.
    const int root = roots[bar], next = roots[(bar + 1) % bars];
    const int walk[4] = {root, root + 7, root + 12, next + (next > root ? -1 : 1)};
    for (int b = 0; b < 4; b++) bass.Note(2, at + b * kDivision, kDivision - 10, walk[b], 90);
    // Ride on every beat with the swung "and", pedal hi-hat on 2 and 4.
    for (int b = 0; b < 4; b++) {
      drums.Note(9, at + b * kDivision, 40, 51, b % 2 ? 70 : 56);
      if (b % 2) {
        drums.Note(9, at + b * kDivision + 64, 30, 51, 44);
        drums.Note(9, at + b * kDivision, 30, 44, 60);
      }
    }
  }
  std::string out = "MThd";
  Be(out, 6, 4);
  Be(out, 1, 2);  // format 1
  Be(out, 5, 2);  // tracks
  Be(out, kDivision, 2);
  for (CTrack* t : {&tempo, &vibes, &piano, &bass, &drums}) out += t->Chunk(end);
  return out;
}

std::string Launcher() {
  const int bars = 2, end = bars * kBar;
  // C, F, G then a held C: one chord a beat and the top note held over the last bar.
  const std::vector<std::vector<int>> chords = {
      {48, 60, 64, 67}, {53, 60, 65, 69}, {55, 59, 62, 67}, {48, 60, 64, 72}};
  CTrack tempo, piano;
  tempo.Meta(0, 0x03, "Launcher");
  tempo.Meta(0, 0x58, std::string("\x04\x02\x18\x08", 4));  // 4/4
  tempo.Meta(0, 0x51, std::string("\x07\xA1\x20", 3));      // 500000 us a quarter: 120 bpm
  piano.Program(0, 0);
  for (size_t i = 0; i < chords.size(); i++) {
    const int at = static_cast<int>(i) * kDivision;
    const int length = i + 1 == chords.size() ? end - at - 10 : kDivision - 10;
    for (int key : chords[i]) piano.Note(0, at, length, key, 80);
  }
  std::string out = "MThd";
  Be(out, 6, 4);
  Be(out, 1, 2);  // format 1
  Be(out, 2, 2);  // tracks
  Be(out, kDivision, 2);
  for (CTrack* t : {&tempo, &piano}) out += t->Chunk(end);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, std::function<std::string()>> sounds = {
      {"click", Click}, {"chip", Chip},     {"tick", Tick},
      {"card", Card},   {"lobby", Lobby}, {"launcher", Launcher}};
  const auto found = argc == 3 ? sounds.find(argv[1]) : sounds.end();
  if (found == sounds.end()) {
    std::fprintf(stderr, "usage: lobbysound click|chip|tick|card|lobby|launcher OUT\n");
    return 2;
  }
  const std::string bytes = found->second();
  FILE* f = std::fopen(argv[2], "wb");
  const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) return 1;
  if (!ok) {
    std::fprintf(stderr, "lobbysound: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
