#pragma once
// A game plug-in loaded through the loader as the client launches it, for a fixture to inherit:
// `Load` in SetUp (a failure is fatal, with the loader's text), `Free` in TearDown.
#include <gtest/gtest.h>

#include "corvex/startup/dynamiclibrary.h"
#include "corvex/startup/pluginentry.h"

struct TPluginModule {
  void Load(const char* name) {
    const char* text = nullptr;
    library = LoadDynamicLibrary(name, XDYNLIB_INHERIT, &text);
    ASSERT_NE(library, 0) << (text ? text : "");
    entry = reinterpret_cast<TPluginMain>(GetLibraryFunction(library, "xMain", &text));
    ASSERT_NE(entry, nullptr) << (text ? text : "");
  }
  void Free() {
    const char* text = nullptr;
    if (library) {
      EXPECT_EQ(FreeDynamicLibrary(library, &text), 1) << (text ? text : "");
    }
    library = 0;
    entry = nullptr;
  }

  XLONG library = 0;
  TPluginMain entry = nullptr;
};
