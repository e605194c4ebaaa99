/*
 * Measures a clip of interleaved 16-bit samples, scaled so that full scale is 1.0: level,
 * clipping, offset, edges, loudness and, given a loop start, how well the end joins it. analyse()
 * fills one Analysis and calls loudness(), which runs each channel through the filters of
 * kWeighting() and averages the power in overlapping blocks. An empty clip returns early with just
 * its length set. toJson() rounds the results for output.
 */
#include "tools/synth/Analysis.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {
double db(double v) {
    // Amplitude, so 0.5 gives about -6.02. Silence gives -200 instead of minus infinity, which
    // keeps differences such as seamRmsDb finite.
    return v > 0 ? 20.0 * std::log10(v) : -200;
}

// The K-weighting of loudness meters (ITU-R BS.1770): a high shelf and a
// high pass, laid out for any sample rate.
struct Biquad {
    // z1 and z2 carry the filter's past, so each channel needs its own fresh filters and its
    // samples in order.
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

std::vector<Biquad> kWeighting(int rate) {
    const double pi = 3.14159265358979323846;
    // Divided by 40, not 20, because A is the square root of the shelf's gain: about 1.259 here,
    // and its square, 1.585, is 4 dB.
    double A = std::pow(10.0, 3.99984385397 / 40.0);
    double w0 = 2 * pi * 1681.9744509555319 / rate;
    double alpha = std::sin(w0) / (2 * 0.7071752369554193);
    double c = std::cos(w0), sa = 2 * std::sqrt(A) * alpha;
    double a0 = (A + 1) - (A - 1) * c + sa;
    Biquad shelf{A * ((A + 1) + (A - 1) * c + sa) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
                 A * ((A + 1) + (A - 1) * c - sa) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
                 ((A + 1) - (A - 1) * c - sa) / a0};
    w0 = 2 * pi * 38.13547087613982 / rate;
    alpha = std::sin(w0) / (2 * 0.5003270373253953);
    c = std::cos(w0);
    a0 = 1 + alpha;
    Biquad high{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    return {shelf, high};
}

void loudness(const rt::AudioClip& clip, Analysis& a) {
    const size_t frames = clip.frames(), cc = static_cast<size_t>(clip.channels);
    std::vector<double> power(frames, 0.0);
    for (size_t c = 0; c < cc; ++c) {
        auto k = kWeighting(clip.sampleRate);
        for (size_t f = 0; f < frames; ++f) {
            double v = k[1].run(k[0].run(clip.samples[f * cc + c] / 32768.0));
            power[f] += v * v;
        }
    }
    // A mono file plays on both speakers.
    if (cc == 1)
        for (double& p : power) p *= 2;
    // Blocks of 400 ms that start every 100 ms: 19200 and 4800 frames at 48000 Hz.
    const size_t block = static_cast<size_t>(clip.sampleRate * 0.4), hop = block / 4;
    std::vector<double> blocks;
    if (frames < block) {
        double sum = 0;
        for (double p : power) sum += p;
        // Dividing by the full block counts the missing part as silence: a clip of 200 ms reads
        // about 3 dB below its own mean.
        blocks.push_back(sum / static_cast<double>(block));
    }
    double run = 0;
    for (size_t f = 0; f < frames; ++f) {
        run += power[f];
        if (f >= block) run -= power[f - block];
        if (f + 1 >= block && (f + 1 - block) % hop == 0) blocks.push_back(run / static_cast<double>(block));
    }
    double sum = 0, n = 0, best = 0;
    for (double b : blocks) {
        best = std::max(best, b);
        // Blocks at or below -70 stay out of the mean, so pauses don't pull it down; the floor of
        // 1e-20 avoids log10 of zero. If no block passes, lufs keeps its default.
        if (-0.691 + 10 * std::log10(std::max(b, 1e-20)) > -70) {
            sum += b;
            n += 1;
        }
    }
    if (n > 0) a.lufs = -0.691 + 10 * std::log10(sum / n);
    if (best > 0) a.lufsMax = -0.691 + 10 * std::log10(best);
}
}  // namespace

Analysis analyse(const rt::AudioClip& clip, double loopStartMs) {
    Analysis a;
    const size_t frames = clip.frames();
    const size_t cc = static_cast<size_t>(clip.channels);
    a.lengthMs = clip.lengthMs();
    if (frames == 0) return a;
    auto at = [&](size_t f, size_t c) { return clip.samples[f * cc + c] / 32768.0; };
    double peak = 0, sum = 0, sq = 0;
    for (int16_t s : clip.samples) {
        double v = s / 32768.0;
        peak = std::max(peak, std::abs(v));
        sum += v;
        sq += v * v;
        if (s >= 32767 || s <= -32767) ++a.clipped;
    }
    a.peakDb = db(peak);
    a.rmsDb = db(std::sqrt(sq / static_cast<double>(clip.samples.size())));
    a.dc = sum / static_cast<double>(clip.samples.size());
    for (size_t c = 0; c < cc; ++c) {
        a.firstAbs = std::max(a.firstAbs, std::abs(at(0, c)));
        a.lastAbs = std::max(a.lastAbs, std::abs(at(frames - 1, c)));
    }
    loudness(clip, a);
    std::vector<double> steps;
    steps.reserve(frames * cc);
    for (size_t f = 1; f < frames; ++f)
        for (size_t c = 0; c < cc; ++c) steps.push_back(std::abs(at(f, c) - at(f - 1, c)));
    if (!steps.empty()) {
        // The 99.9th percentile: 48000 steps give k = 47952. A few clicks barely move it, which
        // makes it a yardstick for seamStep.
        size_t k = steps.size() * 999 / 1000;
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(k), steps.end());
        a.typicalStep = steps[k];
    }
    if (loopStartMs >= 0) {
        // A start past the end falls on the last frame. 1500 ms at 44100 Hz is frame 66150.
        size_t ls = std::min(frames - 1, static_cast<size_t>(std::llround(loopStartMs * clip.sampleRate / 1000.0)));
        for (size_t c = 0; c < cc; ++c) a.seamStep = std::max(a.seamStep, std::abs(at(ls, c) - at(frames - 1, c)));
        // 50 ms on either side of the jump. Either stretch can be cut short by the clip's bounds,
        // so the means divide by nb and na, the frames really summed.
        size_t w = static_cast<size_t>(clip.sampleRate / 20);
        double before = 0, after = 0;
        size_t nb = 0, na = 0;
        for (size_t f = frames > w ? frames - w : 0; f < frames; ++f, ++nb)
            for (size_t c = 0; c < cc; ++c) before += at(f, c) * at(f, c);
        for (size_t f = ls; f < std::min(frames, ls + w); ++f, ++na)
            for (size_t c = 0; c < cc; ++c) after += at(f, c) * at(f, c);
        double rb = nb ? std::sqrt(before / static_cast<double>(nb * cc)) : 0;
        double ra = na ? std::sqrt(after / static_cast<double>(na * cc)) : 0;
        // Positive when the loop start is louder than the end; twice the amplitude gives about
        // +6.02.
        a.seamRmsDb = db(ra) - db(rb);
    }
    return a;
}

nlohmann::json Analysis::toJson() const {
    // Rounds to the nearest multiple of q: -13.26 with 0.1 gives -13.3.
    auto r = [](double v, double q) { return std::round(v / q) * q; };
    return {{"lengthMs", r(lengthMs, 0.001)},
            {"peakDb", r(peakDb, 0.01)},
            {"rmsDb", r(rmsDb, 0.01)},
            {"clipped", clipped},
            {"dc", r(dc, 1e-5)},
            {"firstAbs", r(firstAbs, 1e-5)},
            {"lastAbs", r(lastAbs, 1e-5)},
            {"seamStep", r(seamStep, 1e-5)},
            {"typicalStep", r(typicalStep, 1e-5)},
            {"seamRmsDb", r(seamRmsDb, 0.01)},
            {"lufs", r(lufs, 0.1)},
            {"lufsMax", r(lufsMax, 0.1)}};
}

}  // namespace synth
