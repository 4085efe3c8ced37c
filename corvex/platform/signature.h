#pragma once
// Detached signatures of files: what an operator signs with its private key, checked here with
// its public key.
#include "corvex/core/types.h"

// 1 when `signature` (`size` bytes) is an Ed25519 signature over the whole content of `file` by
// the public key of the PEM file `keyFile`; else 0 with the reason recorded.
CORVEX_API XLONG xVerifyFileSignature(const char* keyFile, const char* file,
                                      const XUBYTE* signature, XULONG size);
