// The start-up's command-line splitter: words at blanks, nothing else.
#include <string>
#include <vector>

#include "corvex/startup/startup.h"
#include "corvex/tests/support/fixture.h"

namespace {

// Splits `line`, checks the result and frees it. The array has line.size() + 1 slots, so for "a b"
// the words fill slots 0 and 1, and slots 2 and 3 must be null.
std::vector<std::string> Split(const std::string& line, size_t* slots = nullptr) {
  TStartupArgs args{};
  EXPECT_EQ(xStartupSplitCommandLine(line.c_str(), &args), 1);
  std::vector<std::string> words;
  for (XLONG i = 0; i < args.count; i++) words.push_back(args.words[i]);
  // The array has a slot for every character plus one, and every unused slot stays null.
  for (size_t i = static_cast<size_t>(args.count); i <= line.size(); i++)
    EXPECT_EQ(args.words[i], nullptr) << "slot " << i;
  if (slots) *slots = line.size() + 1;
  // Freeing must leave the record empty: null words and count 0.
  xStartupFreeCommandLine(&args);
  EXPECT_EQ(args.words, nullptr);
  EXPECT_EQ(args.count, 0);
  return words;
}

using Words = std::vector<std::string>;

}  // namespace

TEST(StartupArgs, SplitsAtBlanksOnly) {
  std::string many;
  Words manyWords;
  for (int i = 0; i < 300; i++) {
    manyWords.push_back("w" + std::to_string(i));
    many += (i ? " " : "") + manyWords.back();
  }
  const std::string huge(10000, 'q');
  const struct {
    std::string line;
    Words want;
  } cases[] = {
      {"", {}},
      {"     ", {}},
      {"a", {"a"}},
      {"  a  b  ", {"a", "b"}},
      {"a\tb", {"a\tb"}},
      {"\"a b\" c", {"\"a", "b\"", "c"}},
      {"host 6000 chat 6001", {"host", "6000", "chat", "6001"}},
      {many, manyWords},
      {huge, {huge}},
      {" " + huge + " ", {huge}},
  };
  // Tabs and quotes are not separators: "a\tb" stays one word and "\"a b\" c" gives three. The
  // message shows the first 40 characters so huge lines stay readable.
  for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.want) << c.line.substr(0, 40);
}

// A null line still gives an array holding only its null end; a null record is refused with 0, and
// freeing null is accepted.
TEST(StartupArgs, NullLineHasNoWords) {
  TStartupArgs args{};
  ASSERT_EQ(xStartupSplitCommandLine(nullptr, &args), 1);
  EXPECT_EQ(args.count, 0);
  ASSERT_NE(args.words, nullptr);
  EXPECT_EQ(args.words[0], nullptr);
  xStartupFreeCommandLine(&args);
  EXPECT_EQ(xStartupSplitCommandLine("a", nullptr), 0);
  xStartupFreeCommandLine(nullptr);
}
