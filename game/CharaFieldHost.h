#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class BitmapData;
class Stage;
}  // namespace rt

namespace urno {

// What the pot field needs of the screen that holds it. GameScene implements
// it; the field's tests use a small fake, so the field can be played without
// a whole game screen. The field also listens for finger-up and roll-out on
// the screen itself during a fever time: the host must be a display object
// (GameScene is), found with dynamic_cast.
class CharaFieldHost {
public:
    virtual ~CharaFieldHost() = default;

    // Every accepted strike on the pot: tap count, main item news, tutorial.
    virtual void mainTap() = 0;
    // Every coin that reaches the gold counter; both forward to Main.
    virtual void addMoney(double price) = 0;
    virtual void addTapMakeMoney(double price) = 0;
    // The fever button was pressed while the fever time was offered.
    virtual void startFeverTime() = 0;
    // The rumble loop: 1 on, 0 off, 99 restart if it should be playing.
    virtual void setJinariSound(int32_t jinariSoundFlg) = 0;

    // The result popup's close button (closes it, pays out, ends the fever).
    virtual void closeResultPop() = 0;

    // Main's services as the field uses them. The defaults go to
    // Main::getInstance(); GameScene need not override them.
    virtual void playSE(const std::string& name);
    virtual double getMoney() const;  // Main.money, the gold balance
    virtual void openCrossPromotion(int32_t slot);
    virtual void interLoadPlay();  // an interstitial opportunity

    // The screen's shared coin picture (IMG_Coin), used by every coin.
    virtual std::shared_ptr<rt::BitmapData> getCoinBD() const = 0;
    // The screen's stdY: the field's rest height after the rumble (its x
    // stays where the screen placed it).
    virtual int32_t getStdY() const = 0;
    // The stage the field's screen runs on: the fever steering follows every
    // finger move that reaches it.
    virtual rt::Stage& fieldStage() const = 0;
};

}  // namespace urno
