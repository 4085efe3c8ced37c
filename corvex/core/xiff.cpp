/*
 * Reads and writes XIFF chunk files on top of CFile. A table with one level per nesting depth
 * holds each chunk's absolute body start and length, and SetLevel makes the current level the
 * file's window, so seeks and reads at a depth stay inside that chunk. Writing starts a chunk with
 * AddChunk, which writes the name and a size placeholder, and EndChunk patches the size once the
 * body is written; Close ends any chunk still open. Reading walks headers with FindChunk,
 * NextChunk and EnterChunk, each checking a body's size against the file before using it.
 */
#include "corvex/core/xiff.h"

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"

namespace {

const char kMaxDepth[] = "You are at the max depth for this XIFF file";

}  // namespace

CXIFF::CXIFF() : levels(nullptr), depth(0), openChunks(0) {}

CXIFF::~CXIFF() { CXIFF::Close(); }

// Resets the depth and open count along with the table, so the next Open starts at the top level.
void CXIFF::Release() {
  if (levels) XFREE(levels);
  levels = nullptr;
  depth = 0;
  openChunks = 0;
  CFile::Close();
}

XLONG CXIFF::Open(const char* name, XLONG mode) {
  CXIFF::Close();
  const bool readable = mode & (XFILE_READ | XFILE_READWRITE);
  // Append mode is taken only when XFILE_APPEND comes without any read or write flag.
  const bool append = !readable && !(mode & XFILE_WRITE) && (mode & XFILE_APPEND);
  XLONG fileMode = mode;
  // Sizes are patched in place, which an append stream cannot do: an existing file is updated
  // from its end instead, a missing one written anew.
  if (append) {
    // An existing file opens read-write, a missing one write-only, without the append flag.
    fileMode = (mode & ~XFILE_APPEND) | (xDoFileExists(name) ? XFILE_READWRITE : XFILE_WRITE);
  }
  if (!CFile::Open(name, fileMode)) return 0;

  // One entry more than the depth can reach: entry 0 is the whole file.
  const size_t bytes = (MAX_DEPTH + 1) * sizeof(SLevel);
  levels = static_cast<SLevel*>(XALLOC(bytes));
  if (!levels) {
    Release();
    return xError(XERR_NOMEM);
  }
  xMemZero(levels, bytes);

  XLONG ok;
  if (append) {
    XULONG size;
    // An empty file gets a new outer chunk; a non-empty one is only positioned at its end.
    ok = GetSize(&size) && (size > 0 ? Seek(0, XSEEK_END) : AddChunk("XIFF", 0));
  } else if (readable) {
    // At depth 0 the window is the whole file; FindChunk leaves the position on the header that
    // EnterChunk then reads.
    if (!FindChunk("XIFF", nullptr, 0)) {
      Release();
      return xErrorf("\"%s\" isnt a XIFF file", name);
    }
    // A broken outer chunk is reported here rather than at the first read inside it.
    ok = EnterChunk();
  } else {
    ok = AddChunk("XIFF", 0);
  }
  if (!ok) Release();
  return ok;
}

// Ending stops at the first failure, and the file is released either way.
void CXIFF::Close() {
  if (levels) {
    while (openChunks > 0 && EndChunk()) {
    }
  }
  Release();
}

// Level 0 stays zero-filled from Open: start 0 and length 0 make the window the whole file.
XLONG CXIFF::SetLevel(XULONG level) {
  depth = level;
  return SetFileBounds(levels[level].start, levels[level].length);
}

// Absolute seeks ignore the window, so this measures the whole file and puts the position back.
XLONG CXIFF::PhysicalSize(XULONG* size) {
  XULONG here;
  if (!GetPos(&here, XPOS_ABSOLUTE) || !Seek(0, XSEEK_END | XSEEK_ABSOLUTE) ||
      !GetPos(size, XPOS_ABSOLUTE))
    return 0;
  return Seek(static_cast<XLONG>(here), XSEEK_START | XSEEK_ABSOLUTE);
}

// A name "DATA" takes 5 bytes with its NUL and the size 4 more, so the body starts 9 bytes after
// the header.
XLONG CXIFF::AddChunk(const char* name, XULONG size) {
  if (!levels || !name) return xErrorf("CXIFF::AddChunk: No open file or no name");
  if (depth >= MAX_DEPTH) return xErrorTxt(kMaxDepth);
  openChunks++;
  depth++;
  XULONG body;
  if (!Write(name, static_cast<XULONG>(xStrlen(name)) + 1) || !WriteLong(size) ||
      !GetPos(&body, XPOS_ABSOLUTE))
    return 0;
  levels[depth] = {body, size, 0};
  return SetLevel(depth);
}

// The body size is the window-relative offset of the file's end; with a body at 100 and the file
// ending at 160, 60 is written into the 4 bytes at 96.
XLONG CXIFF::EndChunk() {
  // With nothing started by AddChunk, as after opening for reading, there is nothing to patch.
  if (openChunks == 0) return 1;
  if (depth == 0) return xErrorf("CXIFF::EndChunk: No chunk to end at the top level");
  XULONG back, bodySize;
  if (!GetPos(&back, 0) || !Seek(0, XSEEK_END) || !GetPos(&bodySize, 0)) return 0;
  const XLONG sizeField = static_cast<XLONG>(levels[depth].start - 4);
  if (!Seek(sizeField, XSEEK_START | XSEEK_ABSOLUTE) || !WriteLong(bodySize) ||
      !Seek(static_cast<XLONG>(back), XSEEK_START))
    return 0;
  openChunks--;
  return SetLevel(depth - 1);
}

// Names must match byte for byte up to and including the NUL: wanting "AB" rejects "ABC" at its
// third byte, and wanting "ABC" rejects "AB" at its NUL.
XLONG CXIFF::ReadHeader(const char* want, XLONG* match, XULONG* size, XULONG* bodyStart,
                        bool endIsQuiet, const char* origin) {
  // The end-of-file test below needs a stream.
  if (!levels || !stream) return xErrorf("CXIFF::%s: No open file", origin);
  bool same = want != nullptr;
  size_t i = 0;
  for (size_t n = 0;; n++) {
    XBYTE c;
    if (!ReadByte(&c)) {
      // feof tells a clean end of the file from a read error.
      if (!feof(stream)) return 0;  // the read error is recorded
      if (n == 0 && endIsQuiet) return 0;
      if (n == 0) return xError(XERR_EOF);
      return xErrorf("CXIFF::%s: Chunk name without its end", origin);
    }
    if (same) {
      if (c != want[i])
        same = false;
      else
        i++;
    }
    if (c == 0) break;
  }
  if (!ReadLong(size) || !GetPos(bodyStart, XPOS_ABSOLUTE)) return 0;
  if (match) *match = same || !want;
  return 1;
}

XLONG CXIFF::CheckBody(XULONG bodyStart, XULONG size, const char* origin) {
  XULONG fileSize;
  if (!PhysicalSize(&fileSize)) return 0;
  // Testing bodyStart first keeps the subtraction from wrapping: in a 100-byte file a body at 90
  // may hold at most 10 bytes.
  if (bodyStart > fileSize || size > fileSize - bodyStart)
    return xErrorf("CXIFF::%s: Chunk size %u runs past the end of the file", origin, size);
  return 1;
}

XLONG CXIFF::EnterChunk() {
  if (!levels) return xErrorf("CXIFF::EnterChunk: No open file");
  if (depth >= MAX_DEPTH) return xErrorTxt(kMaxDepth);
  XULONG size, body;
  if (!ReadHeader(nullptr, nullptr, &size, &body, false, "EnterChunk") ||
      !CheckBody(body, size, "EnterChunk"))
    return 0;
  const SLevel& parent = levels[depth];
  // The 64-bit sum cannot wrap; a parent with length 0 is bounded only by the file, which
  // CheckBody has tested.
  if (parent.length != 0 && uint64_t{body} + size > uint64_t{parent.start} + parent.length)
    return xErrorf("CXIFF::EnterChunk: Chunk size %u runs past the end of its parent", size);
  levels[depth + 1] = {body, size, 0};
  return SetLevel(depth + 1);
}

XLONG CXIFF::ExitChunk() {
  if (!levels || depth == 0) return xErrorf("CXIFF::ExitChunk: Not inside a chunk");
  SetLevel(depth - 1);
  // Seeking to 0 in the parent's window puts the position at the parent's body start.
  return Seek(0, XSEEK_START);
}

XLONG CXIFF::FindChunk(const char* name, XULONG* size, XLONG fromCurrent) {
  if (!fromCurrent && !Seek(0, XSEEK_START)) return 0;
  // Each pass moves on by a whole header at least, so the search ends at the end of the file.
  for (;;) {
    XULONG header, bodySize, body;
    XLONG match;
    // header is window-relative, matching the XSEEK_START seek back to it.
    if (!GetPos(&header, 0) || !ReadHeader(name, &match, &bodySize, &body, true, "FindChunk"))
      return 0;
    if (match) {
      if (!Seek(static_cast<XLONG>(header), XSEEK_START)) return 0;
      if (size) *size = bodySize;
      return 1;
    }
    // A chunk that does not match is passed over by seeking just past its body.
    if (!CheckBody(body, bodySize, "FindChunk") ||
        !Seek(static_cast<XLONG>(body + bodySize), XSEEK_START | XSEEK_ABSOLUTE))
      return 0;
  }
}

XLONG CXIFF::FirstChunk() { return Seek(0, XSEEK_START); }

// Passes over the chunk at the position and leaves the position on the next header; at the end of
// the file this gives 0 without recording an error.
XLONG CXIFF::NextChunk() {
  XULONG size, body;
  if (!ReadHeader(nullptr, nullptr, &size, &body, true, "NextChunk") ||
      !CheckBody(body, size, "NextChunk"))
    return 0;
  return Seek(static_cast<XLONG>(body + size), XSEEK_START | XSEEK_ABSOLUTE);
}
