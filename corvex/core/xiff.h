#pragma once
// XIFF chunk files: named chunks nested up to 16 deep inside one "XIFF" chunk. A chunk is its
// name with the NUL, its body size (a long in the file's byte order) and the body. Entering a
// chunk narrows the file's window to its body.
#include "corvex/core/file.h"

class CORVEX_API CXIFF : public CFile {
public:
  static constexpr XULONG MAX_DEPTH = 16;

  CXIFF();
  ~CXIFF() override;

  // Reading (and read-write) enters the "XIFF" chunk; writing starts it; append keeps a
  // non-empty file as it is, positioned at its end.
  XLONG Open(const char* name, XLONG mode) override;
  // Ends every chunk still open.
  void Close() override;

  // Starts a chunk at the position; its size is written by EndChunk.
  XLONG AddChunk(const char* name, XULONG size);
  XLONG EndChunk();
  // Enters the chunk whose header is at the position.
  XLONG EnterChunk();
  // Back to the parent, positioned at its start.
  XLONG ExitChunk();
  // Leaves the position on the header of the chunk named exactly `name`, searching from the
  // window start or, with fromCurrent, from the position. 0 when there is none.
  XLONG FindChunk(const char* name, XULONG* size, XLONG fromCurrent);
  XLONG FirstChunk();
  XLONG NextChunk();

private:
  struct SLevel {
    XULONG start;   // absolute
    XULONG length;  // 0: to the end of the file
    XULONG spare;
  };

  // Reads the header at the position. `want` null: any name matches. A clean end of the file
  // before the header gives 0 without an error when endIsQuiet.
  XLONG ReadHeader(const char* want, XLONG* match, XULONG* size, XULONG* bodyStart, bool endIsQuiet,
                   const char* origin);
  // A body is used or passed over only when the file holds all of it.
  XLONG CheckBody(XULONG bodyStart, XULONG size, const char* origin);
  XLONG PhysicalSize(XULONG* size);
  XLONG SetLevel(XULONG level);
  void Release();

  SLevel* levels;
  XULONG depth;
  XULONG openChunks;
};
