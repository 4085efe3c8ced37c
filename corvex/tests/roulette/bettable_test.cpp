// The bet-table codec: the cases of its format, an independent Python encoder and binascii as
// peers, random round trips, and hostile texts that must never reach outside the buffers.
#include <fstream>
#include <random>
#include <vector>

#include "corvex/tests/core/kcbl_dump.h"
#include "corvex/tests/roulette/roulette_support.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"
#include "std/wheel/rlecoder.h"
#include "std/wheel/uucode.h"

namespace {

std::string Model() {
  return std::string("/usr/bin/python3 ") + getenv("CORVEX_TEST_SRC") +
         "/corvex/tests/roulette/bettable_model.py";
}

std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Decodes from a buffer of exactly the text's size, so that ASan sees any read past it.
XLONG Decode(BetTable& table, const std::string& text, XLONG length) {
  std::vector<char> exact(text.begin(), text.end());
  exact.push_back('\0');
  return DecodeBetTable(table.data(), exact.data(), length);
}
XLONG Decode(BetTable& table, const std::string& text) {
  return Decode(table, text, static_cast<XLONG>(text.size()));
}

// Uuencoded lines of `bytes` raw bytes, each 0xFF: every run token says 16 copies of 16383.
std::string MaximalRuns(XLONG chars) {
  std::vector<XUBYTE> ones(2000, 0xFF);
  std::string text(4000, '\0');
  const XLONG n = xUUEncode(ones.data(), text.data(), 2000, 4000);
  return ("Z" + text.substr(0, n)).substr(0, chars);
}

BetTable RandomQuarterTable(std::mt19937& rng) {
  BetTable t{};
  // Mostly empty or repeated amounts, as real tables are, and sometimes every spot different.
  const int style = rng() % 3;
  for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) {
    const XULONG q = style == 0 ? rng() % 16384 : (rng() % 4 == 0 ? rng() % 40 : 0);
    t[s] = q * 0.25;
  }
  if (style == 2)
    for (XLONG s = 40; s < 120; ++s) t[s] = 12.75;
  return t;
}

}  // namespace

class BetTableTest : public CorvexTest {};

TEST_F(BetTableTest, FormatCases) {
  BetTable zero{};
  const std::string text = EncodedText(zero);
  // Ten runs of 16 and one literal: 205 bits, 26 bytes, one line of 36 characters.
  EXPECT_EQ(text.size(), 39u);
  EXPECT_EQ(text[0], 'Z');
  EXPECT_EQ(text[1], static_cast<char>(32 + 26));
  EXPECT_EQ(text.find('\n'), text.size() - 1);

  // 17 equal fields: a run of 16 (1 1111 field) and a literal (0 field).
  std::vector<XUBYTE> packed(64), coded(64);
  CBitStream in;
  in.SetBuffer(packed.data(), 64);
  for (int i = 0; i < 17; ++i) in.WriteBits(5, 14);
  in.Flush();
  CRleCoder rle;
  rle.SetBuffers(packed.data(), 64, coded.data(), 64);
  ASSERT_EQ(rle.Encode(17), 5u);  // 19 + 15 bits
  CBitStream out;
  out.SetBuffer(coded.data(), 64);
  EXPECT_EQ(out.ReadBits(5), 0x1F);
  EXPECT_EQ(out.ReadBits(14), 5);
  EXPECT_EQ(out.ReadBits(1), 0);
  EXPECT_EQ(out.ReadBits(14), 5);

  // 2.30 travels as 9 quarters.
  BetTable t{};
  t[100] = 2.30;
  BetTable back{};
  EXPECT_EQ(Decode(back, EncodedText(t)), 193);
  EXPECT_EQ(back[100], 2.25);

  // Every spot different: a stream of 302 bytes over seven lines, read to the end.
  BetTable wide{};
  for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) wide[s] = s * 0.25 + 100;
  const std::string long_text = EncodedText(wide);
  EXPECT_EQ(std::count(long_text.begin(), long_text.end(), '\n'), 7);
  back = {};
  EXPECT_EQ(Decode(back, long_text), 193);
  EXPECT_EQ(back, wide);

  // The first character is not inspected.
  std::string other = long_text;
  other[0] = 'Q';
  back = {};
  EXPECT_EQ(Decode(back, other), 193);
  EXPECT_EQ(back, wide);
  CorvexFuzzSeed("wheeltable", text);
  CorvexFuzzSeed("wheeltable", long_text);
}

TEST_F(BetTableTest, RandomTablesRoundTrip) {
  std::mt19937 rng(40);
  for (int i = 0; i < 10000; ++i) {
    const BetTable t = RandomQuarterTable(rng);
    const std::string text = EncodedText(t);
    ASSERT_LE(text.size(), static_cast<size_t>(WHEEL_TABLE_MAXLEN));
    BetTable back{};
    ASSERT_EQ(Decode(back, text), 193) << i;
    ASSERT_EQ(back, t) << i;
    if (i < 8) CorvexFuzzSeed("wheeltable", text);
  }
}

// The Python encoder gives the same text, binascii agrees with every line, and our decoder reads
// the Python text back.
TEST_F(BetTableTest, IndependentEncoderAgrees) {
  std::mt19937 rng(1040);
  std::vector<BetTable> tables(1, BetTable{});
  BetTable odd{};
  odd[32] = 2.30;
  odd[33] = 4095.75;
  odd[192] = 4096;  // wraps to 0 quarters in both
  for (XLONG s = 50; s < 67; ++s) odd[s] = 1;
  tables.push_back(odd);
  for (int i = 0; i < 200; ++i) tables.push_back(RandomQuarterTable(rng));
  {
    std::ofstream f("tables.txt");
    char word[40];
    for (const BetTable& t : tables) {
      for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) {
        snprintf(word, sizeof word, "%.17g ", t[s]);
        f << word;
      }
      f << "\n";
    }
  }
  int status = -1;
  const auto lines = OutputLines(Model() + " tables tables.txt", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), tables.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    const std::string theirs = Unhex(lines[i]);
    ASSERT_EQ(EncodedText(tables[i]), theirs) << i;
    BetTable back{};
    ASSERT_EQ(Decode(back, theirs), 193) << i;
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) {
      const XULONG q = static_cast<XULONG>(tables[i][s] * 4) % 16384;
      ASSERT_EQ(back[s], q * 0.25) << i << " spot " << s;
    }
  }
}

TEST_F(BetTableTest, UuEncodeMatchesBinascii) {
  std::mt19937 rng(4040);
  std::vector<XLONG> sizes = {0, 1, 2, 3, 44, 45, 46, 89, 90, 91, 2000};
  for (int i = 0; i < 60; ++i) sizes.push_back(static_cast<XLONG>(rng() % 2001));
  std::ofstream f("uu.txt");
  for (XLONG size : sizes) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    std::string text(xUUEncodedLength(size), '\0');
    ASSERT_EQ(xUUEncode(reinterpret_cast<const XUBYTE*>(data.data()), text.data(), size,
                        static_cast<XLONG>(text.size())),
              static_cast<XLONG>(text.size()));
    // Our decoder gives the bytes back.
    std::vector<XUBYTE> back(size + 1);
    ASSERT_EQ(xUUDecode(text.data(), back.data(), static_cast<XLONG>(text.size()), size + 1), size);
    ASSERT_EQ(std::string(back.begin(), back.begin() + size), data);
    f << KcblHex(data) << " " << KcblHex(text) << "\n";
  }
  f.close();
  int status = -1;
  const std::string out = Output(Model() + " uu uu.txt", &status);
  EXPECT_EQ(status, 0) << out;
  // A buffer one character short takes nothing.
  std::string small(10, '#');
  const XUBYTE three[3] = {1, 2, 3};
  EXPECT_EQ(xUUEncode(three, small.data(), 3, 5), -1);
  EXPECT_EQ(small, std::string(10, '#'));
}

// Each hostile text gives a result other than 193; ASan watches the buffers.
TEST_F(BetTableTest, HostileTextsAreRefused) {
  const std::string good = EncodedText(BetTable{});
  const std::string maximal = MaximalRuns(WHEEL_TABLE_MAXLEN);
  ASSERT_EQ(maximal.size(), static_cast<size_t>(WHEEL_TABLE_MAXLEN));
  // 22 lines of 0xFF fit the first buffer but run far past the second.
  const std::string overflowing = MaximalRuns(1 + 22 * 62);
  std::string count46 = "Z" + std::string(1, static_cast<char>(32 + 46)) + good.substr(2);
  std::string count63 = "Z" + std::string(1, static_cast<char>(32 + 63)) + std::string(90, 'M');
  const std::string fields160 = TextOfFields(160, 4);
  const std::string fields162 = TextOfFields(162, 4);
  const XLONG maxLen = static_cast<XLONG>(maximal.size());
  struct Case {
    const char* name;
    std::string text;
    XLONG length;
    XLONG want;  // -1: anything but 193
  } cases[] = {
      {"maximal runs", maximal, maxLen, 0},
      {"maximal runs, TableLen -1", maximal, -1, WHEEL_FIRST_SPOT},
      {"maximal runs, TableLen 10^6", maximal, 1000000, 0},
      {"maximal runs, TableLen + 1", maximal, maxLen + 1, 0},
      {"overflowing runs", overflowing, static_cast<XLONG>(overflowing.size()), 0},
      {"count 46", count46, static_cast<XLONG>(count46.size()), 0},
      {"count 63", count63, static_cast<XLONG>(count63.size()), 0},
      {"160 fields", fields160, static_cast<XLONG>(fields160.size()), 192},
      {"162 fields", fields162, static_cast<XLONG>(fields162.size()), 0},
      {"162 fields, TableLen 10^6", fields162, 1000000, 0},
      {"good, TableLen -1", good, -1, WHEEL_FIRST_SPOT},
      {"good, TableLen 10", good, 10, -1},
      {"only Z", "Z", 1, WHEEL_FIRST_SPOT},
  };
  for (const Case& c : cases) {
    BetTable t{};
    t[50] = 7;
    const XLONG got = Decode(t, c.text, c.length);
    if (c.want < 0)
      EXPECT_NE(got, 193) << c.name;
    else
      EXPECT_EQ(got, c.want) << c.name;
    // A corrupt text leaves the table alone.
    if (got == 0) {
      EXPECT_EQ(t[50], 7) << c.name;
    }
    CorvexFuzzSeed("wheeltable", c.text);
  }
  // A whole text with a TableLen past its end reads no further than its NUL.
  BetTable t{};
  EXPECT_EQ(Decode(t, good, 1000000), 193);
  EXPECT_EQ(Decode(t, good, static_cast<XLONG>(good.size()) + 1), 193);
}

// The decoder's line rules: carriage returns end lines too, a line is at most 79 characters, and
// a blank or grave accent count ends the text.
TEST_F(BetTableTest, UuDecodeLines) {
  const XUBYTE bytes[6] = {'c', 'o', 'r', 'v', 'e', 'x'};
  char enc[64];
  const XLONG n = xUUEncode(bytes, enc, 6, 64);
  std::string line(enc, n - 1);  // without its line feed
  struct Case {
    std::string text;
    XLONG want;
  } cases[] = {
      {line + "\r" + line + "\n", 12},
      {line + "\n`\n" + line + "\n", 6},
      {line + "\n \n" + line + "\n", 6},
      {line + std::string(79 - line.size(), 'Q') + "X" + line, 12},
      {line + "\n" + line, 12},
  };
  for (const Case& c : cases) {
    XUBYTE out[32] = {};
    EXPECT_EQ(xUUDecode(c.text.data(), out, static_cast<XLONG>(c.text.size()), 32), c.want)
        << c.text;
    EXPECT_EQ(std::string(out, out + 6), "corvex");
  }
  // The given length ends decoding before the text does.
  XUBYTE out[32] = {};
  const std::string two = line + "\n" + line + "\n";
  EXPECT_EQ(xUUDecode(two.data(), out, static_cast<XLONG>(line.size()) + 1, 32), 6);
  // Bytes that do not fit refuse the text.
  EXPECT_EQ(xUUDecode(two.data(), out, static_cast<XLONG>(two.size()), 11), -1);
}
