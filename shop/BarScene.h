#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Scene.h"
#include "runtime/display/Event.h"
#include "shop/SceneBars.h"

class MyFileObject;

namespace urno {

class Main;

// What the shop and the data screen are alike: a screen between the info bar
// and the menu bar, with the offline-earnings cover, the loading cover and the
// side masks on top, built from Main's display geometry. Each screen adds
// its own parts and steps around these.
class BarScene : public Scene {
public:
    BarScene(const char* symbol, int32_t sceneNo, Main& parentMC);
    ~BarScene() override;

    void reloadMoney() override;
    void reloadMps() override;
    void stopAd() override;

    Main* parentMC;
    std::shared_ptr<::MyFileObject> so;
    int32_t sceneNo;
    int32_t stdX, stdY, displayWidth, displaynHeight, stageWidth, stageHeight;
    int32_t feverStat = 0;
    int32_t gameFlg = 0;

    std::shared_ptr<rt::DisplayObjectContainer> info_bar, menu_bar;
    rt::DisplayObjectPtr culc_mc, loading, kakushi_left, kakushi_right;

    Main& main() const { return *parentMC; }

protected:
    // The bars, then the screen's popups, then the masks and covers: the
    // drawing order on top of everything the screen holds.
    void stackOnTop(std::initializer_list<rt::DisplayObjectPtr> popups);
    // The first steps of _start: the loading cover gone, the earnings cover
    // kept only while they are worked out, the bar buttons that leave.
    void startBars();
    // The last steps of _start: banners, music, and the frames run.
    void startPlaying();
    // The first steps of _remove: the frames stop, every handler goes.
    void removeHandlers();
    // Whether the screen's own frame steps run (started, and the frame
    // not taken by the offline earnings).
    bool frameRuns();
    // The fever notice and the gold, each frame.
    void barsStep();
    void listenOn(const rt::DisplayObjectPtr& obj, const char* type, rt::EventHandler h);

    SceneBars bars_;

private:
    std::vector<rt::ListenerHandle> handles_;
};

}  // namespace urno
