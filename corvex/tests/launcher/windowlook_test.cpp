// The window's title, icon and maximising as the launcher sets them, on the SDL window of the
// dummy driver.
#include "corvex/platform/windowlook.h"

#include <SDL.h>

#include "corvex/tests/support/fixture.h"

class WindowLookTest : public CorvexTest {};

TEST_F(WindowLookTest, WithoutAWindowNothingIsSet) {
  const XUBYTE pixel[3] = {1, 2, 3};
  EXPECT_EQ(xPlatformSetTitle("x"), 0);
  EXPECT_EQ(xPlatformSetIcon(pixel, 1, 1, 3), 0);
  EXPECT_EQ(xPlatformMaximizeWindow(), 0);
}

TEST_F(WindowLookTest, TitleIconAndMaximiseReachTheWindow) {
  SetApplicationName("Before");
  ASSERT_EQ(xInit(0, nullptr), 1) << LastError();
  SDL_Window* w = static_cast<SDL_Window*>(sglb->window);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Before");
  EXPECT_EQ(xPlatformSetTitle("ORLA Casino"), 1);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "ORLA Casino");
  EXPECT_EQ(xPlatformSetTitle(nullptr), 1);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "");

  // Two rows of two pixels, each row padded to 8 bytes.
  const XUBYTE icon[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 9, 9, 9, 0, 0};
  EXPECT_EQ(xPlatformSetIcon(icon, 2, 2, 8), 1);
  EXPECT_EQ(xPlatformSetIcon(icon, 0, 2, 8), 0);
  EXPECT_EQ(xPlatformSetIcon(icon, 3, 2, 8), 0);  // rows shorter than their pixels
  EXPECT_EQ(xPlatformSetIcon(nullptr, 2, 2, 8), 0);
  EXPECT_EQ(xPlatformMaximizeWindow(), 1);
  glb->activeScreen = nullptr;
  xExit();
}
