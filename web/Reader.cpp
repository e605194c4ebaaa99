/*
 * Every 24th frame, reads the gold, the rate and the away banner out of the live game objects and
 * passes them to the page's script as text, the gold also as a number. Only the frame count is
 * kept here between calls, so the page gets the same texts again when nothing has changed.
 */
#include "web/Reader.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "core/Main.h"
#include "game/AwayBanner.h"
#include "game/GameScene.h"
#include "game/InfoBar.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/TextField.h"

namespace urno_web {

namespace {

// clang-format off
EM_JS(void, urno_reader_update, (double gold, const char* goldText, const char* rateText, const char* awayText), {
    if (globalThis.urnoReader) urnoReader.update(gold, UTF8ToString(goldText), UTF8ToString(rateText), UTF8ToString(awayText));
});
// clang-format on

std::string textOf(const std::shared_ptr<rt::TextField>& t) {
    return t ? t->text() : std::string();
}

// The banner on Main while it is shown, as one sentence.
std::string awayText(urno::Main& m) {
    for (int i = 0; i < m.numChildren(); ++i) {
        auto* b = dynamic_cast<urno::AwayBanner*>(m.getChildAt(i).get());
        if (b && b->stat == 1 && b->visible)
            return textOf(b->time_text) + " " + textOf(b->money_text) + " " + textOf(b->note_text);
    }
    return "";
}

void say() {
    urno::Main* m = urno::Main::getInstance();
    if (!m) return;
    // When the current scene is not a GameScene the cast gives null; the gold and rate then go out
    // as empty strings, and the update is still sent.
    auto* scene = dynamic_cast<urno::GameScene*>(m->gameScene.get());
    std::string gold, rate;
    if (scene && scene->info_bar) {
        gold = textOf(scene->info_bar->money_text);
        rate = textOf(scene->info_bar->mps_text);
    }
    const std::string away = awayText(*m);
    // The pointers need to last only for this call, since the script side copies the texts with
    // UTF8ToString.
    urno_reader_update(m->money, gold.c_str(), rate.c_str(), away.c_str());
}

}  // namespace

void installReader(rt::Runtime& runtime) {
    // For the page's whole life: the handle is never needed to remove it.
    runtime.application().addEnterFrame([frames = 0LL]() mutable {
        if (++frames % 24 == 0) say();
    });
}

}  // namespace urno_web
