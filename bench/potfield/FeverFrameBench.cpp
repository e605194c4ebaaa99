// The busiest frame of a fever time: 100 fever pots, the party of 14 and the
// figure, 10 fever numbers and all 48 coins in the air, on a 640 x 1136
// device. Budgets (Release build): the field's logic at most 0.5 ms a frame,
// the frame drawn by the software renderer at most 3 ms.
//
// The field is built from the game's own library when the build has made it
// (build/assets); otherwise from small stand-in art, which draws less.
// Seen on the project's machine (Release, real art, a busy host): logic about
// 15 us a frame, drawn about 0.63 ms (171 quads).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/MyUtil.h"
#include "game/CharaField.h"
#include "game/CharaFieldHost.h"
#include "game/FeverNumEffect.h"
#include "game/FieldClasses.h"
#include "game/MainCoinEffect.h"
#include "game/MainUrno.h"
#include "game/YushaMC.h"
#include "runtime/app/Application.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Bitmap.h"
#include "runtime/library/Library.h"
#include "runtime/render/SoftwareRenderer.h"

namespace {

class BenchHost : public rt::Sprite, public urno::CharaFieldHost {
public:
    void mainTap() override {}
    void addMoney(double) override {}
    void addTapMakeMoney(double) override {}
    void startFeverTime() override {}
    void setJinariSound(int32_t) override {}
    void closeResultPop() override {}
    void playSE(const std::string&) override {}
    double getMoney() const override { return 0; }
    void openCrossPromotion(int32_t) override {}
    void interLoadPlay() override {}
    std::shared_ptr<rt::BitmapData> getCoinBD() const override { return coin; }
    int32_t getStdY() const override { return -88; }
    rt::Stage& fieldStage() const override { return *stage; }
    rt::Stage* stage = nullptr;
    std::shared_ptr<rt::BitmapData> coin;
};

bool loadLibrary(rt::Library& lib) {
    try {
        lib.load(std::string(URNO_BINARY_DIR) + "/assets");
    } catch (const std::exception&) {
        return false;
    }
    return lib.hasClip("CharaField");
}

struct FeverScene {
    rt::Runtime runtime;  // first: it outlives the field it runs
    std::shared_ptr<BenchHost> host;
    std::shared_ptr<urno::CharaField> field;

    FeverScene() {
        runtime.application().stage().setScreen(640, 1136);
        rt::seedRandom(7);
        rt::Library& lib = runtime.library();
        const bool art = loadLibrary(lib);
        urno::registerFieldClasses(runtime.classes());
        host = std::make_shared<BenchHost>();
        host->stage = &runtime.application().stage();
        host->coin = art && lib.hasPicture("IMG_Coin") ? rt::BitmapData::fromLibrary(lib, "IMG_Coin")
                                                       : rt::BitmapData::solid(24, 24, 0xFFFFD040);
        runtime.application().stage().addChild(host);
        field = std::make_shared<urno::CharaField>(runtime.symbols());
        field->y = -88;
        host->addChild(field);
        field->_start(host.get(), 3, 0);
        field->setFeverTime();
        field->startFeverTime();
        for (int i = 0; i < 80; ++i) frame();  // marched in, playing
        fill();
    }

    void frame() {
        runtime.application().runFrame();
        field->play_loop();
    }

    // Everything that can be busy is busy.
    void fill() {
        for (size_t i = 0; i < field->urnoArray.size(); ++i) {
            auto& u = *field->urnoArray[i];
            if (u.stat == 1) continue;
            u._del();
            u.x = 60 + static_cast<double>((i * 53) % 560);
            u.y = 60 + static_cast<double>((i * 37) % 420);
            u._set(static_cast<int32_t>(i % 4));
        }
        for (auto& n : field->feverNumEffArray)
            if (!n->_isActive()) n->_set(100 + urno::MyUtil::xGetRandom(0, 400), 300, 3);
        for (auto& c : field->coinArray) {
            if (c->_isActive()) continue;
            c->x = 430;
            c->y = 340;
            c->_set(1);
        }
    }
};

void BM_FeverFrameLogic(benchmark::State& state) {
    FeverScene s;
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        state.ResumeTiming();
        s.field->play_loop();
    }
    state.counters["pots"] = static_cast<double>(s.field->urnoArray.size());
}
BENCHMARK(BM_FeverFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_FeverFrameDrawn(benchmark::State& state) {
    FeverScene s;
    rt::SoftwareRenderer renderer(640, 1136);
    rt::RenderList list;
    size_t quads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        s.frame();
        state.ResumeTiming();
        s.runtime.application().stage().renderTo(list);
        renderer.draw(list);
        quads = list.quads.size();
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_FeverFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
