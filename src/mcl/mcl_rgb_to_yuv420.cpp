#include "mcl/mcl_rgb_to_yuv420.h"

#include <algorithm>
#include <cstddef>

#ifdef __SSE2__
#include <immintrin.h>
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

// Pixels from x on, eight at a time, as far as whole groups of eight go;
// returns where it stopped.
int sse2Span(const uint8_t* const rows[4], int lumaRows, int x, int width, uint8_t* y0, uint8_t* y1, uint8_t* u,
             uint8_t* v) {
    for (; x + 8 <= width; x += 8) {
        luma8(rows[1] + 4 * x, y0 + x);
        if (lumaRows > 1) luma8(rows[2] + 4 * x, y1 + x);
        chroma8(rows, x, u + x / 2, v + x / 2);
    }
    return x;
}

// The same with 256-bit vectors: twice the pixels per instruction. The
// lanes work as two 128-bit halves, so results come out interleaved by
// halves and are put in order before they are stored.
#define KVM_AVX2 __attribute__((target("avx2")))

KVM_AVX2 inline __m256i pairSums256(__m256i m, __m256i n) {
    const __m256 a = _mm256_castsi256_ps(m), b = _mm256_castsi256_ps(n);
    return _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Luma of eight pixels as 32-bit lanes, in order.
KVM_AVX2 inline __m256i luma8x32(__m256i pixels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = _mm256_setr_epi16(kYB, kYG, kYR, 0, kYB, kYG, kYR, 0, kYB, kYG, kYR, 0, kYB, kYG, kYR, 0);
    const __m256i sums = pairSums256(_mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), w),
                                     _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), w));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(kYOffset)), kShift);
}

KVM_AVX2 inline void luma16(const uint8_t* p, uint8_t* out) {
    const __m256i lo = luma8x32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const __m256i hi = luma8x32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
    // Per half: 0-3 8-11 | 4-7 12-15; the 64-bit permute puts them in order.
    const __m256i y16 = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i y8 = _mm_packus_epi16(_mm256_castsi256_si128(y16), _mm256_extracti128_si256(y16, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), y8);
}

// Sixteen-bit pair sums of eight pixels: per half, two pairs.
KVM_AVX2 inline __m256i pairs8x16(const uint8_t* p) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i a0 = _mm256_unpacklo_epi8(a, zero), a1 = _mm256_unpackhi_epi8(a, zero);
    return _mm256_add_epi16(_mm256_unpacklo_epi64(a0, a1), _mm256_unpackhi_epi64(a0, a1));
}

// Eight colour samples (U and V) from sixteen pixels of the four rows.
KVM_AVX2 inline void chroma16(const uint8_t* const rows[4], int x, uint8_t* u, uint8_t* v) {
    __m256i f[4], s[4];
    for (int k = 0; k < 4; ++k) {
        f[k] = pairs8x16(rows[k] + 4 * x);
        s[k] = pairs8x16(rows[k] + 4 * x + 32);
    }
    const __m256i fm = _mm256_add_epi16(f[1], f[2]), sm = _mm256_add_epi16(s[1], s[2]);
    const __m256i ft = _mm256_add_epi16(_mm256_add_epi16(f[0], f[3]), _mm256_add_epi16(fm, _mm256_add_epi16(fm, fm)));
    const __m256i st = _mm256_add_epi16(_mm256_add_epi16(s[0], s[3]), _mm256_add_epi16(sm, _mm256_add_epi16(sm, sm)));
    const __m256i wu = _mm256_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
    const __m256i wv = _mm256_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
    const __m256i offset = _mm256_set1_epi32(kCOffset);
    // Samples per half: 0 1 4 5 | 2 3 6 7.
    const __m256i u8 = _mm256_srai_epi32(
        _mm256_add_epi32(pairSums256(_mm256_madd_epi16(ft, wu), _mm256_madd_epi16(st, wu)), offset), kCShift);
    const __m256i v8 = _mm256_srai_epi32(
        _mm256_add_epi32(pairSums256(_mm256_madd_epi16(ft, wv), _mm256_madd_epi16(st, wv)), offset), kCShift);
    const __m256i uv16 = _mm256_packs_epi32(u8, v8);  // U0 U1 U4 U5 V0 V1 V4 V5 | U2 U3 U6 U7 V2 V3 V6 V7
    const __m128i uv8 = _mm_packus_epi16(_mm256_castsi256_si128(uv16), _mm256_extracti128_si256(uv16, 1));
    const __m128i order = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m128i uv = _mm_shuffle_epi8(uv8, order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u), uv);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_srli_si128(uv, 8));
}

KVM_AVX2 int avx2Span(const uint8_t* const rows[4], int lumaRows, int x, int width, uint8_t* y0, uint8_t* y1,
                      uint8_t* u, uint8_t* v) {
    for (; x + 16 <= width; x += 16) {
        luma16(rows[1] + 4 * x, y0 + x);
        if (lumaRows > 1) luma16(rows[2] + 4 * x, y1 + x);
        chroma16(rows, x, u + x / 2, v + x / 2);
    }
    return x;
}
#endif

}  // namespace

RgbToYuvCode bestRgbToYuvCode() {
#ifdef __SSE2__
    static const RgbToYuvCode best = __builtin_cpu_supports("avx2") ? RgbToYuvCode::Avx2 : RgbToYuvCode::Sse2;
    return best;
#else
    return RgbToYuvCode::Plain;
#endif
}

void rgb32ToYuv420p(const uint8_t* rgb, int rgbStride, int width, int height, uint8_t* y, int yStride, uint8_t* u,
                    int uStride, uint8_t* v, int vStride, RgbToYuvCode code) {
    if (width <= 0 || height <= 0) return;
    if (code > bestRgbToYuvCode()) code = bestRgbToYuvCode();
    const int chromaH = (height + 1) / 2;
    auto row = [&](int r) { return rgb + ptrdiff_t(std::clamp(r, 0, height - 1)) * rgbStride; };
    // One colour row at a time, with the luma of the two rows it covers
    // while their pixels are in the cache.
    for (int j = 0; j < chromaH; ++j) {
        const uint8_t* const rows[4] = {row(2 * j - 1), row(2 * j), row(2 * j + 1), row(2 * j + 2)};
        const int lumaRows = std::min(2, height - 2 * j);
        uint8_t* y0 = y + ptrdiff_t(2 * j) * yStride;
        uint8_t* y1 = lumaRows > 1 ? y0 + yStride : y0;
        uint8_t* uRow = u + ptrdiff_t(j) * uStride;
        uint8_t* vRow = v + ptrdiff_t(j) * vStride;
        int x = 0;
#ifdef __SSE2__
        if (code == RgbToYuvCode::Avx2) x = avx2Span(rows, lumaRows, x, width, y0, y1, uRow, vRow);
        if (code != RgbToYuvCode::Plain) x = sse2Span(rows, lumaRows, x, width, y0, y1, uRow, vRow);
#endif
        for (int k = 0; k < lumaRows; ++k)
            for (int lx = x; lx < width; ++lx) (k ? y1 : y0)[lx] = lumaOf(rows[1 + k] + 4 * lx);
        for (; x < width; x += 2) chromaAt(rows, x, std::min(x + 1, width - 1), uRow + x / 2, vRow + x / 2);
    }
}

}  // namespace kvm::mcl
