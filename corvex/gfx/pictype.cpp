#include "corvex/gfx/pictype.h"

#include "corvex/core/globals.h"

CPicTypeBase::CPicTypeBase() {
  if (glb && glb->picTypes) glb->picTypes->Add(this);
}

CPicTypeBase::~CPicTypeBase() {
  if (glb && glb->picTypes) glb->picTypes->Remove(this);
}
