// The KCBL text form: what the reader makes of text, what the writer makes of documents, and the
// reader's errors.
#include <string>
#include <vector>

#include "corvex/tests/core/kcbl_dump.h"
#include "corvex/tests/support/fixture.h"

namespace {

// One reader case: its name, the source text, and the expected dump.
struct ReadCase {
  const char* name;
  std::string text;
  std::string tree;  // KcblDump of the result
};

// In the dumps, "=" follows the keyword and "|" separates values. A comment is kept as the last
// value, "{...}" shows an array, and each chunk level indents two spaces. Control and high bytes
// appear as \xHH. For example, "a = b = c" dumps as a=b|c.
const std::vector<ReadCase> kReadCases = {
    {"item", "Version = 3\n", "Version=3\n"},
    {"separators anywhere", "a = b = c\n", "a=b|c\n"},
    {"no value", "Done\n", "Done\n"},
    {"empty values", "a = , b\nc =\n", "a=|b\nc=\n"},
    {"continued by comma", "Pos = 10,\n   20\nNext = 1\n", "Pos=10|20\nNext=1\n"},
    {"no comma, no continuation", "Pos = 10\n20\n", "Pos=10\n20\n"},
    {"continued by leading quote", "Cap = \"Hello \"\n    \"World\", 2\n", "Cap=Hello World|2\n"},
    {"trailing comment kept", "a = b ; note  here\n", "a=b|; note  here\n"},
    {"comment right after =", "a = ; only\n", "a=; only\n"},
    {"comment after keyword", "a ;c\n", "a=;c\n"},
    {"comment after comma dropped", "a = b, ; gone\n  c\n", "a=b|c\n"},
    {"braces nested in an array", "Seats = { 1, {2, 3}, 4}, x\n", "Seats={1,2,3,4}|x\n"},
    {"empty and open arrays", "a = {}\nb = {1,}\nc = { 1,\n 2}\n", "a={}\nb={1,}\nc={1,2}\n"},
    {"blanks dropped from bare words", "my key = some value\t x\n", "mykey=somevaluex\n"},
    {"quoted strings", "k = \"a,b=c{d};e\", \" x \"\n", "k=a,b=c{d};e| x \n"},
    {"escapes", "k = \"1\\n2\\t3\\r4\\\\5\\\"6\\q7\"\n", "k=1\\x0A2\\x093\\x0D4\\x5C5\"6q7\n"},
    {"ASCIIDATA block", "[ = Text, ASCIIDATA\nline one\n  line, two;\n  ]\nNext = 1\n",
     "[=Text|ASCIIDATA|line one\\x0A  line, two;\\x0A\nNext=1\n"},
    {"raw text beginning with a quote", "[ = ASCIIDATA\n\"q\"\n]\n", "[=ASCIIDATA|\"q\"\\x0A\n"},
    {"chunk", "{ = Window, Main\n    Caption = Error\n}\nafter = 1\n",
     "{=Window|Main\n  Caption=Error\nafter=1\n"},
    {"} in the main chunk", "}\na = 1\n}\nb = 2\n", "a=1\nb=2\n"},
    {"blank and comment lines kept", "; head\n\n   \nx = 1\n  ; tail \xE9\n",
     "; head\n\n\nx=1\n; tail \\xE9\n"},
    {"line ends", "a = 1\r\nb = 2\rc = 3\n\n", "a=1\nb=2\nc=3\n\n"},
    {"high bytes in quotes and comments", "k = \"\x80\xFD\xFE\xFF\" ;\x80\n",
     "k=\\x80\\xFD\\xFE\\xFF|;\\x80\n"},
    {"empty text", "", ""},
};

class KcblSyntax : public CorvexTest {};

TEST_F(KcblSyntax, ReaderTable) {
  for (const ReadCase& c : kReadCases) {
    CKCBL k;
    // Length -1 reads up to the terminating NUL.
    EXPECT_EQ(k.Import(c.text.c_str(), -1), 1) << c.name << ": " << LastError();
    EXPECT_EQ(KcblDump(k), c.tree) << c.name;
    CorvexFuzzSeed("kcbl", c.text);
  }
}

// An error case: the exact LastError text, and the dump of the lines read before the error.
struct ErrorCase {
  const char* name;
  std::string text;
  const char* error;
  std::string kept;
};

// Each text starts with a valid "a = 1" line, which must survive the failure.
const std::vector<ErrorCase> kErrorCases = {
    {"0x80 outside quotes", "a = 1\nb = x\x80y\n",
     "Binary/corrupt data detected while trying to add it to a kbcl list", "a=1\n"},
    {"control byte in a keyword", "a = 1\nb\x01 = 2\n",
     "Binary/corrupt data detected while trying to add it to a kbcl list", "a=1\n"},
    {"unterminated quote", "a = 1\nb = \"open\nc = 2\n", "Missing terminating \" in string",
     "a=1\n"},
    {"quote ends with the text", "a = 1\nb = \"open\\", "Missing terminating \" in string",
     "a=1\n"},
    {"raw header without ASCIIDATA", "a = 1\n[ = Text, ASCII\nx\n]\n", "Malformed rawdata string",
     "a=1\n"},
    {"binary raw data", "a = 1\n[ = ASCIIDATA\nok\nb\x01\n]\n",
     "Binary data detected in a rawdata ascii chunk", "a=1\n"},
};

TEST_F(KcblSyntax, ReaderErrorsKeepEarlierLines) {
  for (const ErrorCase& c : kErrorCases) {
    CKCBL k;
    // Import returns 0 on a read error, and the tree keeps what was read before the bad line.
    EXPECT_EQ(k.Import(c.text.c_str(), -1), 0) << c.name;
    EXPECT_EQ(LastError(), c.error) << c.name;
    EXPECT_EQ(KcblDump(k), c.kept) << c.name;
    CorvexFuzzSeed("kcbl", c.text);
  }
}

// An empty last element counts the same whether the line ends after the array or another value
// follows, and the written form of such an array reads back unchanged.
TEST_F(KcblSyntax, EmptyLastElementsSurviveAndRoundTrip) {
  struct Case {
    std::string text, tree, written;
  };
  // A trailing comma inside braces marks an empty last element. "{x,}" stays distinct from "{x}",
  // and the writer spells it "{ x, }". A "= y" or ", y" after the array gives the same tree, and
  // the comment case is written after two tabs.
  const Case cases[] = {
      {"a = {x,}\n", "a={x,}\n", "a = { x, }\n"},
      {"a = {x,}, y\n", "a={x,}|y\n", "a = { x, }, y\n"},
      {"a = {x,} = y\n", "a={x,}|y\n", "a = { x, }, y\n"},
      {"a = {x,},\n  y\n", "a={x,}|y\n", "a = { x, }, y\n"},
      {"a = {x,} ; c\n", "a={x,}|; c\n", "a = { x, }\t\t; c\n"},
      {"a = { , }\n", "a={,}\n", "a = { , }\n"},
      {"a = { , }, y\n", "a={,}|y\n", "a = { , }, y\n"},
      {"a = {,,}, {x,}, y\n", "a={,,}|{x,}|y\n", "a = { , , }, { x, }, y\n"},
      {"a = {x}, y\n", "a={x}|y\n", "a = { x}, y\n"},
      {"a = {}, y\n", "a={}|y\n", "a = { }, y\n"},
  };
  std::vector<std::string> files;
  std::vector<std::string> trees;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CKCBL k;
    ASSERT_EQ(k.Import(c.text.c_str(), -1), 1) << LastError();
    EXPECT_EQ(KcblDump(k), c.tree);
    const std::string written = KcblText(k);
    EXPECT_EQ(written, c.written);
    CKCBL back;
    ASSERT_EQ(back.Import(written.c_str(), -1), 1) << LastError();
    // Reading the written form must give the same tree and write the same text again.
    EXPECT_EQ(KcblHexDump(back), KcblHexDump(k));
    EXPECT_EQ(KcblText(back), written);
    CorvexFuzzSeed("kcbl", c.text);
    // The original texts, not the written ones, go to the reference reader, as empty0.kcbl and
    // following.
    files.push_back("empty" + std::to_string(files.size()) + ".kcbl");
    WriteFile(files.back(), c.text);
    trees.push_back(KcblHexDump(k));
  }
  // The reference reader sees the same trees.
  std::string error;
  EXPECT_EQ(KcblReferenceDumps(files, &error), trees) << error;
}

// The expected text shows four spaces per chunk level and escaped quotes. Raw lines are written
// flush left, and the closing "]" sits one level shallower than its header.
TEST_F(KcblSyntax, WriterLayout) {
  CKCBL k;
  const XLONG seats[] = {1, 2, 3};
  // The imported comment is the current item, so the new items land after it.
  ASSERT_TRUE(k.Import("; machine settings\n", -1));
  k.FirstItem();
  ASSERT_TRUE(k.NewItem("Version", KLONG, 3, KEND));
  // The expected layout shows the items that follow inside Window, and after Inner inside Inner,
  // up to the end.
  ASSERT_TRUE(k.NewChunk(KSTRING, "Window", KSTRING, "Main", KEND));
  ASSERT_TRUE(k.NewItem("Caption", KSTRING, "Error \"1\"", KEND));
  ASSERT_TRUE(k.NewItem("Position", KLONG, 10, KLONG, 20, KEND));
  ASSERT_TRUE(k.NewItem("Seats", KLONGARRAY, 3, seats, KEND));
  ASSERT_TRUE(k.NewChunk(KSTRING, "Inner", KEND));
  // A "[" item whose second value is ASCIIDATA is written as a raw block, with the third value as
  // its lines.
  ASSERT_TRUE(k.NewItem("[", KSTRING, "Help", KSTRING, "ASCIIDATA", KSTRING, "a\n b\n", KEND));
  // An empty string, a tab and "=" all force quotes; the tab is written as \t.
  ASSERT_TRUE(k.NewItem("Empty", KSTRING, "", KSTRING, "tab\there", KSTRING, "a=b", KEND));
  ASSERT_TRUE(k.NewItem("Done", KEND));
  EXPECT_EQ(KcblText(k),
            "; machine settings\n"
            "Version = 3\n"
            "{ = Window, Main\n"
            "    Caption = \"Error \\\"1\\\"\"\n"
            "    Position = 10, 20\n"
            "    Seats = { 1, 2, 3}\n"
            "    { = Inner\n"
            "        [ = Help, ASCIIDATA\n"
            "a\n b\n"
            "    ]\n"
            "        Empty = \"\", \"tab\\there\", \"a=b\"\n"
            "        Done\n"
            "    }\n"
            "}\n");
  CorvexFuzzSeed("kcbl", KcblText(k));
}

// The writer reproduces the two tabs before a trailing comment and a raw block at the top level
// exactly.
TEST_F(KcblSyntax, TrailingCommentsAndRawItemsAtTheTop) {
  CKCBL k;
  const std::string text =
      "a = b\t\t; note\n"
      "c\t\t; only a comment\n"
      "[ = ASCIIDATA\n"
      "raw\n"
      "]\n";
  ASSERT_TRUE(k.Import(text.c_str(), -1));
  EXPECT_EQ(KcblText(k), text);
}

TEST_F(KcblSyntax, LongValuesAreSplitAndReadBackWhole) {
  CKCBL k;
  k.SetMaxLineLength(40);
  std::string value;
  // Every third character, i = 0, 3, 6 and so on, is a newline; the rest are letters. That makes
  // 100 newlines that each grow to the two-character escape.
  for (int i = 0; i < 300; i++) value += static_cast<char>(i % 3 ? 'a' + i % 26 : '\n');
  ASSERT_TRUE(k.NewChunk(KSTRING, "c", KEND));
  ASSERT_TRUE(k.NewItem("Long", KSTRING, value.c_str(), KSTRING, "x", KEND));
  const std::string text = KcblText(k);
  size_t lines = 0, start = 0;
  // Each line, without its newline, must fit in the 40-character limit.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 40u) << text.substr(start, end - start);
    lines++;
  }
  // More than ten lines shows the value really was split.
  EXPECT_GT(lines, 10u);
  CKCBL back;
  ASSERT_TRUE(back.Import(text.c_str(), -1)) << LastError();
  ASSERT_TRUE(back.FindSubChunk("c"));
  ASSERT_TRUE(back.EnterChunk());
  // The split pieces join back into the original 300 characters.
  EXPECT_STREQ(back.GetString(0), value.c_str());
  EXPECT_STREQ(back.GetString(1), "x");
  CorvexFuzzSeed("kcbl", text);
}

TEST_F(KcblSyntax, MalformedRawItemDoesNotExport) {
  CKCBL k;
  // The second value is not ASCIIDATA, so the item is not a valid raw block.
  ASSERT_TRUE(k.NewItem("[", KSTRING, "Name", KSTRING, "text", KEND));
  XLONG length = 5;
  // ExportSize fails, sets the length to -1 and reports the reader's error message.
  EXPECT_EQ(k.ExportSize(&length), 0);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(LastError(), "Malformed rawdata string");
}

}  // namespace
