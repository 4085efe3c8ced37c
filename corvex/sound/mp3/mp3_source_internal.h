#pragma once
// Where the frame reader gets its bytes: a file, or a block of memory (tests, fuzzing).
#include "corvex/core/file.h"
#include "corvex/core/types.h"

class CMp3ByteSource {
public:
  virtual ~CMp3ByteSource() = default;
  // Up to `count` bytes; the number read, 0 at the end.
  virtual XULONG Read(void* buffer, XULONG count) = 0;
  virtual XULONG Size() = 0;
};

class CMp3MemorySource : public CMp3ByteSource {
public:
  CMp3MemorySource(const void* data, XULONG size)
      : data(static_cast<const XUBYTE*>(data)), size(size) {}
  XULONG Read(void* buffer, XULONG count) override;
  XULONG Size() override { return size; }

private:
  const XUBYTE* data;
  XULONG size;
  XULONG pos = 0;
};

class CMp3FileSource : public CMp3ByteSource {
public:
  // 1 when the file is open for reading.
  XLONG Open(const char* name);
  XULONG Read(void* buffer, XULONG count) override;
  XULONG Size() override { return size; }

private:
  CFile file;
  XULONG size = 0;
  XULONG pos = 0;
};
