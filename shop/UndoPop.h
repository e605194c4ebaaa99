#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Event.h"
#include "runtime/display/Fields.h"
#include "runtime/value/Value.h"

namespace rt {
class TextField;
}

namespace urno {

class Main;

// The data screen's 「まえのデータにもどす」: a button while the store keeps
// the save from before an import, and the popup that asks before it puts
// that save back. Built from the game's own pieces (the store dialog's
// window and text styles, the kit's buttons), as its other popups are.
class UndoPop : public rt::Sprite {
public:
    explicit UndoPop(Main& m);
    ~UndoPop() override;

    // Shows the two games side by side: the one kept and the one now played.
    void _open(const rt::Value& kept, const rt::Value& now);
    void _close();
    // The kept save becomes the save, the one it replaces is kept, and the
    // game goes on from it on a fresh game screen.
    void _yes_btn();

    int32_t stat = 0;
    std::shared_ptr<rt::Sprite> yes_btn, no_btn;
    std::shared_ptr<rt::TextField> title_text, msg_text, kept_text, now_text;

    std::string className() const override { return "UndoPop"; }
    nlohmann::json fields() const override;

    // The game state read again from the store's tree, as a start reads it,
    // with no offline earnings (no time passed) and the game screen afresh.
    static void continueFromStore(Main& m);

private:
    Main& main_;
    rt::ListenerHandle yesH_, noH_;
};

}  // namespace urno
