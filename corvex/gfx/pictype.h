#pragma once
// Picture types and their registry. A picture type registers itself when constructed.
#include "corvex/core/llist.h"
#include "corvex/core/types.h"

class CORVEX_API CPicTypeBase {
public:
  CPicTypeBase();
  virtual ~CPicTypeBase();
};

class CORVEX_API CPicTypeList {
public:
  ~CPicTypeList() { list.KillAll(); }
  XLONG Add(CPicTypeBase* type) { return list.IfNotInsertLast(type); }
  void Remove(CPicTypeBase* type) { list.DeleteItem(type); }
  CLList list;
};

class CORVEX_API CJPGPic : public CPicTypeBase {};
class CORVEX_API CBMPPic : public CPicTypeBase {};
