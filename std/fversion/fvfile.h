#pragma once
// The files of a module: a normal file with its six optional properties, and an indirect file
// (a file of an indirect module that a normal module uses).
#include "corvex/core/types.h"
#include "std/fversion/fvmemory.h"

class CFVNormFile : public CFVPlain {
public:
  CFVNormFile() = default;
  ~CFVNormFile();
  CFVNormFile(const CFVNormFile&) = delete;
  CFVNormFile& operator=(const CFVNormFile&) = delete;

  void SetHaveNormName(XLONG flag) { haveNormName = flag; }
  void SetHaveNormCRC(XLONG flag) { haveNormCRC = flag; }
  void SetHaveNormFileSize(XLONG flag) { haveNormFileSize = flag; }
  void SetHavePackedName(XLONG flag) { havePackedName = flag; }
  void SetHavePackedCRC(XLONG flag) { havePackedCRC = flag; }
  void SetHavePackedFileSize(XLONG flag) { havePackedFileSize = flag; }
  XLONG HaveNormName() const { return haveNormName; }
  XLONG HaveNormCRC() const { return haveNormCRC; }
  XLONG HaveNormFileSize() const { return haveNormFileSize; }
  XLONG HavePackedName() const { return havePackedName; }
  XLONG HavePackedCRC() const { return havePackedCRC; }
  XLONG HavePackedFileSize() const { return havePackedFileSize; }

  // Getters fail (0 or null, with their text) unless the property's have flag is 1.
  const char* GetNormName();
  XULONG GetNormCRC();
  XULONG GetNormFileSize();
  const char* GetPackedName();
  XULONG GetPackedCRC();
  XULONG GetPackedFileSize();
  // Setters likewise refuse unless the have flag is 1; names are copied.
  XLONG SetNormName(const char* name);
  XLONG SetNormCRC(XULONG crc);
  XLONG SetNormFileSize(XULONG size);
  XLONG SetPackedName(const char* name);
  XLONG SetPackedCRC(XULONG crc);
  XLONG SetPackedFileSize(XULONG size);

  // The names without checks, null when not had.
  const char* NormName() const { return haveNormName == 1 ? normName : nullptr; }
  const char* PackedName() const { return havePackedName == 1 ? packedName : nullptr; }

private:
  XLONG haveNormName = 0;
  char* normName = nullptr;
  XLONG haveNormCRC = 0;
  XULONG normCRC = 0;
  XLONG haveNormFileSize = 0;
  XULONG normFileSize = 0;
  XLONG havePackedName = 0;
  char* packedName = nullptr;
  XLONG havePackedCRC = 0;
  XULONG packedCRC = 0;
  XLONG havePackedFileSize = 0;
  XULONG packedFileSize = 0;
};

class CFVIndFile : public CFVPlain {
public:
  CFVIndFile() = default;
  ~CFVIndFile() { FvFree(fileName); }
  CFVIndFile(const CFVIndFile&) = delete;
  CFVIndFile& operator=(const CFVIndFile&) = delete;

  XLONG SetName(const char* name);
  const char* GetName() const { return fileName; }

private:
  char* fileName = nullptr;
};
