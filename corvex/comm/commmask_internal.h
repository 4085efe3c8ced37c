#pragma once
// The masking of logged payloads, shared by the comm objects' and the nodes' logs.
#include <cstddef>
#include <string>

#include "corvex/core/types.h"

// The payload as it may be logged: KCBL values of secret items written as "xxxxx"; text that is
// not KCBL but names a secret is not shown.
std::string xCommMaskPayload(const XUBYTE* data, size_t size);
