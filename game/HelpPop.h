#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Fields.h"

namespace urno {

class GameScene;

// The page that explains fever time. While it is open the pot field and the
// fever clock stand still.
class HelpPop : public rt::MovieClip {
public:
    HelpPop();
    ~HelpPop() override;

    rt::DisplayObjectPtr close_btn;
    int32_t stat = 0;

    void _set(GameScene* parentMC) { parentMC_ = parentMC; }
    void _open();
    void _close();
    void _remove() { _close(); }
    void _close_btn();

    std::string className() const override { return "HelpPop"; }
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
