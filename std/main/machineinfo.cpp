/*
 * Fills the login's machine description and the local address text. The fixed system, DirectX and
 * processor strings are written first. Features and memory come from the platform report only when
 * it succeeds, so a failed report leaves them empty and zero from the memset. The desktop mode is
 * formatted into a large buffer and then cut to fit the field.
 */
#include "std/main/machineinfo.h"

#include <cstdio>
#include <cstring>

#include "corvex/platform/machine.h"
#include "corvex/platform/presenter.h"
#include "corvex/platform/socket.h"

void FillMachineInfo(TMachineInfo* info) {
  memset(info, 0, sizeof(*info));
  snprintf(info->system, sizeof(info->system), "Unknown ");
  snprintf(info->directX, sizeof(info->directX), "DirectX:%s", "x.x");
  snprintf(info->processor, sizeof(info->processor), "Unknown");
  TMachineReport report;
  if (xPlatformMachineReport(&report)) {
    snprintf(info->features, sizeof(info->features), "%s%s", report.hasMMX ? "MMX " : "",
             report.hasSSE ? "SIMD " : "");
    // Bytes are divided by 1,000,000 and truncated: 8,589,934,592 bytes become 8589.
    info->totalMemory = static_cast<XULONG>(report.totalMemory / 1000000);
    info->freeMemory = static_cast<XULONG>(report.availableMemory / 1000000);
  }
  XLONG width = 0, height = 0, bits = 0;
  CPresenter* presenter = xPresenter();
  if (presenter) presenter->DesktopMode(&width, &height, &bits);
  char display[64];
  snprintf(display, sizeof(display), "%ld*%ld*%ld", static_cast<long>(width),
           static_cast<long>(height), static_cast<long>(bits));
  // At most 20 characters are kept, so a long mode string is cut and still terminated.
  const size_t n = strnlen(display, sizeof(info->display) - 1);
  memcpy(info->display, display, n);
  info->display[n] = 0;
}

void FormatLocalAddress(char* out) {
  out[0] = 0;
  const XULONG address = xGetLocalIp();
  if (!address) return;
  // The address is kept in network order: its bytes in memory are the dotted quad's.
  XUBYTE b[4];
  memcpy(b, &address, 4);
  snprintf(out, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}
