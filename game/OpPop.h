#pragma once
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace urno {

class GameScene;

// The opening story at the start of every run (and at the entry into boss
// mode): an animated clip that waits for a press at each still picture,
// with a skip button from the second run on and a start button at its end.
class OpPop : public rt::MovieClip {
public:
    explicit OpPop(const rt::Symbols& symbols);
    ~OpPop() override;

    static constexpr int32_t OP_LAST_FRAME = 479;
    // The still pictures at which the story waits for a press.
    static constexpr int32_t WAIT_FRAMES[13] = {102, 133, 134, 144, 154, 197, 198, 199, 200, 201, 202, 203, 204};

    rt::MovieClipPtr op_mc;
    rt::DisplayObjectPtr skip_btn, start_btn;
    int32_t stat = 0;
    int32_t modeFlg = 0;
    int32_t waitFlg = 0;  // 1 while the story waits for a press

    void _set(GameScene* parentMC, int32_t mode);
    void _open(int32_t skipFlg);
    void _close();
    void _remove() { _close(); }
    void endAnime();
    void stopBGM();
    void startAnime();

    void _start_btn();
    void _skip_btn();
    void _op_mc_down();

    std::string className() const override { return "OpPop"; }
    nlohmann::json fields() const override;

private:
    void addScripts();
    void waitHere();
    void se(const char* name);
    GameScene* parentMC_ = nullptr;
    rt::ListenerHandle startH_, skipH_, opH_;
};

}  // namespace urno
