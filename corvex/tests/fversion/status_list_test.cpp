// The answers about optional modules ("modstatus.lst") as the update looks them up: the first
// item naming a module counts, whatever the case of its name, an answer put first comes before
// the older ones, and a change to the list is seen by the next lookup.
#include <string>

#include "corvex/tests/fversion/fv_support.h"
#include "std/fversion/fvstatus.h"

using StatusListTest = FvTest;

TEST_F(StatusListTest, TheFirstItemNamingAModuleCountsUntilTheListChanges) {
  CFVStatusList list;
  ASSERT_EQ(list.Import("modstatus = Alpha, 1\n"
                        "MODSTATUS = ALPHA, 0\n"
                        "modstatus = Beta, maybe\n"
                        "modstatus = beta, 0\n"
                        "other = Gamma, 1\n"
                        "modstatus = Delta\n"
                        "modstatus\n"
                        "modstatus = Late, 1\n"),
            1);
  // The flag of the first item of the name (or its error) and whether an item of the name with a
  // number as its flag comes before the first item without a name (or the error of that one).
  struct TCase {
    const char* name;
    XLONG flag;  // -1: none
    const char* flagError;
    XLONG found;  // -1: "Unable to get module name"
  };
  const TCase cases[] = {
      {"alpha", 1, "", 1},
      {"ALPHA", 1, "", 1},
      {"Beta", -1, "Unable to get modstatus flag", 1},
      {"Gamma", -1, "modstatus for module not found", -1},
      {"delta", -1, "Unable to get modstatus flag", -1},
      {"Late", 1, "", -1},
  };
  const auto check = [&](const TCase& c) {
    SCOPED_TRACE(c.name);
    XLONG flag = -1;
    const XLONG ok = FVStatusFlag(&list, c.name, &flag);
    EXPECT_EQ(ok, c.flag >= 0 ? 1 : 0);
    if (ok)
      EXPECT_EQ(flag, c.flag);
    else
      EXPECT_EQ(LastError(), c.flagError);
    XLONG found = -1;
    const XLONG checked = FVersion_Validate_CheckExistsModulesWantedFlag(&list, &found, c.name);
    EXPECT_EQ(checked, c.found >= 0 ? 1 : 0);
    if (checked)
      EXPECT_EQ(found, c.found);
    else
      EXPECT_EQ(LastError(), "Unable to get module name");
  };
  for (const TCase& c : cases) check(c);

  // An answer put first is found before the older items and the one without a name.
  ASSERT_EQ(list.AddFirst("late", 0), 1);
  ASSERT_EQ(list.AddFirst("Gamma", 1), 1);
  check({"LATE", 0, "", 1});
  check({"gamma", 1, "", 1});
  // An item changed in place, as the window of old modules does, and a list read anew.
  list.MainChunk();
  for (XLONG ok = list.FirstItem(); ok; ok = list.NextItem(0))
    if (list.GetString(0) && std::string(list.GetString(0)) == "Alpha") break;
  ASSERT_EQ(list.ReplaceValues(KSTRING, "Alpha", KLONG, 0, KEND), 1);
  check({"alpha", 0, "", 1});
  ASSERT_EQ(list.Import("modstatus = Beta, 1\n"), 1);
  check({"beta", 1, "", 1});
  check({"alpha", -1, "modstatus for module not found", 0});
}

// A client with tens of thousands of answers and thousands of optional modules reads the list
// once for all of its lookups, not once for each.
TEST_F(StatusListTest, ThousandsOfLookupsReadTheListOnce) {
  constexpr int kAnswers = 20000;
  std::string text;
  for (int i = 0; i < kAnswers; i++)
    text += "modstatus = m" + std::to_string(i) + ", " + std::to_string(i % 2) + "\n";
  CFVStatusList list;
  ASSERT_EQ(list.Import(text.c_str()), 1);
  const XULONG before = FVTestStatusItemsRead();
  for (int i = 0; i < kAnswers; i += 4) {
    const std::string name = "M" + std::to_string(i);
    XLONG found = 0, flag = -1;
    ASSERT_EQ(FVersion_Validate_CheckExistsModulesWantedFlag(&list, &found, name.c_str()), 1);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(FVStatusFlag(&list, name.c_str(), &flag), 1);
    EXPECT_EQ(flag, i % 2);
    // New modules are asked about among the known ones.
    const std::string added = "new" + std::to_string(i);
    ASSERT_EQ(FVersion_Validate_CheckExistsModulesWantedFlag(&list, &found, added.c_str()), 1);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(list.AddFirst(added.c_str(), 1), 1);
  }
  EXPECT_LT(FVTestStatusItemsRead() - before, 2u * kAnswers);
}
