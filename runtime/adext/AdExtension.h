#pragma once
#include <memory>
#include <string>

#include "runtime/app/Timer.h"
#include "runtime/display/Event.h"

namespace rt {

class Timer;
class Overlay;
class DisplayObjectContainer;

// Reports of the advertising extension and its ad objects.
struct AdEvent : Event {
    static constexpr const char* LOADED = "adLoaded";
    static constexpr const char* FAILED = "adFailedToLoad";  // a load failed, or a platform error report
    static constexpr const char* OPENED = "adOpened";
    static constexpr const char* CLOSED = "adClosed";
    static constexpr const char* LEFT_APPLICATION = "adLeftApplication";
    static constexpr const char* VIDEO_STARTED = "videoStarted";
    static constexpr const char* REWARD = "reward";
    AdEvent(std::string type, int code = 0, std::string message = {})
        : Event(std::move(type)), errorCode(code), message(std::move(message)) {}
    int errorCode;
    std::string message;
};

// What a load asks for: the default request asks for nothing in particular.
struct AdRequest {
    static AdRequest defaultRequest() { return {}; }
};

class FullScreenAd;
class Runtime;

// The advertising extension (AdMob and Google Ad Manager on phones). This
// machine has no ad network: it serves test ads instead. A load succeeds
// after a short delay of the application's clock when the ad has a unit id
// (and fails when it has none); showing puts a full-screen test page on the
// stage, above the game, whose close button ends it. The runtime owns it
// (Runtime::adExtension).
class AdExtension {
public:
    static bool isSupported() { return true; }
    // Platform error reports (AdEvent::FAILED).
    EventDispatcher& errors() { return errors_; }
    // Initialises the AdMob platform with the network's key; an empty key
    // throws std::invalid_argument.
    void initialize(const std::string& key);
    bool initialized() const { return !key_.empty(); }
    bool isRewardedVideoSupported() const { return true; }
    bool isInterstitialSupported() const { return true; }

    // How long a test ad takes to load, in ms of the application's clock.
    double testLoadDelayMs = 1000;

private:
    friend class Runtime;
    AdExtension() = default;
    std::string key_;
    EventDispatcher errors_;
};

// What interstitials and rewarded videos share: a unit id, a load, a show.
class FullScreenAd : public EventDispatcher, public std::enable_shared_from_this<FullScreenAd> {
public:
    ~FullScreenAd() override;
    void setAdUnitId(const std::string& id) { unitId_ = id; }
    const std::string& adUnitId() const { return unitId_; }
    // Throws std::logic_error before the platform is initialised.
    void load(const AdRequest& request);
    bool isLoaded() const { return loaded_; }
    // Puts the ad on the screen; false when none is loaded (nothing shows).
    bool show();
    bool showing() const { return page_ != nullptr; }
    // Ends a showing ad as its close button does.
    void close();
    // The player left the application from the ad (a press on its link).
    void leaveApplication();

protected:
    FullScreenAd(Runtime& runtime, bool rewarded) : runtime_(runtime), rewarded_(rewarded) {}
    void report(const char* type, int code = 0, const std::string& message = {});

private:
    void buildPage();
    Runtime& runtime_;
    bool rewarded_;
    std::string unitId_;
    bool loaded_ = false;
    std::unique_ptr<Timer> loadTimer_;
    std::shared_ptr<Overlay> page_;
    std::weak_ptr<DisplayObjectContainer> pageParent_;  // the stage may go first
};

class InterstitialAd : public FullScreenAd {
public:
    // An ad of `runtime`'s extension, shown on its stage.
    static std::shared_ptr<InterstitialAd> create(Runtime& runtime) {
        return std::shared_ptr<InterstitialAd>(new InterstitialAd(runtime));
    }

private:
    explicit InterstitialAd(Runtime& runtime) : FullScreenAd(runtime, false) {}
};

class RewardedVideoAd : public FullScreenAd {
public:
    static std::shared_ptr<RewardedVideoAd> create(Runtime& runtime) {
        return std::shared_ptr<RewardedVideoAd>(new RewardedVideoAd(runtime));
    }
    // Loads the video of a unit.
    void load(const std::string& unitId, const AdRequest& request) {
        setAdUnitId(unitId);
        FullScreenAd::load(request);
    }
    using FullScreenAd::load;

private:
    explicit RewardedVideoAd(Runtime& runtime) : FullScreenAd(runtime, true) {}
};

}  // namespace rt
