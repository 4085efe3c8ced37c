// The options document: loading with its defaults, finding, adding, reading and replacing
// options, and saving.
#include "std/main/options.h"

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/resdata.h"

namespace {
// A relative name, so the file is looked up in the working folder.
const char kFileName[] = "options.cfg";

void CopyName(char* to, const char* from) {
  // A null name is copied as empty; the result is cut to NAME_LENGTH (99) characters, so `to`
  // needs NAME_LENGTH + 1 bytes.
  xStrncpy(to, from ? from : "", COptions::NAME_LENGTH);
  to[COptions::NAME_LENGTH] = 0;
}

// Drops the recorded error, so that expected failures such as a missing file or a missing chunk
// are not reported later.
void ClearError() {
  if (CErrorBase* e = xGetErrorObject()) e->Clear();
}
}  // namespace

COptions::COptions()
    : resData(nullptr),
      moduleName{},
      userName{},
      hasUser(false),
      dialog(nullptr),
      done(0),
      okId(0),
      cancelId(0) {}

COptions::~COptions() { CloseDialog(); }

XLONG COptions::Load(CResData* res, const char* module, const char* user) {
  if (!res) return 0;
  resData = res;
  // A file that does not parse is read as no file at all: the lines before the fault would
  // otherwise be saved back as if they were the whole document.
  if (!CKCBL::Load(kFileName)) Free();
  ClearError();
  // The names may be our own (Revert).
  char module2[NAME_LENGTH + 1], user2[NAME_LENGTH + 1];
  CopyName(module2, module);
  CopyName(user2, user);
  xStrcpy(moduleName, module2);
  xStrcpy(userName, user2);
  // Only a null pointer means "no user": an empty user name still gets its own "User" chunk.
  hasUser = user != nullptr;

  if (hasUser) {
    // Global is created inside the user's chunk. ExitChunk then returns to the user's chunk, so
    // the module chunk lands beside Global, where EnterUserChunk looks for it.
    MainChunk();
    if (!EnsureChunk("User", userName, "Options - Unable to create a newuser chunk") ||
        !EnsureChunk("Global", nullptr, "Options - Unable to create a new global chunk"))
      return 0;
    ExitChunk();
    if (moduleName[0] &&
        !EnsureChunk(moduleName, nullptr, "Options - Unable to create module chunk"))
      return 0;
  }
  // Each default is added only when FindOption finds no such option, so values already saved
  // survive. A failed add does not fail the load, and its error is cleared below.
  AddLong(OPTION_SCREENMODE, SCREENMODE_WINDOWED, LEVEL_TOP);
  AddBool(OPTION_MUSIC, 1, LEVEL_TOP);
  AddBool(OPTION_SOUNDFX, 1, LEVEL_TOP);
  ClearError();
  done = 0;
  return 1;
}

XLONG COptions::Save() {
  XLONG length = 0;
  // An empty export writes nothing and returns 0.
  if (!ExportSize(&length) || length < 1) return 0;
  char* text = static_cast<char*>(XALLOC(static_cast<size_t>(length) + 1));
  if (!text) return xError(XERR_NOMEM);
  XLONG ok = Export(text, length + 1, &length, 0);
  // Only the length Export reports is written, not the extra byte.
  if (ok) ok = xFileReplace(kFileName, text, static_cast<XULONG>(length));
  XFREE(text);
  return ok;
}

XLONG COptions::Exit() {
  CloseDialog();
  Free();
  return 1;
}

void COptions::ToChunkEnd() { curChunk->list.Last(); }

XLONG COptions::EnsureChunk(const char* value1, const char* value2, const char* failure) {
  FirstItem();
  // The search starts at the first item because of FirstItem, so a chunk anywhere in the current
  // chunk is found.
  if (FindSubChunk(value1, value2)) return EnterChunk() ? 1 : xErrorTxt(failure);
  ToChunkEnd();
  // An empty user name is a chunk of its own ("{ = User, """), not the chunk without a name.
  const XLONG made =
      value2 ? NewChunk(KSTRING, value1, KSTRING, value2, KEND) : NewChunk(KSTRING, value1, KEND);
  return made ? 1 : xErrorTxt(failure);
}

XLONG COptions::EnterUserChunk(const char* name) {
  if (!hasUser) return 0;
  MainChunk();
  FirstItem();
  // The user's chunk is matched by the user's name, so each player in the file has a separate
  // chunk.
  if (!FindSubChunk("User", userName) || !EnterChunk()) return 0;
  if (!name) return 1;
  FirstItem();
  return FindSubChunk(name) && EnterChunk();
}

const char* COptions::OptionName(XLONG id) {
  const char* name = resData ? resData->GetResName(id) : nullptr;
  // The error is only recorded; the caller receives null and returns 0.
  if (!name) xErrorf("Unable to find the name of option %ld", static_cast<long>(id));
  return name;
}

XLONG COptions::FindOption(const char* name) {
  MainChunk();
  // The first match wins in the order top level, Global, module. An option at the top level hides
  // one with the same name in the user's chunks. The cursor is left on the item, which SetOption
  // and GetOption rely on.
  if (FirstItem() && FindItem(name)) return 1;
  if (EnterUserChunk("Global") && FindItem(name)) return 1;
  // An empty module name skips the module chunk.
  return moduleName[0] && EnterUserChunk(moduleName) && FindItem(name);
}

XLONG COptions::AddOption(XLONG id, XLONG level, bool isBool, XLONG value) {
  // FindOption moves the cursor, so the caller's chunk is saved for levels other than the three
  // named ones.
  TKCBLChunk* start = curChunk;
  const char* name = OptionName(id);
  // An option already present anywhere in the search order is not added again, and the call
  // returns 0.
  if (!name || FindOption(name)) return 0;
  if (level == LEVEL_TOP) {
    MainChunk();
  } else if (level == LEVEL_GLOBAL) {
    if (!EnterUserChunk("Global")) return 0;
  } else if (level == LEVEL_MODULE) {
    if (!moduleName[0] || !EnterUserChunk(moduleName)) return 0;
  } else {
    curChunk = start;
  }
  ToChunkEnd();
  return isBool ? NewItem(name, KBOOL, value, KEND) : NewItem(name, KLONG, value, KEND);
}

XLONG COptions::AddBool(XLONG id, XLONG value, XLONG level) {
  return AddOption(id, level, true, value);
}

XLONG COptions::AddLong(XLONG id, XLONG value, XLONG level) {
  return AddOption(id, level, false, value);
}

XLONG COptions::SetOption(XLONG id, bool isBool, XLONG value) {
  const char* name = OptionName(id);
  if (!name) return 0;
  if (!FindOption(name)) return xErrorTxt("Unable to find the option");
  // The cursor stands on the option, so the value is replaced where the item is.
  if (isBool) {
    // The item keeps its place, because the cursor still stands on it after FindOption.
    if (!ReplaceItem(name, KBOOL, value, KEND)) return xErrorTxt("unable to replace option");
    return 1;
  }
  return ReplaceItem(name, KLONG, value, KEND);
}

XLONG COptions::SetBool(XLONG id, XLONG value) { return SetOption(id, true, value); }

XLONG COptions::SetLong(XLONG id, XLONG value) { return SetOption(id, false, value); }

XLONG COptions::GetOption(XLONG id, bool isBool, XLONG* value) {
  const char* name = OptionName(id);
  if (!name || !value) return 0;
  if (!FindOption(name)) return xErrorTxt("Unable to find the option");
  // The value is field 0 of the item under the cursor.
  if (!isBool) return CKCBL::GetLong(0, value);
  int flag = 0;
  // On failure *value is left unchanged.
  if (!CKCBL::GetBool(0, &flag)) return 0;
  *value = flag;
  return 1;
}

XLONG COptions::GetBool(XLONG id, XLONG* value) { return GetOption(id, true, value); }

XLONG COptions::GetLong(XLONG id, XLONG* value) { return GetOption(id, false, value); }
