// Command strings and the word readers that split chat command lines.
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"
#include "std/main/cmdstring.h"
#include "std/main/wordreader.h"

namespace {

class CmdStringTest : public CorvexTest {
protected:
  static std::string Bytes(const CCmdString& s) {
    return std::string(reinterpret_cast<const char*>(s.GetData()),
                       static_cast<size_t>(s.GetLength()));
  }
  // The bytes that a Python expression of struct.pack gives.
  static std::string Packed(const std::string& expression) {
    int status = -1;
    const std::string hex = Output(
        "/usr/bin/python3 -c \"import struct, sys; sys.stdout.write((" + expression + ").hex())\"",
        &status);
    EXPECT_EQ(status, 0) << expression;
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
  }
  // Fills `s` with text records to exactly `target` bytes.
  static void FillTo(CCmdString& s, XLONG target) {
    std::string chunk(99, 'x');  // a record of 101 bytes
    while (s.GetLength() + 101 <= target) ASSERT_EQ(s.AddCommand(17, chunk.c_str()), 1);
    const XLONG left = target - s.GetLength();
    if (left == 1) {
      ASSERT_EQ(s.AddCommand(7), 1);
    } else if (left > 1) {
      const std::string text(static_cast<size_t>(left - 2), 'y');
      ASSERT_EQ(s.AddCommand(17, text.c_str()), 1);
    }
    ASSERT_EQ(s.GetLength(), target);
  }
};

TEST_F(CmdStringTest, RecordsAreTheBytesPythonPacks) {
  CCmdString one;
  ASSERT_EQ(one.AddCommand(16, 1000), 1);
  EXPECT_EQ(HexOf(Bytes(one)), "10 00 00 03 E8");

  CCmdString list;
  ASSERT_EQ(list.AddCommand(16, static_cast<XLONG>(0x81020304)), 1);
  ASSERT_EQ(list.AddCommand(17, "hi"), 1);
  ASSERT_EQ(list.AddCommand(128, 7), 1);
  ASSERT_EQ(list.AddCommand(132, "Ann<x"), 1);
  EXPECT_FALSE(list.IsClosed());
  ASSERT_EQ(list.AddCommand(0), 1);
  EXPECT_TRUE(list.IsClosed());
  EXPECT_EQ(Bytes(list), Packed("struct.pack('>BI', 16, 0x81020304) + struct.pack('>B3s', 17, "
                                "b'hi') + struct.pack('>BB', 128, 7) + struct.pack('>B6s', 132, "
                                "b'Ann<x') + struct.pack('>B', 0)"));

  // The other argument forms: 130 with and without a text, 133, a code with no argument, and a
  // string code given no text carries an empty one.
  CCmdString rest;
  ASSERT_EQ(rest.AddCommand(130, "a|b|"), 1);
  ASSERT_EQ(rest.AddCommand(130), 1);
  ASSERT_EQ(rest.AddCommand(133, "bob"), 1);
  ASSERT_EQ(rest.AddCommand(129, 99), 1);
  ASSERT_EQ(rest.AddCommand(17, static_cast<const char*>(nullptr)), 1);
  EXPECT_EQ(Bytes(rest), Packed("struct.pack('>B5sB', 130, b'a|b|', 130) + struct.pack('>B4s', "
                                "133, b'bob') + struct.pack('>BBB', 129, 17, 0)"));
}

TEST_F(CmdStringTest, ARecordThatDoesNotFitIsRefusedWholeAndTheBufferStays) {
  struct Case {
    XLONG fill;
    XUBYTE code;
    const char* text;  // null: a number argument
    const char* error; // null: taken
  };
  const std::vector<Case> cases = {
      // 1020 + 1 takes the code byte, 1021 + 5 does not take the text: nothing is written.
      {1020, 17, "abcd", "No space left for command data in CCmdString::AddCommand"},
      {1018, 17, "abcd", "No space left for command data in CCmdString::AddCommand"},  // 1024
      {1018, 17, "abc", nullptr},                                                   // 1023
      {1018, 16, nullptr, nullptr},
      {1019, 16, nullptr, "No space left for command data in CCmdString::AddCommand"},
      {1021, 128, nullptr, nullptr},
      {1022, 128, nullptr, "No space left for command data in CCmdString::AddCommand"},
      {1022, 5, nullptr, nullptr},
      {1023, 5, nullptr, "No space left for command in CCmdString::AddCommand"},
      {1023, 0, nullptr, "No space left for command in CCmdString::AddCommand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fill) + " + code " + std::to_string(c.code));
    CCmdString s;
    FillTo(s, c.fill);
    xGetErrorObject()->Clear();
    const std::string before(reinterpret_cast<const char*>(s.GetData()), CCmdString::SIZE);
    const XLONG ok = c.text ? s.AddCommand(c.code, c.text) : s.AddCommand(c.code, 300);
    const std::string after(reinterpret_cast<const char*>(s.GetData()), CCmdString::SIZE);
    if (c.error) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(LastError(), c.error);
      EXPECT_EQ(s.GetLength(), c.fill);
      EXPECT_EQ(after, before);
      EXPECT_FALSE(s.IsClosed());
    } else {
      EXPECT_EQ(ok, 1);
      EXPECT_LT(s.GetLength(), CCmdString::SIZE);
    }
  }
}

TEST_F(CmdStringTest, GetCmdStringClosesOnceAndGivesNothingWithoutRoomToClose) {
  CCmdString s;
  s.AddCommand(17, "hi");
  const XUBYTE* first = s.GetCmdString();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(s.GetCmdString(), first);
  EXPECT_EQ(HexOf(Bytes(s)), "11 68 69 00 00");

  CCmdString full;
  FillTo(full, 1023);
  EXPECT_EQ(full.GetCmdString(), nullptr);
  EXPECT_EQ(LastError(), "No space left for command in CCmdString::AddCommand");
  EXPECT_EQ(full.GetLength(), 1023);
}

TEST_F(CmdStringTest, SetCmdStringAppendsWithinTheBufferOnly) {
  const std::string wire("\x80\x00hi\x00\x84" "ann<\x00", 10);
  CCmdString s;
  ASSERT_EQ(s.SetCmdString(wire.data(), static_cast<XLONG>(wire.size())), 1);
  EXPECT_EQ(Bytes(s), wire);
  ASSERT_EQ(s.SetCmdString(wire.data(), static_cast<XLONG>(wire.size())), 1);
  EXPECT_EQ(Bytes(s), wire + wire);

  // Past 1024 in all is refused and leaves the list; 1024 from empty is taken.
  const std::string big(1024, 'z');
  const std::string before(reinterpret_cast<const char*>(s.GetData()), CCmdString::SIZE);
  EXPECT_EQ(s.SetCmdString(big.data(), 1015), 0);
  EXPECT_EQ(LastError(), "No space left for command in CCmdString:SetCmdString");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetData()), CCmdString::SIZE), before);
  EXPECT_EQ(s.SetCmdString(big.data(), 1004), 1);
  EXPECT_EQ(s.GetLength(), 1024);
  EXPECT_EQ(s.SetCmdString(big.data(), 1), 0);

  CCmdString fresh;
  EXPECT_EQ(fresh.SetCmdString(big.data(), 1025), 0);
  EXPECT_EQ(fresh.GetLength(), 0);
  EXPECT_EQ(fresh.SetCmdString(big.data(), 1024), 1);
  EXPECT_EQ(fresh.GetLength(), 1024);
  // A size below 1 empties it.
  EXPECT_EQ(fresh.SetCmdString(nullptr, 0), 1);
  EXPECT_EQ(fresh.GetLength(), 0);
  EXPECT_EQ(fresh.GetData()[0], 0);
  ASSERT_EQ(fresh.AddCommand(0), 1);
  EXPECT_EQ(fresh.SetCmdString(big.data(), -5), 1);
  EXPECT_FALSE(fresh.IsClosed());
  CorvexFuzzSeed("cmdstring", wire);
}

// One table for both readers: the text, the buffer size (0: no buffer), the counter's start
// (-1: no counter), what is copied, where the rest begins (-1: none) and the counter after.
TEST(WordReaders, Cases) {
  struct Case {
    bool quoted;
    const char* text;
    XLONG size;
    XLONG counter;
    const char* copied;
    XLONG rest;
    XLONG counted;
  };
  const std::vector<Case> cases = {
      {false, "  say hello", 16, 0, "say", 6, 6},
      {false, "hello", 16, 0, "hello", -1, 5},
      {false, "\tsay\t \thello  ", 16, -1, "say", 7, 0},
      {false, "say   ", 16, 10, "say", -1, 16},  // the counter adds to what it holds
      {false, "", 16, 0, "", -1, 0},
      {false, "   ", 16, 0, "", -1, 3},
      {false, "abcdefgh next", 4, 0, "abc", 9, 9},  // cut, the rest of the word passed over
      {false, "abc next", 1, 0, "", 4, 4},          // size 1: only the terminator
      {false, "abc next", 0, 0, nullptr, 4, 4},     // no buffer: the word is skipped
      {false, "\"Mr X\" y", 16, 0, "\"Mr", 4, 4},   // a plain word ignores quotes
      {true, " \"Mr X\" y", 16, 0, "Mr X", 8, 8},
      {true, "\"Mr X\"", 16, 0, "Mr X", -1, 6},
      {true, "bob alice", 16, 0, "bob alice", -1, 9},  // unquoted: up to the end
      {true, "\"open", 16, 0, "open", -1, 5},
      {true, "\"\"", 16, 0, "", -1, 2},
      {true, "\"abcdef\" z", 3, 0, "ab", 9, 9},
      {true, "\"Mr X\" y", 0, 0, nullptr, 7, 7},  // no buffer: skipped to the quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quoted ? "quoted " : "word ") + "[" + c.text + "] size " +
                 std::to_string(c.size));
    char buffer[32];
    memset(buffer, '#', sizeof(buffer));
    XLONG counter = c.counter;
    char* into = c.size ? buffer : nullptr;
    XLONG* count = c.counter >= 0 ? &counter : nullptr;
    const char* rest = c.quoted ? xGetNextQuoted(c.text, into, c.size, count)
                                : xGetNextWord(c.text, into, c.size, count);
    if (c.copied) {
      EXPECT_STREQ(buffer, c.copied);
      EXPECT_EQ(buffer[c.size], '#');  // nothing past the size
    }
    EXPECT_EQ(rest ? static_cast<XLONG>(rest - c.text) : -1, c.rest);
    if (count) {
      EXPECT_EQ(counter, c.counted);
    }
  }
  // No text at all: nothing to read, the buffer emptied.
  char buffer[4] = "abc";
  EXPECT_EQ(xGetNextWord(nullptr, buffer, 4, nullptr), nullptr);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(xGetNextQuoted(nullptr, nullptr, 0, nullptr), nullptr);
}

}  // namespace
