#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/app/Clock.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"

namespace rt {

class Host;
class Timer;

struct DeviceInfo {
    std::string manufacturer = "Linux";
    std::string os = "Linux";
    int screenWidth = 640;
    int screenHeight = 960;
    std::string language = "ja";
    std::string runtimeVersion;
    std::string descriptor;  // the application descriptor (XML text)
};

// The application: stage, frame clock, timers, clocks, device facts and
// the application notifications. The runtime owns one (Runtime::application,
// Runtime::renewApplication for a fresh one); the host drives it.
class Application {
public:
    Stage& stage() { return *stage_; }
    std::shared_ptr<Stage> stagePtr() { return stage_; }

    // Frames per second; 0 runs no frames (timers still fire).
    void setFrameRate(double fps) { frameRate_ = fps < 0 ? 0 : fps; }
    double frameRate() const { return frameRate_; }

    // Per-frame listeners, in registration order (tick step 2).
    ListenerHandle addEnterFrame(std::function<void()> fn);

    // Clocks.
    void setClock(std::shared_ptr<Clock> c) { clock_ = std::move(c); }
    Clock& clock() { return *clock_; }
    double wallMs() const { return clock_->wallMs(); }  // ms since 1970
    int getTimer() const;                               // ms since launch

    DeviceInfo& device() { return device_; }
    const DeviceInfo& device() const { return device_; }

    // activate / deactivate / exiting, with handler priorities.
    EventDispatcher& notifications() { return notifications_; }
    void notify(const char* type);

    // Keeping the device awake (no-op where unsupported).
    void setKeepAwake(bool on) { keepAwake_ = on; }
    bool keepAwake() const { return keepAwake_; }

    // Ends the process with an exit code (the host decides how).
    void exit(int code);
    // The code with which the game asks to be started again at once (after
    // it has written a save for the next start to take in).
    static constexpr int kRestartCode = 75;
    void setExitHandler(std::function<void(int)> h) { exitHandler_ = std::move(h); }

    // Work for the game thread, run between frames in the order posted.
    void post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }
    void runPosted();

    // Timers (used by Timer).
    void schedule(Timer* t, double dueMs);
    void unschedule(Timer* t);
    // Fires, in time order, every timer due at or before `ms` on the launch
    // clock; `setNow` moves a virtual clock to each timer's moment first. A
    // repeating timer that is a whole period or more behind `ms` fires once
    // and is rescheduled `delay` after `ms`.
    void fireTimersUntil(double ms, const std::function<void(double)>& setNow = {});
    double nextTimerDue() const;

    // One frame: (1) playing clips advance, (2) per-frame listeners,
    // (3) scripts of the frames entered in (1). Drawing is the host's.
    void runFrame();
    long long frameCount() const { return frames_; }

    // The platform the game runs on (not owned): pump shows each frame
    // through it.
    void setHost(Host* host) { host_ = host; }
    Host* host() const { return host_; }
    // A service's own work between frames (network completions, finished
    // sounds); pump runs them in the order added.
    void addService(std::function<void()> fn) { services_.push_back(std::move(fn)); }
    // While held (a hidden page) no frames run; timers still fire.
    void holdFrames(bool held) { framesHeld_ = held; }

    // One round of the game thread at `now` (ms on the launch clock), the
    // same for every host on a real clock: timers due by then, the
    // services, posted work, then a frame if its beat has come (within a
    // millisecond: a display's refresh rarely falls on the game's beat),
    // shown by the host. True when a frame ran.
    bool pump(double now);
    // When pump next runs a frame (infinity while none run), for a host
    // that sleeps between rounds.
    double nextFrameDue() const;
    // A loop that fell further behind its beat than this (a stall, a slow
    // frame) picks the beat up from now instead of racing to catch up.
    static constexpr double kCatchUpMs = 250;

private:
    friend class Runtime;
    Application();
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<Clock> clock_;
    double frameRate_ = 24;
    EventDispatcher frameListeners_;
    EventDispatcher notifications_;
    DeviceInfo device_;
    bool keepAwake_ = false;
    std::function<void(int)> exitHandler_;
    std::vector<std::function<void()>> posted_;
    struct Pending {
        Timer* timer;
        double due;
        long long seq;
    };
    std::vector<Pending> timers_;
    long long timerSeq_ = 0;
    long long frames_ = 0;
    Host* host_ = nullptr;
    std::vector<std::function<void()>> services_;
    bool framesHeld_ = false;
    double nextFrame_ = 0;
    bool beatStarted_ = false;
    std::vector<std::weak_ptr<DisplayObject>> tickList_;  // reused every frame
    std::vector<std::pair<std::weak_ptr<DisplayObject>, int>> entered_;
};

}  // namespace rt
