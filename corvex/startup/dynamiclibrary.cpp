// The list of loaded plug-ins and its three operations.
#include "corvex/startup/dynamiclibrary.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "corvex/core/globals.h"
#include "corvex/core/llist.h"
#include "corvex/core/xstring.h"
#include "corvex/platform/module.h"

namespace {

// The texts left in *errorText; the caller gets these pointers, not copies.
const char kDotInName[] = "LoadDynamicLibrary: filename included '.', no extension is allowed";
const char kInvalidName[] = "LoadDynamicLibrary: invalid module name";
const char kNoMemName[] =
    "LoadDynamicLibrary: Out of memory, unable to allocate memory for filename";
const char kNoMemEntry[] =
    "LoadDynamicLibrary: Out of memory, unable to allocate memory for dynamic library list member";
const char kCannotLoad[] = "LoadDynamicLibrary: Unable to load dynamic library";
const char kCannotList[] = "LoadDynamicLibrary: Unable to add dynamic library to list of libraries";
const char kInvalidMode[] = "LoadDynamicLibrary: Invalid library mode";
const char kNoFunction[] = "GetLibraryFunction: Unable to receive pointer to function";
const char kNoLibrary[] = "GetLibraryFunction: Unable to find the specified dynamic library";
const char kNotListed[] = "FreeDynamicLibrary: Unable to find specified library (handle)";
const char kCannotFree[] = "FreeDynamicLibrary: Unable to free dynamic library";
const char kNoText[] = "";

// One loaded module: its id, the platform's module handle, the mode it was loaded in and its file
// name, which the entry owns.
struct TDynamicLibrary {
  XLONG id;
  void* module;
  XLONG mode;
  char* fileName;  // "<name>.so"
};

// The loaded libraries; what is still loaded at exit is forgotten with the list.
class CLibraryList {
public:
  ~CLibraryList() {
    for (list.First(); list.Exists(); list.Next())
      Release(static_cast<TDynamicLibrary*>(list.Get()));
    list.KillAll();
  }
  // Frees an entry's name and record, not its module.
  static void Release(TDynamicLibrary* entry) {
    delete[] entry->fileName;
    delete entry;
  }
  // The entry with `id`; null when none.
  TDynamicLibrary* Find(XLONG id) {
    // Walks the list's own cursor, so every search moves it.
    for (list.First(); list.Exists(); list.Next()) {
      TDynamicLibrary* entry = static_cast<TDynamicLibrary*>(list.Get());
      if (entry->id == id) return entry;
    }
    return nullptr;
  }
  CLList list;
};

CLibraryList libraries;
// Ids start at 1, leaving 0 as the failure value.
XLONG nextId = 1;

// An entry function's text may live in the module it came from, which a failed load or free
// releases: the caller reads this copy instead.
char entryText[1024];

void SetText(const char** errorText, const char* text) {
  if (errorText) *errorText = text;
}

void SetEntryText(const char** errorText, const char* text) {
  // Truncated to 1023 characters, and a null text becomes empty; each failure overwrites the one
  // buffer.
  snprintf(entryText, sizeof(entryText), "%s", text ? text : kNoText);
  SetText(errorText, entryText);
}

// Releases the module and forgets its entry: every failed load ends here.
XLONG FailLoad(TDynamicLibrary* entry, const char** errorText, const char* text) {
  // The entry leaves the list before its module and memory are freed.
  libraries.list.DeleteItem(entry);
  xPlatformFreeModule(entry->module);
  CLibraryList::Release(entry);
  SetText(errorText, text);
  return 0;
}

}  // namespace

XLONG LoadDynamicLibrary(const char* name, XLONG mode, const char** errorText) {
  // Checked before the name's validity so that a dotted name gets its own text; a null name falls
  // through to the next test.
  if (name && strchr(name, '.')) {
    SetText(errorText, kDotInName);
    return 0;
  }
  if (!name || !xIsModuleName(name)) {
    SetText(errorText, kInvalidName);
    return 0;
  }
  const size_t nameLength = strlen(name);
  // Room for ".so" and the terminator: "cards" takes 9 bytes, "cards.so" and a null.
  char* fileName = new (std::nothrow) char[nameLength + 4];
  if (!fileName) {
    SetText(errorText, kNoMemName);
    return 0;
  }
  memcpy(fileName, name, nameLength);
  memcpy(fileName + nameLength, ".so", 4);
  TDynamicLibrary* entry = new (std::nothrow) TDynamicLibrary{0, nullptr, mode, fileName};
  if (!entry) {
    delete[] fileName;
    SetText(errorText, kNoMemEntry);
    return 0;
  }
  entry->module = xPlatformLoadModule(fileName);
  if (!entry->module) {
    // Not listed yet and with no module to free, so only the memory is released.
    CLibraryList::Release(entry);
    SetText(errorText, kCannotLoad);
    return 0;
  }
  // The entry is listed under its id before any entry function runs, since GetLibraryFunction
  // finds it by id; nextId advances only after success, so a failed load uses no id.
  entry->id = nextId;
  if (!libraries.list.InsertLast(entry)) return FailLoad(entry, errorText, kCannotList);

  const char* text = nullptr;
  XLONG ok = 1;
  if (mode == XDYNLIB_OWN) {
    auto init = reinterpret_cast<TDynamicLibraryInit>(
        GetLibraryFunction(entry->id, "DynamicLibraryInitCorvex", errorText));
    // GetLibraryFunction has already set the error text, so FailLoad is given none in order to
    // keep it.
    if (!init) return FailLoad(entry, nullptr, nullptr);
    ok = init(&text);
  } else if (mode == XDYNLIB_INHERIT) {
    auto inherit = reinterpret_cast<TDynamicLibraryInherit>(
        GetLibraryFunction(entry->id, "DynamicLibraryInheritCorvex", errorText));
    if (!inherit) return FailLoad(entry, nullptr, nullptr);
    ok = inherit(glb, sglb, &text);
  } else if (mode != XDYNLIB_PLAIN) {
    // Any other mode fails after the module was loaded, and FailLoad releases it again.
    return FailLoad(entry, errorText, kInvalidMode);
  }
  if (!ok) {
    // Copied before the module that may hold the text goes.
    SetEntryText(errorText, text);
    return FailLoad(entry, nullptr, nullptr);
  }
  nextId++;
  return entry->id;
}

void* GetLibraryFunction(XLONG id, const char* function, const char** errorText) {
  // Any listed id is found, including one whose load is still running its entry function.
  TDynamicLibrary* entry = libraries.Find(id);
  if (!entry) {
    SetText(errorText, kNoLibrary);
    return nullptr;
  }
  void* address = xPlatformModuleSymbol(entry->module, function);
  if (!address) SetText(errorText, kNoFunction);
  return address;
}

XLONG FreeDynamicLibrary(XLONG id, const char** errorText) {
  TDynamicLibrary* entry = libraries.Find(id);
  if (!entry) {
    SetText(errorText, kNotListed);
    return 0;
  }
  XLONG exited = 1;
  // Only modules loaded with XDYNLIB_OWN get their exit function called.
  if (entry->mode == XDYNLIB_OWN) {
    auto exit = reinterpret_cast<TDynamicLibraryExit>(
        GetLibraryFunction(id, "DynamicLibraryExitCorvex", errorText));
    // Without the exit export the library stays loaded and listed, and the error text is the one
    // GetLibraryFunction set.
    if (!exit) return 0;
    const char* text = nullptr;
    exited = exit(&text);
    if (!exited) SetEntryText(errorText, text);
  }
  // The library is unlisted and released even when its exit function failed; that failure is
  // reported ahead of a failed release.
  libraries.list.DeleteItem(entry);
  const XLONG released = xPlatformFreeModule(entry->module);
  CLibraryList::Release(entry);
  if (!exited) return 0;
  if (!released) {
    SetText(errorText, kCannotFree);
    return 0;
  }
  return 1;
}

XLONG xIsModuleName(const char* name) {
  if (!name) return 0;
  const size_t n = strlen(name);
  // A name must be 1 to XDYNLIB_MAX_NAME characters long.
  if (n == 0 || n > static_cast<size_t>(XDYNLIB_MAX_NAME)) return 0;
  for (size_t i = 0; i < n; i++) {
    const char c = name[i];
    if (!xIsAsciiAlnum(c) && c != '_') return 0;
  }
  return 1;
}
