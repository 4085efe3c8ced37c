#pragma once
// Detached signatures of files: what an operator signs with its private key, checked here with
// its public key.
#include "corvex/core/types.h"

// 1 when `signature` (`size` bytes) is an Ed25519 signature over the whole content of `file` by
// the public key of the PEM file `keyFile`; else 0 with the reason recorded.
CORVEX_API XLONG xVerifyFileSignature(const char* keyFile, const char* file,
                                      const XUBYTE* signature, XULONG size);

// The same check with the key given as its PEM text (`keySize` bytes, read once by the caller so
// that nothing written meanwhile can change it) over `prefix` (`prefixSize` bytes) followed by the
// whole content of `file`: what the operator signed names the file as well as its bytes.
CORVEX_API XLONG xVerifySignedFile(const char* keyPem, XULONG keySize, const char* prefix,
                                   XULONG prefixSize, const char* file, const XUBYTE* signature,
                                   XULONG size);
