#pragma once
// A card deck whose store is a null server table's variable store, and the exact mathematics of
// corvex/tests/table/deck_math.py.
#include <cstdlib>
#include <memory>
#include <string>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"
#include "std/table/carddeck.h"
#include "std/table/testing/table_harness.h"

class DeckTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    made = std::make_unique<CNullServerGame>();
  }
  void TearDown() override {
    made.reset();
    CorvexTest::TearDown();
  }

  // Everything put into the table's store so far, as a fresh store to read from the start.
  void Rewind() {
    const std::string bytes(reinterpret_cast<const char*>(table().GetVarStore().Data()),
                            table().GetVarStore().Used());
    ASSERT_EQ(table().GetVarStore().Load(bytes.data(), static_cast<XULONG>(bytes.size())), 1);
  }
  void Fresh() { ASSERT_EQ(table().InitVarStore(CVarStore::SIZE), 1); }

  // "chi2 df p" of deck_math.py run on `mode` and a file holding `data`.
  struct SChi {
    double chi2 = 0, p = 0;
    int df = 0;
  };
  static SChi Chi(const char* mode, const std::string& data) {
    WriteFile("observed", data);
    const char* src = getenv("CORVEX_TEST_SRC");
    const std::string command = "/usr/bin/python3 " + std::string(src ? src : ".") +
                                "/corvex/tests/table/deck_math.py " + mode + " observed";
    int status = 0;
    const std::vector<std::string> lines = OutputLines(command, &status);
    EXPECT_EQ(status, 0) << command;
    SChi r;
    if (lines.empty() || sscanf(lines[0].c_str(), "%lf %d %lf", &r.chi2, &r.df, &r.p) != 3)
      ADD_FAILURE() << command;
    return r;
  }

  std::unique_ptr<CNullServerGame> made;
  CNullServerGame& table() { return *made; }
};
