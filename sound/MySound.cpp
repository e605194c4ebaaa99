/*
 * Plays one sound for a set number of passes and moves its volume in steps of 100 ms. _play loads
 * the sound when needed, picks the starting volume and opens a channel whose completion callback
 * starts the next pass or ends the playback. The manager's frame handler calls sound_loop to
 * follow a fade or an envelope, and there a running fade goes before the envelope. Stopping
 * releases channel and sound but remembers the position, which _chudan and _rePlay use to suspend
 * and resume.
 */
#include "sound/MySound.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/Audio.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"
#include "sound/MySoundManager.h"

namespace urno {

MySound::MySound(MySoundManager* manager, std::string namae_, std::string SoundClass_, double startTime_, int loops_,
                 double defVol_)
    : namae(std::move(namae_)),
      SoundClass(std::move(SoundClass_)),
      startTime(startTime_),
      loops(loops_ < 1 ? 1 : loops_),
      defVol(defVol_),
      manager_(manager) {}

MySound::~MySound() {
    dropChannel();
}

bool MySound::makeSound() {
    if (sound) return true;
    sound = manager_->audio().createSound(SoundClass);
    if (!sound) return false;  // not in the library: this sound stays silent
    // Length in 100 ms steps from startTime on: 2500 ms with a start at 300 gives 22, and so a
    // table of 23 entries, with both ends included.
    soundLen = rt::toInt32((sound->length() - startTime) / 100);
    // The envelope table is laid anew only when its size no longer fits, so
    // an envelope survives the release that every stop and interruption
    // makes (the design leaves this case open).
    size_t want = soundLen >= 0 ? static_cast<size_t>(soundLen) + 1 : 1;
    if (volumeArr.size() != want) volumeArr.assign(want, -1.0);
    return true;
}

void MySound::dropChannel() {
    if (!soundChannel) return;
    // The callback goes first, so that a stop cannot be taken for a finished pass and start the
    // next one.
    soundChannel->onComplete(nullptr);
    soundChannel->stop();
    soundChannel = nullptr;
}

void MySound::setChannelVolume(double v) {
    soundTran = v;
    if (soundChannel) soundChannel->setVolume(v);
}

double MySound::envelopeVolume() const {
    if (volumeArr.empty()) return defVol;
    // The step can run past the table, since sound_loop rounds up where soundLen rounds down; the
    // last entry then holds.
    size_t k = nowPos < 0 ? 0 : std::min(static_cast<size_t>(nowPos), volumeArr.size() - 1);
    return volumeArr[k];
}

double MySound::position() const {
    return soundChannel ? soundChannel->position() : 0;
}

// The starting volume is chosen in this order: silence when muted, the envelope, a new fade-in
// when msec is above 0, a fade already running, then defVol. A muted sound still gets a channel,
// so its position moves on and unmuting can make it heard.
void MySound::_play(int msec) {
    if (!makeSound()) return;
    dropChannel();

    double vol;
    if (offFlg == 1) {
        vol = 0;
    } else {
        if (rePlayFlg != 1) nowPos = 0;
        if (namiFlg == 1) {
            vol = envelopeVolume();
        } else if (msec > 0) {
            vol = 0;
            fadeFlg = 2;
            fadeCnt = 0;
            fadeVol = defVol;
            fadeLen = msec / 100;
            // One entry per step and the full volume at the end: 500 ms up to 1 gives 0, 0.2, 0.4,
            // 0.6, 0.8, 1. Under 100 ms fadeLen is 0 and the loop below, with its division, does
            // not run.
            fadeArray.assign(static_cast<size_t>(fadeLen) + 1, fadeVol);
            for (int i = 0; i < fadeLen; ++i)
                fadeArray[static_cast<size_t>(i)] = std::min(fadeVol / fadeLen * i, fadeVol);
        } else if (fadeFlg != 0) {
            vol = fadeArray[static_cast<size_t>(std::min<int>(fadeCnt, static_cast<int>(fadeArray.size()) - 1))];
        } else {
            vol = defVol;
        }
    }

    soundTran = vol;
    double from = rePlayFlg == 1 ? chudan_position : startTime;
    // The engine loops one play at a time; tell the device where the next
    // play will start so a real one can go on without a gap.
    double hint = loop_cnt + 1 < loops ? startTime : -1;
    soundChannel = sound->play(from, vol, hint, onMusicBus ? rt::AudioBus::Music : rt::AudioBus::Effects);
    soundChannel->onComplete([this] { onSoundComplete(); });
    playFlg = 1;
    // A resume position serves one play only; the next pass begins at startTime.
    rePlayFlg = 0;
    lastPlayTime = manager_->now();
}

void MySound::onSoundComplete() {
    loop_cnt += 1;
    if (loop_cnt >= loops) {
        soundChannel = nullptr;
        playFlg = 0;
        return;
    }
    _play(0);
}

void MySound::_stop() {
    playFlg = 0;
    chudanFlg = 0;
    loop_cnt = 0;
    fadeFlg = 0;
    if (soundChannel) {
        // Read while the channel still exists; _rePlay starts from this value.
        chudan_position = rt::toInt32(soundChannel->position());
        dropChannel();
    }
    sound = nullptr;
    manager_->cacheSEArray.remove(namae);
}

void MySound::_stop_fade(int msec) {
    if (!soundChannel) {
        _stop();
        return;
    }
    fadeFlg = 1;
    fadeCnt = 0;
    // The fade sets out from the channel's present volume: 0.8 over 400 ms gives the table 0.8,
    // 0.6, 0.4, 0.2, 0, which sound_loop then applies step by step.
    fadeVol = soundChannel->volume();
    fadeLen = msec / 100;
    fadeArray.assign(static_cast<size_t>(fadeLen) + 1, 0.0);
    for (int i = 0; i < fadeLen; ++i)
        fadeArray[static_cast<size_t>(i)] = std::max(fadeVol - fadeVol / fadeLen * i, 0.0);
}

void MySound::_chudan() {
    if (playFlg != 1) return;
    // _stop clears both chudanFlg and fadeFlg, so the fade is saved before it and both are set
    // after.
    int keep = fadeFlg;
    _stop();
    chudanFlg = 1;
    fadeFlg = keep;
}

void MySound::_rePlay() {
    if (chudanFlg != 1) return;
    chudanFlg = 0;
    if (chudan_position >= 0) rePlayFlg = 1;
    _play(0);
}

void MySound::setKey(int step, double vol) {
    if (vol < 0) vol = 0;
    size_t want = soundLen >= 0 ? static_cast<size_t>(soundLen) + 1 : 1;
    if (volumeArr.size() != want) volumeArr.assign(want, -1.0);
    step = std::clamp(step, 0, static_cast<int>(want) - 1);
    namiFlg = 1;
    volumeArr[static_cast<size_t>(step)] = vol;
    if (std::find(posArr.begin(), posArr.end(), step) == posArr.end()) posArr.push_back(step);
    std::sort(posArr.begin(), posArr.end());
    // Straight lines between neighbouring keys; the keys keep their exact value.
    for (size_t i = 0; i + 1 < posArr.size(); ++i) {
        int a = posArr[i], b = posArr[i + 1];
        double va = volumeArr[static_cast<size_t>(a)], vb = volumeArr[static_cast<size_t>(b)];
        // Volume 0 at step 0 and 1 at step 4 fill steps 1 to 3 with 0.25, 0.5 and 0.75.
        for (int k = a + 1; k < b; ++k)
            volumeArr[static_cast<size_t>(k)] = std::max(va + (vb - va) / (b - a) * (k - a), 0.0);
    }
    // Just two keys with equal ends make a constant volume, and the manager then skips the
    // envelope's frame steps.
    loopFlg = (posArr.size() > 2 || volumeArr.front() != volumeArr.back()) ? 1 : 0;
}

void MySound::_start_vol(double vol) {
    makeSound();
    setKey(0, vol);
}

void MySound::_end_vol(double vol) {
    // The last step is known only once the sound has been made, so this must come before setKey.
    makeSound();
    setKey(soundLen, vol);
}

void MySound::_insert_vol(double millisecond, double vol) {
    makeSound();
    if (millisecond < 100) millisecond = 100;
    int step = rt::toInt32(millisecond / 100);
    if (step > soundLen) step = soundLen;
    setKey(step, vol);
}

void MySound::_reset_vol() {
    posArr.clear();
    volumeArr.clear();
    namiFlg = 0;
    loopFlg = 0;
    playFlg = 0;
    chudanFlg = 0;
    // The design forgets the channel without stopping it; an orphan would play
    // on out of reach, so it is stopped.
    dropChannel();
    sound = nullptr;
}

void MySound::soundDelete() {
    if (!sound) return;
    _stop();
    soundLen = 0;
    volumeArr.clear();
}

void MySound::sound_loop() {
    if (!soundChannel) return;
    // Positions above 0 and up to 100 are step 1, up to 200 step 2. Frames that fall in the same
    // step do nothing, so fades count steps and not frames.
    int p = rt::toInt32(std::ceil(soundChannel->position() / 100));
    if (p == nowPos) return;
    if (offFlg == 1 && soundChannel->volume() == 0) return;
    if (offFlg != 1) {
        nowPos = p;
        if (fadeFlg == 1) {
            fadeCnt += 1;
            if (fadeCnt >= fadeLen) {
                // The manager ends the sound because it also keeps nowBGM and the log. The channel
                // is gone afterwards, so nothing may follow.
                manager_->fadeOutEnded(*this);
                return;
            }
            setChannelVolume(fadeArray[static_cast<size_t>(fadeCnt)]);
            return;
        }
        if (fadeFlg == 2) {
            fadeCnt += 1;
            if (fadeCnt >= fadeLen) {
                setChannelVolume(fadeArray[static_cast<size_t>(fadeLen)]);
                fadeFlg = 0;
            } else {
                setChannelVolume(fadeArray[static_cast<size_t>(fadeCnt)]);
            }
            return;
        }
        if (soundChannel->volume() == envelopeVolume()) return;
    }
    if (offFlg == 1) {
        setChannelVolume(0);
        return;
    }
    setChannelVolume(envelopeVolume());
}

nlohmann::json MySound::fields() const {
    // Not printed: the manager it belongs to, and the bus it plays on (the volumes printed are the game's own).
    URNO_NOT_PRINTED(manager_, onMusicBus);
    nlohmann::json j = URNO_FIELDS(namae, SoundClass, soundTran, startTime, loops, defVol, soundLen, playFlg, loop_cnt,
                                   offFlg, chudanFlg, chudan_position, rePlayFlg, nowPos, fadeFlg, fadeVol, fadeLen,
                                   fadeCnt, fadeArray, namiFlg, loopFlg, volumeArr, posArr, lastPlayTime);
    j["sound"] = sound ? nlohmann::json(SoundClass) : nlohmann::json(nullptr);
    j["soundChannel"] =
        soundChannel ? nlohmann::json({{"position", soundChannel->position()}, {"volume", soundChannel->volume()}})
                     : nlohmann::json(nullptr);
    return j;
}

}  // namespace urno
