// Values as text: writing typed values into item records and reading them back.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "corvex/core/error.h"
#include "corvex/core/kcbl/kcbl_internal.h"
#include "corvex/core/xstring.h"

namespace {

// Upper bound on the `count` that GetItemList accepts for strings and arrays.
constexpr XLONG kMaxGetCount = 65535;
// Room for "%f" of the largest double with ten decimals.
constexpr size_t kNumberSize = 400;

// Fixed-point with `precision` decimals (-1: six, as "%f").
int FormatFixed(char* out, double v, XLONG precision) {
  const int n =
      snprintf(out, kNumberSize, "%.*f", precision < 0 ? 6 : static_cast<int>(precision), v);
  return n < 0 ? 0 : n;
}

// Floats drop trailing zeros after the point, then a bare point: 1.500000 is 1.5, 2.000000 is 2.
int FormatFloat(char* out, double v, XLONG precision) {
  // -0.0 compares equal to 0, so it is written as "0", not "-0".
  if (v == 0) {
    out[0] = '0';
    out[1] = 0;
    return 1;
  }
  int n = FormatFixed(out, v, precision);
  // Text without a point (precision 0, e.g. "100") keeps its zeros.
  if (!xMemchr(out, '.', static_cast<size_t>(n))) return n;
  while (n > 0 && out[n - 1] == '0') n--;
  if (n > 0 && out[n - 1] == '.') n--;
  out[n] = 0;
  return n;
}

// The tag picks the element type; any other tag reads the values as doubles. Bool elements are
// ints.
int FormatElement(char* out, XULONG tag, const void* values, XLONG k, XLONG floatPrecision,
                  XLONG doublePrecision) {
  switch (tag) {
    case KBOOLARRAY.number:
      return snprintf(out, kNumberSize, "%s",
                      static_cast<const int*>(values)[k] ? "TRUE" : "FALSE");
    case KLONGARRAY.number:
      return snprintf(out, kNumberSize, "%" PRId32, static_cast<const XLONG*>(values)[k]);
    case KULONGARRAY.number:
      return snprintf(out, kNumberSize, "%" PRIu32, static_cast<const XULONG*>(values)[k]);
    case KFLOATARRAY.number:
      return FormatFloat(out, static_cast<const float*>(values)[k], floatPrecision);
    default:
      return FormatFixed(out, static_cast<const double*>(values)[k], doublePrecision);
  }
}

// Case-insensitive and whole-string: "yes" reads 1, "no" reads 0, "2" fails.
bool ParseBool(const char* s, int* v) {
  static const char* const kTrue[] = {"TRUE", "1", "YES"};
  static const char* const kFalse[] = {"FALSE", "0", "NO"};
  for (int i = 0; i < 3; i++) {
    if (xStricmp(s, kTrue[i]) == 0 || xStricmp(s, kFalse[i]) == 0) {
      *v = xStricmp(s, kTrue[i]) == 0;
      return true;
    }
  }
  return false;
}

// Leading numeric text is enough ("12abc" reads 12); numbers outside 32 bits fail.
bool ParseLong(const char* s, XLONG* v) {
  char* e;
  errno = 0;
  // strtol skips leading whitespace. The range check matters where long is wider than 32 bits.
  const long x = strtol(s, &e, 10);
  if (e == s || errno == ERANGE || x < INT32_MIN || x > INT32_MAX) return false;
  *v = static_cast<XLONG>(x);
  return true;
}

// A minus sign wraps modulo 2^32, as a 32-bit "%lu" reads it: "-1" is 0xFFFFFFFF.
bool ParseULong(const char* s, XULONG* v) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  // The sign is taken here, so strtoul sees only digits. "-1" gives x = 1, then 0u - 1 =
  // 0xFFFFFFFF. "+-1" fails at the digit check, and trailing text is ignored.
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  if (*s < '0' || *s > '9') return false;
  errno = 0;
  const unsigned long x = strtoul(s, nullptr, 10);
  if (errno == ERANGE || x > UINT32_MAX) return false;
  *v = negative ? 0u - static_cast<XULONG>(x) : static_cast<XULONG>(x);
  return true;
}

bool ParseDouble(const char* s, double* v) {
  char* e;
  errno = 0;
  const double x = strtod(s, &e);
  // Only overflow to HUGE_VAL fails; an underflowing text such as "1e-400" is accepted with
  // strtod's result.
  if (e == s || (errno == ERANGE && std::fabs(x) == HUGE_VAL)) return false;
  *v = x;
  return true;
}

// The range is that of the rounded float: text just above FLT_MAX that rounds to it is FLT_MAX.
bool ParseFloat(const char* s, float* v) {
  char* e;
  errno = 0;
  const float x = strtof(s, &e);
  if (e == s || (errno == ERANGE && std::fabs(x) == HUGE_VALF)) return false;
  *v = x;
  return true;
}

// Stores the parsed element at index k of the caller's typed array.
bool ParseElement(const char* s, XULONG tag, void* values, XLONG k) {
  switch (tag) {
    case KBOOLARRAY.number:
      return ParseBool(s, static_cast<int*>(values) + k);
    case KLONGARRAY.number:
      return ParseLong(s, static_cast<XLONG*>(values) + k);
    case KULONGARRAY.number:
      return ParseULong(s, static_cast<XULONG*>(values) + k);
    case KFLOATARRAY.number:
      return ParseFloat(s, static_cast<float*>(values) + k);
    default:
      return ParseDouble(s, static_cast<double*>(values) + k);
  }
}

// Relies on the array tags being numbered contiguously from KBOOLARRAY to KDOUBLEARRAY.
bool IsArrayTag(XULONG tag) { return tag >= KBOOLARRAY.number && tag <= KDOUBLEARRAY.number; }

XLONG UnknownTag(const char* keyword) {
  return xErrorf("Unknown data type (Missing KEND?) in keyword \"%s\"", keyword ? keyword : "");
}

// 0 for a missing value, a null output, an array or comment value, or text that does not parse.
template <class T>
XLONG ReadPlain(const TKCBLValue* v, T* value, bool (*parse)(const char*, T*)) {
  return v && value && v->kind == KCBL_VALUE_PLAIN && parse(v->text, value);
}

}  // namespace

// The keyword is the first string, then one string per argument up to KEND, which must end `list`.
// Numbers are formatted into `number` and copied after the switch. Memory failures show up only
// when Make returns null.
TKCBLKeyword* CKCBL::BuildRecord(const char* keyword, const TKCBLArg* list) {
  CKCBLBuilder b;
  char number[kNumberSize];
  b.Begin();
  b.Put(keyword, xStrlen(keyword));
  b.Close();
  for (const TKCBLArg* a = list; a->tag != KEND.number; a++) {
    int n = 0;
    b.Open(IsArrayTag(a->tag) ? KCBL_VALUE_ARRAY : KCBL_VALUE_PLAIN);
    switch (a->tag) {
      case KBOOL.number:
        b.Put(a->l ? "TRUE" : "FALSE", a->l ? 4 : 5);
        break;
      case KLONG.number:
        n = snprintf(number, sizeof(number), "%" PRId32, a->l);
        break;
      case KULONG.number:
        n = snprintf(number, sizeof(number), "%" PRIu32, a->ul);
        break;
      case KFLOAT.number:
        n = FormatFloat(number, a->d, floatPrecision);
        break;
      case KDOUBLE.number:
        n = FormatFixed(number, a->d, doublePrecision);
        break;
      case KSTRING.number:
        if (!a->s) {
          xErrorf("Tried to add NULL string in keyword \"%s\"", keyword);
          return nullptr;
        }
        b.Put(a->s, xStrlen(a->s));
        break;
      default:
        if (!IsArrayTag(a->tag)) {
          UnknownTag(keyword);
          return nullptr;
        }
        // A count of 0 with no input is allowed and yields an empty array.
        if (a->count > 0 && !a->in) {
          xErrorf("Tried to add NULL array in keyword \"%s\"", keyword);
          return nullptr;
        }
        // Close later finds no pending text and no keepEmpty, so no extra element follows the last
        // one.
        for (XLONG k = 0; k < a->count; k++) {
          const int len = FormatElement(number, a->tag, a->in, k, floatPrecision, doublePrecision);
          b.Put(number, static_cast<size_t>(len));
          b.EndElement();
        }
    }
    // For bools, strings and arrays `n` stays 0, so nothing more is added.
    b.Put(number, static_cast<size_t>(n));
    b.Close();
  }
  return b.Make();
}

XLONG CKCBL::GetBool(XLONG i, int* value) { return ReadPlain(Value(i), value, ParseBool); }

XLONG CKCBL::GetLong(XLONG i, XLONG* value) { return ReadPlain(Value(i), value, ParseLong); }

XLONG CKCBL::GetULong(XLONG i, XULONG* value) { return ReadPlain(Value(i), value, ParseULong); }

XLONG CKCBL::GetFloat(XLONG i, float* value) { return ReadPlain(Value(i), value, ParseFloat); }

XLONG CKCBL::GetDouble(XLONG i, double* value) { return ReadPlain(Value(i), value, ParseDouble); }

XLONG CKCBL::GetNumArrayItems(XLONG i, XLONG* n) {
  const TKCBLValue* v = Value(i);
  if (!v || !n || v->kind != KCBL_VALUE_ARRAY) return 0;
  *n = static_cast<XLONG>(v->count);
  return 1;
}

// n < 1 succeeds without touching `values`. Asking for more elements than stored fails, and asking
// for fewer reads only the first n. Example: "{1,2,3}" with n 2 reads 1 and 2. On a parse failure,
// earlier elements stay written.
XLONG CKCBL::ReadArray(XLONG i, XLONG n, void* values, XULONG tag) {
  const TKCBLValue* v = Value(i);
  if (!v || v->kind != KCBL_VALUE_ARRAY) return 0;
  if (n < 1) return 1;
  if (!values || static_cast<XULONG>(n) > v->count) return 0;
  const char* element = v->text;
  for (XLONG k = 0; k < n; k++) {
    if (!ParseElement(element, tag, values, k)) return 0;
    element += xStrlen(element) + 1;
  }
  return 1;
}

XLONG CKCBL::GetBoolArray(XLONG i, int* values, XLONG n) {
  return ReadArray(i, n, values, KBOOLARRAY.number);
}
XLONG CKCBL::GetLongArray(XLONG i, XLONG* values, XLONG n) {
  return ReadArray(i, n, values, KLONGARRAY.number);
}
XLONG CKCBL::GetULongArray(XLONG i, XULONG* values, XLONG n) {
  return ReadArray(i, n, values, KULONGARRAY.number);
}
XLONG CKCBL::GetFloatArray(XLONG i, float* values, XLONG n) {
  return ReadArray(i, n, values, KFLOATARRAY.number);
}
XLONG CKCBL::GetDoubleArray(XLONG i, double* values, XLONG n) {
  return ReadArray(i, n, values, KDOUBLEARRAY.number);
}

// With a keyword, FindItem moves to that item first; a null keyword reads the current item. Having
// more arguments than strings fails. Arguments are read in order and reading stops at the first
// failure, so earlier outputs stay written.
XLONG CKCBL::GetItemList(const char* keyword, const TKCBLArg* list) {
  if (keyword && !FindItem(keyword)) return 0;
  const TKCBLKeyword* r = GetCurKeyword();
  if (!r) return 0;
  XLONG tags = 0;
  while (list[tags].tag != KEND.number) tags++;
  if (tags > r->numStrings) return 0;
  for (XLONG i = 0; i < tags; i++) {
    const TKCBLArg& a = list[i];
    // A string `count` is the longest length accepted; its NUL is copied too, so `out` needs count
    // + 1 bytes.
    if ((a.tag == KSTRING.number || IsArrayTag(a.tag)) && (a.count < 0 || a.count > kMaxGetCount))
      return 0;
    XLONG ok;
    switch (a.tag) {
      case KBOOL.number:
        ok = GetBool(i, static_cast<int*>(a.out));
        break;
      case KLONG.number:
        ok = GetLong(i, static_cast<XLONG*>(a.out));
        break;
      case KULONG.number:
        ok = GetULong(i, static_cast<XULONG*>(a.out));
        break;
      case KFLOAT.number:
        ok = GetFloat(i, static_cast<float*>(a.out));
        break;
      case KDOUBLE.number:
        ok = GetDouble(i, static_cast<double*>(a.out));
        break;
      case KSTRING.number: {
        // Any value kind is copied as text; for an array, only its first element reaches the NUL.
        const TKCBLValue& v = r->values[i];
        const size_t length = xStrlen(v.text);
        ok = a.out && length <= static_cast<size_t>(a.count);
        if (ok) xMemcpy(a.out, v.text, length + 1);
        break;
      }
      default:
        if (!IsArrayTag(a.tag)) return UnknownTag(r->keyword);
        ok = ReadArray(i, a.count, a.out, a.tag);
    }
    if (!ok) return 0;
  }
  return 1;
}
