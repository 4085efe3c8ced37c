// The cashier's "%"-texts and its transfer records.
#include <cstring>

#include "corvex/core/xstring.h"
#include "std/main/cashier.h"

namespace {

// Info of this length or more is replaced by an error text.
constexpr size_t kInfoLimit = 2048;
const char kTransferInfo[] = "TRANSFERINFO";
// Labels for the transfer's texts 1 to 4, by the same index.
const char* const kInfoLabels[4] = {"Amount:\n", "Time:\n", "ServiceCharge:\n", "Important:\n"};

bool BeginsNoCase(const char* text, const char* word, size_t length) {
  // An empty word never matches, so an empty code name cannot take the place of a "%".
  return length && xStrnicmp(text, word, length) == 0;
}

}  // namespace

void TCashierTransfer::Store(const char* control, const char* value) {
  for (auto& v : values)
    if (xStricmp(v.first.c_str(), control) == 0) {
      v.second = value ? value : "";
      return;
    }
  values.emplace_back(control, value ? value : "");
}

const char* TCashierTransfer::Value(const char* control) const {
  for (const auto& v : values)
    if (xStricmp(v.first.c_str(), control) == 0) return v.second.c_str();
  return nullptr;
}

// Texts of two characters or fewer are left out. Every other text gets its label, unless it begins
// with "@", which is dropped instead: "100 EUR" as text 1 gives "Amount:\n100 EUR\n\n", and
// "@Read" as text 4 gives "Read\n\n".
std::string CashierTransferInfo(const TCashierTransfer* transfer) {
  if (!transfer) return "Error: Current transfer == NULL";
  std::string info;
  for (int i = 0; i < 4; i++) {
    const char* text = transfer->texts[i];
    if (strlen(text) <= 2) continue;
    if (text[0] == '@')
      text++;
    else
      info += kInfoLabels[i];
    info += text;
    info += "\n\n";
  }
  if (info.size() >= kInfoLimit) return "Error: To small temp buffer";
  return info;
}

// Expands "%%" to "%", "%TRANSFERINFO" in any case to the transfer's info, and "%" with a code
// name in any case to its text; any other "%" stays. The info is tried before the codes, so a code
// beginning with that word is never used. A result that does not fit is cut to size - 1 characters
// and returns 0: with size 4, "abcd" becomes "abc".
XLONG CashierExpandText(const char* text, const TCashierTextSource& source, char* out,
                        size_t size) {
  if (!out || !size) return 0;
  std::string result;
  const char* p = text ? text : "";
  while (*p) {
    if (*p != '%') {
      result += *p++;
      continue;
    }
    if (p[1] == '%') {
      result += '%';
      p += 2;
      continue;
    }
    const size_t infoLength = sizeof(kTransferInfo) - 1;
    if (BeginsNoCase(p + 1, kTransferInfo, infoLength)) {
      result += CashierTransferInfo(source.transfer);
      p += 1 + infoLength;
      continue;
    }
    bool replaced = false;
    if (source.codes)
      for (const auto& code : *source.codes)
        if (BeginsNoCase(p + 1, code.first.c_str(), code.first.size())) {
          result += code.second;
          p += 1 + code.first.size();
          replaced = true;
          break;
        }
    if (!replaced) result += *p++;
  }
  const bool fits = result.size() < size;
  const size_t n = fits ? result.size() : size - 1;
  memcpy(out, result.data(), n);
  out[n] = 0;
  return fits ? 1 : 0;
}
