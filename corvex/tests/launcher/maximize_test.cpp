// Maximising the application's window, on the SDL window of the dummy driver.
#include "corvex/platform/maximize.h"

#include "corvex/tests/support/fixture.h"

class MaximizeTest : public CorvexTest {};

TEST_F(MaximizeTest, OnlyAnOpenWindowIsMaximised) {
  EXPECT_EQ(xPlatformMaximizeWindow(), 0);
  ASSERT_EQ(xInit(0, nullptr), 1) << LastError();
  EXPECT_EQ(xPlatformMaximizeWindow(), 1);
  glb->activeScreen = nullptr;
  xExit();
  EXPECT_EQ(xPlatformMaximizeWindow(), 0);
}
