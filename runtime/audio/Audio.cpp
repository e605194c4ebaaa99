/*
 * Turns class names into shared decoded clips, plays them as numbered voices on a replaceable
 * device, and carries the ends of those voices back to the channels the game holds. Sound and
 * SoundChannel forward their playback work to Audio, which keeps weak references to clips and
 * channels, so their holders decide how long they live. A channel stores the volume the game set;
 * the bus gain is multiplied in only on the way to the device.
 */
#include "runtime/audio/Audio.h"

#include "runtime/app/Runtime.h"
#include "runtime/audio/VirtualAudioDevice.h"
#include "runtime/audio/WavCodec.h"
#include "runtime/library/Library.h"

namespace rt {

Audio& Runtime::audio() {
    if (!audio_) {
        audio_ = std::make_shared<Audio>();
        audio_->setLibrary(&library());
        audio_->setEvents(&events());
    }
    return *audio_;
}

Audio::Audio() : device_(std::make_shared<VirtualAudioDevice>()) {}

Audio::~Audio() = default;

void Audio::setDevice(std::shared_ptr<AudioDevice> device) {
    // Must come before the swap: final positions are read from the old device, and the new one may
    // hand out the same voice numbers, which would then match stale entries in channels_.
    stopAll();
    device_ = device ? std::move(device) : std::make_shared<VirtualAudioDevice>();
    device_->setAmbient(ambient_);
}

std::shared_ptr<Sound> Audio::createSound(const std::string& className) {
    if (!library_) return nullptr;
    const Library& lib = *library_;
    if (!lib.hasSound(className)) return nullptr;
    std::shared_ptr<const AudioClip> clip = decoded_[className].lock();
    if (!clip) {
        clip = clipSource_ ? clipSource_(className) : WavCodec::readFile(lib.sounds().at(className).file);
        if (!clip) {
            // The lookup with [] above has already made an entry, so a failed decode takes it out
            // again.
            decoded_.erase(className);
            return nullptr;
        }
        decoded_[className] = clip;
    }
    return std::make_shared<Sound>(this, className, std::move(clip));
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, double volume, double nextStartHintMs, AudioBus bus) {
    return audio_->startChannel(clip_, startMs, volume, nextStartHintMs, bus);
}

std::shared_ptr<SoundChannel> Audio::startChannel(const std::shared_ptr<const AudioClip>& clip, double startMs,
                                                  double volume, double nextStartHintMs, AudioBus bus) {
    // Clamped before the gain: volume 3 on a bus at 0.5 is stored as 2.5 and reaches the device as
    // 1.25.
    double v = AudioDevice::clampVolume(volume);
    auto id = device_->start(clip, startMs, v * busGain(bus), nextStartHintMs);
    auto channel = std::make_shared<SoundChannel>(this, id, v);
    channel->bus_ = bus;
    channel->lengthMs_ = clip->lengthMs();
    channels_[id] = channel;
    return channel;
}

void Audio::pump() {
    for (auto id : device_->takeFinished()) {
        auto it = channels_.find(id);
        // A handler run earlier in this batch may have stopped this channel, which removed its
        // entry.
        if (it == channels_.end()) continue;
        auto channel = it->second.lock();
        // Erased before the handler runs, since the handler may itself change channels_.
        channels_.erase(it);
        if (!channel || channel->state_ != SoundChannel::State::Playing) continue;
        channel->state_ = SoundChannel::State::Complete;
        channel->finalPosition_ = channel->lengthMs_;
        // Keep the handler alive while it runs: it may replace itself.
        auto handler = std::move(channel->onComplete_);
        channel->onComplete_ = nullptr;
        if (handler) handler();
    }
    // Channels dropped by their owners while playing: forget them as they
    // finish or when their owner is gone.
    for (auto it = channels_.begin(); it != channels_.end();) {
        // Forgetting a dropped channel does not stop its voice, which plays on to its end.
        if (it->second.expired()) {
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
}

void Audio::stopAll() {
    for (auto& [id, weak] : channels_) {
        if (auto channel = weak.lock()) {
            // Read before the device stops, because a stopped voice reports position 0.
            channel->finalPosition_ = device_->position(id);
            channel->state_ = SoundChannel::State::Stopped;
            channel->onComplete_ = nullptr;
        }
    }
    channels_.clear();
    // Also silences voices whose channels were dropped and have left the map.
    device_->stopAll();
}

void Audio::setAmbient(bool on) {
    ambient_ = on;
    device_->setAmbient(on);
}

void Audio::stopChannel(SoundChannel& channel) {
    if (channel.state_ != SoundChannel::State::Playing) return;
    channel.finalPosition_ = device_->position(channel.id_);
    channel.state_ = SoundChannel::State::Stopped;
    channel.onComplete_ = nullptr;
    device_->stop(channel.id_);
    channels_.erase(channel.id_);
}

double Audio::channelPosition(const SoundChannel& channel) const {
    if (channel.state_ != SoundChannel::State::Playing) return channel.finalPosition_;
    return device_->position(channel.id_);
}

void Audio::setChannelVolume(SoundChannel& channel, double volume) {
    channel.volume_ = AudioDevice::clampVolume(volume);
    if (channel.state_ == SoundChannel::State::Playing)
        device_->setVolume(channel.id_, channel.volume_ * busGain(channel.bus_));
}

void Audio::setBusGain(AudioBus bus, double gain) {
    // NaN fails the first comparison and becomes 0.
    gain = gain > 0 ? (gain < 1 ? gain : 1) : 0;
    busGains_[static_cast<size_t>(bus)] = gain;
    for (auto& [id, weak] : channels_)
        if (auto channel = weak.lock(); channel && channel->bus_ == bus && channel->active())
            device_->setVolume(id, channel->volume_ * gain);
}

double SoundChannel::position() const {
    return audio_->channelPosition(*this);
}
void SoundChannel::setVolume(double volume) {
    audio_->setChannelVolume(*this, volume);
}
void SoundChannel::stop() {
    audio_->stopChannel(*this);
}

}  // namespace rt
