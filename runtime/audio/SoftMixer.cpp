#include "runtime/audio/SoftMixer.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {
constexpr int kReleaseFrames = 128;        // ~3 ms at 44.1 kHz
constexpr double kContinueWindowMs = 250;  // how long a looping voice waits to be taken over
constexpr double kHintMatchMs = 0.5;
constexpr float kS16 = 1.0f / 32768.0f;
}  // namespace

SoftMixer::SoftMixer(int outputRate, int outputChannels)
    : rate_(outputRate > 0 ? outputRate : 44100),
      channels_(outputChannels == 1 ? 1 : 2),
      glide_(static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * rate_)))),
      attack_(1.0 - std::exp(-1.0 / (0.001 * rate_))),
      recover_(1.0 - std::exp(-1.0 / (0.1 * rate_))) {
    voices_.reserve(64);
    finished_.reserve(64);
}

SoftMixer::Voice* SoftMixer::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const SoftMixer::Voice* SoftMixer::find(VoiceId id) const {
    for (const auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void SoftMixer::release(Voice& v) {
    if (v.state == State::Releasing) return;
    v.state = State::Releasing;
    v.releaseLeft = kReleaseFrames;
}

AudioDevice::VoiceId SoftMixer::start(std::shared_ptr<const AudioClip> clip, double offsetMs, double volume,
                                      double nextOffsetHintMs) {
    std::lock_guard lock(mutex_);
    VoiceId id = nextId_++;
    float vol = static_cast<float>(clampVolume(volume));
    double offset = offsetMs > 0 ? offsetMs : 0;
    if (!clip || clip->frames() == 0 || clip->sampleRate <= 0) {
        finished_.push_back({id, 0});
        return id;
    }
    double offsetFrames = offset * clip->sampleRate / 1000.0;
    double hint = nextOffsetHintMs >= 0 ? nextOffsetHintMs * clip->sampleRate / 1000.0 : -1;

    // A loop going on by itself: take it over rather than start after a gap.
    for (auto& v : voices_) {
        if (v.state == State::Continuing && v.clip == clip &&
            std::abs(v.continuedFrom - offsetFrames) * 1000.0 / clip->sampleRate <= kHintMatchMs) {
            v.id = id;
            v.state = State::Playing;
            v.target = vol;
            v.hintFrames = hint;
            v.continuedFrom = -1;
            v.continuedFor = 0;
            return id;
        }
    }
    Voice v;
    v.id = id;
    v.clip = std::move(clip);
    v.pos = offsetFrames;
    v.step = static_cast<double>(v.clip->sampleRate) / rate_;
    v.target = vol;
    // From the top the asset's own attack is wanted; in mid-sound (a resume)
    // a short glide in avoids a click.
    v.gain = offsetFrames > 0 ? 0.0f : vol;
    v.hintFrames = hint;
    if (v.pos >= static_cast<double>(v.clip->frames()) && hint < 0) {
        finished_.push_back({id, v.clip->lengthMs()});
        return id;
    }
    voices_.push_back(std::move(v));
    return id;
}

double SoftMixer::position(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(id);
    if (v && v->state == State::Continuing) return v->clip->lengthMs();
    if (!v || v->state != State::Playing) {
        // Ended in the mixing thread, not yet heard of by the game.
        for (const auto& f : finished_)
            if (f.id == id) return f.lengthMs;
        return 0;
    }
    double frames = std::min(v->pos, static_cast<double>(v->clip->frames()));
    return frames * 1000.0 / v->clip->sampleRate;
}

void SoftMixer::setVolume(VoiceId id, double volume) {
    std::lock_guard lock(mutex_);
    Voice* v = find(id);
    if (v && v->state == State::Playing) v->target = static_cast<float>(clampVolume(volume));
}

void SoftMixer::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    // Also catches a voice that ended and is running on for a loop the
    // game has just decided not to play.
    if (Voice* v = find(id)) release(*v);
    std::erase_if(finished_, [id](const Finished& f) { return f.id == id; });
}

void SoftMixer::stopAll() {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) release(v);
    finished_.clear();
}

std::vector<AudioDevice::VoiceId> SoftMixer::takeFinished() {
    std::lock_guard lock(mutex_);
    std::vector<VoiceId> out;
    out.reserve(finished_.size());
    for (const auto& f : finished_) out.push_back(f.id);
    finished_.clear();
    return out;
}

size_t SoftMixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

bool SoftMixer::mixVoice(Voice& v, float* acc, size_t frames) {
    const AudioClip& clip = *v.clip;
    const size_t clipFrames = clip.frames();
    const int16_t* data = clip.samples.data();
    const int cc = clip.channels;
    const size_t continueLimit = static_cast<size_t>(kContinueWindowMs * rate_ / 1000.0);
    size_t i = 0;
    while (true) {
        // The end is noticed as soon as it is reached, even on a buffer's last frame.
        if (v.pos >= static_cast<double>(clipFrames)) {
            if (v.state == State::Playing) finished_.push_back({v.id, clip.lengthMs()});
            if (v.state == State::Releasing || v.hintFrames < 0 || v.hintFrames >= static_cast<double>(clipFrames))
                return false;
            // Run on from the loop point until the game's next play adopts us.
            v.state = State::Continuing;
            v.continuedFrom = v.hintFrames;
            v.pos = v.hintFrames + (v.pos - static_cast<double>(clipFrames));
        }
        if (i >= frames) break;
        size_t n = frames - i;
        double left = (static_cast<double>(clipFrames) - v.pos) / v.step;
        size_t untilEnd = static_cast<size_t>(std::ceil(left));
        if (untilEnd < n) n = untilEnd == 0 ? 1 : untilEnd;
        if (v.state == State::Releasing && static_cast<size_t>(v.releaseLeft) < n)
            n = static_cast<size_t>(v.releaseLeft);
        if (v.state == State::Continuing) {
            if (v.continuedFor >= continueLimit) {
                release(v);
                continue;
            }
            n = std::min(n, continueLimit - v.continuedFor);
        }

        float* o = acc + i * channels_;
        const bool releasing = v.state == State::Releasing;
        for (size_t k = 0; k < n; ++k) {
            float g;
            if (releasing) {
                g = v.gain * static_cast<float>(v.releaseLeft) / kReleaseFrames;
                --v.releaseLeft;
            } else {
                v.gain += (v.target - v.gain) * glide_;
                g = v.gain;
            }
            size_t idx = static_cast<size_t>(v.pos);
            float l, r;
            if (v.step == 1.0) {
                l = data[idx * cc];
                r = data[idx * cc + cc - 1];
            } else {
                size_t nx = idx + 1 < clipFrames ? idx + 1 : idx;
                float f = static_cast<float>(v.pos - static_cast<double>(idx));
                l = data[idx * cc] + (data[nx * cc] - data[idx * cc]) * f;
                r = data[idx * cc + cc - 1] + (data[nx * cc + cc - 1] - data[idx * cc + cc - 1]) * f;
            }
            g *= kS16;
            if (channels_ == 2) {
                o[0] += l * g;
                o[1] += r * g;
                o += 2;
            } else {
                o[0] += (l + r) * 0.5f * g;
                o += 1;
            }
            v.pos += v.step;
        }
        i += n;
        if (v.state == State::Continuing) v.continuedFor += n;
        if (v.state == State::Releasing && v.releaseLeft <= 0) return false;
    }
    return true;
}

void SoftMixer::render(float* out, size_t frames) {
    const size_t total = frames * static_cast<size_t>(channels_);
    std::fill(out, out + total, 0.0f);
    std::lock_guard lock(mutex_);
    for (size_t k = 0; k < voices_.size();) {
        if (mixVoice(voices_[k], out, frames)) {
            ++k;
        } else {
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    limit(out, frames);
}

void SoftMixer::limit(float* out, size_t frames) {
    // Above kLimit the curve bends from slope 1 towards kCeiling and never
    // reaches it (tanh < 1, and the product stays below the ceiling in float).
    constexpr float kRoom = kCeiling - kLimit;
    auto bend = [](float x) {
        float a = std::abs(x);
        if (a <= kLimit) return x;
        float y = kLimit + kRoom * std::tanh((a - kLimit) / kRoom);
        y = std::min(y, kCeiling);
        return x < 0 ? -y : y;
    };
    const size_t ch = static_cast<size_t>(channels_);
    double g = limiterGain_;
    for (size_t f = 0; f < frames; ++f) {
        float* s = out + f * ch;
        float peak = 0;
        for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::abs(s[c]));
        // The gain the sum would need to stay at kLimit: reached quickly when
        // the sum grows, left slowly when it falls back, both channels alike.
        double want = peak > kLimit ? kLimit / static_cast<double>(peak) : 1.0;
        g += (want - g) * (want < g ? attack_ : recover_);
        if (g > 0.999995) g = 1.0;  // back to untouched, not a hair below it
        for (size_t c = 0; c < ch; ++c) s[c] = bend(static_cast<float>(s[c] * g));
    }
    limiterGain_ = g;
}

}  // namespace rt
