#include "game/AwayBanner.h"

#include <cmath>

#include "core/GameState.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/CharaField.h"
#include "game/FloorPop.h"
#include "game/GameScene.h"
#include "game/HelpPop.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "game/TutoPop.h"
#include "game/WazaItem.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {
constexpr const char* kName = "awayBanner";
// Frames the banner's clip runs through before it hides on frame 1 again.
constexpr int32_t kFirstFrame = 2;
}  // namespace

AwayBanner::AwayBanner(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    layout::bind(*this, "AwayBanner");
    name = kName;
    // The whole banner takes a tap, whatever part of it is hit.
    mouseEnabled = true;
    mouseChildren = false;
    auto in = layout::child<rt::MovieClip>(*this, "_in");
    time_text = layout::child<rt::TextField>(*in, "time_text");
    money_text = layout::child<rt::TextField>(*in, "money_text");
    note_text = layout::child<rt::TextField>(*in, "note_text");
    const rt::Rect art = in->getBounds(in.get());
    artWidth_ = art.width;
    artHeight_ = art.height;
    addFrameScript(1, [this] { hideBanner(); });
    visible = false;
    stop();
    tapHandle_ = addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) {
        if (stat != 1) return;
        if (auto* m = dynamic_cast<Main*>(parent())) m->playSE("clickSound");
        gotoAndStop(1);
    });
}

AwayBanner::~AwayBanner() {
    frameHandle_.remove();
    tapHandle_.remove();
}

void AwayBanner::notify(Main& m, double awayMs, double paid) {
    // A glance at another app is no absence worth a banner.
    if (!(awayMs >= MIN_AWAY_MS)) return;
    auto banner = std::dynamic_pointer_cast<AwayBanner>(m.getChildByName(kName));
    if (!banner) {
        banner = std::make_shared<AwayBanner>(m.symbols());
        m.addChild(banner);
    }
    // Two absences before the player sees the game screen again tell of
    // both together.
    const bool waiting = banner->stat == 2;
    banner->awayMs = waiting ? banner->awayMs + awayMs : awayMs;
    banner->paid = waiting ? banner->paid + paid : paid;
    banner->capped_ = (waiting && banner->capped_) || awayMs > GameState::OFFLINE_MAX_MS;
    banner->stat = 2;
    banner->visible = false;
    banner->stop();
    if (!banner->frameHandle_.active())
        banner->frameHandle_ = m.runtime().application().addEnterFrame([b = banner.get()] { b->step(); });
}

std::string AwayBanner::awayText(double ms) {
    const double s = std::isfinite(ms) && ms > 0 ? std::floor(ms / 1000) : 0;
    auto n = [](double v) { return MyUtil::countDigits(static_cast<int32_t>(std::min(v, 2147483647.0))); };
    if (s < 60) return n(s) + "秒";
    if (s < 3600) return n(std::floor(s / 60)) + "分" + n(std::fmod(s, 60)) + "秒";
    if (s < 86400) return n(std::floor(s / 3600)) + "時間" + n(std::floor(std::fmod(s, 3600) / 60)) + "分";
    // After a hundred days the hours say nothing more.
    if (s < 100 * 86400.0) return n(std::floor(s / 86400)) + "日" + n(std::floor(std::fmod(s, 86400) / 3600)) + "時間";
    return n(std::floor(s / 86400)) + "日";
}

bool AwayBanner::readyOn(Main& m, double& fieldY) const {
    auto* scene = dynamic_cast<GameScene*>(m.currentScene().get());
    if (!scene || scene->parent() != parent() || scene->gameFlg != 1) return false;
    // Not over the opening, the offline cover, a popup, a fever or the
    // switch into boss mode: the player is looking at something else.
    if (m.opPlayFlg != 1 || m.culcFlg != 3 || scene->gotoBossModeFlg != 0) return false;
    if (scene->floor_pop->stat != 0 || scene->tuto_pop->stat != 0 || scene->help_pop->stat != 0) return false;
    if (scene->feverHelpDispFlg != 0 || scene->feverTime.feverStat >= 2) return false;
    // Nor over the title that greets the start of the adventure.
    if (scene->title_eff->onStage() && scene->title_eff->visible) return false;
    // The list at rest: the field, its controls and the rows where the
    // banner's place was chosen.
    fieldY = scene->chara_field->y;
    if (fieldY != scene->MAX_Y) return false;
    // A special-move item may come to rest beside the hero: never under the banner.
    const auto& item = scene->chara_field->wazaItem;
    if (item && item->_isActive() && item->visible) {
        const rt::Rect r = item->getBounds(), mine{FIELD_X, fieldY + FIELD_Y, artWidth_ * SCALE, artHeight_ * SCALE};
        if (r.x < mine.x + mine.width && mine.x < r.x + r.width && r.y < mine.y + mine.height &&
            mine.y < r.y + r.height)
            return false;
    }
    return true;
}

void AwayBanner::step() {
    keepAboveScene();
    auto* m = dynamic_cast<Main*>(parent());
    if (!m) return;
    double fieldY = 0;
    const bool ready = readyOn(*m, fieldY);
    if (stat == 2 && ready) {
        shownScene_ = m->currentScene().get();
        show(fieldY);
    } else if (stat == 1 && (!ready || m->currentScene().get() != shownScene_ || fieldY != shownFieldY_)) {
        // Scrolled, opened something or left the screen: the player has moved on.
        gotoAndStop(1);
    }
}

void AwayBanner::show(double fieldY) {
    stat = 1;
    shownFieldY_ = fieldY;
    scaleX = scaleY = SCALE;
    x = FIELD_X;
    y = fieldY + FIELD_Y;
    std::string time = "るすのあいだ ";
    time += awayText(awayMs);
    fitText(time_text, time);
    std::string money = "+";
    money += MyUtil::moneyText(paid);
    fitText(money_text, money);
    // Offline earnings count half an hour at most: say so when that is all
    // the floors were paid for.
    note_text->visible = capped_;
    visible = true;
    gotoAndPlay(kFirstFrame);
}

void AwayBanner::keepAboveScene() {
    auto* p = parent();
    auto* m = dynamic_cast<Main*>(p);
    if (!m) return;
    auto scene = m->currentScene();
    if (!scene || scene->parent() != p) return;
    const int mine = p->getChildIndex(this), theirs = p->getChildIndex(scene.get());
    if (mine < theirs) p->setChildIndex(self(), theirs);
}

void AwayBanner::hideBanner() {
    // The clip also enters frame 1 while a notice waits: it goes on waiting.
    if (stat == 2) return;
    stat = 0;
    visible = false;
    stop();
    frameHandle_.remove();
}

nlohmann::json AwayBanner::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them; capped_, the art's size
    // and where it was last placed are left out so recorded outputs stay as they are.
    URNO_NOT_PRINTED(time_text, money_text, note_text, capped_, artWidth_, artHeight_, shownFieldY_, shownScene_,
                     frameHandle_, tapHandle_);
    return URNO_FIELDS(stat, awayMs, paid);
}

}  // namespace urno
