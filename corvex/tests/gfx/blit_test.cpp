/*
 * Tests the xBlt copier and the xClipBltPair clipper over 8-bit indexed, 5-5-5, 5-6-5 and two
 * 24-bit layouts, checking results against hand-computed pixels and against SDL's converters.
 * Buffer owns a padded byte array and builds a TBltBuffer that points into it. Put and Get pack
 * and unpack pixels without using xBlt. The fixture fills a palette so that every test colour has
 * an exact entry. The tests cover each listed depth pair with and without the key flag and a mark
 * array, choice of key pixel, clipping, error diffusion, and keyed 16-bit rows of every width.
 */
#include <SDL.h>

#include <random>
#include <vector>

#include "corvex/tests/support/fixture.h"

namespace {

// A pixel layout: depth, then bit counts and shifts in red, green, blue order; the 8-bit layout
// uses none.
struct Fmt {
  const char* name;
  int depth;
  int bits[3];
  int shifts[3];
};
const Fmt k8 = {"8", 8, {0, 0, 0}, {0, 0, 0}};
const Fmt k555 = {"555", 16, {5, 5, 5}, {10, 5, 0}};
const Fmt k565 = {"565", 16, {5, 6, 5}, {11, 5, 0}};
// kBGR puts red at shift 0, which Put stores in the third byte; kRGB puts red in the first byte.
const Fmt kBGR = {"BGR", 24, {8, 8, 8}, {0, 8, 16}};
const Fmt kRGB = {"RGB", 24, {8, 8, 8}, {16, 8, 0}};

// A 3 x 2 picture: K A B / C D K. Every colour is exact in 5 and 6 bits; K is palette entry 0
// so that the 8-from-16 key (index 0) and the top-left key agree.
const TRGBA kK(200, 40, 80), kA(16, 64, 240), kB(248, 248, 0), kC(0, 128, 8), kD(96, 32, 160);
// Row by row: K A B on top, C D K below.
const TRGBA kPicture[6] = {kK, kA, kB, kC, kD, kK};

struct Buffer {
  Buffer(const Fmt& f, int w, int h, const CPalette* pal, XUBYTE fill)
      : fmt(f),
        width(w),
        height(h),
        pitch((w * f.depth / 8 + 3) & ~3),
        bytes(static_cast<size_t>(pitch) * h, fill),
        bounds(0, 0, w - 1, h - 1) {
    // blt points at this object's bytes and bounds, so a copied Buffer must repoint pixels and
    // bounds at its own storage before use.
    blt = {bytes.data(), pitch,       &bounds,     f.depth,     f.bits[0], f.bits[1],
           f.bits[2],    f.shifts[0], f.shifts[1], f.shifts[2], pal};
  }
  // The offset is one pitch per row plus bytes per pixel times x.
  XUBYTE* At(int x, int y) { return bytes.data() + y * pitch + x * fmt.depth / 8; }
  void Put(int x, int y, const TRGBA& c, const CPalette* pal) {
    XUBYTE* p = At(x, y);
    const int v[3] = {c.red, c.green, c.blue};
    if (fmt.depth == 8) {
      *p = static_cast<XUBYTE>(pal->FindMatch(&c));
    } else if (fmt.depth == 16) {
      int w = 0;
      // Keeps each channel's top bits: with 5-6-5, red 200 gives 200>>3 = 25 at shift 11.
      for (int i = 0; i < 3; i++) w |= (v[i] >> (8 - fmt.bits[i])) << fmt.shifts[i];
      // The word is stored low byte first.
      p[0] = static_cast<XUBYTE>(w);
      p[1] = static_cast<XUBYTE>(w >> 8);
    } else {
      // Shift 16 goes to byte 0 and shift 0 to byte 2.
      for (int i = 0; i < 3; i++) p[2 - fmt.shifts[i] / 8] = static_cast<XUBYTE>(v[i]);
    }
  }
  TRGBA Get(int x, int y, const CPalette* pal) {
    XUBYTE* p = At(x, y);
    TRGBA c(0, 0, 0);
    if (fmt.depth == 8) {
      pal->GetIndex(&c, *p);
    } else if (fmt.depth == 16) {
      const int w = p[0] | p[1] << 8;
      XUBYTE* out[3] = {&c.red, &c.green, &c.blue};
      for (int i = 0; i < 3; i++)
        *out[i] = static_cast<XUBYTE>(((w >> fmt.shifts[i]) & ((1 << fmt.bits[i]) - 1))
                                      << (8 - fmt.bits[i]));
    } else {
      c.Set(p[2 - fmt.shifts[0] / 8], p[2 - fmt.shifts[1] / 8], p[2 - fmt.shifts[2] / 8]);
    }
    return c;
  }
  Fmt fmt;
  int width, height, pitch;
  std::vector<XUBYTE> bytes;
  CRect bounds;
  TBltBuffer blt;
};

class BlitTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    const TRGBA* colours[5] = {&kK, &kA, &kB, &kC, &kD};
    const int at[5] = {0, 6, 7, 8, 9};
    // A through D take indices 6 to 9, so each colour of an 8-bit picture has an exact entry.
    for (int i = 0; i < 5; i++) pal.SetIndex(colours[i], at[i]);
  }
  Buffer Picture(const Fmt& f) {
    Buffer b(f, 3, 2, &pal, 0);
    // Put converts each colour to the layout, or to its palette index at 8 bits.
    for (int i = 0; i < 6; i++) b.Put(i % 3, i / 3, kPicture[i], &pal);
    return b;
  }
  CPalette pal;
};

struct Pair {
  const Fmt* dst;
  const Fmt* src;
};
// The depth pairs exercised, destination first.
const Pair kPairs[] = {{&k8, &k8},     {&k8, &k555},   {&k8, &kBGR},   {&k565, &k8},
                       {&k565, &k555}, {&k555, &k555}, {&k565, &kBGR}, {&kRGB, &k8},
                       {&kBGR, &k565}, {&kRGB, &kBGR}, {&kBGR, &kBGR}};

}  // namespace

TEST_F(BlitTest, EveryDepthPairConvertsAndKeysOnTheTopLeftPixel) {
  for (const Pair& p : kPairs) {
    for (XLONG flags : {0, 1, 2}) {
      for (bool marked : {false, true}) {
        SCOPED_TRACE(std::string(p.dst->name) + " <- " + p.src->name + " flags " +
                     std::to_string(flags) + (marked ? " marked" : ""));
        Buffer src = Picture(*p.src);
        // The destination is pre-filled with 0x5A, so skipped pixels can be told apart from
        // written ones.
        Buffer dst(*p.dst, 3, 2, &pal, 0x5A);
        const std::vector<XUBYTE> before = dst.bytes;
        // Marks of a wider buffer, one pixel in from its corner: each lands at its own pixel.
        std::vector<XUBYTE> marks(5 * 4, 0);
        // Marks start one row and one column into a 5-wide, 4-row array with stride 5, so pixel
        // (x,y) marks index (y+1)*5 + x+1.
        const TBltMark mark{marks.data() + 5 + 1, 5};
        ASSERT_EQ(xBlt(dst.blt, 0, 0, src.blt, 0, 0, 3, 2, flags, 0, marked ? &mark : nullptr), 1);
        for (int i = 0; i < 6; i++) {
          const int x = i % 3, y = i / 3, n = p.dst->depth / 8;
          // With flags 1, pixels equal to the top-left colour K keep their old bytes; flags 0 and
          // 2 copy them.
          const bool skipped = flags == 1 && kPicture[i] == kK;
          if (skipped)
            EXPECT_EQ(0, memcmp(dst.At(x, y), before.data() + (dst.At(x, y) - dst.bytes.data()), n))
                << "pixel " << i;
          else
            EXPECT_EQ(dst.Get(x, y, &pal), kPicture[i]) << "pixel " << i;
          EXPECT_EQ(marks[(y + 1) * 5 + x + 1], marked && !skipped ? 1 : 0) << "pixel " << i;
        }
        int total = 0;
        for (XUBYTE m : marks) total += m;
        // K appears twice in the six pixels, so flags 1 marks 4 and the other flags mark all 6.
        EXPECT_EQ(total, !marked ? 0 : flags == 1 ? 4 : 6);
      }
    }
  }
}

TEST_F(BlitTest, KeyComesFromTheBufferCornerWhenASubRectangleIsCopied) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(std::string(p.dst->name) + " <- " + p.src->name);
    Buffer src = Picture(*p.src);
    Buffer dst(*p.dst, 2, 2, &pal, 0x5A);
    const std::vector<XUBYTE> before = dst.bytes;
    // Columns 1-2: A B / D K. The rectangle's own corner is A, the buffer's is K.
    ASSERT_EQ(xBlt(dst.blt, 0, 0, src.blt, 1, 0, 2, 2, 1, 0), 1);
    EXPECT_EQ(dst.Get(0, 0, &pal), kA);
    EXPECT_EQ(dst.Get(1, 0, &pal), kB);
    EXPECT_EQ(dst.Get(0, 1, &pal), kD);
    const int n = p.dst->depth / 8;
    // The skipped pixel keeps the 0x5A fill.
    EXPECT_EQ(0, memcmp(dst.At(1, 1), before.data() + (dst.At(1, 1) - dst.bytes.data()), n));
  }
}

TEST_F(BlitTest, PairClipperCases) {
  // A 10x10 source and a 5x5 destination, both given as inclusive rectangles.
  const CRect src(0, 0, 9, 9), dst(0, 0, 4, 4);
  // Each row gives the source corner and size, the destination corner, the expected result and the
  // clipped values. For example, a 3x3 copy to x -1 loses one column: source x goes 0 to 1, width
  // 3 to 2, destination x -1 to 0.
  struct Case {
    int sx, sy, w, h, dx, dy;
    int ok;
    int esx, esy, ew, eh, edx, edy;
  } cases[] = {
      {0, 0, 3, 3, -1, 0, 1, 1, 0, 2, 3, 0, 0},   // left of the destination: source moves right
      {0, 0, 3, 3, 0, -2, 1, 0, 2, 3, 1, 0, 0},   // above the destination
      {0, 0, 10, 10, 2, 3, 1, 0, 0, 3, 2, 2, 3},  // cut at the destination's right and bottom
      {-2, 0, 4, 1, 0, 0, 1, 0, 0, 2, 1, 2, 0},   // left of the source: destination moves right
      {10, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // wholly right of the source
      {0, 0, 3, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0},    // wholly right of the destination
      {0, 0, -2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // negative width
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // zero height
      {0, 0, 0x7FFFFFFF, 2, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0, 0, 0},  // no wrap-around
  };
  for (const Case& c : cases) {
    // xClipBltPair rewrites these in place.
    int sx = c.sx, sy = c.sy, w = c.w, h = c.h, dx = c.dx, dy = c.dy;
    SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " -> "
                                    << c.dx << "," << c.dy);
    ASSERT_EQ(xClipBltPair(sx, sy, w, h, &src, dx, dy, &dst), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(sx, c.esx);
    EXPECT_EQ(sy, c.esy);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
    EXPECT_EQ(dx, c.edx);
    EXPECT_EQ(dy, c.edy);
  }
}

TEST_F(BlitTest, NothingRemainingWritesNothing) {
  Buffer src = Picture(kBGR);
  Buffer dst(k565, 3, 2, &pal, 0x5A);
  const std::vector<XUBYTE> before = dst.bytes;
  // Source x 3 is past the 3-wide source, destination x -3 puts every column left of the target,
  // and a width of -1 is empty; each call returns 0.
  EXPECT_EQ(xBlt(dst.blt, 0, 0, src.blt, 3, 0, 3, 2, 0, 0), 0);
  EXPECT_EQ(xBlt(dst.blt, -3, 0, src.blt, 0, 0, 3, 2, 0, 0), 0);
  EXPECT_EQ(xBlt(dst.blt, 0, 0, src.blt, 0, 0, -1, 2, 0, 0), 0);
  EXPECT_EQ(dst.bytes, before);
}

TEST_F(BlitTest, DiffusionCarriesEachChannelsErrorAlongTheRow) {
  const int w = 37, h = 5;
  Buffer src(kBGR, w, h, nullptr, 0);
  std::mt19937 rng(7);
  for (auto& b : src.bytes) b = static_cast<XUBYTE>(rng());
  Buffer dst(k565, w, h, nullptr, 0);
  // The last argument 1 turns on the carried-error packing that the loops below recompute.
  ASSERT_EQ(xBlt(dst.blt, 0, 0, src.blt, 0, 0, w, h, 0, 1), 1);
  // The rule: v = min(255, byte + carried error); the error is v less its packed value widened.
  for (int y = 0; y < h; y++) {
    // The error restarts at zero on each row.
    int err[3] = {0, 0, 0};
    for (int x = 0; x < w; x++) {
      const XUBYTE* s = src.At(x, y);
      const int bytes[3] = {s[2], s[1], s[0]};  // red shift 0 is the third byte
      int word = 0;
      for (int c = 0; c < 3; c++) {
        const int loss = 8 - k565.bits[c];
        const int v = std::min(255, bytes[c] + err[c]);
        // For example, a red byte of 203 packs to 25, which widens to 200 and leaves 3 to add to
        // the next red.
        err[c] = v - ((v >> loss) << loss);
        word |= (v >> loss) << k565.shifts[c];
      }
      ASSERT_EQ(dst.At(x, y)[0] | dst.At(x, y)[1] << 8, word) << x << "," << y;
    }
  }
  // Without param the same picture packs plainly.
  Buffer plain(k565, w, h, nullptr, 0);
  xBlt(plain.blt, 0, 0, src.blt, 0, 0, w, h, 0, 0);
  // With random bytes, the carried error changes at least one word.
  EXPECT_NE(plain.bytes, dst.bytes);
}

TEST_F(BlitTest, PackingMatchesSDLConvertPixels) {
  // Every value of each channel, in several combinations.
  const int w = 256, h = 4;
  Buffer src(kBGR, w, h, nullptr, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      XUBYTE* p = src.At(x, y);
      // The multipliers 1, 3, 5 and 7 are odd, so each row runs blue through all 256 values, as
      // the green and red formulas also do.
      p[0] = static_cast<XUBYTE>(x * (2 * y + 1));  // blue
      p[1] = static_cast<XUBYTE>(255 - x + 64 * y);
      p[2] = static_cast<XUBYTE>(x + 85 * y);
    }
  struct {
    const Fmt* fmt;
    Uint32 sdl;
  } targets[] = {{&k555, SDL_PIXELFORMAT_RGB555}, {&k565, SDL_PIXELFORMAT_RGB565}};
  for (auto& t : targets) {
    SCOPED_TRACE(t.fmt->name);
    Buffer ours(*t.fmt, w, h, nullptr, 0);
    ASSERT_EQ(xBlt(ours.blt, 0, 0, src.blt, 0, 0, w, h, 0, 0), 1);
    std::vector<XUBYTE> peer(ours.bytes.size(), 0);
    // SDL's BGR24 keeps blue, green, red in memory order, matching kBGR, and writes with the same
    // padded pitch, so whole buffers compare.
    ASSERT_EQ(SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_BGR24, src.bytes.data(), src.pitch, t.sdl,
                                peer.data(), ours.pitch),
              0)
        << SDL_GetError();
    EXPECT_EQ(ours.bytes, peer);
  }
}

TEST_F(BlitTest, KeyedRowsOfEveryWidthMatchSDLBlitSurface) {
  // The keyed 16-bit copy works in blocks of sixteen (where the processor has AVX2), eight and
  // four pixels and then one by one: every width up to three of the widest blocks, from an odd
  // column, against SDL's colour-keyed blit.
  const int w = 51, h = 3;
  std::mt19937 rng(41);
  Buffer src(k555, w, h, nullptr, 0);
  for (int i = 0; i < w * h; i++) {
    // About a third of the pixels take the key value; the rest are random 15-bit values.
    const XUWORD v = rng() % 3 == 0 ? 0x1234 : static_cast<XUWORD>(rng() & 0x7FFF);
    memcpy(src.At(i % w, i / w), &v, 2);
  }
  const XUWORD key = 0x1234;
  // The top-left pixel holds the key, which xBlt with flags 1 treats as the colour to skip.
  memcpy(src.bytes.data(), &key, 2);
  Buffer start(k555, w, h, nullptr, 0);
  for (auto& b : start.bytes) b = static_cast<XUBYTE>(rng());
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.bytes.data(), w, h, 16, src.pitch,
                                                         SDL_PIXELFORMAT_RGB555);
  ASSERT_NE(from, nullptr) << SDL_GetError();
  // SDL is given the same key.
  SDL_SetColorKey(from, SDL_TRUE, key);
  // Widths 1 to 50, always starting from source column 1.
  for (int width = 1; width + 1 <= w; width++) {
    SCOPED_TRACE(width);
    // Each copy's blt still points at start, so ours and marked are repointed; peer is reached
    // only through SDL, which is given its own pointer.
    Buffer ours = start, peer = start, marked = start;
    ours.blt.pixels = ours.bytes.data();
    ours.blt.bounds = &ours.bounds;
    marked.blt.pixels = marked.bytes.data();
    marked.blt.bounds = &marked.bounds;
    ASSERT_EQ(xBlt(ours.blt, 0, 0, src.blt, 1, 0, width, h, 1, 0), 1);
    // Marked: the same pixels, and a mark on each pixel not of the key, block by block.
    std::vector<XUBYTE> marks(static_cast<size_t>(w) * h, 0);
    // The mark stride is the full width, so pixel (x,y) marks index y*w + x.
    const TBltMark mark{marks.data(), w};
    ASSERT_EQ(xBlt(marked.blt, 0, 0, src.blt, 1, 0, width, h, 1, 0, &mark), 1);
    EXPECT_EQ(marked.bytes, ours.bytes);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        XUWORD v = 0;
        // Destination x comes from source x + 1; for the last column the index falls back to 0
        // only to stay in bounds, since no copy reaches that column.
        memcpy(&v, src.At(x + 1 < w ? x + 1 : 0, y), 2);
        EXPECT_EQ(marks[y * w + x], x < width && v != key ? 1 : 0) << x << "," << y;
      }
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(peer.bytes.data(), w, h, 16, peer.pitch,
                                                         SDL_PIXELFORMAT_RGB555);
    // The source rectangle starts at column 1 and is placed at 0, as in xBlt.
    SDL_Rect part = {1, 0, width, h}, at = {0, 0, width, h};
    ASSERT_EQ(SDL_BlitSurface(from, &part, to, &at), 0) << SDL_GetError();
    SDL_FreeSurface(to);
    // Whole buffers are compared, including the columns the copy leaves alone.
    EXPECT_EQ(ours.bytes, peer.bytes);
  }
  SDL_FreeSurface(from);
}
