/*
 * Implements the checked accessors of the two file records. Each getter and setter of a normal
 * file first tests the matching have flag and reports an error text when that flag is not 1, so a
 * property must be marked as had before it can be stored or read. Names are held as owned copies
 * made by StoreName, and the destructor releases both name copies.
 */
#include "std/fversion/fvfile.h"

#include "corvex/core/error.h"

namespace {

// Replaces *slot by a copy of `name`.
XLONG StoreName(char** slot, const char* name, const char* who) {
  if (!name) return xErrorf("%s: name is NULL", who);
  // The copy is made before the old name is freed, so when the allocation fails the slot keeps its
  // previous name and the call returns 0.
  char* copy = FvPlainStrDup(name);
  if (!copy) return xErrorf("%s: Unable to allocate memory", who);
  FvFree(*slot);
  *slot = copy;
  return 1;
}

}  // namespace

CFVNormFile::~CFVNormFile() {
  FvFree(normName);
  FvFree(packedName);
}

const char* CFVNormFile::GetNormName() {
  if (haveNormName != 1)
    return xErrorTxt("CFVNormFile::GetNormName:haveNormName is not TRUE"), nullptr;
  return normName;
}

XULONG CFVNormFile::GetNormCRC() {
  // A missing CRC and a real CRC of 0 both come back as 0 here, so callers that must tell them
  // apart test HaveNormCRC first.
  if (haveNormCRC != 1) return xErrorTxt("CFVNormFile::GetNormCRC: haveNormCRC is not TRUE");
  return normCRC;
}

XULONG CFVNormFile::GetNormFileSize() {
  if (haveNormFileSize != 1)
    return xErrorTxt("CFVNormFile::GetNormFileSize: haveNormFileSize is not TRUE");
  return normFileSize;
}

const char* CFVNormFile::GetPackedName() {
  if (havePackedName != 1)
    return xErrorTxt("CFVNormFile::GetPackedName:havePackedName is not TRUE"), nullptr;
  return packedName;
}

XULONG CFVNormFile::GetPackedCRC() {
  if (havePackedCRC != 1) return xErrorTxt("CFVNormFile::GetPackedCRC: havePackedCRC is not TRUE");
  return packedCRC;
}

XULONG CFVNormFile::GetPackedFileSize() {
  if (havePackedFileSize != 1)
    return xErrorTxt("CFVNormFile::GetPackedFileSize: havePackedFileSize is not TRUE");
  return packedFileSize;
}

XLONG CFVNormFile::SetNormName(const char* name) {
  // The flag must already be 1 through SetHaveNormName; AddNormalFile sets every flag before
  // calling any setter for this reason.
  if (haveNormName != 1) return xErrorTxt("CFVNormFile::SetNormName: haveNormName is not TRUE");
  return StoreName(&normName, name, "CFVNormFile::SetNormName");
}

XLONG CFVNormFile::SetNormCRC(XULONG crc) {
  if (haveNormCRC != 1)
    return xErrorTxt(
        "CFVNormFile::SetNormCRC: Trying to set normal crc on file that dont have normCRCState == "
        "TRUE");
  normCRC = crc;
  return 1;
}

XLONG CFVNormFile::SetNormFileSize(XULONG size) {
  if (haveNormFileSize != 1)
    return xErrorTxt(
        "CFVNormFile::SetNormFileSize: Trying to set normal file size on file that dont have "
        "normFileSizeState == TRUE");
  normFileSize = size;
  return 1;
}

XLONG CFVNormFile::SetPackedName(const char* name) {
  if (havePackedName != 1)
    return xErrorTxt("CFVNormFile::SetPackedName: havePackedName is not TRUE");
  return StoreName(&packedName, name, "CFVNormFile::SetPackedName");
}

XLONG CFVNormFile::SetPackedCRC(XULONG crc) {
  if (havePackedCRC != 1) return xErrorTxt("CFVNormFile::SetPackedCRC: havePackedCRC is not TRUE");
  packedCRC = crc;
  return 1;
}

XLONG CFVNormFile::SetPackedFileSize(XULONG size) {
  if (havePackedFileSize != 1)
    return xErrorTxt(
        "CFVNormFile::SetPackedFileSize: Trying to set packed file size on file that dont have "
        "packedFileSizeState == TRUE");
  packedFileSize = size;
  return 1;
}

XLONG CFVIndFile::SetName(const char* name) {
  return StoreName(&fileName, name, "CFVIndFile::SetName");
}
