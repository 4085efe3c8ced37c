// Seeded random documents: what Export writes reads back as the same tree and the same text, and
// an independent reader (Python, written from the text rules) sees the tree the library sees.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "corvex/tests/core/kcbl_dump.h"
#include "corvex/tests/support/fixture.h"

namespace {

// Random KCBL source text, in varied spellings, of documents whose keywords and array elements
// are bare words (the writer never quotes them).
class SourceGen {
public:
  // Each seed fixes the mt19937 sequence, so a given seed yields the same document on every run
  // and a failing seed can be replayed.
  explicit SourceGen(unsigned seed) : rng(seed) {}

  std::string Document() {
    std::string out;
    // The main chunk gets 3 + R(10), that is 3 to 12, items; sub-chunks recurse from here.
    Chunk(&out, 0, 3 + R(10));
    return out;
  }

private:
  // Gives 0..n-1 by modulo. n must be positive, or the modulo divides by zero.
  int R(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return R(100) < percent; }

  std::string Keyword() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    std::string s;
    // The length is 1 to 10. sizeof - 1 leaves the terminating NUL of kChars out of the draw.
    for (int n = 1 + R(10); n > 0; n--) s += kChars[R(sizeof(kChars) - 1)];
    return s;
  }
  // A word the reader takes bare: printable, none of blank = , { } " ; (and no leading "]").
  std::string Word() {
    std::string s;
    for (int n = 1 + R(12); n > 0; n--) {
      char c;
      // 33 + R(94) spans 33..126, printable ASCII without the blank. The loop then rejects the
      // separator characters listed above.
      do c = static_cast<char>(33 + R(94));
      while (c == '=' || c == ',' || c == '{' || c == '}' || c == '"' || c == ';');
      s += c;
    }
    return s;
  }
  // Any bytes but NUL, with the markers 0xFD..0xFF leading now and then.
  std::string Bytes(int max) {
    std::string s;
    // One time in five, the value starts with one of 0xFD, 0xFE or 0xFF.
    if (Chance(20)) s += static_cast<char>(0xFD + R(3));
    // R(max) bytes, from 0 to max-1, each 1..255, so a value holds no NUL.
    for (int n = R(max); n > 0; n--) s += static_cast<char>(1 + R(255));
    return s;
  }
  void Blanks(std::string* out) {
    for (int n = R(3); n > 0; n--) *out += Chance(70) ? ' ' : '\t';
  }
  void LineEnd(std::string* out) { *out += Chance(10) ? "\r\n" : "\n"; }

  void Quoted(std::string* out, const std::string& value) {
    *out += '"';
    // Newline, CR, quote and backslash are always escaped. A tab goes either way, so both
    // spellings get read.
    for (char c : value) {
      switch (c) {
        case '\n':
          *out += "\\n";
          break;
        case '\r':
          *out += "\\r";
          break;
        case '"':
          *out += "\\\"";
          break;
        case '\\':
          *out += "\\\\";
          break;
        case '\t':
          *out += Chance(50) ? "\\t" : "\t";
          break;
        default:
          // This closes the quote, breaks the line and opens a new quote, the leading-quote
          // continuation the reader joins back into one value.
          if (Chance(3)) *out += "\"\n   \"";  // split across lines, joined on reading
          *out += c;
      }
    }
    *out += '"';
  }

  void Value(std::string* out) {
    // R(5): 0 gives a bare word, 1 an array, and 2 to 4 a quoted string, so three values in five
    // are quoted.
    switch (R(5)) {
      case 0:
        *out += Word();
        break;
      case 1: {
        *out += "{";
        // Inner braces still open are all closed at the end, before the outer one, so the braces
        // balance.
        int open = 0;  // braces nested in an array only group
        for (int n = R(5), i = 0; i < n; i++) {
          if (i) *out += ",";
          Blanks(out);
          if (Chance(10)) {
            *out += "{";
            open++;
          }
          if (!Chance(10)) *out += Word();  // now and then an empty element
          if (open && Chance(30)) {
            *out += "}";
            open--;
          }
        }
        *out += std::string(static_cast<size_t>(open), '}') + "}";
        break;
      }
      default:
        // One time in twenty, the value is 200 to 599 'x' plus bytes, long enough to pass the line
        // limits and force splitting.
        Quoted(out, Chance(5) ? std::string(200 + R(400), 'x') + Bytes(50) : Bytes(40));
    }
  }

  void Comment(std::string* out) {
    *out += ';';
    for (int n = R(20); n > 0; n--) {
      // CR and LF become a space, so the comment cannot end its line early.
      char c = static_cast<char>(1 + R(255));
      *out += c == '\n' || c == '\r' ? ' ' : c;
    }
  }

  void Item(std::string* out, int depth) {
    *out += std::string(static_cast<size_t>(R(2) * depth * 4), ' ');
    // R(12): 0 gives a comment, 1 a blank line, 2 a raw block, and 3 to 11 a keyword item.
    switch (R(12)) {
      case 0:
        Comment(out);
        break;
      case 1:
        break;  // a blank line
      case 2: {
        *out += "[ = " + Keyword() + ", ASCIIDATA";
        LineEnd(out);
        for (int n = R(4); n > 0; n--) {
          std::string line = Chance(30) ? "  " : "";
          for (int k = R(30); k > 0; k--) line += static_cast<char>(Chance(5) ? '\t' : 32 + R(95));
          const size_t text = line.find_first_not_of(" \t");
          // A line whose first non-blank character is "]" would close the block, so an "x" is put
          // in front of it.
          if (text != std::string::npos && line[text] == ']') line.insert(text, "x");
          *out += line;
          LineEnd(out);
        }
        *out += "]";
        break;
      }
      default: {
        *out += Keyword();
        const int values = R(5);
        for (int i = 0; i < values; i++) {
          Blanks(out);
          // The first separator is always "=". Later ones are a comma nine times in ten, otherwise
          // "=", which the reader also takes between values.
          const bool comma = i > 0 && !Chance(10);
          *out += comma ? "," : "=";
          if (comma && Chance(10)) LineEnd(out);  // continued after a comma
          Blanks(out);
          Value(out);
        }
        if (Chance(20)) {
          Blanks(out);
          Comment(out);
        }
      }
    }
    LineEnd(out);
  }

  void Chunk(std::string* out, int depth, int items) {
    for (int i = 0; i < items; i++) {
      // Sub-chunks appear only below depth 4, with 0 to 5 items, so empty chunks are generated
      // too.
      if (depth < 4 && Chance(15)) {
        *out += "{ = " + Keyword();
        if (Chance(50)) *out += ", " + Word();
        LineEnd(out);
        Chunk(out, depth + 1, R(6));
        *out += "}";
        LineEnd(out);
      } else {
        Item(out, depth);
      }
    }
  }

  std::mt19937 rng;
};

// Random documents built through the typed interface instead of text.
void BuildRandom(CKCBL* k, unsigned seed) {
  std::mt19937 rng(seed);
  auto R = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Counts NewChunk levels not yet left, so ExitChunk is only tried inside one and depth drops
  // only when it succeeds.
  int depth = 0;
  for (int i = 0; i < 30; i++) {
    std::string text;
    for (int n = R(30); n > 0; n--) text += static_cast<char>(1 + R(255));
    // The first element ranges over -500..499 and the second over 0..6.
    const XLONG longs[] = {R(1000) - 500, R(7)};
    const double doubles[] = {R(1000) / 8.0};
    // R(8): 0 opens a chunk, 1 leaves one, 2 writes arrays, 3 writes numbers, and 4 to 7 write
    // text items.
    switch (R(8)) {
      case 0:
        ASSERT_TRUE(k->NewChunk(KSTRING, "c", KLONG, i, KEND));
        depth++;
        break;
      case 1:
        if (depth > 0 && k->ExitChunk()) depth--;
        break;
      case 2:
        ASSERT_TRUE(k->NewItem("Arr", KLONGARRAY, 2, longs, KDOUBLEARRAY, 1, doubles, KEND));
        break;
      case 3:
        ASSERT_TRUE(
            k->NewItem("Num", KFLOAT, R(100) / 4.0f, KULONG, 4000000000u, KBOOL, R(2), KEND));
        break;
      default:
        ASSERT_TRUE(k->NewItem("Text", KSTRING, text.c_str(), KDOUBLE, R(100) * 0.5, KEND));
    }
  }
}

class KcblRoundTrip : public CorvexTest {
protected:
  // Export, import, export: the same tree and the same text. Returns the text.
  std::string CheckRoundTrip(CKCBL& d, XLONG maxLine, const std::string& what) {
    // Both sides use the same limit, so the split points written and read agree.
    d.SetMaxLineLength(maxLine);
    const std::string text = KcblText(d);
    CKCBL back;
    back.SetMaxLineLength(maxLine);
    EXPECT_EQ(back.Import(text.c_str(), static_cast<XLONG>(text.size())), 1)
        << what << ": " << LastError() << "\n"
        << text;
    // The hex dumps compare the trees byte for byte. A second export that matches the first then
    // shows the text is a fixed point.
    EXPECT_EQ(KcblHexDump(back), KcblHexDump(d)) << what << "\n" << text;
    EXPECT_EQ(KcblText(back), text) << what;
    return text;
  }
};

TEST_F(KcblRoundTrip, RandomDocuments) {
  struct Doc {
    std::string file, tree;
  };
  std::vector<Doc> docs;
  for (unsigned seed = 1; seed <= 200; seed++) {
    const std::string source = SourceGen(seed).Document();
    CKCBL d;
    ASSERT_EQ(d.Import(source.c_str(), -1), 1) << "seed " << seed << ": " << LastError() << "\n"
                                               << source;
    if (seed <= 20) CorvexFuzzSeed("kcbl", source);
    // Every third seed uses 0; the others use 20 + seed % 150. For example, seed 4 gives 24 and
    // seed 151 gives 21.
    const XLONG maxLine = seed % 3 == 0 ? 0 : 20 + static_cast<XLONG>(seed % 150);
    const std::string text = CheckRoundTrip(d, maxLine, "seed " + std::to_string(seed));
    // The library's hex dump is kept as the tree the reference reader must reproduce from the
    // written file.
    docs.push_back({"doc" + std::to_string(seed) + ".kcbl", KcblHexDump(d)});
    WriteFile(docs.back().file, text);
    // Stops at the first failing document so one fault does not repeat through the remaining
    // seeds.
    if (HasFailure()) return;
  }
  for (unsigned seed = 1; seed <= 40; seed++) {
    CKCBL d;
    BuildRandom(&d, seed);
    // Built documents use limits 31 to 70.
    const std::string text = CheckRoundTrip(d, 30 + seed, "built " + std::to_string(seed));
    docs.push_back({"built" + std::to_string(seed) + ".kcbl", KcblHexDump(d)});
    WriteFile(docs.back().file, text);
    if (HasFailure()) return;
  }

  // The independent reader, over every exported text at once.
  std::vector<std::string> files;
  for (const Doc& d : docs) files.push_back(d.file);
  std::string error;
  // One call covers every file; the results come back in the order of files.
  const std::vector<std::string> dumps = KcblReferenceDumps(files, &error);
  ASSERT_EQ(dumps.size(), docs.size()) << error;
  for (size_t i = 0; i < docs.size(); i++)
    EXPECT_EQ(dumps[i], docs[i].tree) << docs[i].file << "\n" << ReadFile(docs[i].file);
}

}  // namespace
