/*
 * Registers named music and effect sounds in two tables and directs their playback. One track at a
 * time is current, held in nowBGM, while effects play side by side, and cacheSEArray decides which
 * of them is released when too many are held. Starting, ordinary stopping and muting are ignored
 * while the host reports an interruption; the chudan calls suspend what is playing, and the rePlay
 * calls resume it once the host's flag is down. A frame listener drives fades and envelopes, and
 * starts and ordinary stops are reported to a log.
 */
#include "sound/MySoundManager.h"

#include "runtime/app/EventLog.h"
#include "runtime/audio/Audio.h"

namespace urno {

MySoundManager::MySoundManager(SoundHost& host) : host_(host) {
    audio_ = &host_.soundAudio();
    frameListener_ = host_.addSoundFrameListener([this] { onEnterFrame(); });
}

MySoundManager::~MySoundManager() {
    // Removed first, so that no frame reaches sounds being stopped. _stop also edits cacheSEArray,
    // so it has to run while the members still exist.
    frameListener_.remove();
    // Channels hold callbacks into the sounds: stop them while both exist.
    for (auto& [name, s] : mySoundBGMArr) s->_stop();
    for (auto& [name, s] : mySoundSEArr) s->_stop();
}

bool MySoundManager::interrupted() const {
    return host_.soundChudanFlg() == 1;
}

double MySoundManager::now() const {
    return host_.soundWallMs();
}

void MySoundManager::log(const char* kind, const std::string& name, const double* volume) {
    nlohmann::json members = {{"name", name}};
    if (volume) members["volume"] = *volume;
    // A hook takes the event in place of the event log and finds the kind inside the object.
    // Without a hook, an event is written only while the log is listening.
    if (logHook_) {
        nlohmann::json event = members;
        event["kind"] = kind;
        logHook_(event);
    } else if (rt::EventLog* events = audio_ ? audio_->events() : nullptr; events && events->listening()) {
        events->log(kind, std::move(members));
    }
}

template <class Stop>
void MySoundManager::stopAndLog(MySound& s, const char* kind, Stop stop) {
    // State and name are read before the stop, which clears playFlg. A sound that was not playing
    // is still stopped, but writes no event.
    bool sounding = s.playFlg == 1;
    std::string name = s.namae;
    stop(s);
    if (sounding) log(kind, name);
}

// ---- registration

void MySoundManager::add(SoundTable<std::unique_ptr<MySound>>& table, const std::string& name,
                         const std::string& SoundClass, double startTime, int loops, double volume) {
    // The first registration of a name stands; a repeated one changes nothing, its volume
    // included.
    if (name.empty() || table.has(name)) return;
    if (volume > VOLME_250) volume = VOLME_250;
    table.add(name, std::make_unique<MySound>(this, name, SoundClass, startTime, loops, volume));
}

void MySoundManager::addSE(const std::string& name, const std::string& SoundClass, double startTime, int loops,
                           double volume, bool) {
    add(mySoundSEArr, name, SoundClass, startTime, loops, volume);
}

void MySoundManager::addBGM(const std::string& name, const std::string& SoundClass, double startTime, int loops,
                            double volume, bool) {
    add(mySoundBGMArr, name, SoundClass, startTime, loops, volume);
    if (MySound* s = mySoundBGMArr.get(name)) s->onMusicBus = true;
}

// ---- BGM

void MySoundManager::startBGM(const std::string& name, int msec) {
    if (interrupted()) return;
    MySound* s = mySoundBGMArr.get(name);
    // Asking for the current track leaves it as it is, even while it is fading out.
    if (!s || name == nowBGM) return;
    // Has to come before nowBGM changes, since stopBGM acts on the track nowBGM names.
    stopBGM();
    nowBGM = name;
    s->_play(msec);
    // The volume logged is the starting one, so a plain fade-in logs 0.
    if (s->playFlg == 1) log("bgm", name, &s->soundTran);
}

void MySoundManager::playBGM(const std::string& name) {
    startBGM(name, 0);
}

void MySoundManager::playFadeBGM(const std::string& name, int msec) {
    startBGM(name, msec);
}

void MySoundManager::stopBGM() {
    if (interrupted()) return;
    if (MySound* s = mySoundBGMArr.get(nowBGM)) stopAndLog(*s, "bgm-stop", [](MySound& m) { m._stop(); });
    nowBGM = "";
}

void MySoundManager::stopFadeBGM(int msec) {
    if (interrupted()) return;
    MySound* s = mySoundBGMArr.get(nowBGM);
    if (!s) return;
    // Nothing sounding to fade: stop at once, and then nothing is current.
    if (!s->soundChannel) {
        stopBGM();
        return;
    }
    // The track stays current until the fade's last step, when fadeOutEnded clears nowBGM.
    s->_stop_fade(msec);
}

void MySoundManager::fadeOutEnded(MySound& s) {
    // An effect may have the same name in the other table, so the address is compared too.
    if (s.namae == nowBGM && mySoundBGMArr.get(nowBGM) == &s) {
        stopBGM();
    } else {
        stopAndLog(s, "bgm-stop", [](MySound& m) { m._stop(); });
    }
}

void MySoundManager::chudanBGM() {
    for (auto& [name, s] : mySoundBGMArr) {
        // A sound suspended earlier is left alone: its playFlg is 0, so the branch below would
        // call _stop and clear the chudanFlg that _rePlay needs.
        if (s->chudanFlg == 1) continue;
        if (s->playFlg == 1) {
            s->_chudan();
        } else {
            s->_stop();
        }
    }
}

void MySoundManager::rePlayBGM() {
    if (interrupted()) return;
    if (MySound* s = mySoundBGMArr.get(nowBGM)) s->_rePlay();
}

// ---- SE

void MySoundManager::playSE(const std::string& name) {
    if (interrupted()) return;
    MySound* s = mySoundSEArr.get(name);
    if (!s) return;
    // An effect has one channel, so playing it again restarts it instead of sounding twice.
    s->_play(0);
    if (s->playFlg == 1) log("se", name, &s->soundTran);

    if (cacheSEArray.has(name)) return;
    if (static_cast<int>(cacheSEArray.size()) >= cacheSEMax) {
        // Room is needed only for a name not yet held. The sound with the earliest lastPlayTime
        // goes, and its _stop takes it out of cacheSEArray, which frees the place used below.
        MySound* oldest = nullptr;
        for (const auto& [n, c] : cacheSEArray)
            if (!oldest || c->lastPlayTime < oldest->lastPlayTime) oldest = c;
        if (oldest) stopAndLog(*oldest, "se-stop", [](MySound& m) { m._stop(); });
    }
    cacheSEArray.add(name, s);
}

void MySoundManager::stopSE(const std::string& name) {
    if (interrupted()) return;
    if (MySound* s = mySoundSEArr.get(name)) stopAndLog(*s, "se-stop", [](MySound& m) { m._stop(); });
}

void MySoundManager::stopSEAll() {
    if (interrupted()) return;
    for (auto& [name, s] : mySoundSEArr) stopAndLog(*s, "se-stop", [](MySound& m) { m._stop(); });
}

void MySoundManager::chudanSEAll() {
    for (auto& [name, s] : mySoundSEArr) {
        if (s->chudanFlg == 1) continue;
        if (s->playFlg == 1) {
            s->_chudan();
        } else {
            s->_stop();
        }
    }
}

void MySoundManager::rePlaySEAll() {
    if (interrupted()) return;
    for (auto& [name, s] : mySoundSEArr) s->_rePlay();
}

// ---- muting

namespace {
void muteAll(const SoundTable<std::unique_ptr<MySound>>& table) {
    for (auto& [name, s] : table) {
        // Set on silent sounds too, so that a later _play starts them at 0. A playing channel goes
        // on unheard and its position keeps moving.
        s->offFlg = 1;
        if (s->soundChannel) {
            s->soundTran = 0;
            s->soundChannel->setVolume(0);
        }
    }
}
void unmuteAll(const SoundTable<std::unique_ptr<MySound>>& table) {
    for (auto& [name, s] : table) {
        s->offFlg = 0;
        if (s->soundChannel) {
            // The step nowPos stands still while muted, so an envelope returns at its last known
            // step until sound_loop moves it on.
            s->soundTran = s->namiFlg == 1 ? s->envelopeVolume() : s->defVol;
            s->soundChannel->setVolume(s->soundTran);
        }
    }
}
}  // namespace

void MySoundManager::volOffBGM() {
    if (!interrupted()) muteAll(mySoundBGMArr);
}
void MySoundManager::volOffSE() {
    if (!interrupted()) muteAll(mySoundSEArr);
}
void MySoundManager::volOnBGM() {
    if (!interrupted()) unmuteAll(mySoundBGMArr);
}
void MySoundManager::volOnSE() {
    if (!interrupted()) unmuteAll(mySoundSEArr);
}

// ---- envelopes

void MySoundManager::startVolSE(const std::string& name, double volume) {
    // The start, end and insert calls work during an interruption too: they may load the sound to
    // learn its length, but start nothing.
    if (MySound* s = mySoundSEArr.get(name)) s->_start_vol(volume);
}
void MySoundManager::startVolBGM(const std::string& name, double volume) {
    if (MySound* s = mySoundBGMArr.get(name)) s->_start_vol(volume);
}
void MySoundManager::endVolSE(const std::string& name, double volume) {
    if (MySound* s = mySoundSEArr.get(name)) s->_end_vol(volume);
}
void MySoundManager::endVolBGM(const std::string& name, double volume) {
    if (MySound* s = mySoundBGMArr.get(name)) s->_end_vol(volume);
}
void MySoundManager::insertVolSE(const std::string& name, double millisecond, double volume) {
    if (MySound* s = mySoundSEArr.get(name)) s->_insert_vol(millisecond, volume);
}
void MySoundManager::insertVolBGM(const std::string& name, double millisecond, double volume) {
    if (MySound* s = mySoundBGMArr.get(name)) s->_insert_vol(millisecond, volume);
}
void MySoundManager::resetSE(const std::string& name) {
    // Cuts off a playing sound as well, and writes no stop event.
    if (MySound* s = mySoundSEArr.get(name)) s->_reset_vol();
}
void MySoundManager::resetBGM(const std::string& name) {
    if (MySound* s = mySoundBGMArr.get(name)) s->_reset_vol();
}

void MySoundManager::setLoopFedeBGM(const std::string& name, int msec) {
    if (interrupted()) return;
    MySound* s = mySoundBGMArr.get(name);
    if (!s) return;
    // Comes first because it loads the sound, and the third key needs soundLen. With soundLen 300
    // and msec 2000 the keys fall on steps 0, 20, 280 and 300: up from 0 to defVol in 2 seconds,
    // level, and down again over the last 2.
    s->_start_vol(0);
    s->_insert_vol(msec, s->defVol);
    s->_insert_vol(static_cast<double>(s->soundLen) * 100 - msec, s->defVol);
    s->_end_vol(0);
}

// ---- release

void MySoundManager::no_play_del_all() {
    // A suspended sound has playFlg 0 as well, and _stop would clear its chudanFlg; leaving here
    // keeps it resumable.
    if (interrupted()) return;
    for (auto& [name, s] : mySoundBGMArr)
        if (s->playFlg != 1) s->_stop();
    for (auto& [name, s] : mySoundSEArr)
        if (s->playFlg != 1) s->_stop();
}

void MySoundManager::clearSE(const std::string& name) {
    if (MySound* s = mySoundSEArr.get(name)) stopAndLog(*s, "se-stop", [](MySound& m) { m.soundDelete(); });
}

void MySoundManager::clearBGM(const std::string& name) {
    MySound* s = mySoundBGMArr.get(name);
    if (!s) return;
    // As stopBGM, even while interrupted: clearing is never idle.
    if (name == nowBGM) {
        stopAndLog(*s, "bgm-stop", [](MySound& m) { m._stop(); });
        nowBGM = "";
    }
    // After the stop above playFlg is 0, so the current track is logged once and not twice.
    stopAndLog(*s, "bgm-stop", [](MySound& m) { m.soundDelete(); });
}

void MySoundManager::clearSEAll() {
    for (auto& [name, s] : mySoundSEArr) stopAndLog(*s, "se-stop", [](MySound& m) { m.soundDelete(); });
}

void MySoundManager::clearBGMAll() {
    for (auto& [name, s] : mySoundBGMArr) clearBGM(name);
}

// ---- per frame

void MySoundManager::onEnterFrame() {
    if (interrupted()) return;
    for (auto& [name, s] : mySoundBGMArr) {
        // Music is stepped for an envelope or a fade, effects for an envelope alone; sounds at a
        // constant volume are passed over.
        if (s->playFlg == 1 && ((s->loopFlg == 1 && s->namiFlg == 1) || s->fadeFlg != 0)) s->sound_loop();
    }
    for (auto& [name, s] : mySoundSEArr) {
        if (s->playFlg == 1 && s->loopFlg == 1 && s->namiFlg == 1) s->sound_loop();
    }
}

// ---- runner

nlohmann::json MySoundManager::describe() const {
    nlohmann::json playing = nlohmann::json::array();
    nlohmann::json bgm = nlohmann::json::object(), se = nlohmann::json::object();
    for (const auto& [name, s] : mySoundBGMArr) {
        // Suspended sounds are missing from this list, since _chudan clears playFlg; their state
        // still appears under fields.
        if (s->playFlg == 1) playing.push_back(name);
        bgm[name] = s->fields();
    }
    for (const auto& [name, s] : mySoundSEArr) {
        if (s->playFlg == 1) playing.push_back(name);
        se[name] = s->fields();
    }
    nlohmann::json cache = nlohmann::json::array();
    for (const auto& [name, s] : cacheSEArray) cache.push_back(name);
    return {
        {"nowBGM", nowBGM},
        {"playing", playing},
        {"cache", cache},
        {"fields",
         {{"nowBGM", nowBGM},
          {"cacheSEMax", cacheSEMax},
          {"cacheSEArray", cache},
          {"mySoundBGMArr", bgm},
          {"mySoundSEArr", se}}},
    };
}

}  // namespace urno
