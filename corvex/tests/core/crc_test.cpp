/*
 * Tests the framework's CRC-32 routines, the block function xCalcCrc and the file function
 * xCalcFileCrc, against three references: a bit-at-a-time reference, the block checksum that bzip2
 * stores, and a Python crcmod peer. The CrcTest cases run under the CorvexTest fixture, whose
 * state record glb keeps a table per function along with the polynomial it was built for. The last
 * test runs with no state record at all.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

using CrcTest = CorvexTest;

namespace {

// The polynomial bzip2 uses, in its normal (not bit-reversed) form; kOther is a second polynomial,
// so that calls can switch between the two.
constexpr XULONG kBzip2 = 0x04C11DB7;
constexpr XULONG kOther = 0x1EDC6F41;

// Bit at a time, straight from the definition.
XULONG ReferenceCrc(const unsigned char* p, size_t n, XULONG poly) {
  // MSB-first, starting at all ones and inverted at the end, with no bit reflection: for empty
  // input the start and the inversion cancel, so the result is 0, as the check-value test expects.
  XULONG crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= XULONG{p[i]} << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ poly : crc << 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

XULONG BlockCrc(const std::string& s, XULONG poly) {
  // Seeded with a nonzero value, so the checks pass only if the result does not depend on what
  // *crc held before the call.
  XULONG crc = 0xDEADBEEF;
  EXPECT_EQ(xCalcCrc(reinterpret_cast<const unsigned char*>(s.data()),
                     static_cast<XULONG>(s.size()), &crc, poly),
            1);
  return crc;
}

XULONG FileCrc(const std::string& name, XULONG poly) {
  XULONG crc = 0xDEADBEEF;
  EXPECT_EQ(xCalcFileCrc(name.c_str(), &crc, poly), 1) << name;
  return crc;
}

std::string PeerScript() {
  // Without CORVEX_TEST_SRC the script is looked up relative to the current directory.
  const char* src = getenv("CORVEX_TEST_SRC");
  return std::string(src ? src : ".") + "/corvex/tests/core/peers/crcmod_files.py";
}

}  // namespace

TEST_F(CrcTest, CheckValuesThroughBothFunctions) {
  struct Case {
    const char* text;
    XULONG want;
  };
  for (const Case& c : {Case{"123456789", 0xFC891918}, Case{"abc", 0x648CBB73}, Case{"", 0}}) {
    EXPECT_EQ(BlockCrc(c.text, kBzip2), c.want) << c.text;
    WriteFile("f", c.text);
    EXPECT_EQ(FileCrc("f", kBzip2), c.want) << c.text;
  }
}

TEST_F(CrcTest, EveryLengthAndAlignmentMatchesTheDefinition) {
  std::mt19937 gen(7);
  std::vector<unsigned char> data(3000);
  for (auto& b : data) b = static_cast<unsigned char>(gen());
  for (XULONG poly : {kBzip2, kOther, XULONG{0x814141AB}, XULONG{0}, XULONG{1}}) {
    // Every length up to 300, then every 37th up to 1200; n % 13 moves the start so lengths meet
    // different alignments. With polynomial 0 each bit step is a plain left shift.
    for (size_t n = 0; n < 1200; n += (n < 300 ? 1 : 37)) {
      const size_t offset = n % 13;
      XULONG crc = 0;
      xCalcCrc(data.data() + offset, static_cast<XULONG>(n), &crc, poly);
      ASSERT_EQ(crc, ReferenceCrc(data.data() + offset, n, poly)) << n << " " << poly;
    }
    XULONG crc = 0;
    // The whole 3000-byte buffer, longer than any stepped length.
    xCalcCrc(data.data(), static_cast<XULONG>(data.size()), &crc, poly);
    EXPECT_EQ(crc, ReferenceCrc(data.data(), data.size(), poly));
  }
}

TEST_F(CrcTest, RandomFilesMatchBzip2AndCrcmod) {
  std::mt19937 gen(20240611);
  std::vector<std::string> names;
  std::vector<std::string> contents;
  const size_t fixedSizes[] = {1,   7,   8,     15,    16,    63,    64,        255,
                               256, 257, 32767, 32768, 32769, 65536, 512 * 1024};
  for (int i = 0; i < 100; ++i) {
    // The first 15 files take the fixed sizes around power-of-two boundaries; the rest draw a size
    // from 1 to 512 KiB.
    size_t size =
        i < 15 ? fixedSizes[i] : 1 + std::uniform_int_distribution<size_t>(0, 512 * 1024 - 1)(gen);
    std::string data(size, 0);
    for (auto& c : data) c = static_cast<char>(gen());
    names.push_back("r" + std::to_string(i));
    WriteFile(names.back(), data);
    contents.push_back(std::move(data));
  }

  // One run of the peer covers every file; it prints two hex words per file, the kBzip2 CRC and
  // the kOther one, in the order the names are given.
  std::string command = "/usr/bin/python3 " + PeerScript();
  for (const auto& n : names) command += " " + n;
  std::istringstream peer(Output(command));

  for (size_t i = 0; i < names.size(); ++i) {
    const std::string bz = Output("bzip2 -c " + names[i]);
    ASSERT_GE(bz.size(), 14u) << "bzip2 did not run";
    XULONG bzWord = 0;
    // bzip2's output has a 4-byte stream header and a 6-byte block magic, then the block's CRC as
    // a big-endian word, so bytes 10 to 13.
    for (int k = 10; k < 14; ++k) bzWord = bzWord << 8 | static_cast<unsigned char>(bz[k]);

    std::string bzip2Hex, otherHex;
    ASSERT_TRUE(peer >> bzip2Hex >> otherHex) << "crcmod peer gave no line for " << names[i];
    const XULONG crcmodBzip2 = static_cast<XULONG>(std::stoul(bzip2Hex, nullptr, 16));
    const XULONG crcmodOther = static_cast<XULONG>(std::stoul(otherHex, nullptr, 16));

    const XULONG file = FileCrc(names[i], kBzip2);
    EXPECT_EQ(file, bzWord) << names[i] << " size " << contents[i].size();
    EXPECT_EQ(file, crcmodBzip2) << names[i];
    EXPECT_EQ(BlockCrc(contents[i], kBzip2), file) << names[i];
    // Alternating polynomials: each call rebuilds its cache.
    EXPECT_EQ(FileCrc(names[i], kOther), crcmodOther) << names[i];
    // Each cache records the polynomial of the table it last built, one cache for files and one
    // for blocks.
    EXPECT_EQ(glb->fileCrc.poly, kOther);
    EXPECT_EQ(BlockCrc(contents[i], kOther), crcmodOther) << names[i];
    EXPECT_EQ(glb->crc.poly, kOther);
  }
}

TEST_F(CrcTest, FileErrorsGiveZeroAndTheError) {
  XULONG crc = 7;
  EXPECT_EQ(xCalcFileCrc("missing.bin", &crc, kBzip2), 0);
  EXPECT_EQ(LastCode(), XERR_OPEN);

  ASSERT_EQ(mkdir("folder", 0700), 0);
  crc = 7;
  EXPECT_EQ(xCalcFileCrc("folder", &crc, kBzip2), 0);
  EXPECT_EQ(LastCode(), XERR_OPEN);

  // Opens, but the first read fails.
  crc = 7;
  // The open succeeds but reading offset 0 fails; on this failure crc is zeroed, replacing the 7
  // it held.
  EXPECT_EQ(xCalcFileCrc("/proc/self/mem", &crc, kBzip2), 0);
  EXPECT_EQ(LastCode(), XERR_READ);
  EXPECT_EQ(crc, 0u);

  WriteFile("ok", "abc");
  EXPECT_EQ(xCalcFileCrc("ok", &crc, kBzip2), 1);
  EXPECT_EQ(LastCode(), XERR_NONE);  // a clean end clears the error object
  EXPECT_EQ(crc, 0x648CBB73u);

  // Names are found as the file layer finds them: "\\" separates, case is ignored.
  ASSERT_EQ(mkdir("xrs", 0700), 0);
  WriteFile("xrs/main.xrs", "123456789");
  EXPECT_EQ(xCalcFileCrc("Xrs\\Main.XRS", &crc, kBzip2), 1);
  EXPECT_EQ(crc, 0xFC891918u);
}

TEST(CrcNoGlobals, WorksWithoutTheStateRecord) {
  // A plain TEST without the fixture, so no state record exists and xCalcCrc must work without a
  // cached table.
  ASSERT_EQ(glb, nullptr);
  const unsigned char text[] = "123456789";
  XULONG crc = 0;
  EXPECT_EQ(xCalcCrc(text, 9, &crc, kBzip2), 1);
  EXPECT_EQ(crc, 0xFC891918u);
  std::vector<unsigned char> big(5000, 0xA5);
  EXPECT_EQ(xCalcCrc(big.data(), 5000, &crc, kOther), 1);
  EXPECT_EQ(crc, ReferenceCrc(big.data(), big.size(), kOther));
}
