#pragma once
// The game screen as the program makes it, with its away banner after an
// offline payment; no shop or data screen (their code is not linked here).
#include <memory>

#include "core/Main.h"
#include "core/MainHost.h"
#include "game/AwayBanner.h"
#include "game/GameScene.h"

namespace urnotest {

class GameScreenHost : public urno::MainHost {
public:
    std::shared_ptr<urno::Scene> makeGameScene(urno::Main& m) override {
        return std::make_shared<urno::GameScene>(1, m);
    }
    std::shared_ptr<urno::Scene> makeShopScene(urno::Main&) override { return nullptr; }
    std::shared_ptr<urno::Scene> makeDataScene(urno::Main&) override { return nullptr; }
    void timeMoneyNotice(urno::Main& m, double awayMs, double paid) override {
        urno::AwayBanner::notify(m, awayMs, paid);
    }
};

}  // namespace urnotest
