// Loading a resource container.
#include "corvex/gui/resdata.h"

CResData::CResData() = default;

CResData::~CResData() { Free(); }

XLONG CResData::Load(const char*) { return 0; }
XLONG CResData::Import(const char*) { return 0; }
XLONG CResData::Free() {
  CKCBL::Free();
  return 1;
}
XLONG CResData::EnterDataChunk() { return 0; }
XLONG CResData::ExitDataChunk() { return ExitChunk(); }
const char* CResData::GetResName(XLONG) { return nullptr; }
XLONG CResData::GetResId(const char*, XLONG*) { return 0; }
const char* CResData::GetResString(XLONG) { return nullptr; }
XLONG CResData::GetResValue(XLONG) { return 0; }
CFont* CResData::GetFont(const char*) { return nullptr; }
CBitmap* CResData::GetBm(const char*) { return nullptr; }
XLONG CResData::GetCol(const char*, TRGBA*, XLONG) { return 0; }
CFont* CResData::GetFont(XLONG) { return nullptr; }
CBitmap* CResData::GetBitmap(XLONG) { return nullptr; }
TCntrlAnim* CResData::GetAnim(XLONG) { return nullptr; }
XLONG CResData::GetColor(XLONG, TRGBA*, XLONG) { return 0; }
TCntrlColor* CResData::GetCntrlColor(XLONG) { return nullptr; }
XLONG CResData::GetResFlags(XLONG, XLONG*) { return 0; }
XLONG CResData::GetHotkey(XLONG, XWORD*) { return 0; }
