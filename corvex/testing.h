#pragma once
// What tests, tools and fuzz targets need beyond the framework's public interface: the test seams
// (the fake clock, the recording presenter, the user's answers, the failure points) and the
// framework started for the span of a scope. Programs and plug-ins never include this.
#include "corvex/core/testing/failpoints.h"
#include "corvex/corvex.h"
#include "corvex/platform/testing/answers.h"
#include "corvex/platform/testing/endsignal.h"
#include "corvex/platform/testing/fakeclock.h"
#include "corvex/platform/testing/recording_presenter.h"

// The framework started as a program starts it, for the span of a scope: the state records and
// xCreateGlobals; given an application name, also xInit under that name (picture types, screen
// drivers, the application's window). The end undoes what was done, in reverse.
class CGlobalsScope {
public:
  explicit CGlobalsScope(const char* application = nullptr) {
    glb = new SGlobals;
    sglb = new SSysGlobals;
    if (application) SetApplicationName(application);
    started = xCreateGlobals() == 1;
    if (started && application) {
      initialised = true;
      started = xInit(0, nullptr) == 1;
    }
  }
  ~CGlobalsScope() {
    if (initialised) {
      glb->activeScreen = nullptr;
      xExit();
    } else if (sglb->winMsgList) {
      // Listeners registered without the library's start (a mixer, say) leave their list behind.
      sglb->winMsgList->KillAllData();
      delete sglb->winMsgList;
      sglb->winMsgList = nullptr;
    }
    xFreeGlobals();
    delete sglb;
    delete glb;
    sglb = nullptr;
    glb = nullptr;
  }
  CGlobalsScope(const CGlobalsScope&) = delete;
  CGlobalsScope& operator=(const CGlobalsScope&) = delete;

  // Whether everything asked for started; when not, the error object says why.
  bool Started() const { return started; }

private:
  bool started = false;
  bool initialised = false;
};
