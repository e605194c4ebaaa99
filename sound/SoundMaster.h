#pragma once
#include <memory>
#include <string>

#include "sound/MySoundManager.h"
#include "sound/SoundHost.h"

namespace urno {

// The one object through which the game makes sound: it makes the
// engine, registers the catalogue of 45 sounds and applies the player's mute
// setting, then forwards. `host` stands for the `main` (see SoundHost) and
// outlives it.
class SoundMaster {
public:
    explicit SoundMaster(SoundHost& host);

    std::shared_ptr<MySoundManager> sm;

    void playBGM(const std::string& name) { sm->playBGM(name); }
    void stopBGM() { sm->stopBGM(); }
    void playFadeBGM(const std::string& name, int msec = 1000) { sm->playFadeBGM(name, msec); }
    void stopFadeBGM(int msec = 1000) { sm->stopFadeBGM(msec); }
    void chudanBGM() { sm->chudanBGM(); }
    void rePlayBGM() { sm->rePlayBGM(); }
    void volOffBGM() { sm->volOffBGM(); }
    void volOnBGM() { sm->volOnBGM(); }
    void resetBGM(const std::string& name) { sm->resetBGM(name); }
    void clearBGM(const std::string& name) { sm->clearBGM(name); }
    void clearBGMAll() { sm->clearBGMAll(); }

    void playSE(const std::string& name) { sm->playSE(name); }
    void stopSE(const std::string& name) { sm->stopSE(name); }
    void stopSEAll() { sm->stopSEAll(); }
    void chudanSEAll() { sm->chudanSEAll(); }
    void rePlaySEAll() { sm->rePlaySEAll(); }
    void volOffSE() { sm->volOffSE(); }
    void volOnSE() { sm->volOnSE(); }
    void resetSE(const std::string& name) { sm->resetSE(name); }
    void clearSE(const std::string& name) { sm->clearSE(name); }
    void clearSEAll() { sm->clearSEAll(); }

    // The catalogue as registered: one row per name, in the table's order.
    struct Entry {
        const char* name;
        const char* asset;
        bool bgm;
        double startTime;
        int loops;
        double volume;
    };
    static const Entry kCatalogue[45];
};

}  // namespace urno
