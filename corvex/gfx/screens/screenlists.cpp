// The screen's rectangle lists and its clip rectangle with the clip stack.
#include <algorithm>
#include <climits>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gfx/screens/screenpixel_internal.h"

namespace {

// CRect::Width x CRect::Height, wide: list entries may reach far off the screen.
XLONGLONG Area(const CRect& r) {
  const XLONGLONG w = static_cast<XLONGLONG>(r.right) - r.left;
  const XLONGLONG h = static_cast<XLONGLONG>(r.bottom) - r.top;
  return (w < 0 ? -w : w) * (h < 0 ? -h : h);
}

CRect Normalised(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  CRect r(left, top, right, bottom);
  r.Normalize();
  return r;
}

// Where a merged entry is left: the empty rectangle of SetXYWH(-100, -100, 0, 0), off the screen.
CRect OffScreen() {
  CRect r;
  r.SetXYWH(-100, -100, 0, 0);
  return r;
}

}  // namespace

#if defined(__x86_64__)
// Whether the stored rectangle at `e` is normalised and shares no point with n: four sides and
// the entry's order at once, as most entries of a list are apart from a new rectangle and which
// side keeps them apart is as good as random.
class CApartTest {
public:
  explicit CApartTest(const CRect& n)
      : beyond(_mm_setr_epi32(n.right, n.bottom, INT_MAX, INT_MAX)),
        before(_mm_setr_epi32(INT_MIN, INT_MIN, n.left, n.top)) {}
  bool operator()(const CRect& e) const {
    static_assert(sizeof(CRect) == 16);
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&e));
    // Lanes: left > n.right, top > n.bottom, n.left > right, n.top > bottom.
    const __m128i apart = _mm_or_si128(_mm_cmpgt_epi32(r, beyond), _mm_cmpgt_epi32(before, r));
    // Lanes 0 and 1: left > right, top > bottom.
    const __m128i reversed = _mm_cmpgt_epi32(r, _mm_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_movemask_epi8(apart) != 0 && (_mm_movemask_epi8(reversed) & 0xFF) == 0;
  }

private:
  __m128i beyond, before;
};
#else
class CApartTest {
public:
  explicit CApartTest(const CRect& n) : n(n) {}
  bool operator()(const CRect& e) const {
    return e.left <= e.right && e.top <= e.bottom && !e.Meets(n);
  }

private:
  CRect n;
};
#endif

CRect CScreenBase::MergeInto(CRect* list, XLONG& count, CRect n, bool skipEqual, bool store) {
  // Each entry is normalised as it is passed, as the union would; n once, since every union is.
  n.Normalize();
  CApartTest apart(n);
  for (XLONG i = 0; i < count; i++) {
    CRect& e = list[i];
    // Normalised and apart: neither equal to n nor changed by the steps below.
    if (apart(e)) continue;
    if (skipEqual && e.IsEqual(n)) return n;
    e.Normalize();
    // Apart, the two never cover less than their union: no merge, and no areas to work out.
    if (!e.Meets(n)) continue;
    CRect u;
    u.Union(e, n);
    if (Area(u) - Area(e) - Area(n) < 0) {
      e = OffScreen();
      n = u;
      apart = CApartTest(n);
    }
  }
  if (!store) return n;
  if (count >= LIST_SIZE) {
    count = 1;
    list[0] = WholeScreen();
  } else {
    list[count++] = n;
  }
  return n;
}

void CScreenBase::AddClearArea(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  if (persistentFlag == 0) return;
  MergeInto(clearList[page], clearCount[page], Normalised(left, top, right, bottom), true, true);
}

void CScreenBase::ASA(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  MergeInto(guiList[page], guiCount[page], Normalised(left, top, right, bottom), true, true);
}

void CScreenBase::AddClearAreaPersistent(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  const CRect n = MergeInto(persistentList[page], persistentCount[page],
                            Normalised(left, top, right, bottom), false, false);
  for (XLONG p = 0; p < pageCount && p < PAGES; p++) {
    if (persistentCount[p] >= LIST_SIZE) {
      persistentCount[p] = 1;
      persistentList[p][0] = WholeScreen();
    } else {
      persistentList[p][persistentCount[p]++] = n;
    }
  }
}

void CScreenBase::AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  const XLONG saved = page;
  for (page = 0; page < PAGES; page++) AddClearArea(left, top, right, bottom);
  page = saved;
}

void CScreenBase::AddShadowArea(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  CRect r(left, top, right, bottom);
  CRect screenClip = glb && glb->activeScreen ? glb->activeScreen->clip : clip;
  CRect overlap;
  if (!overlap.Intersect(r, screenClip)) return;
  // A page whose list is the first page's gets the same merge: worked out once, then copied.
  bool asFirst[PAGES] = {};
  for (XLONG p = 1; p < PAGES; p++)
    asFirst[p] = guiCount[p] == guiCount[0] &&
                 std::equal(guiList[p], guiList[p] + guiCount[p], guiList[0],
                            [](const CRect& a, const CRect& b) { return a.IsEqual(b) != 0; });
  const XLONG saved = page;
  for (page = 0; page < PAGES; page++) {
    if (asFirst[page]) {
      std::copy(guiList[0], guiList[0] + guiCount[0], guiList[page]);
      guiCount[page] = guiCount[0];
    } else {
      ASA(overlap.left, overlap.top, overlap.right, overlap.bottom);
    }
  }
  page = saved;
}

// Clipping.

void CScreenBase::SetClip(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  clip = WholeScreen();
  SetSubClip(left, top, right, bottom);
}

void CScreenBase::SetSubClip(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  CRect r(left, top, right, bottom);
  CRect current = clip;
  if (!clip.Intersect(current, r)) clip.SetEmpty();
}

XLONG CScreenBase::PushClip() {
  if (clipDepth >= CLIP_DEPTH) return 0;
  clipStack[clipDepth++] = clip;
  return 1;
}

XLONG CScreenBase::PopClip() {
  if (clipDepth <= 0) return 0;
  clip = clipStack[--clipDepth];
  return 1;
}

XUBYTE CScreenBase::CompOutCode(XLONG x, XLONG y) {
  XUBYTE code = 0;
  if (y > clip.bottom)
    code |= 1;
  else if (y < clip.top)
    code |= 2;
  if (x > clip.right)
    code |= 4;
  else if (x < clip.left)
    code |= 8;
  return code;
}

XULONG CScreenBase::ClipLine(XLONG& x1, XLONG& y1, XLONG& x2, XLONG& y2) {
  // Every move puts one end where the original segment crosses a clip edge, so rounding never
  // builds up from move to move; products of far-off coordinates need 64 bits.
  const XLONGLONG ax = x1, ay = y1, bx = x2, by = y2;
  // A handful of rounds always settles; the cap only guards against a loop.
  for (int round = 0; round < 32; round++) {
    const XUBYTE c1 = CompOutCode(x1, y1), c2 = CompOutCode(x2, y2);
    if (c1 & c2) return 0;
    if (!c1 && !c2) return 1;
    const bool first = c1 != 0;
    const XUBYTE code = first ? c1 : c2;
    XLONG x, y;
    if (code & 3) {
      y = (code & 1) ? clip.bottom : clip.top;
      x = xSaturate32(ax + (bx - ax) * (y - ay) / (by - ay));
    } else {
      x = (code & 4) ? clip.right : clip.left;
      y = xSaturate32(ay + (by - ay) * (x - ax) / (bx - ax));
    }
    (first ? x1 : x2) = x;
    (first ? y1 : y2) = y;
  }
  return 0;
}
