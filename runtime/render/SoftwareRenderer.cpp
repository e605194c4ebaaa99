#include "runtime/render/SoftwareRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is chosen at run time, so one build serves every x86-64 machine.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define URNO_RENDER_AVX2 1
#include <immintrin.h>
#else
#define URNO_RENDER_AVX2 0
#endif

namespace rt {

namespace {

// Colour multipliers as fixed point, 256 = 1.0.
struct Mul {
    uint32_t r = 256, g = 256, b = 256, a = 256;
    bool identity() const { return r == 256 && g == 256 && b == 256 && a == 256; }
};

uint32_t toFixed(float f) {
    if (!(f > 0)) return 0;  // also NaN
    if (f >= 1) return 256;
    return static_cast<uint32_t>(std::lround(f * 256.0f));
}

// Exact round(x / 255) for 0 <= x <= 255 * 255.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t mulChannel(uint32_t c, uint32_t m) {
    return (c * m + 128) >> 8;
}

inline uint32_t applyMul(uint32_t p, const Mul& m) {
    return mulChannel(p >> 24, m.a) << 24 | mulChannel((p >> 16) & 255, m.r) << 16 |
           mulChannel((p >> 8) & 255, m.g) << 8 | mulChannel(p & 255, m.b);
}

// Source over an opaque destination: the result stays opaque.
inline uint32_t overOpaque(uint32_t s, uint32_t d) {
    uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    uint32_t inv = 255 - sa;
    uint32_t r = div255(((s >> 16) & 255) * sa + ((d >> 16) & 255) * inv);
    uint32_t g = div255(((s >> 8) & 255) * sa + ((d >> 8) & 255) * inv);
    uint32_t b = div255((s & 255) * sa + (d & 255) * inv);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// 65536 / a, rounded: turns the straight-alpha division into a multiply.
const std::array<uint32_t, 256>& reciprocals() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t a = 1; a < 256; ++a) t[a] = (65536u + a / 2) / a;
        return t;
    }();
    return table;
}

// Straight-alpha source over a destination that may itself be translucent.
inline uint32_t overGeneral(uint32_t s, uint32_t d, const std::array<uint32_t, 256>& recip) {
    uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    uint32_t dw = div255((d >> 24) * (255 - sa));
    uint32_t oa = sa + dw;
    if (oa == 0) return 0;
    uint32_t k = recip[oa];
    auto ch = [&](int shift) {
        uint32_t x = ((s >> shift) & 255) * sa + ((d >> shift) & 255) * dw;
        uint32_t v = (x * k + 32768u) >> 16;
        return std::min<uint32_t>(v, 255);
    };
    return oa << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Which target pixels along one axis a quad covers, and how they map back to
// source pixels: source index of target pixel i is floor(base + i * step).
struct Axis {
    int begin = 0, end = 0;  // covered target pixels [begin, end)
    int s = 0, size = 0;     // source range [s, s + size)
    double base = 0, step = 0;

    int source(int i) const {
        double u = base + i * step;
        int v = u < s ? s : static_cast<int>(u);
        return std::min(v, s + size - 1);
    }
};

// Only target pixels in [lo, hi) are covered (the target, or a clip inside it).
bool mapAxis(double d, double dsize, int s, int ssize, int pageSize, int lo0, int hi0, Axis& out) {
    if (ssize <= 0 || !std::isfinite(d) || !std::isfinite(dsize) || dsize == 0) return false;
    // Keep the source inside the page; shrink the destination to match.
    int lo = std::max(s, 0);
    int hi = static_cast<int>(std::min<int64_t>(int64_t{s} + ssize, pageSize));
    if (lo >= hi) return false;
    if (lo != s || hi != int64_t{s} + ssize) {
        double scale = dsize / ssize;
        d += (lo - s) * scale;
        dsize = (hi - lo) * scale;
        s = lo;
        ssize = hi - lo;
    }
    double e0 = std::min(d, d + dsize), e1 = std::max(d, d + dsize);
    double b = std::max(std::ceil(e0 - 0.5), static_cast<double>(lo0));
    double e = std::min(std::ceil(e1 - 0.5), static_cast<double>(hi0));
    if (!(b < e)) return false;
    out.begin = static_cast<int>(b);
    out.end = static_cast<int>(e);
    out.s = s;
    out.size = ssize;
    out.step = ssize / dsize;
    out.base = s + (0.5 - d) * out.step;
    return true;
}

// One quad's worth of work for the row loops: which target pixels, and
// where each takes its source from. A row's source pixels are either
// contiguous (1:1 horizontally, from c0) or picked through the column table
// (scaled or mirrored), in the blend loop itself, straight into registers.
struct Job {
    uint32_t* dst = nullptr;           // the first covered target pixel
    size_t stride = 0;                 // target width
    int n = 0;                         // covered columns
    int y0 = 0, y1 = 0;                // covered target rows [y0, y1)
    const uint32_t* src = nullptr;     // the page
    size_t pitch = 0;                  // page width
    const int* cols = nullptr;         // source column per covered column, padded to a multiple of 8
    int c0 = 0;                        // first source column when contiguous
    int colMax = 0;                    // largest entry of cols
    bool nearColumns = false;          // neighbouring cols differ by at most 1 (not shrinking)
    const uint32_t* srcEnd = nullptr;  // one past the page's last pixel
    Axis ay;
    Mul m;

    const uint32_t* sourceRow(int y) const {
        return src + static_cast<size_t>(ay.source(y)) * pitch + (cols ? 0 : static_cast<size_t>(c0));
    }
    uint32_t* targetRow(int y) const { return dst + static_cast<size_t>(y - y0) * stride; }
};

template <bool WithMul, bool Indexed>
inline void blendTail(uint32_t* d, const uint32_t* s, const int* c, int i, int n, const Mul& m) {
    for (; i < n; ++i) {
        uint32_t p = Indexed ? s[c[i]] : s[i];
        if constexpr (WithMul) p = applyMul(p, m);
        d[i] = overOpaque(p, d[i]);
    }
}

#if defined(__SSE2__)
// The hot loop: rows of source pixels over opaque rows of the target, four
// pixels at a time in 16-bit lanes. Without multipliers, blocks that are
// wholly opaque or wholly clear are stored or skipped whole.
template <bool WithMul, bool Indexed>
void blendJobSse2(const Job& job) {
    const Mul& m = job.m;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i mulv = _mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                                       static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                                       static_cast<short>(m.g), static_cast<short>(m.b));
    const int* c = job.cols;
    const int n = job.n;
    for (int y = job.y0; y < job.y1; ++y) {
        const uint32_t* s = job.sourceRow(y);
        uint32_t* d = job.targetRow(y);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128i src;
            if constexpr (Indexed)
                src = _mm_setr_epi32(static_cast<int>(s[c[i]]), static_cast<int>(s[c[i + 1]]),
                                     static_cast<int>(s[c[i + 2]]), static_cast<int>(s[c[i + 3]]));
            else
                src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if constexpr (!WithMul) {
                __m128i a = _mm_and_si128(src, alphaMask);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaMask)) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);
                    continue;
                }
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
            }
            __m128i sLo = _mm_unpacklo_epi8(src, zero);
            __m128i sHi = _mm_unpackhi_epi8(src, zero);
            if constexpr (WithMul) {
                sLo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sLo, mulv), c128), 8);
                sHi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sHi, mulv), c128), 8);
            }
            __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xFF), 0xFF);
            __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xFF), 0xFF);
            __m128i tLo = _mm_add_epi16(_mm_mullo_epi16(sLo, aLo),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_sub_epi16(c255, aLo)));
            __m128i tHi = _mm_add_epi16(_mm_mullo_epi16(sHi, aHi),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_sub_epi16(c255, aHi)));
            tLo = _mm_add_epi16(tLo, c128);
            tHi = _mm_add_epi16(tHi, c128);
            tLo = _mm_srli_epi16(_mm_add_epi16(tLo, _mm_srli_epi16(tLo, 8)), 8);
            tHi = _mm_srli_epi16(_mm_add_epi16(tHi, _mm_srli_epi16(tHi, 8)), 8);
            __m128i out = _mm_or_si128(_mm_packus_epi16(tLo, tHi), alphaMask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
        blendTail<WithMul, Indexed>(d, s, c, i, n, m);
    }
}
#endif

template <bool WithMul, bool Indexed>
void blendJobScalar(const Job& job) {
    for (int y = job.y0; y < job.y1; ++y)
        blendTail<WithMul, Indexed>(job.targetRow(y), job.sourceRow(y), job.cols, 0, job.n, job.m);
}

#if URNO_RENDER_AVX2
#define URNO_AVX2 __attribute__((target("avx2")))

// Eight pixels of source over eight opaque target pixels.
template <bool WithMul>
URNO_AVX2 inline __m256i over8(__m256i src, __m256i dst, __m256i mulv) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i c128 = _mm256_set1_epi16(128);
    __m256i sLo = _mm256_unpacklo_epi8(src, zero);
    __m256i sHi = _mm256_unpackhi_epi8(src, zero);
    if constexpr (WithMul) {
        sLo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sLo, mulv), c128), 8);
        sHi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sHi, mulv), c128), 8);
    }
    __m256i aLo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sLo, 0xFF), 0xFF);
    __m256i aHi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sHi, 0xFF), 0xFF);
    __m256i tLo = _mm256_add_epi16(_mm256_mullo_epi16(sLo, aLo),
                                   _mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_sub_epi16(c255, aLo)));
    __m256i tHi = _mm256_add_epi16(_mm256_mullo_epi16(sHi, aHi),
                                   _mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_sub_epi16(c255, aHi)));
    tLo = _mm256_add_epi16(tLo, c128);
    tHi = _mm256_add_epi16(tHi, c128);
    tLo = _mm256_srli_epi16(_mm256_add_epi16(tLo, _mm256_srli_epi16(tLo, 8)), 8);
    tHi = _mm256_srli_epi16(_mm256_add_epi16(tHi, _mm256_srli_epi16(tHi, 8)), 8);
    return _mm256_or_si256(_mm256_packus_epi16(tLo, tHi), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// How a row's source pixels are fetched: read in place (1:1), picked one
// by one through the column table, or, when the quad does not shrink (eight
// target pixels then come from at most eight neighbouring source pixels),
// one load and a lane shuffle.
enum class Fetch { InPlace, Picked, Shuffled };

template <Fetch F>
URNO_AVX2 inline __m256i load8(const uint32_t* s, const int* c, int i) {
    if constexpr (F == Fetch::InPlace) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    } else if constexpr (F == Fetch::Picked) {
        return _mm256_setr_epi32(static_cast<int>(s[c[i]]), static_cast<int>(s[c[i + 1]]),
                                 static_cast<int>(s[c[i + 2]]), static_cast<int>(s[c[i + 3]]),
                                 static_cast<int>(s[c[i + 4]]), static_cast<int>(s[c[i + 5]]),
                                 static_cast<int>(s[c[i + 6]]), static_cast<int>(s[c[i + 7]]));
    } else {
        // The table runs one way (mirrored or not), so its least entry is at one end.
        int base = std::min(c[i], c[i + 7]);
        __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i));
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + base));
        return _mm256_permutevar8x32_epi32(v, _mm256_sub_epi32(idx, _mm256_set1_epi32(base)));
    }
}

template <bool WithMul, Fetch F>
URNO_AVX2 inline void rowAvx2(uint32_t* d, const uint32_t* s, const int* c, int n, __m256i tailMask, __m256i mulv) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const int full = n & ~7;
    for (int i = 0; i < full; i += 8) {
        __m256i src = load8<F>(s, c, i);
        if constexpr (!WithMul) {
            __m256i a = _mm256_and_si256(src, alphaMask);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alphaMask)) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src);
                continue;
            }
            if (_mm256_testz_si256(a, a)) continue;
        }
        __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), over8<WithMul>(src, dst, mulv));
    }
    if (full < n) {
        // Row ends go through masked loads and stores, not scalar code.
        int* dt = reinterpret_cast<int*>(d + full);
        __m256i src;
        if constexpr (F == Fetch::InPlace)
            src = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + full), tailMask);
        else
            src = load8<F>(s, c, full);  // the table is padded
        __m256i dst = _mm256_maskload_epi32(dt, tailMask);
        _mm256_maskstore_epi32(dt, tailMask, over8<WithMul>(src, dst, mulv));
    }
}

// Eight pixels at a time. The whole quad runs inside this one function:
// switching between SSE and AVX code on every row costs more than the
// blending.
template <bool WithMul, bool Indexed>
URNO_AVX2 void blendJobAvx2(const Job& job) {
    const Mul& m = job.m;
    const __m256i mulv = _mm256_set1_epi64x(static_cast<long long>(
        static_cast<uint64_t>(m.a) << 48 | static_cast<uint64_t>(m.r) << 32 | static_cast<uint64_t>(m.g) << 16 | m.b));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int n = job.n;
    const __m256i tailMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n & 7), lanes);
    for (int y = job.y0; y < job.y1; ++y) {
        const uint32_t* s = job.sourceRow(y);
        uint32_t* d = job.targetRow(y);
        if constexpr (!Indexed)
            rowAvx2<WithMul, Fetch::InPlace>(d, s, nullptr, n, tailMask, mulv);
        else if (job.nearColumns && s + job.colMax + 8 <= job.srcEnd)  // the wide load stays inside the page
            rowAvx2<WithMul, Fetch::Shuffled>(d, s, job.cols, n, tailMask, mulv);
        else
            rowAvx2<WithMul, Fetch::Picked>(d, s, job.cols, n, tailMask, mulv);
    }
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// Which loops this process's CPU runs; only tests and benchmarks pick another.
SoftwareRenderer::Simd simdChoice = SoftwareRenderer::Simd::Best;

using JobFn = void (*)(const Job&);
struct Kernels {
    JobFn fn[2][2];  // [with multipliers][indexed]
};

template <template <bool, bool> class K>
constexpr Kernels kernels() {
    return Kernels{{{K<false, false>::run, K<false, true>::run}, {K<true, false>::run, K<true, true>::run}}};
}
template <bool M, bool I>
struct ScalarK {
    static void run(const Job& j) { blendJobScalar<M, I>(j); }
};
#if defined(__SSE2__)
template <bool M, bool I>
struct Sse2K {
    static void run(const Job& j) { blendJobSse2<M, I>(j); }
};
#endif
#if URNO_RENDER_AVX2
template <bool M, bool I>
struct Avx2K {
    static void run(const Job& j) { blendJobAvx2<M, I>(j); }
};
#endif

void blendJobOpaque(const Job& job) {
    static const Kernels scalar = kernels<ScalarK>();
#if defined(__SSE2__)
    static const Kernels sse2 = kernels<Sse2K>();
#else
    static const Kernels& sse2 = scalar;
#endif
#if URNO_RENDER_AVX2
    static const Kernels avx2 = kernels<Avx2K>();
    static const Kernels& best = hasAvx2() ? avx2 : sse2;
#else
    static const Kernels& best = sse2;
#endif
    const Kernels& k = simdChoice == SoftwareRenderer::Simd::Scalar ? scalar
                       : simdChoice == SoftwareRenderer::Simd::Sse2 ? sse2
                                                                    : best;
    k.fn[job.m.identity() ? 0 : 1][job.cols ? 1 : 0](job);
}

void blendJobGeneral(const Job& job) {
    const auto& recip = reciprocals();
    const bool id = job.m.identity();
    for (int y = job.y0; y < job.y1; ++y) {
        const uint32_t* s = job.sourceRow(y);
        uint32_t* d = job.targetRow(y);
        for (int i = 0; i < job.n; ++i) {
            uint32_t p = job.cols ? s[job.cols[i]] : s[i];
            d[i] = overGeneral(id ? p : applyMul(p, job.m), d[i], recip);
        }
    }
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(int width, int height) : target_(width, height, 0) {
    resetClip();
}

void SoftwareRenderer::setClip(int x0, int y0, int x1, int y1) {
    clipX0_ = std::clamp(x0, 0, width());
    clipY0_ = std::clamp(y0, 0, height());
    clipX1_ = std::clamp(x1, clipX0_, width());
    clipY1_ = std::clamp(y1, clipY0_, height());
}

void SoftwareRenderer::resetClip() {
    setClip(0, 0, width(), height());
}

void SoftwareRenderer::drawRegion(const RenderList& list, int x0, int y0, int x1, int y1) {
    if (x0 <= 0 && y0 <= 0 && x1 >= width() && y1 >= height()) {
        draw(list);
        return;
    }
    setClip(x0, y0, x1, y1);
    uint32_t* px = target_.mutableData();
    const size_t W = static_cast<size_t>(width());
    for (int y = clipY0_; y < clipY1_; ++y)
        std::fill(px + static_cast<size_t>(y) * W + clipX0_, px + static_cast<size_t>(y) * W + clipX1_,
                  list.clearColor);
    // Blending keeps its fast path only while every pixel stays opaque.
    if ((list.clearColor >> 24) != 255) opaque_ = false;
    for (const DrawQuad& q : list.quads) {
        if (q.page)
            drawTextured(q, px);
        else
            drawFill(q, px);
    }
    resetClip();
}

void SoftwareRenderer::useSimd(Simd simd) {
    simdChoice = simd;
}

void SoftwareRenderer::clear(uint32_t argb) {
    uint32_t* px = target_.mutableData();
    std::fill_n(px, static_cast<size_t>(target_.width()) * static_cast<size_t>(target_.height()), argb);
    opaque_ = (argb >> 24) == 255;
}

void SoftwareRenderer::draw(const RenderList& list) {
    clear(list.clearColor);
    uint32_t* px = target_.mutableData();
    for (const DrawQuad& q : list.quads) {
        if (q.page)
            drawTextured(q, px);
        else
            drawFill(q, px);
    }
}

void SoftwareRenderer::drawQuad(const DrawQuad& q) {
    uint32_t* px = target_.mutableData();
    if (q.page)
        drawTextured(q, px);
    else
        drawFill(q, px);
}

void SoftwareRenderer::drawTextured(const DrawQuad& q, uint32_t* px) {
    const PixelBuffer& page = *q.page;
    Mul m{toFixed(q.r), toFixed(q.g), toFixed(q.b), toFixed(q.a)};
    if (m.a == 0) return;
    Axis ax, ay;
    if (!mapAxis(q.dx, q.dw, q.sx, q.sw, page.width(), clipX0_, clipX1_, ax)) return;
    if (!mapAxis(q.dy, q.dh, q.sy, q.sh, page.height(), clipY0_, clipY1_, ay)) return;

    Job job;
    job.n = ax.end - ax.begin;
    job.stride = static_cast<size_t>(width());
    job.dst = px + static_cast<size_t>(ay.begin) * job.stride + static_cast<size_t>(ax.begin);
    job.y0 = ay.begin;
    job.y1 = ay.end;
    job.src = page.data();
    job.pitch = static_cast<size_t>(page.width());
    job.ay = ay;
    job.m = m;
    // 1:1 horizontally: source columns are contiguous, read the page in place.
    if (ax.step == 1.0) {
        job.c0 = std::clamp(ax.source(ax.begin), ax.s, ax.s + ax.size - job.n);
    } else {
        size_t padded = (static_cast<size_t>(job.n) + 7) & ~size_t{7};
        cols_.resize(padded);
        for (int i = 0; i < job.n; ++i) cols_[static_cast<size_t>(i)] = ax.source(ax.begin + i);
        std::fill(cols_.begin() + job.n, cols_.end(), cols_[static_cast<size_t>(job.n) - 1]);
        job.cols = cols_.data();
        job.colMax = std::max(cols_.front(), cols_[static_cast<size_t>(job.n) - 1]);
        job.nearColumns = std::fabs(ax.step) <= 1.0;
        job.srcEnd = page.data() + job.pitch * static_cast<size_t>(page.height());
    }
    if (opaque_)
        blendJobOpaque(job);
    else
        blendJobGeneral(job);
}

void SoftwareRenderer::drawFill(const DrawQuad& q, uint32_t* px) {
    Mul m{toFixed(q.r), toFixed(q.g), toFixed(q.b), toFixed(q.a)};
    uint32_t c = applyMul(q.fill, m);
    if ((c >> 24) == 0) return;
    // A fill is a one-pixel page stretched over the rectangle.
    Axis ax, ay;
    if (!mapAxis(q.dx, q.dw, 0, 1, 1, clipX0_, clipX1_, ax)) return;
    if (!mapAxis(q.dy, q.dh, 0, 1, 1, clipY0_, clipY1_, ay)) return;
    const int n = ax.end - ax.begin;
    const size_t W = static_cast<size_t>(width());
    if ((c >> 24) == 255) {
        for (int y = ay.begin; y < ay.end; ++y) std::fill_n(px + static_cast<size_t>(y) * W + ax.begin, n, c);
        return;
    }
    // Translucent: blend one row of the colour, as a page, into every row.
    row_.assign(static_cast<size_t>(n), c);
    Job job;
    job.n = n;
    job.stride = W;
    job.dst = px + static_cast<size_t>(ay.begin) * W + static_cast<size_t>(ax.begin);
    job.y0 = ay.begin;
    job.y1 = ay.end;
    job.src = row_.data();
    job.ay.s = 0;
    job.ay.size = 1;  // every target row reads source row 0
    if (opaque_)
        blendJobOpaque(job);
    else
        blendJobGeneral(job);
}

}  // namespace rt
