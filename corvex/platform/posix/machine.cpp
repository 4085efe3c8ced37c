/*
 * Fills a TMachineReport from uname, sysinfo and /proc/meminfo, and on x86 reads the MMX and SSE
 * flags from CPUID leaf 1. The report is zeroed first, so any source that fails leaves its fields
 * at zero.
 */
#include "corvex/platform/machine.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// snprintf cuts a longer name to 64 characters and always ends it with a NUL.
void CopyName(char (&out)[65], const char* name) { snprintf(out, sizeof(out), "%s", name); }

// MemAvailable of /proc/meminfo in bytes, or 0 when the kernel does not give it.
XULONGLONG MemAvailable() {
  FILE* f = fopen("/proc/meminfo", "re");
  if (!f) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (fgets(line, sizeof(line), f))
    if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
  fclose(f);
  // kib stays 0 when no line matches, so the result is then 0.
  return kib * 1024;
}

}  // namespace

XLONG xPlatformMachineReport(TMachineReport* report) {
  if (!report) return 0;
  memset(report, 0, sizeof(*report));
  struct utsname names;
  if (uname(&names) == 0) {
    CopyName(report->systemName, names.sysname);
    CopyName(report->release, names.release);
    CopyName(report->machine, names.machine);
  }
  struct sysinfo info;
  if (sysinfo(&info) == 0) {
    // A mem_unit of 0 is taken as 1, so sizes come out in bytes.
    const XULONGLONG unit = info.mem_unit ? info.mem_unit : 1;
    report->totalMemory = static_cast<XULONGLONG>(info.totalram) * unit;
    report->availableMemory = static_cast<XULONGLONG>(info.freeram) * unit;
  }
  // MemAvailable, when the kernel gives it, replaces the free memory from sysinfo.
  if (const XULONGLONG available = MemAvailable()) report->availableMemory = available;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    report->hasMMX = (d & bit_MMX) ? 1 : 0;
    report->hasSSE = (d & bit_SSE) ? 1 : 0;
  }
#endif
  return 1;
}
