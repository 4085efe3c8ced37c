/*
 * Checks the raw record store in obdbraw.db, where each record is found by user, identifier and
 * key: writing, reading, counting and deleting through the library, the file's byte layout, the
 * identifier length limit, damaged headers and injected write failures. The fixture's helpers wrap
 * WriteRaw, ReadRaw and CheckExistingRaw so each check sees the returned flag and the result
 * separately. After each group of calls Drain returns the messages the library logged, and the
 * tests compare them with exact texts, so every failure must name its call and cause.
 */
#include "corvex/tests/core/dbfixture.h"

using Texts = std::vector<std::string>;

class DbRaw : public DbTest {
protected:
  XLONG Write(XULONG user, const char* ident, XULONG key, const std::string& data,
              XLONG* result = nullptr) {
    // The result starts at 9, a value none of the checks expect, so a call that leaves it unset
    // fails them.
    XLONG r = 9;
    const XLONG ret =
        db.WriteRaw(user, 0, ident, key, data.data(), static_cast<XULONG>(data.size()), r);
    if (result) *result = r;
    return ret;
  }
  // The data, or "<none>" when the read fails.
  std::string Read(XULONG user, const char* ident, XULONG key) {
    // Preset to a non-null address so the check below proves a failed read sets the pointer to
    // null rather than leaving it.
    void* data = reinterpret_cast<void*>(1);
    XULONG size = 0;
    XLONG result = 0;
    if (!db.ReadRaw(user, ident, key, data, size, result)) {
      EXPECT_EQ(data, nullptr);
      return "<none>";
    }
    std::string s(static_cast<char*>(data), size);
    XFREE(data);
    return s;
  }
  XLONG Exists(XULONG user, const char* ident, XULONG key) {
    XLONG result = 9;
    EXPECT_EQ(db.CheckExistingRaw(user, ident, key, result), 1);
    return result;
  }
};

TEST_F(DbRaw, WriteReadAndDelete) {
  XLONG result = 0;
  ASSERT_EQ(Write(7, "varStore", 0, "abc", &result), 1);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(Write(7, "varStore", 1, std::string("x\0y", 3)), 1);
  ASSERT_EQ(Write(8, "varStore", 0, "other user"), 1);
  ASSERT_EQ(Write(7, nullptr, 0, ""), 1);
  EXPECT_EQ(FileMode("obdbraw.db"), 0600u);
  // Four records, each a 40-byte header followed by its data: 3 bytes of "abc", 3 of x, NUL, y, 10
  // of "other user" and none for the empty write give 160 + 16 bytes.
  EXPECT_EQ(FileSize("obdbraw.db"), 4 * 40 + 3 + 3 + 10);

  EXPECT_EQ(Read(7, "varStore", 0), "abc");
  EXPECT_EQ(Read(7, "varStore", 1), std::string("x\0y", 3));
  EXPECT_EQ(Read(8, "varStore", 0), "other user");
  EXPECT_EQ(Read(7, "", 0), "");  // null counts as the empty identifier
  EXPECT_EQ(Read(7, "varStore", 2), "<none>");
  EXPECT_EQ(Drain(), Texts{"ReadRaw: Unable to find identifier"});
  EXPECT_EQ(Exists(7, "varStore", 1), 1);
  // Identifiers compare case-sensitively.
  EXPECT_EQ(Exists(7, "varstore", 1), 0);

  // A second write of the same user, identifier and key is refused, not overwritten.
  EXPECT_EQ(Write(7, "varStore", 0, "again", &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Drain(), Texts{"WriteRaw: Identifier already exists"});

  // Deleting one key zeroes it in place; writing it again appends.
  const long before = FileSize("obdbraw.db");
  ASSERT_EQ(db.DeleteRaw(7, "varStore", 0, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(FileSize("obdbraw.db"), before);
  const std::string file = ReadFile("obdbraw.db");
  // The first record is 43 bytes, its 40-byte header then 3 data bytes; after the delete only the
  // magic "RWDB" and the data length 3 remain, and every other header byte and the data are zero,
  // so the record keeps its place and size.
  EXPECT_EQ(file.substr(0, 43), std::string("RWDB") + std::string(8, '\0') +
                                    std::string("\x03\0\0\0", 4) + std::string(27, '\0'));
  EXPECT_EQ(Exists(7, "varStore", 0), 0);
  ASSERT_EQ(Write(7, "varStore", 0, "new"), 1);
  // The rewrite appends a new 43-byte record instead of reusing the zeroed one.
  EXPECT_EQ(FileSize("obdbraw.db"), before + 43);
  EXPECT_EQ(Read(7, "varStore", 0), "new");

  // Without a key every key of the identifier goes; other users and identifiers stay.
  ASSERT_EQ(db.DeleteRaw(7, "varStore", result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Exists(7, "varStore", 0), 0);
  EXPECT_EQ(Exists(7, "varStore", 1), 0);
  EXPECT_EQ(Exists(8, "varStore", 0), 1);
  EXPECT_EQ(Exists(7, nullptr, 0), 1);
  ASSERT_EQ(db.DeleteRaw(9, "none", result), 1);
  EXPECT_EQ(result, 1);
  // Deleting by identifier zeroed the records in place, so the file did not shrink.
  EXPECT_EQ(FileSize("obdbraw.db"), before + 43);
  EXPECT_TRUE(Drain().empty());

  // Counting sees the live records of one user and identifier, whatever their keys.
  const auto Count = [&](XULONG user, const char* ident) {
    XULONG count = 99;
    EXPECT_EQ(db.CountUserRaw(user, ident, count, result), 1);
    EXPECT_EQ(result, 1);
    return count;
  };
  ASSERT_EQ(Write(8, "varStore", 5, "more"), 1);
  EXPECT_EQ(Count(8, "varStore"), 2u);
  EXPECT_EQ(Count(7, "varStore"), 0u);
  // The record written with a null identifier counts under the empty one.
  EXPECT_EQ(Count(7, ""), 1u);
  EXPECT_EQ(Count(8, "varstore"), 0u);
  EXPECT_EQ(Count(9, "varStore"), 0u);
  ASSERT_EQ(db.DeleteRaw(8, "varStore", 0, result), 1);
  EXPECT_EQ(Count(8, "varStore"), 1u);
  XULONG count = 0;
  // Twenty characters is one past the 19 that IdentifierLength accepts.
  EXPECT_EQ(db.CountUserRaw(8, std::string(20, 'i').c_str(), count, result), 0);
  EXPECT_EQ(Drain(), Texts{"CountUserRaw: Type1 identifier is to long"});
  EXPECT_EQ(db.CheckUserRaw(8, result), 0);
  EXPECT_EQ(db.DeleteRaw(8, result), 0);
}

// Nineteen identifier characters are accepted and twenty refused by each call; DeleteRaw's refusal
// is logged under DeleteRawInternal.
TEST_F(DbRaw, IdentifierLength) {
  const std::string ok(19, 'i');
  const std::string tooLong(20, 'i');
  XLONG result = 0;
  ASSERT_EQ(Write(1, ok.c_str(), 0, "d"), 1);
  EXPECT_EQ(Read(1, ok.c_str(), 0), "d");
  EXPECT_EQ(Exists(1, ok.c_str(), 0), 1);
  EXPECT_TRUE(Drain().empty());
  void* data = nullptr;
  XULONG size = 0;
  EXPECT_EQ(Write(1, tooLong.c_str(), 0, "d"), 0);
  EXPECT_EQ(db.ReadRaw(1, tooLong.c_str(), 0, data, size, result), 0);
  EXPECT_EQ(db.CheckExistingRaw(1, tooLong.c_str(), 0, result), 0);
  EXPECT_EQ(db.DeleteRaw(1, tooLong.c_str(), 0, result), 0);
  EXPECT_EQ(Drain(),
            (Texts{"WriteRaw: Type1 identifier is to long", "ReadRaw: Type1 identifier is to long",
                   "CheckExistingRaw: Type1 identifier is to long",
                   "DeleteRawInternal: Type1 identifier is to long"}));
}

TEST_F(DbRaw, DamagedFiles) {
  // Only 12 bytes, the magic and eight more, which is shorter than a 40-byte record header.
  const std::string header = std::string("RWDB") + std::string("\x01\0\0\0\x07\0\0\0", 8);
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  const Case cases[] = {
      {"short header", header, "Unable to read whole header"},
      {"wrong magic", "RWDX" + std::string(36, '\0'), "Corrupt header"},
      // A length past the end of the file: nothing is allocated for it.
      {"length past the end", header + std::string("\xff\xff\xff\x7f", 4) + std::string(24, '\0'),
       "Corrupt header"},
  };
  // Every call fails on each damaged file; the write's message is logged under CheckExistingRaw,
  // so WriteRaw stops in its existence check before writing, and the file bytes stay as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("obdbraw.db", c.bytes);
    XLONG result = 9;
    void* data = nullptr;
    XULONG size = 0;
    EXPECT_EQ(db.CheckExistingRaw(7, "", 0, result), 0);
    EXPECT_EQ(db.ReadRaw(7, "", 0, data, size, result), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(Write(7, "x", 0, "d"), 0);
    EXPECT_EQ(db.DeleteRaw(7, "", result), 0);
    EXPECT_EQ(Drain(), (Texts{std::string("CheckExistingRaw: ") + c.problem,
                              std::string("ReadRaw: ") + c.problem,
                              std::string("CheckExistingRaw: ") + c.problem,
                              std::string("DeleteRawInternal: ") + c.problem}));
    EXPECT_EQ(ReadFile("obdbraw.db"), c.bytes);
  }
}

// A write that fails before it counts as made names the part it failed in, and changes nothing:
// the record is neither added nor deleted.
TEST_F(DbRaw, WriteFailuresNameTheirPart) {
  // The part of a write the fault is put into: the record header, its data, or the zeros a delete
  // writes over the data; with cut set the expected text reports too little written, without it a
  // failed write.
  enum : XLONG { kHead = 1, kData = 2, kZeros = 3 };
  const struct {
    bool deleting;
    XLONG part;
    bool cut;
    const char* text;
  } cases[] = {
      {false, kHead, false, "WriteRaw: Unable to write to file"},
      {false, kHead, true, "WriteRaw: Unable to write all of the header"},
      {false, kData, false, "WriteRaw: Unable to write to file"},
      {false, kData, true, "WriteRaw: Unable to write all data"},
      {true, kHead, false, "DeleteRawInternal: Unable to write write to file"},
      {true, kHead, true, "DeleteRawInternal: Unable to write updated header"},
      {true, kZeros, false,
       "DeleteRawInternal: Unable to write empty data to deleted space (WriteFile function "
       "failed)"},
      {true, kZeros, true,
       "DeleteRawInternal: Unable to write empty data to deleted space (to little data got "
       "written)"},
  };
  ASSERT_EQ(Write(7, "kept", 0, "abc"), 1);
  const long size = FileSize("obdbraw.db");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    XLONG result = 9;
    // Armed just for the call under test and disarmed right after, so the checks that follow run
    // without the fault.
    xTestDbFailAtWrite(1, c.part, c.cut);
    const XLONG ret =
        c.deleting ? db.DeleteRaw(7, "kept", 0, result) : Write(7, "added", 0, "xyz", &result);
    xTestDbFailAtWrite(0, 0, false);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Drain(), Texts{c.text});
    // Neither added nor deleted: the size is unchanged, the kept record still reads back and the
    // added one is absent.
    EXPECT_EQ(FileSize("obdbraw.db"), size);
    EXPECT_EQ(Read(7, "kept", 0), "abc");
    EXPECT_EQ(Exists(7, "added", 0), 0);
  }
}
