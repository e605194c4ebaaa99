#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class GameScene;

// A page over the game screen that only its close button takes away: the
// tutorial's and the fever help's. The button closes it through the screen.
class PagePop : public rt::MovieClip {
public:
    ~PagePop() override;

    rt::DisplayObjectPtr close_btn;
    int32_t stat = 0;

    void _set(GameScene* parentMC) { parentMC_ = parentMC; }
    void _close();
    void _remove() { _close(); }
    void _close_btn();

    nlohmann::json fields() const override {
        // Not printed: the display objects, parent and listener handles: the picture shows them.
        URNO_NOT_PRINTED(close_btn, parentMC_, closeH_);
        return URNO_FIELDS(stat);
    }

protected:
    // Bound to the library clip of that name, hidden until opened.
    PagePop(const rt::Symbols& symbols, const std::string& symbol);
    void show() {
        stat = 1;
        visible = true;
    }
    // Its close button (the one on the page now) closes it.
    void listenToClose();
    virtual void closeThroughScreen(GameScene& screen) = 0;

private:
    GameScene* parentMC_ = nullptr;
    rt::ListenerHandle closeH_;
};

}  // namespace urno
