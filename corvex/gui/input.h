#pragma once
// Keyboard and mouse input.
#include "corvex/core/types.h"

class CORVEX_API CMouse {
public:
  virtual ~CMouse() = default;
};

class CORVEX_API CKeyboard {
public:
  virtual ~CKeyboard() = default;
};
