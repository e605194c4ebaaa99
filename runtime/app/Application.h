#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/app/Clock.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"

namespace rt {

class Timer;

struct DeviceInfo {
    std::string manufacturer = "Linux";
    std::string os = "Linux";
    int screenWidth = 640;
    int screenHeight = 960;
    std::string language = "ja";
    std::string runtimeVersion;
    std::string descriptor; // the application descriptor (XML text)
};

// The application: stage, frame clock, timers, clocks, device facts and
// the application notifications. One per process; the backend drives it.
class Application {
public:
    static Application& instance();
    // Back to a fresh state (tests, a new run of the runner).
    static void reset();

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
    double wallMs() const { return clock_->wallMs(); } // ms since 1970
    int getTimer() const;                               // ms since launch

    DeviceInfo& device() { return device_; }

    // activate / deactivate / exiting, with handler priorities.
    EventDispatcher& notifications() { return notifications_; }
    void notify(const char* type);

    // Keeping the device awake (no-op where unsupported).
    void setKeepAwake(bool on) { keepAwake_ = on; }
    bool keepAwake() const { return keepAwake_; }

    // Ends the process with an exit code (the host decides how).
    void exit(int code);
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

private:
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
    std::vector<std::weak_ptr<DisplayObject>> tickList_; // reused every frame
    std::vector<std::pair<std::weak_ptr<DisplayObject>, int>> entered_;
};

} // namespace rt
