/*
 * Each picture type joins the global registry when built and leaves it when destroyed, and keeps a
 * copy of its last error text; the registry picks a type by asking each in turn about the name's
 * extension.
 */
#include "corvex/gfx/pictype.h"

#include <cstdio>
#include <cstring>

#include "corvex/core/globals.h"

CPicType::CPicType() {
  errorText[0] = 0;
  // Registration happens only when the globals and their registry already exist.
  if (glb && glb->picTypes) glb->picTypes->Add(this);
}

CPicType::~CPicType() {
  if (glb && glb->picTypes) glb->picTypes->Remove(this);
}

XLONG CPicType::SetError(const char* text, XLONG result) {
  // A null text is stored as empty.
  snprintf(errorText, sizeof(errorText), "%s", text ? text : "");
  return result;
}

const char* CPicType::GetError() { return errorText; }

CPicType* CPicTypeList::GetType(const char* name) {
  if (!name) return nullptr;
  const char* dot = strrchr(name, '.');
  // A name without a dot passes a null extension.
  const char* extension = dot ? dot + 1 : nullptr;
  for (list.First(); list.Exists(); list.Next()) {
    CPicType* type = static_cast<CPicType*>(list.Get());
    // The first type in list order that claims it wins.
    if (type->IsType(name, extension)) return type;
  }
  return nullptr;
}
