#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/Script.h"
#include "runtime/app/Clock.h"
#include "runtime/display/DisplayObject.h"

namespace rt {
class Runtime;
}

namespace urno {

// What the runner asks of the application it drives. Everything is
// optional except `start`; a missing hook prints an empty answer.
struct RunnerHooks {
    // Constructs the root object (the device facts and settings are in
    // place by then) and puts it on the stage.
    std::function<std::shared_ptr<rt::DisplayObject>()> start;
    std::function<std::shared_ptr<rt::DisplayObject>()> scene;  // @scene
    std::function<nlohmann::json()> printMain;                  // the members of "main"
    // {"store": NAME, "data": TREE, "fields": {...}}, nullopt for an unknown store.
    std::function<std::optional<nlohmann::ordered_json>(const std::string&)> printStore;
    std::function<nlohmann::json()> printSound;               // the members of "sound"
    std::function<void(double ms)> advanceAudio;              // virtual time, each frame period
    std::function<void()> pumpNetwork;                        // completions, between frames
    std::function<bool()> requestsInFlight;                   // for `settle`
    std::function<void()> afterFrame;                         // windowed runs: present and pace
    std::function<void()> atKill;                             // `kill`: the runner's own tidying, no game code
    std::function<bool(const std::string& file)> screenshot;  // default: software renderer
};

struct RunnerOptions {
    bool headless = true;
    std::string dataDir;
};

// Plays a scenario script against the application (see the runner's
// contract): device facts, virtual time, pointer input, notifications, and
// the JSON lines of `print` on the output stream.
class ScenarioRunner {
public:
    // Plays on `runtime`'s application (which a script's restart renews).
    ScenarioRunner(rt::Runtime& runtime, RunnerHooks hooks, RunnerOptions options, std::ostream& out);
    ~ScenarioRunner();

    // Runs a whole script (checked completely before anything runs).
    // Returns the exit status: 0, 2 for a malformed script (message on
    // `err`), 1 for any other failure.
    int runScript(const std::string& text, std::ostream& err);
    // Runs commands as they arrive, one line at a time.
    int runStream(std::istream& in, std::ostream& err);

    // One command; throws ScriptError for a command that cannot run here.
    void execute(const Command& c);
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    rt::VirtualClock& clock() { return *clock_; }
    std::shared_ptr<rt::DisplayObject> root() const { return root_; }

private:
    void framePeriod();
    void print(const nlohmann::ordered_json& j);
    std::shared_ptr<rt::DisplayObject> resolve(const std::string& path);
    bool pointAt(const std::vector<std::string>& args, double& x, double& y);
    void requireStarted(const Command& c);
    void requireNotStarted(const Command& c);

    rt::Runtime& runtime_;
    RunnerHooks hooks_;
    RunnerOptions options_;
    std::ostream& out_;
    std::shared_ptr<rt::VirtualClock> clock_;
    std::shared_ptr<rt::DisplayObject> root_;
    bool started_ = false;
    bool finished_ = false;
    int exitCode_ = 0;
    double periodBase_ = 0;  // virtual ms where the current run of periods began
    long long periods_ = 0;  // periods since periodBase_
    nlohmann::ordered_json log_ = nlohmann::ordered_json::array();
};

}  // namespace urno
