// The installation's own files an update never writes, checked for each file of a list.
#include <sys/stat.h>
#include <unistd.h>

#include "corvex/core/testing/failpoints.h"
#include "corvex/tests/fversion/fv_support.h"
#include "std/fversion/fvkept.h"

using KeptFilesTest = FvTest;

// Checked with the folders already found free noted, each name gets the answer it gets alone, and
// a folder on the way is noted once it is found free.
TEST_F(KeptFilesTest, NotedFreeFoldersGiveTheSameAnswers) {
  mkdir("pics", 0755);
  mkdir("pics/deep", 0755);
  WriteFile("obuser.db", "db");
  WriteFile("update_key.pem", "key");
  ASSERT_EQ(symlink("../obuser.db", "pics/db"), 0);
  ASSERT_EQ(symlink("../update_key.pem", "pics/key"), 0);
  TFVKeptPassed passed;
  for (int round = 0; round < 2; round++)
    for (const char* name :
         {"pics/a.bmp", "pics/deep/b.bmp", "pics/db", "pics/key", "pics/missing/c.bmp",
          "OBUSER.DB", "obuser.db/x", "pics/deep/../db", "update_key.pem", "a.bmp"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(FVKeptFileRefusal(name, "update_key.pem", &passed),
                FVKeptFileRefusal(name, "update_key.pem"));
    }
  EXPECT_EQ(FVKeptFileRefusal("pics/db", nullptr, &passed),
            "The update may not write pics/db: obuser.db is the installation's own");
  EXPECT_TRUE(passed.count("pics"));
  EXPECT_TRUE(passed.count("pics/deep"));
  EXPECT_FALSE(passed.count("obuser.db"));
}

// A missing name is looked up once: nothing missing is the key or a kept file by identity.
TEST_F(KeptFilesTest, AMissingFileIsLookedUpOnce) {
  mkdir("pics", 0755);
  WriteFile("update_key.pem", "key");
  TFVKeptPassed passed;
  const XULONG before = xTestNameLookups();
  for (int i = 0; i < 100; i++) {
    const std::string name = "pics/p" + std::to_string(i) + ".bmp";
    EXPECT_EQ(FVKeptFileRefusal(name.c_str(), "update_key.pem", &passed), "");
  }
  // One for each name, and a few dozen for their folder checked against the kept files once.
  EXPECT_LT(xTestNameLookups() - before, 150u);
  EXPECT_EQ(FVKeptFileRefusal("./pics/../update_key.pem", "update_key.pem", &passed),
            "The update may not replace the update key (./pics/../update_key.pem)");
  EXPECT_EQ(FVKeptFileRefusal("missing/./update_key.pem", "missing/update_key.pem", &passed),
            "The update may not replace the update key (missing/./update_key.pem)");
}
