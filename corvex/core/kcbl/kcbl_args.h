#pragma once
// The (tag, value) lists of CKCBL's NewItem, NewChunk, ReplaceItem and GetItem. Each tag is a
// constant of its own type that carries its number, and the lists are unpacked by overloads that
// exist only for the right value types, so a value of the wrong type for its tag, a 64-bit
// integer for a 32-bit one, or a list without KEND does not compile:
//   kcbl.NewItem("Bet", KDOUBLE, 12.5, KEND);
//   kcbl.GetItem("Bet", KDOUBLE, &bet, KEND);
#include <type_traits>
#include <utility>

#include "corvex/core/types.h"

template <XULONG N>
struct TKCBLTag {
  static constexpr XULONG number = N;
};

inline constexpr TKCBLTag<0x10000000> KEND{};
inline constexpr TKCBLTag<0x10000001> KBOOL{};
inline constexpr TKCBLTag<0x10000002> KLONG{};
inline constexpr TKCBLTag<0x10000003> KULONG{};
inline constexpr TKCBLTag<0x10000004> KFLOAT{};
inline constexpr TKCBLTag<0x10000005> KDOUBLE{};
inline constexpr TKCBLTag<0x10000006> KSTRING{};
inline constexpr TKCBLTag<0x10000007> KBOOLARRAY{};
inline constexpr TKCBLTag<0x10000008> KLONGARRAY{};
inline constexpr TKCBLTag<0x10000009> KULONGARRAY{};
inline constexpr TKCBLTag<0x1000000A> KFLOATARRAY{};
inline constexpr TKCBLTag<0x1000000B> KDOUBLEARRAY{};
// The number that once continued a list in a second list; nothing uses it, so it stays taken.
inline constexpr XULONG KCBL_TAG_CONTINUATION = 0x1000000C;

// One unpacked pair, as the library reads it. A list ends with the tag KEND.
struct TKCBLArg {
  XULONG tag;
  XLONG count;  // an array's length; a string's maximum length in GetItem
  union {
    XLONG l;
    XULONG ul;
    double d;
    const char* s;
    const void* in;  // the elements to write
    void* out;       // where GetItem stores
  };
};

namespace kcbl_args {

template <class T>
using Bare = std::remove_cvref_t<T>;
// Integers of at most 32 bits (and enums of that size): a 64-bit `long` must be narrowed by the
// caller, where it can be seen.
template <class T>
concept Word = (std::is_integral_v<Bare<T>> || std::is_enum_v<Bare<T>>)&&sizeof(Bare<T>) <= 4;
template <class T>
concept Real = std::is_floating_point_v<Bare<T>>;
template <class T>
concept Text = std::is_convertible_v<T, const char*>;

inline void Set(TKCBLArg* a, XULONG tag, XLONG count) {
  a->tag = tag;
  a->count = count;
}

// The values NewItem, NewChunk and ReplaceItem write.
struct In {
  static void Pack(TKCBLArg* a, decltype(KEND)) { Set(a, KEND.number, 0); }
  template <Word V, class... R>
  static void Pack(TKCBLArg* a, decltype(KBOOL), V v, R&&... r) {
    Set(a, KBOOL.number, 0);
    a->l = v ? 1 : 0;
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <Word V, class... R>
  static void Pack(TKCBLArg* a, decltype(KLONG), V v, R&&... r) {
    Set(a, KLONG.number, 0);
    a->l = static_cast<XLONG>(v);
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <Word V, class... R>
  static void Pack(TKCBLArg* a, decltype(KULONG), V v, R&&... r) {
    Set(a, KULONG.number, 0);
    a->ul = static_cast<XULONG>(v);
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <Real V, class... R>
  static void Pack(TKCBLArg* a, decltype(KFLOAT), V v, R&&... r) {
    Set(a, KFLOAT.number, 0);
    a->d = static_cast<float>(v);
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <Real V, class... R>
  static void Pack(TKCBLArg* a, decltype(KDOUBLE), V v, R&&... r) {
    Set(a, KDOUBLE.number, 0);
    a->d = static_cast<double>(v);
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <Text V, class... R>
  static void Pack(TKCBLArg* a, decltype(KSTRING), V v, R&&... r) {
    Set(a, KSTRING.number, 0);
    a->s = v;
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <XULONG N, class E, Word C, class... R>
  static void Array(TKCBLArg* a, C count, const E* p, R&&... r) {
    Set(a, N, static_cast<XLONG>(count));
    a->in = p;
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KBOOLARRAY), C n, const int* p, R&&... r) {
    Array<KBOOLARRAY.number>(a, n, p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KLONGARRAY), C n, const XLONG* p, R&&... r) {
    Array<KLONGARRAY.number>(a, n, p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KULONGARRAY), C n, const XULONG* p, R&&... r) {
    Array<KULONGARRAY.number>(a, n, p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KFLOATARRAY), C n, const float* p, R&&... r) {
    Array<KFLOATARRAY.number>(a, n, p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KDOUBLEARRAY), C n, const double* p, R&&... r) {
    Array<KDOUBLEARRAY.number>(a, n, p, std::forward<R>(r)...);
  }
};

// The places GetItem fills: one pointer per value, (maximum, buffer) for a string and
// (count, elements) for an array.
struct Out {
  static void Pack(TKCBLArg* a, decltype(KEND)) { Set(a, KEND.number, 0); }
  template <XULONG N, class... R>
  static void One(TKCBLArg* a, XLONG count, void* p, R&&... r) {
    Set(a, N, count);
    a->out = p;
    Pack(a + 1, std::forward<R>(r)...);
  }
  template <class... R>
  static void Pack(TKCBLArg* a, decltype(KBOOL), int* p, R&&... r) {
    One<KBOOL.number>(a, 0, p, std::forward<R>(r)...);
  }
  template <class... R>
  static void Pack(TKCBLArg* a, decltype(KLONG), XLONG* p, R&&... r) {
    One<KLONG.number>(a, 0, p, std::forward<R>(r)...);
  }
  template <class... R>
  static void Pack(TKCBLArg* a, decltype(KULONG), XULONG* p, R&&... r) {
    One<KULONG.number>(a, 0, p, std::forward<R>(r)...);
  }
  template <class... R>
  static void Pack(TKCBLArg* a, decltype(KFLOAT), float* p, R&&... r) {
    One<KFLOAT.number>(a, 0, p, std::forward<R>(r)...);
  }
  template <class... R>
  static void Pack(TKCBLArg* a, decltype(KDOUBLE), double* p, R&&... r) {
    One<KDOUBLE.number>(a, 0, p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KSTRING), C maximum, char* p, R&&... r) {
    One<KSTRING.number>(a, static_cast<XLONG>(maximum), p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KBOOLARRAY), C n, int* p, R&&... r) {
    One<KBOOLARRAY.number>(a, static_cast<XLONG>(n), p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KLONGARRAY), C n, XLONG* p, R&&... r) {
    One<KLONGARRAY.number>(a, static_cast<XLONG>(n), p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KULONGARRAY), C n, XULONG* p, R&&... r) {
    One<KULONGARRAY.number>(a, static_cast<XLONG>(n), p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KFLOATARRAY), C n, float* p, R&&... r) {
    One<KFLOATARRAY.number>(a, static_cast<XLONG>(n), p, std::forward<R>(r)...);
  }
  template <Word C, class... R>
  static void Pack(TKCBLArg* a, decltype(KDOUBLEARRAY), C n, double* p, R&&... r) {
    One<KDOUBLEARRAY.number>(a, static_cast<XLONG>(n), p, std::forward<R>(r)...);
  }
};

}  // namespace kcbl_args
