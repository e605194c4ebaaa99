#include "notify/Notifier.h"

#include <algorithm>

#include "core/Main.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/push/LocalNotices.h"

namespace urno {

namespace {
size_t slot(NotifySchedule::Kind k) {
    return k == NotifySchedule::Kind::FeverReady ? 0 : 1;
}
constexpr NotifySchedule::Kind kKinds[] = {NotifySchedule::Kind::FeverReady, NotifySchedule::Kind::OfflineFull};
// A timer may come a little early by the wall clock (the two clocks drift).
constexpr double kEarlyMs = 1000;
}  // namespace

const char* Notifier::idOf(Kind k) {
    return k == Kind::FeverReady ? "fever" : "offline";
}

std::string Notifier::titleOf(Kind k) {
    return k == Kind::FeverReady ? "フィーバータイムが できるよ！" : "ゴールドが たまったよ！";
}

std::string Notifier::bodyOf(Kind k) {
    return k == Kind::FeverReady ? "ゆうしゃたちが まっています。フィーバーボタンを おしてね。"
                                 : "るすのあいだの ゴールドが いっぱい（30分ぶん）に なりました。";
}

Notifier::Notifier(rt::Runtime& runtime, rt::LocalNotices& notices, NotifyPrefsSource* prefs)
    : runtime_(runtime), notices_(notices), source_(prefs), prefs_(readPrefs()) {
    // The game starts in front: what an earlier run left waiting is moot.
    if (prefs_.fever || prefs_.offline)
        for (Kind k : kKinds) notices_.cancel(idOf(k));
    activate_ =
        runtime_.application().notifications().addEventListener(rt::Event::ACTIVATE, [this](rt::Event&) { back(); });
    deactivate_ = runtime_.application().notifications().addEventListener(rt::Event::DEACTIVATE,
                                                                          [this](rt::Event&) { away(false); });
    exiting_ =
        runtime_.application().notifications().addEventListener(rt::Event::EXITING, [this](rt::Event&) { away(true); });
}

NotifyPrefs Notifier::readPrefs() {
    return source_ ? source_->notifyPrefs() : NotifyPrefs::load(runtime_.files());
}

Notifier::~Notifier() {
    activate_.remove();
    deactivate_.remove();
    exiting_.remove();
    for (size_t i = 0; i < timers_.size(); ++i) {
        timerHandles_[i].remove();
        if (timers_[i]) timers_[i]->stop();
    }
}

NotifySchedule::Input Notifier::input() const {
    NotifySchedule::Input in;
    in.prefs = prefs_;
    in.lastFeverMs = lastFeverMs_;
    in.awayMs = awayMs_;
    in.nowMs = runtime_.application().wallMs();
    in.inFront = inFront_;
    in.utcOffsetMin = notices_.utcOffsetMinutes(in.nowMs);
    return in;
}

void Notifier::away(bool exiting) {
    // Closing after going to the background: the times already stand.
    if (!(exiting && !inFront_)) {
        inFront_ = false;
        awayMs_ = runtime_.application().wallMs();
        if (Main* m = Main::getInstance()) lastFeverMs_ = m->lastFeverTime;
    }
    prefs_ = readPrefs();
    if (!prefs_.fever && !prefs_.offline) return;
    handedOut_ = true;
    for (const NotifySchedule::Due& d : NotifySchedule::due(input())) {
        const size_t i = slot(d.kind);
        if (notices_.showAt(idOf(d.kind), d.atMs, titleOf(d.kind), bodyOf(d.kind))) {
            if (timers_[i]) timers_[i]->stop();
            continue;
        }
        if (!exiting) arm(d.kind, d.atMs);
    }
}

void Notifier::back() {
    if (inFront_) return;
    inFront_ = true;
    if (!handedOut_) return;
    handedOut_ = false;
    for (Kind k : kKinds) {
        if (timers_[slot(k)]) timers_[slot(k)]->stop();
        notices_.cancel(idOf(k));
    }
}

// One timer per kind, made once: a timer re-armed from its own event
// lives on through it.
void Notifier::arm(Kind k, double atMs) {
    const size_t i = slot(k);
    if (!timers_[i]) {
        timers_[i] = std::make_shared<rt::Timer>(runtime_, 0, 1);
        timerHandles_[i] = timers_[i]->addEventListener(rt::Event::TIMER, [this, k](rt::Event&) { fire(k); });
    }
    timers_[i]->reset();
    timers_[i]->delay = std::max(0.0, atMs - runtime_.application().wallMs());
    timers_[i]->start();
}

// Due by the game's own timer: the wall clock may have moved meanwhile, and
// the player may have turned the kind off, so the time is worked out again
// and the notice shown only when it has come and is still wanted.
void Notifier::fire(Kind k) {
    if (inFront_) return;
    prefs_ = readPrefs();
    for (const NotifySchedule::Due& d : NotifySchedule::due(input())) {
        if (d.kind != k) continue;
        if (d.atMs <= runtime_.application().wallMs() + kEarlyMs)
            notices_.show(idOf(k), titleOf(k), bodyOf(k));
        else
            arm(k, d.atMs);
    }
}

}  // namespace urno
