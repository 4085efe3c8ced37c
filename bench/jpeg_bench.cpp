// JPEG decoding beside libjpeg-turbo (its portable C paths): one 800x600 4:2:0 picture of
// quality 90, decoded from the same cached file into blue-first 24-bit pixels.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corvex/testing.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Gradients, edges and noise, compressed once by the peer at its default 4:2:0 sampling.
const std::string& PicturePath() {
  // The lambda runs once, at the first call from either benchmark; later calls return the same
  // name, and the file stays until exit.
  static const std::string path = [] {
    // The peer reads this once, at its first use; SIMD would make it another decoder.
    setenv("JSIMD_FORCENONE", "1", 1);
    std::vector<JSAMPLE> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    XULONG seed = 7;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        // Noise is drawn for every pixel, but only pixels with x > 400 mix its high bits into
        // blue, so the left half stays smooth and the right half noisy.
        seed = seed * 1103515245u + 12345u;
        JSAMPLE* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        p[0] = static_cast<JSAMPLE>(x * 255 / kWidth);
        // Squares of 16 pixels alternate between 40 and 200: at x = 16, y = 0 the sum is 1, so the
        // pixel gets 200.
        p[1] = static_cast<JSAMPLE>(((x / 16 + y / 16) & 1) ? 200 : 40);
        // The ^ binds after the division, so the vertical ramp 0..254 is what gets XORed with the
        // noise.
        p[2] = static_cast<JSAMPLE>(y * 255 / kHeight ^ (x > 400 ? (seed >> 26) : 0));
      }
    std::string name = "/tmp/corvex-bench-XXXXXX.jpg";
    // mkstemps fills the six X's in place and keeps the 4-character .jpg suffix; without a file
    // there is nothing to benchmark, hence abort.
    const int fd = mkstemps(name.data(), 4);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) abort();
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after it; quality 90 then replaces
    // the default tables.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * kWidth * 3];
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(out);
    // Registered only once the file is written; inside the handler, PicturePath returns the
    // finished static.
    atexit([] { remove(PicturePath().c_str()); });
    return name;
  }();
  return path;
}

void JpegOurs(benchmark::State& state) {
  const std::string& path = PicturePath();
  CGlobalsScope globals;
  CJPGPic type;
  CBitmap bm;
  for (auto _ : state) {
    if (!type.Load(path.c_str(), &bm, nullptr)) state.SkipWithError(type.GetError());
    benchmark::DoNotOptimize(bm.pixels);
  }
}

void JpegTurbo(benchmark::State& state) {
  const std::string& path = PicturePath();
  for (auto _ : state) {
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) state.SkipWithError("cannot open the picture");
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, in);
    jpeg_read_header(&d, TRUE);
    // These output options must be set between jpeg_read_header and jpeg_start_decompress.
    d.dct_method = JDCT_ISLOW;
    d.do_fancy_upsampling = FALSE;
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    // Rows are padded to 4 bytes: 800 * 3 = 2400 stays 2400, while a width of 801 would give 2403,
    // rounded up to 2404.
    const size_t stride = (static_cast<size_t>(d.output_width) * 3 + 3) & ~size_t{3};
    std::vector<JSAMPLE> pixels(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = &pixels[stride * d.output_scanline];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    fclose(in);
    benchmark::DoNotOptimize(pixels.data());
  }
}

}  // namespace

BENCHMARK(JpegOurs)->Name("JpegDecode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(JpegTurbo)->Name("JpegDecode/libjpeg-turbo")->Unit(benchmark::kMillisecond);
