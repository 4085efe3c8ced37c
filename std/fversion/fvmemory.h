#pragma once
// The update module's records and texts come from the framework's memory tracker, so that a run
// can be checked for leaks block by block; all but the files of a list and their names, which are
// plain blocks: a map may list tens of thousands of files, and the tracker's record of a block
// took more than the block.
#include <cstddef>

#include "corvex/core/types.h"

void* FvAlloc(size_t size, const char* file, XLONG line);
void FvFree(void* block);
// A tracked copy of `s`, or null (error 14) when memory is short or `s` is null.
char* FvStrDup(const char* s);

// A plain block's copy of `s`, or null (error 14) as FvStrDup; FvFree frees it.
char* FvPlainStrDup(const char* s);

// Records derive from this to be allocated through the tracker by `new`.
struct CFVTracked {
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
};

// A list's file records derive from this to be plain blocks.
struct CFVPlain {
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
};
