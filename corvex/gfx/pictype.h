#pragma once
// Picture-file types and their registry. Each type registers itself when constructed;
// CBitmap::Load and Save pick one by the file name's extension.
#include "corvex/core/llist.h"
#include "corvex/core/rect.h"
#include "corvex/core/types.h"

class CBitmapBase;
class CFile;

class CORVEX_API CPicType {
public:
  static constexpr int ERROR_SIZE = 512;

  CPicType();
  virtual ~CPicType();
  CPicType(const CPicType&) = delete;
  CPicType& operator=(const CPicType&) = delete;

  virtual XLONG Load(CFile* file, CBitmapBase* bitmap, void* extra) = 0;
  virtual XLONG Load(const char* name, CBitmapBase* bitmap, void* extra) = 0;
  virtual XLONG Save(CFile* file, CBitmapBase* bitmap, void* extra, CRect* area, XLONG flags) = 0;
  virtual XLONG Save(const char* name, CBitmapBase* bitmap, void* extra, CRect* area,
                     XLONG flags) = 0;
  // 1 when the extension (case-insensitive) is this type's.
  virtual XLONG IsType(const char* name, const char* extension) = 0;
  // Fills each output that is given.
  virtual void GetDesc(const char** extension, const char** description) = 0;
  // Stores a copy of the text as the last error; returns result.
  virtual XLONG SetError(const char* text, XLONG result);
  virtual const char* GetError();

protected:
  char errorText[ERROR_SIZE];
};

class CORVEX_API CPicTypeList {
public:
  ~CPicTypeList() { list.KillAll(); }
  XLONG Add(CPicType* type) { return list.IfNotInsertLast(type); }
  void Remove(CPicType* type) { list.DeleteItem(type); }
  // The first type that claims the text after the name's last "."; null when none does.
  CPicType* GetType(const char* name);

  CLList list;
};
