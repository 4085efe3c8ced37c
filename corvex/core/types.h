#pragma once
// Fixed-width names for every field of a file, the wire, the database, a CRC or a time.
// `long` is 64 bits on this target and never appears in a format.
#include <cstddef>
#include <cstdint>

typedef int8_t XBYTE;
typedef uint8_t XUBYTE;
typedef int16_t XWORD;
typedef uint16_t XUWORD;
typedef int32_t XLONG;
typedef uint32_t XULONG;
typedef int64_t XLONGLONG;
typedef uint64_t XULONGLONG;
typedef float XFLOAT;
typedef double XDOUBLE;
// A word that holds a pointer or handle.
typedef uintptr_t XUPTR;
typedef intptr_t XPTR;

static_assert(sizeof(XBYTE) == 1 && sizeof(XUBYTE) == 1);
static_assert(sizeof(XWORD) == 2 && sizeof(XUWORD) == 2);
static_assert(sizeof(XLONG) == 4 && sizeof(XULONG) == 4);
static_assert(sizeof(XFLOAT) == 4 && sizeof(XDOUBLE) == 8);
static_assert(sizeof(XUPTR) == sizeof(void*));

// The library's exported surface; everything else stays private to the module that holds it.
#define CORVEX_API __attribute__((visibility("default")))
// The entries a plug-in exports for its host (DynamicLibraryInheritCorvex, xMain): nothing else
// of a plug-in is visible.
#define CORVEX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Windows-style handle words of the platform layer (window, device context, instance).
typedef void* HWND;
typedef void* HINSTANCE;
