/*
 * Tests the FTP client's reply reader. Byte chunks go in, complete replies come out one at a time,
 * and the results are compared with expected lists. Assemble drives the reader as a client would:
 * after every Feed it calls Next until Next stops returning READY, and it notes whether any call
 * reported LINE_TOO_LONG. Table rows cover split reads, multi-line replies, stray lines and the
 * 4096-byte line limit. Further tests check that an over-long line stops the reader until Reset,
 * that a long multi-line reply's text stays bounded, and the 64-bit rate helper.
 */
#include "corvex/comm/ftp/ftp_reply.h"

#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

class FtpReplyTest : public CorvexTest {};

namespace {

// Holds replies in the order Next gave them; tooLong stays set once any Next has reported
// LINE_TOO_LONG.
struct Assembled {
  std::vector<std::string> replies;
  bool tooLong = false;
};

// Feeds the chunks one at a time, taking every reply complete after each.
Assembled Assemble(const std::vector<std::string>& chunks) {
  CFTPReplyReader reader;
  Assembled a;
  std::string all;
  for (const std::string& c : chunks) {
    all += c;
    reader.Feed(reinterpret_cast<const XUBYTE*>(c.data()), c.size());
    std::string reply;
    // Drains every reply completed so far, since one Feed can finish several, as the "150 and 226
    // in one read" row shows.
    for (;;) {
      const CFTPReplyReader::Result r = reader.Next(reply);
      if (r == CFTPReplyReader::READY) {
        a.replies.push_back(reply);
        continue;
      }
      a.tooLong = a.tooLong || r == CFTPReplyReader::LINE_TOO_LONG;
      break;
    }
  }
  CorvexFuzzSeed("ftp_reply", all);
  return a;
}

}  // namespace

TEST_F(FtpReplyTest, LinesBecomeReplies) {
  // "200 " is 4 bytes, plus 4092 'a' gives a line of exactly 4096 bytes without its line end,
  // which must still be accepted.
  const std::string line4096 = "200 " + std::string(4092, 'a');
  struct Row {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> replies;
  };
  const Row rows[] = {
      {"one line", {"220 Ready\r\n"}, {"220 Ready"}},
      {"split mid-line and mid line end", {"22", "0 Rea", "dy\r", "\n"}, {"220 Ready"}},
      {"multi-line", {"220-a\r\n220-b\r\n220 c\r\n"}, {"220-a\n220-b\n220 c"}},
      {"150 and 226 in one read",
       {"150 f (5 bytes)\r\n226 Done\r\n"},
       {"150 f (5 bytes)", "226 Done"}},
      {"LF alone", {"230 In\n257 \"/\"\n"}, {"230 In", "257 \"/\""}},
      {"inner lines without the code",
       {"220-a\r\n free text\r\n220-b\r\n220 end\r\n"},
       {"220-a\n free text\n220-b\n220 end"}},
      {"another code inside a reply",
       {"220-a\r\n230 fake\r\n220 end\r\n"},
       {"220-a\n230 fake\n220 end"}},
      {"a stray line is no reply", {"hello\r\n200 ok\r\n"}, {"200 ok"}},
      {"a code alone", {"226\r\n"}, {"226"}},
      {"the rest waits for the next read", {"200 a\r\n2", "01 b\r\n"}, {"200 a", "201 b"}},
      {"a partial reply stays", {"220-a\r\n220-b\r\n"}, {}},
      {"a line of 4096 bytes", {line4096 + "\r\n"}, {line4096}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Assembled a = Assemble(row.chunks);
    EXPECT_FALSE(a.tooLong);
    EXPECT_EQ(a.replies, row.replies);
  }
}

TEST_F(FtpReplyTest, OverLongLinesStopTheReader) {
  // One byte more than the accepted line: 4097 bytes.
  const std::string line4097 = "200 " + std::string(4093, 'a');
  const std::vector<std::vector<std::string>> cases = {
      {line4097 + "\r\n200 after\r\n"},
      {"220-a\r\n" + line4097 + "\r\n220 end\r\n"},
      {std::string(5000, 'x')},  // no line end at all
      {std::string(3000, 'x'), std::string(3000, 'x'), "\r\n"},
  };
  for (const auto& chunks : cases) {
    const Assembled a = Assemble(chunks);
    EXPECT_TRUE(a.tooLong);
    EXPECT_TRUE(a.replies.empty());
  }
  // Once broken, nothing more is taken.
  CFTPReplyReader reader;
  const std::string bad = line4097 + "\r\n";
  std::string reply;
  reader.Feed(reinterpret_cast<const XUBYTE*>(bad.data()), bad.size());
  EXPECT_EQ(reader.Next(reply), CFTPReplyReader::LINE_TOO_LONG);
  reader.Feed(reinterpret_cast<const XUBYTE*>("200 ok\r\n"), 8);
  // Input fed after the failure is still refused; only Reset below makes the reader take replies
  // again.
  EXPECT_EQ(reader.Next(reply), CFTPReplyReader::LINE_TOO_LONG);
  reader.Reset();
  reader.Feed(reinterpret_cast<const XUBYTE*>("200 ok\r\n"), 8);
  EXPECT_EQ(reader.Next(reply), CFTPReplyReader::READY);
}

TEST_F(FtpReplyTest, EndlessReplyKeepsABoundedText) {
  std::string text = "220-start\r\n";
  for (int i = 0; i < 5000; i++) text += "220-" + std::string(100, 'm') + "\r\n";
  text += "220 end\r\n";
  const Assembled a = Assemble({text});
  ASSERT_EQ(a.replies.size(), 1u);
  // The 8 extra bytes are "\n220 end", the closing line that must survive even though the middle
  // of the reply is cut to stay near MAX_REPLY.
  EXPECT_LE(a.replies[0].size(), CFTPReplyReader::MAX_REPLY + 8);
  EXPECT_EQ(a.replies[0].substr(0, 9), "220-start");
  EXPECT_EQ(a.replies[0].substr(a.replies[0].size() - 8), "\n220 end");
}

TEST_F(FtpReplyTest, RateInSixtyFourBits) {
  struct Row {
    XULONG bytes, ms, rate;
  } const rows[] = {
      {500, 1000, 500}, {4000000000u, 2000, 2000000000u},
      {999, 1000, 999}, {4294967295u, 1, 4294967295u},  // beyond 32 bits: the largest rate
      {1234, 0, 0},
  };
  // Rate is bytes per second: 4000000000 bytes in 2000 ms gives 2000000000, but bytes times 1000
  // needs 64 bits; zero ms gives 0 instead of dividing.
  for (const Row& r : rows) EXPECT_EQ(xFTPRate(r.bytes, r.ms), r.rate) << r.bytes << " " << r.ms;
}
