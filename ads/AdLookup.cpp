/*
 * Repeats one HTTP question until a derived class is satisfied. send() starts a request and the
 * 10-second timeout; an answer goes to answered(), while an error or a timeout goes to failed(),
 * which by default starts the 15-second retry timer. That timer keeps firing until the derived
 * class resets it. A derived constructor sets url and then calls send().
 */
#include "ads/AdLookup.h"

#include "ads/AdRules.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/net/Http.h"

namespace urno {

AdLookup::AdLookup(rt::Runtime& runtime, const char* join, size_t maxBodyBytes)
    : http_(runtime.http()), join_(join), maxBodyBytes_(maxBodyBytes), alive_(std::make_shared<bool>(true)) {
    timeout_timer = std::make_unique<rt::Timer>(runtime, 10000, 1);
    send_timer = std::make_unique<rt::Timer>(runtime, 15000, 0);
    timeoutH_ = timeout_timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { failed(); });
    sendH_ = send_timer->addEventListener(rt::Event::TIMER, [this](rt::Event&) { send(); });
}

AdLookup::~AdLookup() {
    *alive_ = false;
    if (request_) http_.cancel(request_);
}

void AdLookup::send() {
    if (request_) http_.cancel(request_);
    request_ = 0;
    rt::HttpRequest req(url + join_ + "xram=" + std::to_string(AdRules::randomInt(1, 1000)));
    req.maxBodyBytes = maxBodyBytes_;
    std::weak_ptr<bool> alive = alive_;
    try {
        request_ = http_.get(req, {nullptr,
                                   [this, alive](const rt::HttpResponse& r) {
                                       // Tested before any member is touched, since the object may
                                       // be gone when the reply comes.
                                       if (auto a = alive.lock(); !a || !*a) return;
                                       request_ = 0;
                                       timeout_timer->reset();
                                       answered(r.body);
                                   },
                                   [this, alive](const std::string&) {
                                       if (auto a = alive.lock(); !a || !*a) return;
                                       request_ = 0;
                                       failed();
                                   }});
    } catch (const std::exception&) {
        failed();
        return;
    }
    timeout_timer->reset();
    timeout_timer->start();
}

void AdLookup::failed() {
    dropRequest();
    retryLater();
}

void AdLookup::dropRequest() {
    if (request_) http_.cancel(request_);
    request_ = 0;
    timeout_timer->reset();
}

void AdLookup::retryLater() {
    // A running timer keeps its rhythm: a first timeout at 10 s leads to sends at 25 s and 40 s,
    // even if the second one fails too.
    if (!send_timer->running()) send_timer->start();
}

}  // namespace urno
