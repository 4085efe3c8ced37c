#pragma once
// Whether the tests' bounds on memory can hold: the sanitizers' allocator reports no heap in use
// and holds freed memory back, so they are measured in the plain build only.
#ifdef CORVEX_SANITIZE
inline constexpr bool kMemoryMeasured = false;
#else
inline constexpr bool kMemoryMeasured = true;
#endif
