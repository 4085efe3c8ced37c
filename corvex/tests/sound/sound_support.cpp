/*
 * Builds canonical PCM WAVE bytes, writes files, runs tools while capturing their stderr, and
 * reads raw little-endian 16-bit data. HeldSound initialises a CSound and at once pauses its
 * device, so its mixing only advances when Render calls the device's Update for each block and
 * collects the bytes in order.
 */
#include "corvex/tests/sound/sound_support.h"

#include <fstream>
#include <sstream>

namespace soundtest {

namespace {

// Little-endian: the low byte first.
void Put32(std::string& s, XULONG v) {
  for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, XUWORD v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

}  // namespace

std::string WavBytes(int rate, int channels, int bits, const std::string& data) {
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8 bytes: the 44-byte header minus 8 is 36, plus the data.
  Put32(s, static_cast<XULONG>(36 + data.size()));
  s += "WAVEfmt ";
  Put32(s, 16);
  // Format tag 1 is PCM.
  Put16(s, 1);
  Put16(s, static_cast<XUWORD>(channels));
  Put32(s, static_cast<XULONG>(rate));
  // Byte rate and block align: for 22050 Hz stereo 16-bit these are 88200 and 4.
  Put32(s, static_cast<XULONG>(rate * channels * bits / 8));
  Put16(s, static_cast<XUWORD>(channels * bits / 8));
  Put16(s, static_cast<XUWORD>(bits));
  s += "data";
  // An odd data size is written as it is, with no pad byte.
  Put32(s, static_cast<XULONG>(data.size()));
  return s + data;
}

std::string Wav16(int rate, int channels, const std::vector<XWORD>& values) {
  std::string data;
  for (XWORD v : values) Put16(data, static_cast<XUWORD>(v));
  return WavBytes(rate, channels, 16, data);
}

std::string Wav8(int rate, int channels, const std::vector<XBYTE>& values) {
  std::string data;
  // -128 becomes 0x00, 0 becomes 0x80 and 127 becomes 0xFF.
  for (XBYTE v : values) data += static_cast<char>(static_cast<XUBYTE>(v) ^ 0x80);
  return WavBytes(rate, channels, 8, data);
}

void Save(const std::string& path, const std::string& data) {
  // The temporary stream closes at the end of the statement; a failed write is not reported.
  std::ofstream(path, std::ios::binary) << data;
}

bool RunStderr(const std::vector<std::string>& argv, std::string* err) {
  const std::string errPath = "stderr.txt";
  // Stderr (descriptor 2) goes to stderr.txt in the current folder, which each call overwrites.
  const bool ok = mp3test::Run(argv, errPath, 2);
  std::ifstream in(errPath, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  *err = ss.str();
  return ok;
}

std::vector<XWORD> S16(const std::string& bytes) {
  // An odd trailing byte is dropped.
  std::vector<XWORD> v(bytes.size() / 2);
  for (size_t i = 0; i < v.size(); i++)
    v[i] = static_cast<XWORD>(static_cast<XUBYTE>(bytes[2 * i]) |
                              (static_cast<XUBYTE>(bytes[2 * i + 1]) << 8));
  return v;
}

HeldSound::HeldSound(XULONG rate, XUWORD flags, XUWORD channels) {
  ok = snd.Init(rate, flags, channels);
  // The device is paused only when Init succeeded.
  if (ok) snd.GetDevice()->Pause();
}

HeldSound::~HeldSound() { snd.Exit(); }

std::string HeldSound::Render(XLONG frames, XLONG block) {
  CSoundDeviceWav* d = snd.GetDevice();
  std::string out;
  while (frames > 0) {
    // The last block holds whatever frames remain.
    const XLONG n = frames < block ? frames : block;
    // A zeroed buffer, sized from the device's bytes per frame for its output format.
    std::string part(static_cast<size_t>(n * d->GetBytesPerFrame()), '\0');
    d->Update(reinterpret_cast<XUBYTE*>(part.data()), static_cast<XLONG>(part.size()));
    out += part;
    frames -= n;
  }
  return out;
}

}  // namespace soundtest
