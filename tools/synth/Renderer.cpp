/*
 * Turns a score into interleaved 16-bit samples. Each note is added into a float stereo bus, with
 * a second pair of channels collecting what goes to the echo. The echo runs over the finished
 * sends, a looping score has its overhang folded back, and only then is the peak measured and the
 * gain applied, so these steps can't change places. Within a note, slow values are worked out once
 * per block and the oscillator, filter and noise state carries on from sample to sample.
 */
#include "tools/synth/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Band-limited step correction (PolyBLEP) for a discontinuity at phase 0.
double blep(double t, double dt) {
    // Both t and dt are in cycles. At the wrap, t = 0 gives -1 and fades to 0 at t = dt; just
    // before it the value climbs from 0 to 1. Added to a jump from -1 to 1, both sides meet at 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A deterministic source of noise, so every build makes the same file.
struct Rng {
    uint32_t s;
    // Xorshift never leaves zero, so a zero seed is swapped for another value.
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
};

struct OnePole {
    double y = 0;
    double low(double x, double a) { return y += a * (x - y); }
};

// Smoothing factor for OnePole, with the cutoff held below the Nyquist limit: 1000 Hz at 44100
// gives about 0.133, and a factor of 1 would let the input straight through.
double poleCoef(double hz, int rate) {
    double c = 1.0 - std::exp(-2.0 * kPi * std::min(hz, rate * 0.45) / rate);
    return std::clamp(c, 0.0, 1.0);
}

struct Bus {
    std::vector<float> l, r, sendL, sendR;
    explicit Bus(size_t n) : l(n), r(n), sendL(n), sendR(n) {}
};

// Linear attack, then an exponential fall towards sustain; after decay ms about 2% (e^-4) of the
// distance is left. Without a decay the level stays at 1, whatever sustain says.
double envelopeAt(const Instrument& in, double tMs) {
    if (tMs < in.attack) return in.attack > 0 ? tMs / in.attack : 1.0;
    if (in.decay <= 0) return 1.0;
    return in.sustain + (1.0 - in.sustain) * std::exp(-(tMs - in.attack) * 4.0 / in.decay);
}

// Pitch, loudness and filter are worked out every kBlock samples (the
// loudness ramps in between); the oscillators run at the full rate.
constexpr size_t kBlock = 16;

struct Control {
    double dt = 0;  // phase step
    double hz = 0;
    double env = 0;
    double lpA = 0;
    double duty = 0.5;
};

// One note's oscillator, envelope and filters. It only borrows the score, note and instrument, so
// they must outlive it. The crackle seed comes from the note's index, which makes a note sound the
// same in every render.
class Voice {
public:
    Voice(const Score& sc, const Note& n, size_t index)
        : sc_(sc),
          n_(n),
          in_(sc.instruments[static_cast<size_t>(n.instrument)]),
          rng_(static_cast<uint32_t>(index * 2654435761u + 12345u)),
          arp_(!n.chord.empty() ? n.chord : in_.arp) {
        holdMs_ = n.hold * 1000.0;
        // At least 1 ms, because control divides by it during the release.
        relMs_ = std::max(in_.release, 1.0);
        noteMs_ = holdMs_ + relMs_;
        hpA_ = in_.hp > 0 ? poleCoef(in_.hp, sc.rate) : 0;
        lpA_ = in_.lp > 0 ? poleCoef(in_.lp, sc.rate) : 0;
    }

    double lengthMs() const { return noteMs_; }

    // All pitch effects add up in semitones and are turned into Hz once at the end. tMs counts
    // from the note's start.
    Control control(double tMs) {
        Control c;
        double midi = n_.pitches[0].midi;
        for (const auto& seg : n_.pitches)
            if (seg.at * 1000.0 <= tMs) midi = seg.midi;
        if (!arp_.empty()) midi += arp_[static_cast<size_t>(tMs / in_.arpMs) % arp_.size()];
        // The glide starts on the previous note's pitch, since the whole difference is added at
        // time 0, and is dropped after four times port, when e^-16 of it is left.
        if (in_.port > 0 && n_.fromMidi >= 0 && tMs < in_.port * 4)
            midi += (n_.fromMidi - n_.pitches[0].midi) * std::exp(-tMs * 4.0 / in_.port);
        if (in_.dropMs > 0) midi += in_.dropSemis * std::exp(-tMs / in_.dropMs);
        if (in_.bend != 0) {
            double span = in_.bendMs > 0 ? in_.bendMs : std::max(holdMs_, 1.0);
            midi += in_.bend * std::min(1.0, tMs / span);
        }
        if (in_.vibDepth > 0 && tMs > in_.vibDelay) {
            double ramp = std::min(1.0, (tMs - in_.vibDelay) / 150.0);
            midi += in_.vibDepth * ramp * std::sin(2 * kPi * in_.vibRate * (tMs - in_.vibDelay) / 1000.0);
        }
        c.hz = midiToHz(midi) * std::pow(2.0, in_.detune / 1200.0);
        // Below half a cycle per sample, the two correction zones in blep can't overlap and one
        // subtraction is enough to wrap the phase.
        c.dt = std::min(c.hz / sc_.rate, 0.45);

        double env;
        if (tMs < holdMs_) {
            env = envelopeAt(in_, tMs);
        } else {
            // The release starts from the level really reached: a 100 ms attack let go after 50 ms
            // falls from 0.5, not from sustain. The linear factor below brings it to exactly zero
            // at the end, where the exponential alone would leave 0.7%.
            if (levelAtRelease_ < 0) levelAtRelease_ = envelopeAt(in_, holdMs_);
            double tr = tMs - holdMs_;
            env = levelAtRelease_ * std::exp(-tr * 5.0 / relMs_) * std::max(0.0, 1.0 - tr / relMs_);
        }
        if (in_.tremDepth > 0)
            env *= 1.0 - in_.tremDepth * 0.5 * (1.0 - std::cos(2 * kPi * in_.tremRate * tMs / 1000.0));
        c.env = env;

        c.lpA = lpA_;
        // The sweep is even in octaves: from 4000 to 1000 Hz it passes 2000 halfway through the
        // note, release included.
        if (in_.lp > 0 && in_.lpEnd > 0)
            c.lpA = poleCoef(in_.lp * std::pow(in_.lpEnd / in_.lp, std::min(1.0, tMs / noteMs_)), sc_.rate);
        c.duty = in_.duty;
        if (in_.pwmDepth > 0) c.duty += in_.pwmDepth * std::sin(2 * kPi * in_.pwmRate * tMs / 1000.0);
        c.duty = std::clamp(c.duty, 0.05, 0.95);
        return c;
    }

    double sample(const Control& c) {
        double s = 0;
        switch (in_.wave) {
            case Instrument::Wave::Pulse:
                s = phase_ < c.duty ? 1.0 : -1.0;
                s += blep(phase_, c.dt);
                // The falling edge sits at phase = duty, so the phase is shifted to put that edge
                // at 0 and the correction is subtracted.
                s -= blep(std::fmod(phase_ + 1.0 - c.duty, 1.0), c.dt);
                // A duty of 0.25 has a mean of -0.5; taking it off leaves levels of 1.5 and -0.5
                // that average to zero.
                s -= 2.0 * c.duty - 1.0;  // no DC
                break;
            case Instrument::Wave::Triangle:
                s = 4.0 * std::abs(phase_ - 0.5) - 1.0;
                if (in_.triSteps > 1) {
                    double q = in_.triSteps - 1;
                    s = std::round((s + 1.0) * 0.5 * q) / q * 2.0 - 1.0;
                }
                break;
            case Instrument::Wave::Saw:
                s = 2.0 * phase_ - 1.0 - blep(phase_, c.dt);
                break;
            case Instrument::Wave::Sine:
                s = std::sin(2 * kPi * phase_);
                break;
            case Instrument::Wave::Noise: {
                noisePhase_ += c.hz * 16.0 * in_.noiseScale / sc_.rate;
                int steps = 0;
                // At most 8 shifts per sample bound the work for high notes; whole steps beyond
                // that are dropped by the fmod below, keeping the fraction.
                while (noisePhase_ >= 1.0 && steps < 8) {
                    noisePhase_ -= 1.0;
                    uint32_t bit = (lfsr_ ^ (lfsr_ >> (in_.shortNoise ? 6 : 1))) & 1u;
                    lfsr_ = (lfsr_ >> 1) | (bit << 14);
                    ++steps;
                }
                if (noisePhase_ >= 1.0) noisePhase_ = std::fmod(noisePhase_, 1.0);
                s = (lfsr_ & 1u) ? 1.0 : -1.0;
                break;
            }
        }
        phase_ += c.dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        if (in_.lp > 0) s = lp2_.low(lp1_.low(s, c.lpA), c.lpA);
        if (in_.hp > 0) s -= hp_.low(s, hpA_);
        if (in_.crackle > 0) {
            // The chance per sample is crackle / rate, so pops average crackle per second. Each
            // one halves in about 198 samples, and the sound between pops stays at 0.35.
            if (rng_.unit() < in_.crackle / sc_.rate) crackle_ = 0.6 + 0.4 * rng_.unit();
            crackle_ *= 0.9965;
            s *= 0.35 + 1.6 * crackle_;
        }
        return s;
    }

private:
    const Score& sc_;
    const Note& n_;
    const Instrument& in_;
    Rng rng_;
    const std::vector<int>& arp_;
    double holdMs_ = 0, relMs_ = 0, noteMs_ = 0, hpA_ = 0, lpA_ = 0;
    double levelAtRelease_ = -1;
    double phase_ = 0, noisePhase_ = 0, crackle_ = 0;
    // Must not start at zero: the feedback would then only ever shift in zeros.
    uint32_t lfsr_ = 1;
    OnePole lp1_, lp2_, hp_;
};

void renderNote(const Score& sc, const Note& n, size_t index, Bus& bus) {
    const Track& tr = sc.tracks[static_cast<size_t>(n.track)];
    const Instrument& in = sc.instruments[static_cast<size_t>(n.instrument)];
    const int rate = sc.rate;
    const size_t total = bus.l.size();
    const size_t start = static_cast<size_t>(std::llround(n.start * rate));
    if (start >= total) return;
    Voice voice(sc, n, index);
    const size_t end = std::min(total, start + static_cast<size_t>(voice.lengthMs() * rate / 1000.0) + 1);

    double pan = std::clamp(in.pan + tr.pan, -1.0, 1.0);
    // Equal-power panning scaled so that the centre gives 1 on both sides; hard left gives 1.41
    // and 0. Mono ignores pan.
    double angle = (pan + 1.0) * kPi / 4.0;
    double gainL = sc.channels == 2 ? std::cos(angle) * std::sqrt(2.0) : 1.0;
    double gainR = sc.channels == 2 ? std::sin(angle) * std::sqrt(2.0) : 1.0;
    double amp = in.volume * tr.gain * n.velocity;
    const float send = static_cast<float>(tr.echo);
    const double msPerSample = 1000.0 / rate;

    Control c = voice.control(0);
    for (size_t i = start; i < end; i += kBlock) {
        size_t blockEnd = std::min(end, i + kBlock);
        // Taken at the block's end, so the loudness ramps without steps, while pitch, filter and
        // duty hold their values from the block's start. The last block may be shorter than
        // kBlock.
        Control next = voice.control(static_cast<double>(blockEnd - start) * msPerSample);
        double env = c.env, envStep = (next.env - c.env) / static_cast<double>(blockEnd - i);
        for (size_t k = i; k < blockEnd; ++k) {
            double v = voice.sample(c) * env * amp;
            env += envStep;
            float l = static_cast<float>(v * gainL), r = static_cast<float>(v * gainR);
            bus.l[k] += l;
            bus.r[k] += r;
            if (send > 0) {
                bus.sendL[k] += l * send;
                bus.sendR[k] += r * send;
            }
        }
        c = next;
    }
}

// A ping-pong echo with a damped feedback path.
void applyEcho(const Score& sc, Bus& bus) {
    if (sc.echoMs <= 0 || sc.echoWet <= 0) return;
    const size_t total = bus.l.size();
    const size_t d = static_cast<size_t>(sc.echoMs * sc.rate / 1000.0);
    if (d == 0 || d >= total) return;
    std::vector<float> el(total), er(total);
    const double a = poleCoef(sc.echoDamp, sc.rate);
    OnePole dl, dr;
    const double fb = sc.echoFeedback;
    for (size_t i = d; i < total; ++i) {
        double inL = bus.sendL[i - d], inR = bus.sendR[i - d];
        if (sc.channels == 2) {
            // Both sends enter on the left, and each side feeds the other. With feedback 0.5 and
            // before damping, one click returns as 1 left, 0.5 right, 0.25 left.
            el[i] = static_cast<float>(dl.low((inL + inR) * 0.5 + fb * er[i - d], a));
            er[i] = static_cast<float>(dr.low(fb * el[i - d], a));
        } else {
            el[i] = static_cast<float>(dl.low(inL + fb * el[i - d], a));
            er[i] = el[i];
        }
    }
    for (size_t i = 0; i < total; ++i) {
        bus.l[i] += static_cast<float>(el[i] * sc.echoWet);
        bus.r[i] += static_cast<float>(er[i] * sc.echoWet);
    }
}

}  // namespace

rt::AudioClip render(const Score& sc, const RenderOptions& options) {
    const size_t frames = sc.frames();
    size_t tail = 0;
    if (sc.loop) {
        // Room for everything that rings past the end; folded back below.
        double ring = 0;
        for (const auto& in : sc.instruments) ring = std::max(ring, in.release / 1000.0);
        // Counts repeats until the echo is 60 dB down: feedback 0.5 needs 10, which at 250 ms adds
        // 2.5 s. The whole tail is capped at 8 s.
        if (sc.echoMs > 0 && sc.echoWet > 0 && sc.echoFeedback > 0)
            ring += std::ceil(std::log(0.001) / std::log(sc.echoFeedback)) * sc.echoMs / 1000.0;
        ring += sc.echoMs / 1000.0;
        tail = static_cast<size_t>(std::min(ring + 0.1, 8.0) * sc.rate);
    }
    Bus bus(frames + tail);
    for (size_t k = 0; k < sc.notes.size(); ++k)
        if (options.soloTrack < 0 || sc.notes[k].track == options.soloTrack) renderNote(sc, sc.notes[k], k, bus);
    applyEcho(sc, bus);

    std::vector<float>* chans[2] = {&bus.l, &bus.r};
    if (sc.loop) {
        const size_t loopStart = static_cast<size_t>(std::llround(sc.loopStartMs * sc.rate / 1000.0));
        const size_t loopLen = frames > loopStart ? frames - loopStart : 0;
        if (loopLen > 0) {
            for (auto* ch : chans) {
                // The modulo lets a tail longer than the loop go round more than once. With a loop
                // start of 100 and 1000 frames, sample 1950 lands on 150.
                for (size_t i = frames; i < ch->size(); ++i) (*ch)[loopStart + (i - frames) % loopLen] += (*ch)[i];
            }
        }
    } else {
        // A cut tail must not click: the last 5 ms fade out.
        size_t fade = std::min(frames, static_cast<size_t>(sc.rate / 200));
        for (auto* ch : chans)
            for (size_t k = 0; k < fade; ++k) (*ch)[frames - 1 - k] *= static_cast<float>(k) / fade;
    }
    for (auto* ch : chans) ch->resize(frames);

    double peak = 0;
    for (auto* ch : chans)
        for (float v : *ch) peak = std::max(peak, static_cast<double>(std::abs(v)));
    double target = std::pow(10.0, sc.peakDb / 20.0);
    // A silent mix gets gain 0 instead of a division by zero. Passing a full render's usedScale as
    // fixedScale keeps a solo track at its level in the mix.
    double scale = options.fixedScale > 0 ? options.fixedScale : (peak > 0 ? target / peak : 0);
    if (options.usedScale) *options.usedScale = scale;

    rt::AudioClip clip;
    clip.sampleRate = sc.rate;
    clip.channels = sc.channels;
    clip.samples.resize(frames * static_cast<size_t>(sc.channels));
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < sc.channels; ++c) {
            // In mono both buses carry the same signal, so their average is that signal. The clamp
            // matters with a fixed gain, which can push past full scale.
            double v = (sc.channels == 1 ? (bus.l[i] + bus.r[i]) * 0.5 : (*chans[c])[i]) * scale;
            clip.samples[i * static_cast<size_t>(sc.channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
    }
    return clip;
}

}  // namespace synth
