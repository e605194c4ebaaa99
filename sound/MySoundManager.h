#pragma once
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"
#include "sound/MySound.h"
#include "sound/SoundHost.h"
#include "sound/SoundTable.h"

namespace rt {
class Audio;
}

namespace urno {

// The sound engine: BGMs and SEs by name, fades, envelopes,
// muting, interruption, and a cache of at most 5 loaded SEs.
//
// Wiring, besides the SoundHost it is made with:
// - Completions of the channels come from rt::Audio::pump(), which the app
//   calls between frames; a loop's next play starts in there.
// - The per-frame step onEnterFrame() is registered through
//   SoundHost::addSoundFrameListener when the engine is made.
// - The scenario runner: describe() is the body of `print sound`;
//   setLogHook() receives the events `se`, `se-stop`, `bgm`, `bgm-stop`
//   ({"kind", "name"} plus "volume" for the starts; the runner adds "t").
//   Without a hook the events go to the audio's event log.
//   `se`/`bgm`: playSE / playBGM / playFadeBGM started it, with the volume
//   it started at (0 when muted or fading in); loop restarts and resumes
//   are not starts. `se-stop`/`bgm-stop`: a sounding sound was stopped
//   (stopSE, stopSEAll, stopBGM, the end of a fade-out, a new BGM in place
//   of the current one, eviction from the cache, a clear); stopping a sound
//   that was silent reports nothing, nor do interruptions.
class MySoundManager {
public:
    static constexpr double VOLME_0 = 0, VOLME_10 = 0.1, VOLME_20 = 0.2, VOLME_30 = 0.3, VOLME_40 = 0.4, VOLME_50 = 0.5,
                            VOLME_60 = 0.6, VOLME_70 = 0.7, VOLME_80 = 0.8, VOLME_90 = 0.9, VOLME_100 = 1.0,
                            VOLME_110 = 1.1, VOLME_120 = 1.2, VOLME_130 = 1.3, VOLME_140 = 1.4, VOLME_150 = 1.5,
                            VOLME_160 = 1.6, VOLME_170 = 1.7, VOLME_180 = 1.8, VOLME_190 = 1.9, VOLME_200 = 2.0,
                            VOLME_210 = 2.1, VOLME_220 = 2.2, VOLME_230 = 2.3, VOLME_240 = 2.4, VOLME_250 = 2.5;

    // `host` outlives the engine.
    explicit MySoundManager(SoundHost& host);
    ~MySoundManager();
    MySoundManager(const MySoundManager&) = delete;
    MySoundManager& operator=(const MySoundManager&) = delete;

    SoundTable<std::unique_ptr<MySound>> mySoundBGMArr;
    SoundTable<std::unique_ptr<MySound>> mySoundSEArr;
    std::string nowBGM;
    int cacheSEMax = 5;
    SoundTable<MySound*> cacheSEArray;

    void addSE(const std::string& name, const std::string& SoundClass, double startTime, int loops, double volume,
               bool sugu = false);
    void addBGM(const std::string& name, const std::string& SoundClass, double startTime, int loops, double volume,
                bool sugu = false);

    void playBGM(const std::string& name);
    void playFadeBGM(const std::string& name, int msec);
    void stopBGM();
    void stopFadeBGM(int msec);
    void chudanBGM();
    void rePlayBGM();

    void playSE(const std::string& name);
    void stopSE(const std::string& name);
    void stopSEAll();
    void chudanSEAll();
    void rePlaySEAll();

    void volOffBGM();
    void volOffSE();
    void volOnBGM();
    void volOnSE();

    void startVolSE(const std::string& name, double volume);
    void startVolBGM(const std::string& name, double volume);
    void endVolSE(const std::string& name, double volume);
    void endVolBGM(const std::string& name, double volume);
    void insertVolSE(const std::string& name, double millisecond, double volume);
    void insertVolBGM(const std::string& name, double millisecond, double volume);
    void resetSE(const std::string& name);
    void resetBGM(const std::string& name);
    void setLoopFedeBGM(const std::string& name, int msec = 1000);

    void no_play_del_all();
    void clearSE(const std::string& name);
    void clearBGM(const std::string& name);
    void clearSEAll();
    void clearBGMAll();

    // The per-frame step (fades and envelopes); skipped while interrupted.
    void onEnterFrame();

    // `print sound`: {"nowBGM", "playing": [names], "cache": [names],
    // "fields": {the engine's fields, each sound's under its table}}.
    nlohmann::json describe() const;
    void setLogHook(std::function<void(const nlohmann::json& event)> hook) { logHook_ = std::move(hook); }

    // For MySound.
    rt::Audio& audio() const { return *audio_; }
    double now() const;
    void fadeOutEnded(MySound& s);

private:
    bool interrupted() const;
    void add(SoundTable<std::unique_ptr<MySound>>& table, const std::string& name, const std::string& SoundClass,
             double startTime, int loops, double volume);
    void startBGM(const std::string& name, int msec);
    // Stops a sound through `stop` and reports it when it was sounding.
    template <class Stop>
    void stopAndLog(MySound& s, const char* kind, Stop stop);
    void log(const char* kind, const std::string& name, const double* volume = nullptr);

    SoundHost& host_;
    rt::Audio* audio_;
    rt::ListenerHandle frameListener_;
    std::function<void(const nlohmann::json&)> logHook_;
};

}  // namespace urno
