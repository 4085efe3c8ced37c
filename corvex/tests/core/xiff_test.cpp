/*
 * Exercises CXIFF through its file image: some tests write chunks and compare the bytes, others
 * build the bytes with Chunk and read them back. Each chunk is a name, a NUL, a four-byte size and
 * a body, and a parent's size counts its children's headers and bodies. Open in write mode starts
 * an outer XIFF chunk, and Open in read mode stands inside it. Calls return 1 or 0, and failures
 * are checked through the shared error object, which is cleared before any case whose error code
 * is checked.
 */
#include <string>

#include "corvex/tests/support/fixture.h"

using XiffTest = CorvexTest;

namespace {

// A little-endian size field.
std::string SizeField(XULONG n) {
  std::string s;
  // Byte i holds bits 8i to 8i+7, lowest first, so 10 gives 0A 00 00 00, the order CXIFF writes
  // sizes in without XFILE_BIG.
  for (int i = 0; i < 4; i++) s += static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

// A chunk as the file holds it.
std::string Chunk(const std::string& name, const std::string& body) {
  // The size counts only the body, not the name, NUL or size field: Chunk("A", "xy") is 41 00 02
  // 00 00 00 78 79, eight bytes.
  return name + '\0' + SizeField(static_cast<XULONG>(body.size())) + body;
}

}  // namespace

// Nineteen bytes: the XIFF header is 4+1+4, the child header 1+1+4, and the long 4; the outer size
// is 10, the child's header plus its four-byte body.
TEST_F(XiffTest, OneChunkFileHoldsNineteenBytes) {
  CXIFF x;
  ASSERT_EQ(x.Open("a.xiff", XFILE_WRITE), 1);
  ASSERT_EQ(x.AddChunk("A", 0), 1);
  ASSERT_EQ(x.WriteLong(5), 1);
  ASSERT_EQ(x.EndChunk(), 1);
  x.Close();
  EXPECT_EQ(HexOf(ReadFile("a.xiff")), "58 49 46 46 00 0A 00 00 00 41 00 04 00 00 00 05 00 00 00");

  // The byte-order bit rules the sizes as it rules every long.
  ASSERT_EQ(x.Open("b.xiff", XFILE_WRITE | XFILE_BIG), 1);
  // The same chunks as above; only the size fields and the long come out with their bytes
  // reversed.
  ASSERT_EQ(x.AddChunk("A", 0), 1);
  ASSERT_EQ(x.WriteLong(5), 1);
  x.Close();  // ends both chunks
  EXPECT_EQ(HexOf(ReadFile("b.xiff")), "58 49 46 46 00 00 00 00 0A 41 00 00 00 00 04 00 00 00 05");
}

// Writes HEAD holding a word and a KID chunk, then TAIL beside HEAD, checks the image, and reads
// it back with searches, entries and exits.
TEST_F(XiffTest, NestedChunksWriteAndReadBack) {
  CXIFF x;
  ASSERT_EQ(x.Open("n.xiff", XFILE_WRITE), 1);
  ASSERT_EQ(x.AddChunk("HEAD", 0), 1);
  ASSERT_EQ(x.WriteWord(static_cast<XWORD>(7)), 1);
  ASSERT_EQ(x.AddChunk("KID", 0), 1);
  ASSERT_EQ(x.WriteDouble(2.5), 1);
  XULONG pos;
  ASSERT_EQ(x.GetPos(&pos, 0), 1);
  EXPECT_EQ(pos, 8u);  // positions are relative to the chunk body
  ASSERT_EQ(x.EndChunk(), 1);
  ASSERT_EQ(x.EndChunk(), 1);
  ASSERT_EQ(x.AddChunk("TAIL", 0), 1);
  ASSERT_EQ(x.WriteByte(static_cast<XBYTE>(1)), 1);
  x.Close();
  // 2.5 as a little-endian IEEE double is 0x4004000000000000, its low six bytes zero; KID is then
  // 3+1+4+8 = 16 bytes.
  const std::string kid = Chunk("KID", std::string("\0\0\0\0\0\0\x04\x40", 8));
  const std::string file =
      Chunk("XIFF", Chunk("HEAD", std::string("\x07\0", 2) + kid) + Chunk("TAIL", "\x01"));
  EXPECT_EQ(HexOf(ReadFile("n.xiff")), HexOf(file));

  ASSERT_EQ(x.Open("n.xiff", XFILE_READ), 1);
  XULONG size = 0;
  // TAIL comes after HEAD; the size reported is its body's, one byte.
  ASSERT_EQ(x.FindChunk("TAIL", &size, 0), 1);
  EXPECT_EQ(size, 1u);
  // With 0 the search restarts at the level's start, so HEAD, before TAIL, is still found; its
  // size is 2 + 16 = 18.
  ASSERT_EQ(x.FindChunk("HEAD", &size, 0), 1);
  EXPECT_EQ(size, 2 + kid.size());  // the parent's size holds its child
  // EnterChunk goes into the chunk the last search found, and GetSize then reports that chunk's
  // size.
  ASSERT_EQ(x.EnterChunk(), 1);
  EXPECT_EQ(x.GetSize(&size), 1);
  EXPECT_EQ(size, 2 + kid.size());
  XWORD w;
  ASSERT_EQ(x.ReadWord(&w), 1);
  EXPECT_EQ(w, 7);
  // With 1 the search goes on from the current read position, just after the word, where KID
  // starts.
  ASSERT_EQ(x.FindChunk("KID", &size, 1), 1);
  EXPECT_EQ(size, 8u);
  ASSERT_EQ(x.EnterChunk(), 1);
  XDOUBLE d;
  ASSERT_EQ(x.ReadDouble(&d), 1);
  EXPECT_EQ(d, 2.5);
  ASSERT_EQ(x.ExitChunk(), 1);  // back at the start of HEAD's body
  ASSERT_EQ(x.ReadWord(&w), 1);
  EXPECT_EQ(w, 7);
  ASSERT_EQ(x.ExitChunk(), 1);
  ASSERT_EQ(x.ExitChunk(), 1);  // the whole file
  // The three exits leave KID, HEAD and the XIFF chunk Open stood in; a fourth has nowhere to go
  // and sets an error, which is cleared so the check at the end of the walk sees only its own.
  EXPECT_EQ(x.ExitChunk(), 0);
  xGetErrorObject()->Clear();

  // Walking the top chunks in order.
  ASSERT_EQ(x.Open("n.xiff", XFILE_READ), 1);
  // The walk's final NextChunk returns 0, one call after the search from the current place has
  // found TAIL.
  ASSERT_EQ(x.FirstChunk(), 1);
  ASSERT_EQ(x.NextChunk(), 1);
  ASSERT_EQ(x.FindChunk("TAIL", nullptr, 1), 1);
  ASSERT_EQ(x.NextChunk(), 1);
  EXPECT_EQ(x.NextChunk(), 0);
  EXPECT_EQ(LastCode(), XERR_NONE);  // the clean end of the chunks is no error
}

// Depth counts the outer XIFF chunk as level 1, so 15 AddChunk calls reach level 16, the deepest
// allowed, and the next one is refused.
TEST_F(XiffTest, SeventeenthLevelGivesTheMaxDepthText) {
  CXIFF x;
  ASSERT_EQ(x.Open("deep.xiff", XFILE_WRITE), 1);  // "XIFF" is the first level
  for (int i = 2; i <= 16; i++) ASSERT_EQ(x.AddChunk("L", 0), 1) << i;
  ASSERT_EQ(x.WriteLong(42), 1);
  EXPECT_EQ(x.AddChunk("L", 0), 0);
  EXPECT_EQ(LastError(), "You are at the max depth for this XIFF file");
  x.Close();

  ASSERT_EQ(x.Open("deep.xiff", XFILE_READ), 1);
  // With no search in between, each EnterChunk goes into the one L chunk of its level, down to the
  // long at level 16.
  for (int i = 2; i <= 16; i++) ASSERT_EQ(x.EnterChunk(), 1) << i;
  XLONG v;
  ASSERT_EQ(x.ReadLong(&v), 1);
  EXPECT_EQ(v, 42);
  // Entering a 17th level is refused on reading with the same text as on writing.
  EXPECT_EQ(x.EnterChunk(), 0);
  EXPECT_EQ(LastError(), "You are at the max depth for this XIFF file");
}

// ABC, A, ab and AB share prefixes or differ only in case, so only a whole, case-sensitive match
// of the name may succeed.
TEST_F(XiffTest, NamesMatchExactly) {
  WriteFile("names.xiff", Chunk("XIFF", Chunk("ABC", "1") + Chunk("A", "22") + Chunk("ab", "") +
                                            Chunk("AB", "4")));
  CXIFF x;
  ASSERT_EQ(x.Open("names.xiff", XFILE_READ), 1);
  XULONG size = 0;
  // AB is the fourth chunk, with body "4"; the search passes ABC, A and ab without taking a prefix
  // or ignoring case.
  ASSERT_EQ(x.FindChunk("AB", &size, 0), 1);
  EXPECT_EQ(size, 1u);
  ASSERT_EQ(x.EnterChunk(), 1);
  char c;
  ASSERT_EQ(x.Read(&c, 1), 1);
  EXPECT_EQ(c, '4');
  ASSERT_EQ(x.ExitChunk(), 1);
  // After ExitChunk a search with 0 starts over and finds A, which lies before AB.
  ASSERT_EQ(x.FindChunk("A", &size, 0), 1);
  EXPECT_EQ(size, 2u);
  // A case change, the empty name and a longer name that begins with an existing one all fail.
  EXPECT_EQ(x.FindChunk("Abc", &size, 0), 0);
  EXPECT_EQ(x.FindChunk("", &size, 0), 0);
  EXPECT_EQ(x.FindChunk("ABCD", &size, 0), 0);
}

// Each refused Open leaves the object closed and names the file in the error; the RIFF file has
// the chunk layout but the wrong name, and the empty file has no header at all.
TEST_F(XiffTest, OpenRefusesWhatIsNotXiff) {
  WriteFile("text.txt", "hello world, no chunks here");
  WriteFile("other.bin", Chunk("RIFF", "data"));
  WriteFile("empty.bin", "");
  CXIFF x;
  for (const char* name : {"text.txt", "other.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(x.Open(name, XFILE_READ), 0);
    EXPECT_EQ(LastError(), std::string("\"") + name + "\" isnt a XIFF file");
    EXPECT_EQ(x.IsOpen(), 0);
  }
  EXPECT_EQ(x.Open("none.xiff", XFILE_READ), 0);
  EXPECT_EQ(LastError(), "Unable to open file \"none.xiff\" with read access");
}

// Each case is a file with an impossible size or name; a null chunk means Open must fail,
// otherwise Open succeeds and the search or the entry of that chunk must fail.
TEST_F(XiffTest, BrokenFilesFailWithAnError) {
  struct Case {
    const char* what;
    std::string data;
    const char* chunk;  // entered after Open; null: Open itself must fail
  } cases[] = {
      {"outer size past the end", "XIFF" + std::string(1, '\0') + SizeField(100) + "abc", nullptr},
      {"outer size field cut", std::string("XIFF\0\x01\x00", 7), nullptr},
      {"name without a NUL", "XIFF" + std::string(1, '\0') + SizeField(3) + "ABC", "ABC"},
      {"child past its parent",
       Chunk("XIFF", Chunk("A", "12345678").substr(0, 6)) + std::string(20, 'p'), "A"},
      {"child size past the end",
       "XIFF" + std::string(1, '\0') + SizeField(6) + "A" + std::string(1, '\0') +
           SizeField(0xFFFFFFF6u),
       "A"},
      {"skip past the end while searching",
       "XIFF" + std::string(1, '\0') + SizeField(6) + "B" + std::string(1, '\0') +
           SizeField(0x7FFFFFFFu),
       "A"},
  };
  // In the cut case the size field has 2 of its 4 bytes. For the child past its parent, A's header
  // claims 8 body bytes inside a 6-byte XIFF body, while 20 padding bytes keep the file long
  // enough. For the child size past the end, A's body starts at offset 15, and 15 + 0xFFFFFFF6
  // needs more than 32 bits; a 32-bit sum would wrap to 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("broken.xiff", c.data);
    // A fresh error state and a fresh object per case keep one case's failure from showing in the
    // next.
    xGetErrorObject()->Clear();
    CXIFF x;
    if (!c.chunk) {
      EXPECT_EQ(x.Open("broken.xiff", XFILE_READ), 0);
      EXPECT_NE(LastCode(), XERR_NONE);
      continue;
    }
    ASSERT_EQ(x.Open("broken.xiff", XFILE_READ), 1);
    XULONG size;
    // && stops at the first failure, so EnterChunk runs only after a successful search; either one
    // failing passes, as long as an error code is set.
    bool ok = x.FindChunk(c.chunk, &size, 0) && x.EnterChunk();
    EXPECT_FALSE(ok);
    EXPECT_NE(LastCode(), XERR_NONE);
  }

  // The outer chunk itself too big: Open reports it.
  WriteFile("big.xiff", Chunk("XIFF", "") + "tail");
  // Chunk("XIFF", "") is nine bytes with the size at bytes 5 to 8; byte 5 set to 9 claims a
  // nine-byte body where only "tail", four bytes, follows.
  std::string bytes = ReadFile("big.xiff");
  bytes[5] = 9;
  WriteFile("big.xiff", bytes);
  CXIFF x;
  EXPECT_EQ(x.Open("big.xiff", XFILE_READ), 0);
  EXPECT_NE(LastError().find("past the end"), std::string::npos) << LastError();
}

// APPEND on a missing file starts a new XIFF file; on an existing one it stands at the end of the
// outer chunk, so new chunks follow the old ones and the outer size is rewritten.
TEST_F(XiffTest, AppendKeepsContentAndAddsWholeChunks) {
  CXIFF x;
  // A missing file is written anew.
  ASSERT_EQ(x.Open("log.xiff", XFILE_APPEND), 1);
  ASSERT_EQ(x.AddChunk("A", 0), 1);
  ASSERT_EQ(x.WriteLong(1), 1);
  x.Close();
  const std::string first = ReadFile("log.xiff");
  EXPECT_EQ(first, Chunk("XIFF", Chunk("A", std::string("\x01\0\0\0", 4))));

  // A non-empty one keeps its content and takes new chunks after it, sizes patched in place.
  ASSERT_EQ(x.Open("log.xiff", XFILE_APPEND), 1);
  XULONG pos;
  // XPOS_ABSOLUTE counts from the file's start, so the position right after opening equals the old
  // file's length.
  ASSERT_EQ(x.GetPos(&pos, XPOS_ABSOLUTE), 1);
  EXPECT_EQ(pos, first.size());
  ASSERT_EQ(x.AddChunk("B", 0), 1);
  ASSERT_EQ(x.WriteWord(static_cast<XWORD>(2)), 1);
  x.Close();
  EXPECT_EQ(ReadFile("log.xiff"), first + Chunk("B", std::string("\x02\0", 2)));

  // An append that adds nothing leaves the bytes as they were.
  ASSERT_EQ(x.Open("log.xiff", XFILE_APPEND), 1);
  x.Close();
  EXPECT_EQ(ReadFile("log.xiff"), first + Chunk("B", std::string("\x02\0", 2)));
}

// READWRITE allows search and entry as READ does, and a write inside a chunk overwrites its body
// bytes, leaving every size unchanged.
TEST_F(XiffTest, ReadWriteOpenEntersAndPatchesInPlace) {
  WriteFile("rw.xiff", Chunk("XIFF", Chunk("V", std::string("\x01\0\0\0", 4))));
  CXIFF x;
  ASSERT_EQ(x.Open("rw.xiff", XFILE_READWRITE), 1);
  ASSERT_EQ(x.FindChunk("V", nullptr, 0), 1);
  ASSERT_EQ(x.EnterChunk(), 1);
  ASSERT_EQ(x.WriteLong(9), 1);
  x.Close();
  EXPECT_EQ(ReadFile("rw.xiff"), Chunk("XIFF", Chunk("V", std::string("\x09\0\0\0", 4))));
}

// Three ways of having no open file, each tried on every call: the call must return its expected
// value, set an error code when it returns 0, and leave the object closed.
TEST_F(XiffTest, EveryCallOnAClosedFileFailsWithAnError) {
  // Where the reads put what they read.
  struct Out {
    char text[8];
    XBYTE b;
    XWORD w;
    XLONG l;
    XULONG u;
    XFLOAT f;
    XDOUBLE d;
  };
  struct Call {
    const char* what;
    XLONG (*run)(CXIFF& x, Out& o);
    XLONG result;  // expected; 1 only where the call has nothing to do with the file
  };
  // Captureless lambdas convert to the plain function pointer run.
  static const Call calls[] = {
      {"Read", [](CXIFF& x, Out& o) { return x.Read(o.text, sizeof(o.text)); }, 0},
      {"Write", [](CXIFF& x, Out&) { return x.Write("abcd", 4); }, 0},
      {"ReadByte", [](CXIFF& x, Out& o) { return x.ReadByte(&o.b); }, 0},
      {"WriteByte", [](CXIFF& x, Out&) { return x.WriteByte(static_cast<XBYTE>(1)); }, 0},
      {"ReadWord", [](CXIFF& x, Out& o) { return x.ReadWord(&o.w); }, 0},
      {"WriteWord", [](CXIFF& x, Out&) { return x.WriteWord(static_cast<XWORD>(1)); }, 0},
      {"ReadLong", [](CXIFF& x, Out& o) { return x.ReadLong(&o.l); }, 0},
      {"WriteLong", [](CXIFF& x, Out&) { return x.WriteLong(XLONG{1}); }, 0},
      {"ReadFloat", [](CXIFF& x, Out& o) { return x.ReadFloat(&o.f); }, 0},
      {"WriteFloat", [](CXIFF& x, Out&) { return x.WriteFloat(1.0f); }, 0},
      {"ReadDouble", [](CXIFF& x, Out& o) { return x.ReadDouble(&o.d); }, 0},
      {"WriteDouble", [](CXIFF& x, Out&) { return x.WriteDouble(1.0); }, 0},
      {"Seek", [](CXIFF& x, Out&) { return x.Seek(0, XSEEK_START); }, 0},
      {"GetPos", [](CXIFF& x, Out& o) { return x.GetPos(&o.u, 0); }, 0},
      {"GetSize", [](CXIFF& x, Out& o) { return x.GetSize(&o.u); }, 0},
      {"ReadString", [](CXIFF& x, Out& o) { return x.ReadString(o.text, sizeof(o.text)); }, 0},
      {"Print", [](CXIFF& x, Out&) { return x.Print("%d", 1); }, 0},
      {"Flush", [](CXIFF& x, Out&) { return x.Flush(); }, 0},
      {"AddChunk", [](CXIFF& x, Out&) { return x.AddChunk("A", 0); }, 0},
      {"EnterChunk", [](CXIFF& x, Out&) { return x.EnterChunk(); }, 0},
      {"ExitChunk", [](CXIFF& x, Out&) { return x.ExitChunk(); }, 0},
      {"FindChunk", [](CXIFF& x, Out& o) { return x.FindChunk("A", &o.u, 0); }, 0},
      {"FindChunk from here", [](CXIFF& x, Out&) { return x.FindChunk("A", nullptr, 1); }, 0},
      {"FirstChunk", [](CXIFF& x, Out&) { return x.FirstChunk(); }, 0},
      {"NextChunk", [](CXIFF& x, Out&) { return x.NextChunk(); }, 0},
      // Nothing to do without a file: no chunk is open, and the window is only stored.
      {"EndChunk", [](CXIFF& x, Out&) { return x.EndChunk(); }, 1},
      {"SetFileBounds", [](CXIFF& x, Out&) { return x.SetFileBounds(0, 0); }, 1},
  };
  WriteFile("text.txt", "no chunks here");
  struct State {
    const char* what;
    const char* open;  // the file Open is tried on first, or null
  } states[] = {{"never opened", nullptr},
                {"after Open of a non-XIFF file", "text.txt"},
                {"after Open of a missing file", "none.xiff"}};
  for (const State& s : states) {
    CXIFF x;
    if (s.open) {
      // A failed Open must leave the same state as never opening.
      ASSERT_EQ(x.Open(s.open, XFILE_READ), 0) << s.what;
    }
    for (const Call& c : calls) {
      SCOPED_TRACE(std::string(s.what) + ": " + c.what);
      xGetErrorObject()->Clear();
      // The destinations are zero-filled before each call.
      Out out{};
      EXPECT_EQ(c.run(x, out), c.result);
      if (c.result == 0) {
        EXPECT_NE(LastCode(), XERR_NONE);
      }
      EXPECT_EQ(x.IsOpen(), 0);
    }
    // Closing an object that is already closed, twice over, must do no harm.
    x.Close();
    x.Close();
    // Nothing of the failed calls stays behind.
    ASSERT_EQ(x.Open("after.xiff", XFILE_WRITE), 1) << s.what;
    ASSERT_EQ(x.AddChunk("A", 0), 1);
    x.Close();
    EXPECT_EQ(ReadFile("after.xiff"), Chunk("XIFF", Chunk("A", "")));
  }
}
