#pragma once
// The screen interface and the registry of screen drivers. A driver registers itself when
// constructed.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CORVEX_API CScreenBase {
public:
  CScreenBase();
  virtual ~CScreenBase();
  // 1 when the driver can run on this machine.
  virtual XLONG ScreenAvailable() { return 0; }
  virtual XLONG GetVideoModes() { return 1; }
  virtual XLONG FlipPage() { return 1; }
  virtual XLONG ClearBuffer() { return 1; }
};

class CORVEX_API CScreenBaseList {
public:
  ~CScreenBaseList() { list.KillAll(); }
  XLONG Add(CScreenBase* screen) { return list.IfNotInsertLast(screen); }
  void Remove(CScreenBase* screen) { list.DeleteItem(screen); }
  CLList list;
};

class CORVEX_API CDibScreen : public CScreenBase {};
class CORVEX_API CDxScreen : public CScreenBase {};
