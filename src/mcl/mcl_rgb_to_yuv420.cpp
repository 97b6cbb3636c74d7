#include "mcl/mcl_rgb_to_yuv420.h"

#include <algorithm>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kvm::mcl {

namespace {

// Fixed-point weights with 15 fraction bits: they fit the 16-bit lanes of
// a multiply-add, and every sum stays below 2^31.
constexpr int kShift = 15;
constexpr int fixed(double x) { return int(x * (1 << kShift) + (x < 0 ? -0.5 : 0.5)); }

// BT.601 luma weights, scaled from 0..255 to the 219 levels of video range;
// the colour differences to its 224 levels.
constexpr double kYScale = 219.0 / 255.0;
constexpr double kCScale = 224.0 / 255.0;
constexpr int kYR = fixed(0.299 * kYScale), kYG = fixed(0.587 * kYScale), kYB = fixed(0.114 * kYScale);
constexpr int kUR = fixed(-0.168736 * kCScale), kUG = fixed(-0.331264 * kCScale), kUB = fixed(0.5 * kCScale);
constexpr int kVR = fixed(0.5 * kCScale), kVG = fixed(-0.418688 * kCScale), kVB = fixed(-0.081312 * kCScale);

constexpr int kYOffset = (16 << kShift) + (1 << (kShift - 1));
// A colour sample sums 16 pixels (a pair across, rows weighted 1, 3, 3, 1).
constexpr int kCShift = kShift + 4;
// swscale's colour samples of photographs come out about a tenth of a level
// below the exact value (its intermediate steps truncate); rounding up from
// 0.58 rather than 0.5 keeps ours level with them, so frames keep their look.
constexpr int kCOffset = (128 << kCShift) + (1 << kCShift) * 5 / 12;

inline uint8_t lumaOf(const uint8_t* p) { return uint8_t((kYR * p[2] + kYG * p[1] + kYB * p[0] + kYOffset) >> kShift); }

// Colour of the pixel pair at column x of the four rows (x + 1 is the pair's
// right pixel, or x itself at an odd last column).
void chromaAt(const uint8_t* const rows[4], int x, int x1, uint8_t* u, uint8_t* v) {
    static constexpr int weight[4] = {1, 3, 3, 1};
    int b = 0, g = 0, r = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t* p = rows[k] + 4 * x;
        const uint8_t* q = rows[k] + 4 * x1;
        b += weight[k] * (p[0] + q[0]);
        g += weight[k] * (p[1] + q[1]);
        r += weight[k] * (p[2] + q[2]);
    }
    *u = uint8_t((kUR * r + kUG * g + kUB * b + kCOffset) >> kCShift);
    *v = uint8_t((kVR * r + kVG * g + kVB * b + kCOffset) >> kCShift);
}

#ifdef __SSE2__

// Sums the two halves of each pixel's multiply-add (blue and green, red and
// nothing) of two vectors: four pixels' 32-bit results.
inline __m128i pairSums(__m128i m, __m128i n) {
    const __m128 a = _mm_castsi128_ps(m), b = _mm_castsi128_ps(n);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Luma of four pixels, as 32-bit lanes.
inline __m128i luma4(__m128i pixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_setr_epi16(kYB, kYG, kYR, 0, kYB, kYG, kYR, 0);
    const __m128i sums = pairSums(_mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), w),
                                  _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), w));
    return _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kYOffset)), kShift);
}

// Eight luma samples of eight pixels.
inline void luma8(const uint8_t* p, uint8_t* out) {
    const __m128i lo = luma4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m128i hi = luma4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    const __m128i y16 = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(y16, y16));
}

// Sixteen-bit pair sums of eight pixels: pairs 0 and 1 in the first vector,
// 2 and 3 in the second, each as blue, green, red, x.
inline void pairs8(const uint8_t* p, __m128i* first, __m128i* second) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i a0 = _mm_unpacklo_epi8(a, zero), a1 = _mm_unpackhi_epi8(a, zero);
    const __m128i b0 = _mm_unpacklo_epi8(b, zero), b1 = _mm_unpackhi_epi8(b, zero);
    *first = _mm_add_epi16(_mm_unpacklo_epi64(a0, a1), _mm_unpackhi_epi64(a0, a1));
    *second = _mm_add_epi16(_mm_unpacklo_epi64(b0, b1), _mm_unpackhi_epi64(b0, b1));
}

// Four colour samples (U and V) from eight pixels of the four rows.
inline void chroma8(const uint8_t* const rows[4], int x, uint8_t* u, uint8_t* v) {
    __m128i f[4], s[4];
    for (int k = 0; k < 4; ++k) pairs8(rows[k] + 4 * x, &f[k], &s[k]);
    // 1, 3, 3, 1: at most 8 * 510, well inside 16 bits.
    const __m128i fm = _mm_add_epi16(f[1], f[2]), sm = _mm_add_epi16(s[1], s[2]);
    const __m128i ft = _mm_add_epi16(_mm_add_epi16(f[0], f[3]), _mm_add_epi16(fm, _mm_add_epi16(fm, fm)));
    const __m128i st = _mm_add_epi16(_mm_add_epi16(s[0], s[3]), _mm_add_epi16(sm, _mm_add_epi16(sm, sm)));
    const __m128i wu = _mm_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
    const __m128i wv = _mm_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
    const __m128i offset = _mm_set1_epi32(kCOffset);
    const __m128i u4 =
        _mm_srai_epi32(_mm_add_epi32(pairSums(_mm_madd_epi16(ft, wu), _mm_madd_epi16(st, wu)), offset), kCShift);
    const __m128i v4 =
        _mm_srai_epi32(_mm_add_epi32(pairSums(_mm_madd_epi16(ft, wv), _mm_madd_epi16(st, wv)), offset), kCShift);
    const __m128i uv16 = _mm_packs_epi32(u4, v4);
    const __m128i uv8 = _mm_packus_epi16(uv16, uv16);
    const int both[2] = {_mm_cvtsi128_si32(uv8), _mm_cvtsi128_si32(_mm_srli_si128(uv8, 4))};
    std::copy_n(reinterpret_cast<const uint8_t*>(&both[0]), 4, u);
    std::copy_n(reinterpret_cast<const uint8_t*>(&both[1]), 4, v);
}

constexpr int kVectorPixels = 8;
#else
constexpr int kVectorPixels = 0;
#endif

}  // namespace

void rgb32ToYuv420p(const uint8_t* rgb, int rgbStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                    int uStride, uint8_t* v, int vStride) {
    if (width <= 0 || height <= 0) return;
    const int chromaH = (height + 1) / 2;
    const int vectorEnd = kVectorPixels ? width / kVectorPixels * kVectorPixels : 0;
    auto row = [&](int r) { return rgb + ptrdiff_t(std::clamp(r, 0, height - 1)) * rgbStride; };
    // One colour row at a time, with the luma of the two rows it covers
    // while their pixels are in the cache.
    for (int j = 0; j < chromaH; ++j) {
        const uint8_t* const rows[4] = {row(2 * j - 1), row(2 * j), row(2 * j + 1), row(2 * j + 2)};
        const int lumaRows = std::min(2, height - 2 * j);
        uint8_t* uRow = u + ptrdiff_t(j) * uStride;
        uint8_t* vRow = v + ptrdiff_t(j) * vStride;
        int x = 0;
#ifdef __SSE2__
        for (; x < vectorEnd; x += kVectorPixels) {
            for (int k = 0; k < lumaRows; ++k) luma8(rows[1 + k] + 4 * x, y + ptrdiff_t(2 * j + k) * yStride + x);
            chroma8(rows, x, uRow + x / 2, vRow + x / 2);
        }
#endif
        for (int k = 0; k < lumaRows; ++k)
            for (int lx = x; lx < width; ++lx) y[ptrdiff_t(2 * j + k) * yStride + lx] = lumaOf(rows[1 + k] + 4 * lx);
        for (; x < width; x += 2) chromaAt(rows, x, std::min(x + 1, width - 1), uRow + x / 2, vRow + x / 2);
    }
}

}  // namespace kvm::mcl
