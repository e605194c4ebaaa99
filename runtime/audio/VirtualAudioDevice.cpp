/*
 * Plays nothing: it keeps a table of voices and works out their positions on demand from one
 * shared virtual clock. advance moves that clock, and takeFinished afterwards removes and reports
 * the voices whose end has been reached, so a completion shows up only after the advance that
 * covers it. Of the clip only the length is kept.
 */
#include "runtime/audio/VirtualAudioDevice.h"

#include <algorithm>

namespace rt {
namespace {
// Positions are sums of frame periods; forgive the last bits of rounding.
constexpr double kEpsilonMs = 1e-6;
}  // namespace

AudioDevice::VoiceId VirtualAudioDevice::start(std::shared_ptr<const AudioClip> clip, double offsetMs, double volume,
                                               double) {
    Voice v;
    // A NaN offset fails the comparison too and becomes 0.
    v.offsetMs = offsetMs > 0 ? offsetMs : 0;
    v.startedAt = now_;
    v.lengthMs = clip ? clip->lengthMs() : 0;
    v.volume = clampVolume(volume);
    VoiceId id = nextId_++;
    voices_[id] = v;
    return id;
}

double VirtualAudioDevice::positionOf(const Voice& v) const {
    double p = v.offsetMs + (now_ - v.startedAt);
    return p < v.lengthMs ? p : v.lengthMs;
}

double VirtualAudioDevice::position(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : positionOf(it->second);
}

double VirtualAudioDevice::volume(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : it->second.volume;
}

void VirtualAudioDevice::setVolume(VoiceId id, double volume) {
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.volume = clampVolume(volume);
}

void VirtualAudioDevice::stop(VoiceId id) {
    voices_.erase(id);
}

void VirtualAudioDevice::stopAll() {
    voices_.clear();
}

std::vector<AudioDevice::VoiceId> VirtualAudioDevice::takeFinished() {
    struct Done {
        double at;
        VoiceId id;
    };
    std::vector<Done> done;
    for (const auto& [id, v] : voices_) {
        // A voice started at or past its end, such as at 500 ms of a 400 ms clip, is due at its
        // start time and not before it.
        double remaining = v.lengthMs - v.offsetMs;
        if (v.offsetMs + (now_ - v.startedAt) + kEpsilonMs >= v.lengthMs)
            done.push_back({v.startedAt + (remaining > 0 ? remaining : 0), id});
    }
    // Completions are reported in the order they fell due; ties keep the map's order, which is
    // start order.
    std::stable_sort(done.begin(), done.end(), [](const Done& a, const Done& b) { return a.at < b.at; });
    std::vector<VoiceId> ids;
    ids.reserve(done.size());
    for (const auto& d : done) {
        ids.push_back(d.id);
        voices_.erase(d.id);
    }
    return ids;
}

void VirtualAudioDevice::advance(double ms) {
    // Written as a negation so that NaN is turned away too; once added it would stay in the clock.
    if (!(ms > 0)) return;
    // Kahan summation: the runner's frame periods are 1000/24 each.
    double y = ms - carry_;
    double t = now_ + y;
    carry_ = (t - now_) - y;
    now_ = t;
}

}  // namespace rt
