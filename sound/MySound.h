#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {
class Sound;
class SoundChannel;
}  // namespace rt

namespace urno {

class MySoundManager;

// One registered sound of the engine: its asset, its playback
// channel and its volume state. Made and driven by MySoundManager only.
class MySound {
public:
    MySound(MySoundManager* manager, std::string namae, std::string SoundClass, double startTime, int loops,
            double defVol);
    ~MySound();
    MySound(const MySound&) = delete;
    MySound& operator=(const MySound&) = delete;

    std::string namae;
    std::string SoundClass;            // the asset class name in the library
    std::shared_ptr<rt::Sound> sound;  // made on first need, released by stop
    std::shared_ptr<rt::SoundChannel> soundChannel;
    double soundTran = 0;  // the last volume given to the channel
    double startTime = 0;
    int loops = 1;
    double defVol = 1;
    // Background music sounds on the mixer's music bus, the rest on effects.
    bool onMusicBus = false;
    int soundLen = 0;
    int playFlg = 0;
    int loop_cnt = 0;
    int offFlg = 0;
    int chudanFlg = 0;
    int chudan_position = -1;
    int rePlayFlg = 0;
    int nowPos = 0;
    int fadeFlg = 0;  // 0 none, 1 fading out, 2 fading in
    double fadeVol = 0;
    int fadeLen = 0;
    int fadeCnt = 0;
    std::vector<double> fadeArray;
    int namiFlg = 0;
    int loopFlg = 0;
    std::vector<double> volumeArr;
    std::vector<int> posArr;
    double lastPlayTime = 0;

    void _play(int msec = 0);
    void _stop();
    void _stop_fade(int msec);
    void _chudan();
    void _rePlay();
    void _start_vol(double vol);
    void _end_vol(double vol);
    void _insert_vol(double millisecond, double vol);
    void _reset_vol();
    void soundDelete();
    void sound_loop();

    // The volume the envelope gives at the current step (volOn, and the
    // step of sound_loop).
    double envelopeVolume() const;
    // The channel's position in ms; 0 without a channel.
    double position() const;
    nlohmann::json fields() const;

private:
    bool makeSound();
    void setKey(int step, double vol);
    void setChannelVolume(double v);
    void dropChannel();
    void onSoundComplete();

    MySoundManager* manager_;
};

}  // namespace urno
