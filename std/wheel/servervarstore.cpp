/*
 * Puts and gets advance one shared position, so Rewind or Load must come between filling and
 * reading back. A call that does not fit fails without moving the position.
 */
#include "std/wheel/servervarstore.h"

#include <cstring>

#include "corvex/core/error.h"

XLONG CServerVarStore::Put(const void* value, XULONG size) {
  // Subtracting from SIZE cannot wrap, since the position never exceeds SIZE.
  if (size > SIZE - position) return xErrorTxt("CServerVarStore: the variable store is full");
  memcpy(buffer + position, value, size);
  position += size;
  return 1;
}

XLONG CServerVarStore::Get(void* value, XULONG size) {
  if (size > SIZE - position) return xErrorTxt("CServerVarStore: read past the variable store");
  memcpy(value, buffer + position, size);
  position += size;
  return 1;
}

XLONG CServerVarStore::Load(const XUBYTE* data, XULONG size) {
  if (size > SIZE) return xErrorTxt("CServerVarStore: the stored variables do not fit");
  memcpy(buffer, data, size);
  // Bytes past `size` keep their earlier content.
  position = 0;
  return 1;
}
