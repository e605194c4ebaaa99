#pragma once
#include <cstdint>

namespace urno {

class Main;

// What the game screen's half of the fever time needs of the screen beyond
// its laid-out children (which FeverTime finds by name): the game whose
// fever it is, the scroller, the floor rows, the help popup and the
// boss-mode countdown. GameScene implements it.
class FeverTimeHost {
public:
    virtual ~FeverTimeHost() = default;

    // The running game (its save, money and sounds); nullptr when none runs.
    virtual Main* feverGame() const = 0;

    // The scroller to its standard position (field at the top), then locked.
    virtual void feverLockScroll() = 0;
    virtual void feverUnlockScroll() = 0;
    // Every shown floor row hides (kakusuYusha) or shows (dispYusha) its heroes.
    virtual void kakusuYushaAll() = 0;
    virtual void dispYushaAll() = 0;
    // The help popup opens by itself (it sets feverHelpDispFlg, which holds
    // the field and the fever clock until it closes).
    virtual void openHelpPop() = 0;
    // True while a switch to boss mode is counting down.
    virtual bool isGotoBossMode() const = 0;
    // The scroller's top limit for the field's y (MAX_Y) and the screen's stdY.
    virtual int32_t getMaxY() const = 0;
    virtual int32_t getStdY() const = 0;
};

}  // namespace urno
