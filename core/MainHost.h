#pragma once
#include <memory>

namespace urno {

class Main;
class Scene;

// What Main needs of the program that launches it: core/ sits below the
// screens (game/, shop/), so the program makes them for it, and shows the
// "while you were away" banner the game screen's code draws. The program
// implements it with the real screens (app/GameRegistry); a test gives its
// own. A screen the host does not make (nullptr) is not shown, and a host
// that tells nothing shows nothing after an offline payment.
class MainHost {
public:
    virtual ~MainHost() = default;

    // A fresh screen for `m`, made at every switch (Main drops the old one).
    virtual std::shared_ptr<Scene> makeGameScene(Main& m) = 0;
    virtual std::shared_ptr<Scene> makeShopScene(Main& m) = 0;
    virtual std::shared_ptr<Scene> makeDataScene(Main& m) = 0;

    // Told after an offline-earnings payment that paid something: how long
    // the player was away (ms by the wall clock, uncapped) and what the
    // floors earned.
    virtual void timeMoneyNotice(Main& m, double awayMs, double paid) = 0;
};

}  // namespace urno
