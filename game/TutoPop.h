#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Fields.h"

namespace urno {

class GameScene;

// One page of the tutorial; page n is frame n + 1 of its own timeline.
class TutoPop : public rt::MovieClip {
public:
    TutoPop();
    ~TutoPop() override;

    rt::DisplayObjectPtr close_btn;
    int32_t stat = 0;

    void _set(GameScene* parentMC) { parentMC_ = parentMC; }
    void _open(int32_t n);
    void _close();
    void _remove() { _close(); }
    void _close_btn();

    std::string className() const override { return "TutoPop"; }
    nlohmann::json fields() const override {
        // Not printed: the display objects, parent and listener handles: the picture shows them.
        URNO_NOT_PRINTED(close_btn, parentMC_, closeH_);
        return URNO_FIELDS(stat);
    }

private:
    GameScene* parentMC_ = nullptr;
    rt::ListenerHandle closeH_;
};

}  // namespace urno
