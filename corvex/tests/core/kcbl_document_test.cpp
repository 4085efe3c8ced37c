// KCBL documents: typed values, the cursor, searching, removing, and exporting into buffers.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/tests/core/kcbl_dump.h"
#include "corvex/tests/support/fixture.h"

namespace {

class KcblDocument : public CorvexTest {};

// A double goes in through NewItem and comes out twice: as text with six decimals by default, and
// back as 12.5 through GetItem, which finds the item by its keyword after MainChunk.
TEST_F(KcblDocument, DoubleIsStoredFixedAndReadBack) {
  CKCBL k;
  ASSERT_TRUE(k.NewItem("Bet", KDOUBLE, 12.5, KEND));
  EXPECT_STREQ(k.GetString(0), "12.500000");
  double bet = 0;
  k.MainChunk();
  ASSERT_TRUE(k.GetItem("Bet", KDOUBLE, &bet, KEND));
  EXPECT_EQ(bet, 12.5);
}

// Each case sets both precisions on a fresh document. With -1 a float prints in its shortest form
// ("3", "0.25") while a double keeps six decimals. Precision 0 rounds 100.4 to "100". Precision 2
// gives 3.14159 as "3.14" but 1.5 as "1.5", with trailing zeros dropped. Precision 15 shows the
// double with ten decimals.
TEST_F(KcblDocument, NumbersAsText) {
  struct Case {
    XLONG floatPrecision, doublePrecision;
    float f;
    double d;
    const char *floatText, *doubleText;
  };
  const Case cases[] = {
      {-1, -1, 0.25f, 0.25, "0.25", "0.250000"}, {-1, -1, 0.0f, 0.0, "0", "0.000000"},
      {-1, -1, 3.0f, -3.0, "3", "-3.000000"},    {0, 0, 100.0f, 100.4, "100", "100"},
      {2, 2, 1.5f, 3.14159, "1.5", "3.14"},      {15, 15, 0.5f, 0.5, "0.5", "0.5000000000"},
  };
  for (const Case& c : cases) {
    CKCBL k;
    k.SetFloatPrecision(c.floatPrecision);
    k.SetDoublePrecision(c.doublePrecision);
    ASSERT_TRUE(k.NewItem("n", KFLOAT, c.f, KDOUBLE, c.d, KEND));
    EXPECT_STREQ(k.GetString(0), c.floatText);
    EXPECT_STREQ(k.GetString(1), c.doubleText);
  }
  CKCBL k;
  const XLONG longs[] = {-7, 2147483647};
  const XULONG ulongs[] = {4294967295u};
  const int bools[] = {1, 0};
  const float floats[] = {1.25f, 2.0f};
  const double doubles[] = {0.5};
  // One item holds every value kind. KcblDump writes bools as TRUE/FALSE and arrays in braces; a
  // double inside an array keeps six decimals ("0.500000"), and a zero-length array is "{}".
  ASSERT_TRUE(k.NewItem("all", KBOOL, true, KLONG, -5, KULONG, 4000000000u, KSTRING, "s",
                        KBOOLARRAY, 2, bools, KLONGARRAY, 2, longs, KULONGARRAY, 1, ulongs,
                        KFLOATARRAY, 2, floats, KDOUBLEARRAY, 1, doubles, KLONGARRAY, 0, longs,
                        KEND));
  EXPECT_EQ(KcblDump(k),
            "all=TRUE|-5|4000000000|s|{TRUE,FALSE}|{-7,2147483647}|{4294967295}|{1.25,2}|"
            "{0.500000}|{}\n");
}

TEST_F(KcblDocument, Getters) {
  CKCBL k;
  // Value indexes: 0 yes, 1 2, 2 No, 3 99999999999, 4 12abc, 5 -1, 6 4294967296, 7 1e39, 8 x, and
  // 9 is the empty value after the last comma.
  ASSERT_TRUE(k.Import("v = yes, 2, No, 99999999999, 12abc, -1, 4294967296, 1e39, x, ; c\n", -1));
  int b = -1;
  // Bools take yes and No in any case, and "2" is refused.
  EXPECT_TRUE(k.GetBool(0, &b));
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(k.GetBool(1, &b));
  EXPECT_TRUE(k.GetBool(2, &b));
  EXPECT_EQ(b, 0);
  XLONG l = 0;
  // 99999999999 needs more than 32 bits and is refused, while "12abc" yields its leading 12.
  EXPECT_FALSE(k.GetLong(3, &l));
  EXPECT_TRUE(k.GetLong(4, &l));
  EXPECT_EQ(l, 12);
  XULONG u = 0;
  // "-1" read unsigned wraps to 0xFFFFFFFF, but 4294967296 (2^32) is out of range.
  EXPECT_TRUE(k.GetULong(5, &u));
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_FALSE(k.GetULong(6, &u));
  float f = 0;
  // 1e39 lies past FLT_MAX (about 3.4e38), so the float getter refuses it while the double getter
  // takes it.
  EXPECT_FALSE(k.GetFloat(7, &f));
  double d = 0;
  EXPECT_TRUE(k.GetDouble(7, &d));
  EXPECT_EQ(d, 1e39);
  EXPECT_FALSE(k.GetDouble(8, &d));
  // Index 20 lies past the values and -1 before them, so getters fail and GetString returns null,
  // yet GetDataType still answers 2.
  EXPECT_FALSE(k.GetLong(20, &l));
  EXPECT_EQ(k.GetString(20), nullptr);
  EXPECT_EQ(k.GetString(-1), nullptr);
  EXPECT_EQ(k.GetDataType(0), 2);
  EXPECT_EQ(k.GetDataType(9), 2);  // the comment follows a comma and is dropped
  EXPECT_EQ(k.GetDataType(20), 2);
}

// A float's range is that of the value it rounds to: text that rounds to FLT_MAX is FLT_MAX.
TEST_F(KcblDocument, FloatsAtTheEndOfTheRange) {
  // "%.9g" gives FLT_MAX with nine significant digits, enough to round back to the same float, and
  // "%a" gives it exactly in hex. Each of these must read back with either sign.
  char nine[32], hex[32];
  snprintf(nine, sizeof(nine), "%.9g", FLT_MAX);
  snprintf(hex, sizeof(hex), "%a", FLT_MAX);
  struct Case {
    std::string text;
    bool ok;
    float value;
  };
  // "3.4028235e38" lies just above FLT_MAX yet rounds to it, so it is accepted; 3.5e38 and 1e39
  // round to no finite float and are refused.
  const Case cases[] = {
      {nine, true, FLT_MAX},
      {hex, true, FLT_MAX},
      {std::string("-") + nine, true, -FLT_MAX},
      {std::string("-") + hex, true, -FLT_MAX},
      {"3.4028235e38", true, FLT_MAX},
      {"3.5e38", false, 0},
      {"-3.5e38", false, 0},
      {"1e39", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CKCBL k;
    // Each text goes in both as a plain value and as the only element of an array, so the scalar
    // and array getters meet the same rule.
    ASSERT_TRUE(k.Import(("f = " + c.text + ", {" + c.text + "}\n").c_str(), -1));
    float f = 0;
    EXPECT_EQ(k.GetFloat(0, &f), c.ok ? 1 : 0);
    float a[1] = {0};
    EXPECT_EQ(k.GetFloatArray(1, a, 1), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(f, c.value);
      EXPECT_EQ(a[0], c.value);
    }
  }
  // What the document writes for FLT_MAX reads back as FLT_MAX.
  CKCBL k;
  const float max[] = {FLT_MAX, -FLT_MAX};
  // The text the document writes for plus and minus FLT_MAX must fall inside the accepted range.
  ASSERT_TRUE(k.NewItem("f", KFLOAT, FLT_MAX, KFLOATARRAY, 2, max, KEND));
  float f = 0, a[2] = {};
  ASSERT_TRUE(k.GetFloat(0, &f));
  ASSERT_TRUE(k.GetFloatArray(1, a, 2));
  EXPECT_EQ(f, FLT_MAX);
  EXPECT_EQ(a[1], -FLT_MAX);
}

TEST_F(KcblDocument, ArraysAndGetItem) {
  CKCBL k;
  // Index 0 is the array (type 3), 1 is the plain "name" (type 2) and 2 is the comment "why" (type
  // 1); "b = 5" is a separate item.
  ASSERT_TRUE(k.Import("a = { 1, -2, 3}, name ; why\nb = 5\n", -1));
  EXPECT_EQ(k.GetDataType(0), 3);
  EXPECT_EQ(k.GetDataType(1), 2);
  EXPECT_EQ(k.GetDataType(2), 1);
  XLONG n = 0;
  ASSERT_TRUE(k.GetNumArrayItems(0, &n));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(k.GetNumArrayItems(1, &n));
  XLONG v[4] = {};
  // Any count up to the array's three elements succeeds, 0 included, while 4 asks for more than
  // there is; index 1 is no array.
  EXPECT_TRUE(k.GetLongArray(0, v, 3));
  EXPECT_EQ(v[1], -2);
  EXPECT_FALSE(k.GetLongArray(0, v, 4));
  EXPECT_TRUE(k.GetLongArray(0, v, 0));
  EXPECT_FALSE(k.GetLongArray(1, v, 1));
  int bools[2];
  // The first element, 1, reads as a bool, but asking for two elements reaches -2.
  EXPECT_TRUE(k.GetBoolArray(0, bools, 1));
  EXPECT_FALSE(k.GetBoolArray(0, bools, 2));  // -2 is no bool

  char name[5];
  XLONG three[3];
  // A string maximum counts characters without the NUL: "name" has four, so 4 passes and 3 fails.
  EXPECT_TRUE(k.GetItem("a", KLONGARRAY, 3, three, KSTRING, 4, name, KEND));
  EXPECT_STREQ(name, "name");
  EXPECT_EQ(three[2], 3);
  EXPECT_FALSE(k.GetItem("a", KLONGARRAY, 3, three, KSTRING, 3, name, KEND));
  // 70000 elements are far more than the three the array holds.
  EXPECT_FALSE(k.GetItem("a", KLONGARRAY, 70000, three, KEND));
  EXPECT_FALSE(k.GetItem("b", KLONG, &n, KLONG, &n, KEND));  // fewer values than tags
  EXPECT_TRUE(k.GetItem("b", KLONG, &n, KEND));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(k.GetItem("missing", KLONG, &n, KEND));

  // A second Import replaces the document and leaves the cursor on its first item.
  ASSERT_TRUE(k.Import("e = {}, x\n", -1));
  EXPECT_STREQ(k.GetString(0), "");  // an empty array reads as the empty string
  // An empty string as the wanted value matches the empty array.
  EXPECT_TRUE(k.FindItem("e", ""));
  ASSERT_TRUE(k.GetNumArrayItems(0, &n));
  EXPECT_EQ(n, 0);
}

TEST_F(KcblDocument, MarkerBytesAreData) {
  CKCBL k;
  // All five items share the keyword "k" and are kept as separate items. Each value starts with or
  // holds 0xFD, 0xFE or 0xFF, or starts with a semicolon, and must come back from export and
  // import as a plain value (type 2), unchanged.
  const char* values[] = {
      "\xFD"
      "1",
      "a\xFE"
      "b",
      "c\xFF"
      "d",
      ";not a comment", "\xFD"};
  for (const char* v : values) ASSERT_TRUE(k.NewItem("k", KSTRING, v, KEND));
  const std::string text = KcblText(k);
  CKCBL back;
  ASSERT_TRUE(back.Import(text.c_str(), -1)) << LastError();
  for (const char* v : values) {
    EXPECT_EQ(back.GetDataType(0), 2);
    EXPECT_STREQ(back.GetString(0), v);
    // NextItem(0) steps to the next item without entering anything.
    back.NextItem(0);
  }
  // Exporting the reread document gives the same text byte for byte.
  EXPECT_EQ(KcblText(back), text);
}

TEST_F(KcblDocument, FindItemWithAndWithoutRestart) {
  CKCBL k;
  ASSERT_TRUE(k.Import("Alpha = 1\nBeta = x, y\nGamma = 3\nBeta = z\n", -1));
  ASSERT_TRUE(k.FindItem("gamma"));
  EXPECT_TRUE(k.FindItem("ALPHA"));  // only before the cursor: found by starting over
  EXPECT_STREQ(k.GetKeyword(), "Alpha");
  // Searching on from Alpha, the first Beta fails the value "Z", so the search goes on to "Beta =
  // z". Values match in any case, as keywords do.
  EXPECT_TRUE(k.FindItem("beta", "Z"));
  EXPECT_STREQ(k.GetString(0), "z");
  // The given values must match in order: the first Beta has x but then y, not q.
  EXPECT_FALSE(k.FindItem("beta", "x", "q"));
  // A null value skips that position, so only the second value, y, is compared.
  EXPECT_TRUE(k.FindItem("beta", nullptr, "Y"));

  // With restart off, a search runs only forward from the cursor, and after a miss the cursor is
  // on no item.
  k.RestartMode(0);
  ASSERT_TRUE(k.FindItem("Gamma"));
  EXPECT_FALSE(k.FindItem("Alpha"));
  EXPECT_FALSE(k.ItemExists());
  EXPECT_FALSE(k.FindItem("Beta"));  // no current item
}

TEST_F(KcblDocument, KillFirstItemLeavesTheChunkEmpty) {
  CKCBL k;
  // NewChunk leaves the cursor inside the new chunk, so the following items go into it; killing
  // the chunk later empties the whole export.
  ASSERT_TRUE(k.NewChunk(KSTRING, "c", KEND));
  ASSERT_TRUE(k.NewItem("only", KEND));
  // After the only item is removed the cursor is on no item, and FirstItem finds none.
  ASSERT_TRUE(k.KillItem());
  EXPECT_FALSE(k.ItemExists());
  EXPECT_FALSE(k.KillItem());  // the placeholder stays
  EXPECT_FALSE(k.FirstItem());
  ASSERT_TRUE(k.NewItem("first", KEND));
  ASSERT_TRUE(k.NewItem("second", KEND));
  k.FirstItem();
  // Removing "first" leaves the cursor on a gap before "second", which NextItem(0) then reaches.
  ASSERT_TRUE(k.KillItem());
  EXPECT_FALSE(k.ItemExists());
  k.NextItem(0);
  EXPECT_STREQ(k.GetKeyword(), "second");
  k.MainChunk();
  k.FirstItem();
  ASSERT_TRUE(k.KillItem());  // the chunk with everything below it
  EXPECT_EQ(KcblText(k), "");
}

TEST_F(KcblDocument, WalkingChunks) {
  CKCBL k;
  // At the main level: a, chunk c holding b1 and b2, d, and a chunk "empty" with nothing in it.
  ASSERT_TRUE(k.Import("a\n{ = c\n  b1\n  b2\n}\nd\n{ = empty\n}\n", -1));
  ASSERT_TRUE(k.FindSubChunk("C"));
  EXPECT_EQ(k.ItemType(), 2);
  // NextItem(1) returns 1 when it enters a chunk or steps to a following item, and 0 when it
  // leaves a chunk or can go no further.
  EXPECT_EQ(k.NextItem(1), 1);  // enters
  EXPECT_STREQ(k.GetKeyword(), "b1");
  EXPECT_EQ(k.NextItem(1), 1);
  EXPECT_EQ(k.NextItem(1), 0);  // leaves, onto the item after the chunk
  EXPECT_STREQ(k.GetKeyword(), "d");
  // From d onto chunk "empty" (1), then into it (1, onto no item), then out of it (0, past the
  // last main item), then 0 again at the end.
  EXPECT_EQ(k.NextItem(1), 1);
  EXPECT_EQ(k.NextItem(1), 1);  // an empty sub-chunk is entered too
  EXPECT_FALSE(k.ItemExists());
  EXPECT_EQ(k.NextItem(1), 0);
  EXPECT_FALSE(k.ItemExists());
  EXPECT_EQ(k.NextItem(1), 0);
  EXPECT_FALSE(k.ExitChunk());

  k.FirstItem();
  // "a" is no chunk, so there is nothing to enter.
  EXPECT_FALSE(k.EnterChunk());
  ASSERT_TRUE(k.FindSubChunk("c"));
  ASSERT_TRUE(k.EnterChunk());
  EXPECT_FALSE(k.FindItem("d"));  // a search stays in its chunk
  ASSERT_TRUE(k.ExitChunk());
  EXPECT_STREQ(k.GetString(0), "c");  // back on the chunk item
}

TEST_F(KcblDocument, ReplaceItem) {
  CKCBL k;
  ASSERT_TRUE(k.Import("a = 1\nb = 2\nc = 3\n", -1));
  // "B" finds "b" in any case, and its value becomes the two new longs.
  ASSERT_TRUE(k.ReplaceItem("B", KLONG, 20, KLONG, 21, KEND));
  // A null keyword replaces the current item, which keeps the keyword B and takes only the new
  // value.
  ASSERT_TRUE(k.ReplaceItem(nullptr, KSTRING, "x", KEND));
  EXPECT_EQ(KcblText(k), "a = 1\nB = x\nc = 3\n");  // the keyword as given
  EXPECT_FALSE(k.ReplaceItem("zz", KEND));
}

TEST_F(KcblDocument, ReplaceValuesKeepsTheSubChunkAndCursor) {
  CKCBL k;
  ASSERT_TRUE(k.Import("a = 1\n{ = c, d\n  e = 5\n  { = f\n  }\n}\ng = 7\n", -1));
  ASSERT_TRUE(k.FindSubChunk("c"));
  // The values change from "c, d" to "x, 2, 3", and the sub-chunk below stays attached.
  ASSERT_TRUE(k.ReplaceValues(KSTRING, "x", KLONG, 2, KLONG, 3, KEND));
  EXPECT_STREQ(k.GetString(2), "3");  // the cursor is on the new record
  ASSERT_TRUE(k.EnterChunk());
  EXPECT_STREQ(k.GetKeyword(), "e");
  ASSERT_TRUE(k.ExitChunk());
  ASSERT_TRUE(k.NextItem(0));
  EXPECT_STREQ(k.GetKeyword(), "g");
  // Export indents four spaces per depth, although the input used two.
  EXPECT_EQ(KcblText(k), "a = 1\n{ = x, 2, 3\n    e = 5\n    { = f\n    }\n}\ng = 7\n");
  ASSERT_TRUE(k.FindItem("a"));
  // Passing only KEND leaves the item with no values.
  ASSERT_TRUE(k.ReplaceValues(KEND));
  EXPECT_EQ(k.GetNumStrings(), 0);
  CKCBL empty;
  // An empty document has no current item to change.
  EXPECT_FALSE(empty.ReplaceValues(KEND));
}

TEST_F(KcblDocument, CreationErrors) {
  CKCBL k;
  // A null string is refused, and the error names the keyword.
  EXPECT_FALSE(k.NewItem("Name", KSTRING, static_cast<const char*>(nullptr), KEND));
  EXPECT_EQ(LastError(), "Tried to add NULL string in keyword \"Name\"");
  // A raw list whose first tag the document does not know.
  const TKCBLArg bad[] = {{0x1000000C, 0, {0}}, {KEND.number, 0, {0}}};
  EXPECT_FALSE(k.NewItemList("Odd", bad));
  EXPECT_EQ(LastError(), "Unknown data type (Missing KEND?) in keyword \"Odd\"");
  XLONG length = 0;
  // A length of 1 shows that neither failed call left an item behind.
  ASSERT_TRUE(k.ExportSize(&length));
  EXPECT_EQ(length, 1);  // still the empty document
}

TEST_F(KcblDocument, ExportSizeAndBuffers) {
  CKCBL empty;
  XLONG length = 0;
  char one[1] = {'x'};
  // Even an empty document needs one byte, which Export fills with the NUL.
  ASSERT_TRUE(empty.Export(one, 1, &length, 0));
  EXPECT_EQ(length, 1);
  EXPECT_EQ(one[0], 0);

  CKCBL k;
  ASSERT_TRUE(k.Import("a = 1\n{ = c\n  \"q q\" = \"x\\ty\"\n}\n", -1));
  const std::string text = KcblText(k);
  ASSERT_TRUE(k.ExportSize(&length));
  EXPECT_EQ(static_cast<size_t>(length), text.size());
  ASSERT_TRUE(k.FindItem("a"));
  // Sizes run from 0 to length+1. Export succeeds only when the buffer holds the text and its NUL:
  // for a text of N bytes, N+1 works and N fails. A failure sets used to -1, and no call writes
  // past the size it was given.
  for (XLONG size = 0; size <= length + 1; size++) {
    std::vector<char> buffer(static_cast<size_t>(length) + 8, '#');
    XLONG used = 7;
    const XLONG ok = k.Export(buffer.data(), size, &used, 0);
    EXPECT_EQ(ok, size == length + 1) << size;
    EXPECT_EQ(used, ok ? length : -1);
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); i++)
      ASSERT_EQ(buffer[i], '#') << "written past " << size;
    if (ok) {
      EXPECT_EQ(std::string(buffer.data()), text);
    }
  }
  EXPECT_STREQ(k.GetKeyword(), "a");  // the cursor stays
}

TEST_F(KcblDocument, SaveAndLoad) {
  CKCBL k;
  const std::string value(5000, 'v');
  ASSERT_TRUE(k.Import("; options\n{ = Global\n  Name = \"a b\"\n}\n", -1));
  ASSERT_TRUE(k.FindSubChunk("Global"));
  ASSERT_TRUE(k.EnterChunk());
  ASSERT_TRUE(k.NewItem("Long", KSTRING, value.c_str(), KEND));  // longer than a line buffer
  ASSERT_TRUE(k.FindItem("Name"));
  // Save writes the whole document, although the cursor is inside Global.
  ASSERT_TRUE(k.Save("options.cfg"));
  EXPECT_STREQ(k.GetKeyword(), "Name");  // the cursor stays
  EXPECT_EQ(ReadFile("options.cfg"), KcblText(k));

  CKCBL back;
  // Loading the saved file rebuilds the same tree.
  ASSERT_TRUE(back.Load("options.cfg"));
  EXPECT_EQ(KcblDump(back), KcblDump(k));

  // CR LF line ends read like plain newlines.
  WriteFile("crlf.cfg", "a = 1\r\nb = 2\r\n");
  ASSERT_TRUE(back.Load("crlf.cfg"));
  EXPECT_EQ(KcblDump(back), "a=1\nb=2\n");
  // Loading a missing file fails, and so does saving to a folder that does not exist.
  EXPECT_FALSE(back.Load("missing.cfg"));
  EXPECT_FALSE(k.Save("no/such/folder/x.cfg"));
}

}  // namespace
