#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "corvex/tests/support/fixture.h"

using LzssTest = CorvexTest;
using Bytes = std::vector<XUBYTE>;
namespace fs = std::filesystem;

namespace {

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& name, const Bytes& b) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Packs through CompressBuf with room to spare; the buffer is freed here.
Bytes PackBuf(const Bytes& in) {
  CLzss lzss;
  XULONG length = static_cast<XULONG>(in.size());
  const XULONG capacity = length * 2 + 16;
  XUBYTE* out = lzss.CompressBuf(in.data(), &length, capacity);
  EXPECT_NE(out, nullptr);
  Bytes packed(out, out + length);
  XFREE(out);
  return packed;
}

Bytes PackFile(const Bytes& in) {
  WriteAll("plain", in);
  CLzss lzss;
  EXPECT_EQ(lzss.Compress("plain", "packed"), 1);
  return ReadAll("packed");
}

// Unpacks from an exactly sized copy, so a read past the input's end is an ASan fault: counts
// first, then unpacks into a buffer of the counted size (at least one byte, so that the second
// call does not count again). The result is the second call's.
XLONG Unpack(const Bytes& packed, Bytes* out, XULONG* size) {
  auto in = std::make_unique<XUBYTE[]>(packed.size());
  std::copy(packed.begin(), packed.end(), in.get());
  const XULONG inLength = static_cast<XULONG>(packed.size());
  CLzss lzss;
  XULONG length = 0;
  EXPECT_EQ(lzss.ExpandBuffer(in.get(), inLength, nullptr, &length), 0);
  *size = length;
  out->assign(std::max<XULONG>(length, 1), 0);
  length = static_cast<XULONG>(out->size());
  const XLONG result = lzss.ExpandBuffer(in.get(), inLength, out->data(), &length);
  out->resize(*size);
  return result;
}

// A regular file of /usr/bin whose size is closest to each target.
std::vector<fs::path> PickBinaries(const std::vector<uintmax_t>& targets) {
  std::vector<std::pair<uintmax_t, fs::path>> files;
  for (const auto& e : fs::directory_iterator("/usr/bin")) {
    std::error_code ec;
    if (e.is_regular_file(ec) && !e.is_symlink(ec)) files.emplace_back(e.file_size(ec), e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<fs::path> picked;
  for (uintmax_t t : targets) {
    auto best = std::min_element(files.begin(), files.end(), [t](const auto& a, const auto& b) {
      auto d = [t](uintmax_t s) { return s > t ? s - t : t - s; };
      return d(a.first) < d(b.first);
    });
    picked.push_back(best->second);
  }
  return picked;
}

// About 1.5 MB of text: the licence texts and the largest CMake modules.
Bytes TextCorpus() {
  Bytes text;
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator("/usr/share/common-licenses"))
    if (e.is_regular_file()) names.push_back(e.path());
  for (const auto& d : fs::directory_iterator("/usr/share")) {
    if (d.path().filename().string().rfind("cmake-", 0) != 0) continue;
    for (const auto& e : fs::directory_iterator(d.path() / "Modules"))
      if (e.is_regular_file() && e.file_size() > 40000) names.push_back(e.path());
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    Bytes b = ReadAll(n);
    text.insert(text.end(), b.begin(), b.end());
  }
  return text;
}

// Unpacks `packed` from memory into the file "unpacked", bounded by `limit`.
XLONG UnpackToFile(const Bytes& packed, XULONGLONG limit = ~0ULL) {
  CFile out;
  if (!out.Open("unpacked", XFILE_WRITE)) return 0;
  CLzss lzss;
  const XLONG ok = lzss.ExpandBufferToFile(packed.data(), static_cast<XULONG>(packed.size()), &out,
                                           limit);
  return out.Flush() && ok;
}

}  // namespace

TEST_F(LzssTest, KnownStreamsThroughFileAndBuffer) {
  struct Case {
    std::string plain;
    Bytes packed;
  };
  const Case cases[] = {
      {"", {0x00, 0x00}},
      {"A", {0xA0, 0x80, 0x00}},
      // A literal, a match (1, 17) that overlaps its own output, a match (18, 2), the marker.
      {std::string(20, 'A'), {0xA0, 0x80, 0x07, 0xC0, 0x24, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    const Bytes plain = ToBytes(c.plain);
    CorvexFuzzSeed("lzss", std::string(c.packed.begin(), c.packed.end()));
    EXPECT_EQ(PackBuf(plain), c.packed) << c.plain.size();
    EXPECT_EQ(PackFile(plain), c.packed) << c.plain.size();
    Bytes out;
    XULONG size = 0;
    EXPECT_EQ(Unpack(c.packed, &out, &size), 1);
    EXPECT_EQ(out, plain);
    WriteAll("packed", c.packed);
    CLzss lzss;
    ASSERT_EQ(lzss.Expand("packed", "unpacked"), 1);
    EXPECT_EQ(ReadFile("unpacked"), c.plain);
    ASSERT_EQ(UnpackToFile(c.packed), 1);
    EXPECT_EQ(ReadFile("unpacked"), c.plain);
  }
}

// From memory into a file, a bound on the unpacked size holds to the byte, across the blocks the
// file is written in.
TEST_F(LzssTest, UnpackingIntoAFileStopsAtItsBound) {
  const Bytes plain = ReadAll("/usr/share/common-licenses/GPL-3");
  ASSERT_GT(plain.size(), 3 * 4096u);
  const Bytes packed = PackBuf(plain);
  ASSERT_EQ(UnpackToFile(packed, plain.size()), 1) << LastError();
  EXPECT_EQ(ReadAll("unpacked"), plain);
  xGetErrorObject()->Clear();
  EXPECT_EQ(UnpackToFile(packed, plain.size() - 1), 0);
  EXPECT_NE(LastError().find("larger than allowed"), std::string::npos) << LastError();
}

TEST_F(LzssTest, CompressBufferSizesItsResultExactly) {
  CLzss lzss;
  XULONG length = 0;
  const XUBYTE none = 0;
  EXPECT_EQ(lzss.CompressBuffer(&none, &length), nullptr);

  const Bytes plain = ToBytes(std::string(20, 'A'));
  length = static_cast<XULONG>(plain.size());
  XUBYTE* packed = lzss.CompressBuffer(plain.data(), &length);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(Bytes(packed, packed + length), (Bytes{0xA0, 0x80, 0x07, 0xC0, 0x24, 0x00, 0x00}));
  XFREE(packed);

  // Capacity 0 only counts.
  length = static_cast<XULONG>(plain.size());
  EXPECT_EQ(lzss.CompressBuf(plain.data(), &length, 0), nullptr);
  EXPECT_EQ(length, 7u);
  // A capacity too small stores what fits and still counts the whole.
  length = static_cast<XULONG>(plain.size());
  XUBYTE* part = lzss.CompressBuf(plain.data(), &length, 3);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(Bytes(part, part + 3), (Bytes{0xA0, 0x80, 0x07}));
  XFREE(part);
}

TEST_F(LzssTest, RoundTripsBinariesAndText) {
  std::vector<Bytes> inputs;
  inputs.push_back({});
  for (const auto& p : PickBinaries({1, 300, 5000, 70000, 1000000})) inputs.push_back(ReadAll(p));
  inputs.push_back(TextCorpus());
  ASSERT_GT(inputs.back().size(), 500000u);
  for (const Bytes& plain : inputs) {
    const Bytes packed = PackBuf(plain);
    if (packed.size() < 100000) CorvexFuzzSeed("lzss", std::string(packed.begin(), packed.end()));
    EXPECT_EQ(PackFile(plain), packed) << plain.size();
    Bytes out;
    XULONG size = 0;
    ASSERT_EQ(Unpack(packed, &out, &size), 1) << plain.size();
    EXPECT_EQ(size, plain.size());
    EXPECT_TRUE(out == plain) << plain.size();
    CLzss lzss;
    ASSERT_EQ(lzss.Expand("packed", "unpacked"), 1);
    EXPECT_TRUE(ReadAll("unpacked") == plain) << plain.size();
  }
}

TEST_F(LzssTest, RoundTripsAcrossTheWindowWrap) {
  // Random runs and repeats reaching back through the whole window, several times round it.
  std::mt19937 gen(11);
  for (size_t total : {4094u, 4095u, 4096u, 4097u, 4113u, 20000u, 70000u}) {
    Bytes plain;
    while (plain.size() < total) {
      if (plain.size() > 20 && gen() % 2) {
        const size_t back = 1 + gen() % std::min<size_t>(plain.size(), 4200);
        const size_t len = 1 + gen() % 40;
        for (size_t i = 0; i < len; i++) plain.push_back(plain[plain.size() - back]);
      } else {
        plain.push_back(static_cast<XUBYTE>(gen() % 4));
      }
    }
    plain.resize(total);
    Bytes out;
    XULONG size = 0;
    ASSERT_EQ(Unpack(PackBuf(plain), &out, &size), 1) << total;
    EXPECT_TRUE(out == plain) << total;
  }
}

TEST_F(LzssTest, CountingAndShortOutput) {
  const Bytes plain = ReadAll("/usr/share/common-licenses/GPL-3");
  const Bytes packed = PackBuf(plain);
  const XULONG full = static_cast<XULONG>(plain.size());
  CLzss lzss;
  XULONG length = 0;
  EXPECT_EQ(lzss.ExpandBuffer(packed.data(), static_cast<XULONG>(packed.size()), nullptr, &length),
            0);
  EXPECT_EQ(length, full);

  Bytes out(full - 1, 0xEE);
  length = full - 1;
  EXPECT_EQ(
      lzss.ExpandBuffer(packed.data(), static_cast<XULONG>(packed.size()), out.data(), &length), 0);
  EXPECT_EQ(length, full);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));

  out.assign(full + 5, 0xEE);
  length = full + 5;
  EXPECT_EQ(
      lzss.ExpandBuffer(packed.data(), static_cast<XULONG>(packed.size()), out.data(), &length), 1);
  EXPECT_EQ(length, full);
  EXPECT_EQ(out[full], 0xEE);
}

namespace {
std::vector<std::tuple<XLONG, XLONG, XLONG>> reports;
void Record(XLONG done, XLONG total, XLONG starting) {
  reports.emplace_back(done, total, starting);
}
}  // namespace

TEST_F(LzssTest, ProgressRunsFromStartToTotal) {
  xTestSetFakeClock(true, 1000);
  const Bytes plain = ReadAll("/usr/share/common-licenses/GPL-3");
  const XLONG n = static_cast<XLONG>(plain.size());
  struct Case {
    bool file;
    XLONG total;  // the buffer variant reports the length less one
  };
  for (const Case& c : {Case{true, n}, Case{false, n - 1}}) {
    reports.clear();
    CLzss lzss;
    lzss.SetCallback(Record, 0);
    if (c.file) {
      WriteAll("plain", plain);
      ASSERT_EQ(lzss.Compress("plain", "packed"), 1);
    } else {
      XULONG length = static_cast<XULONG>(plain.size());
      XFREE(lzss.CompressBuf(plain.data(), &length, length));
    }
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::make_tuple(XLONG{0}, c.total, XLONG{1}));
    EXPECT_EQ(reports.back(), std::make_tuple(c.total, c.total, XLONG{0}));
    // The fake clock stands still after the first report, so nothing comes between.
    EXPECT_EQ(reports.size(), 3u);
  }
  xTestSetFakeClock(false, 0);
}

TEST_F(LzssTest, EveryTruncationFails) {
  const Bytes plain = ReadAll("/usr/share/common-licenses/BSD");
  const Bytes packed = PackBuf(plain);
  for (size_t cut = 0; cut < packed.size(); cut++) {
    const Bytes prefix(packed.begin(), packed.begin() + cut);
    Bytes out;
    XULONG size = 0;
    xGetErrorObject()->Clear();
    EXPECT_EQ(Unpack(prefix, &out, &size), 0) << cut;
    EXPECT_NE(LastError().find("end marker"), std::string::npos);
    if (cut % 97 == 0) {
      WriteAll("cut", prefix);
      CLzss lzss;
      EXPECT_EQ(lzss.Expand("cut", "unpacked"), 0) << cut;
      EXPECT_EQ(UnpackToFile(prefix), 0) << cut;
    }
  }
  // Eight literals 0xFF filling nine bytes exactly, and no marker.
  const Bytes noMarker(9, 0xFF);
  Bytes out;
  XULONG size = 0;
  EXPECT_EQ(Unpack(noMarker, &out, &size), 0);
}

TEST_F(LzssTest, FileExpandStopsAtTheMarker) {
  // Data after the stream stays unread, as a container holding the stream expects.
  Bytes data = {0xA0, 0x80, 0x00, 0x55, 0x66};
  WriteAll("packed", data);
  CBitFile in;
  CFile out;
  ASSERT_EQ(in.Open("packed", XFILE_READ), 1);
  ASSERT_EQ(out.Open("plain", XFILE_WRITE), 1);
  CLzss lzss;
  ASSERT_EQ(lzss.ExpandFile(&in, &out), 1);
  XULONG pos = 0;
  ASSERT_EQ(in.GetPos(&pos, 0), 1);
  EXPECT_EQ(pos, 3u);
  out.Close();
  EXPECT_EQ(ReadFile("plain"), "A");
}

// A full disk is told from a stream that passes its limit: the first carries the system's reason.
TEST_F(LzssTest, AFullDiskIsToldFromAnOversizedStream) {
  const Bytes plain(100000, 'z');
  CLzss lzss;
  WriteAll("plain", plain);
  ASSERT_EQ(lzss.Compress("plain", "packed"), 1);
  EXPECT_EQ(lzss.Expand("packed", "/dev/full", plain.size()), 0);
  EXPECT_EQ(lzss.WriteError(), ENOSPC);
  EXPECT_EQ(lzss.Expand("packed", "unpacked", plain.size() - 1), 0);
  EXPECT_EQ(lzss.WriteError(), 0);
  EXPECT_EQ(lzss.Expand("packed", "unpacked", plain.size()), 1);
  EXPECT_EQ(lzss.WriteError(), 0);
}
