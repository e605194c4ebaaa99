#pragma once

namespace rt {

// The wall clock (ms since 1970) and the launch timer (ms since launch).
// The window uses the real ones; the scenario runner drives a virtual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double wallMs() const = 0;
    virtual double launchMs() const = 0;
};

class RealClock : public Clock {
public:
    RealClock();
    double wallMs() const override;
    double launchMs() const override;

private:
    double startSteady_;
};

class VirtualClock : public Clock {
public:
    double wallMs() const override { return wallBase_ + now_; }
    double launchMs() const override { return now_; }
    void setNow(double ms) { now_ = ms; }
    // Moves the wall clock alone (the device clock changed).
    void setWall(double wallMs) { wallBase_ = wallMs - now_; }
    // Moves both clocks on, as while the device sleeps.
    void advance(double ms) { now_ += ms; }
    double now() const { return now_; }

private:
    double wallBase_ = 1767225600000.0;
    double now_ = 0;
};

}  // namespace rt
