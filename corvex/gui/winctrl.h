#pragma once
// The window manager and the objects of the framework's message box.
#include "corvex/core/types.h"

class CORVEX_API CWinCtrl {
public:
  virtual ~CWinCtrl() = default;
};

class CORVEX_API CWindow {
public:
  virtual ~CWindow() = default;
};

class CORVEX_API CStatic {
public:
  virtual ~CStatic() = default;
};

class CORVEX_API CButton {
public:
  virtual ~CButton() = default;
};
