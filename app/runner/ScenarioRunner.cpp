/*
 * Plays script commands against the application in virtual time and prints the answers as lines of
 * JSON. runScript and runStream turn text into commands with parseLine and hand them to execute,
 * which sets device facts, sends input or calls framePeriod to move time on. The runner and the
 * application share one virtual clock, and events reported by the runtime gather in log_ until a
 * script prints them. Device facts must come before start, input and time after it. Once the exit
 * handler has set finished_, no further commands are taken from the script.
 */
#include "app/runner/ScenarioRunner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/runner/Inspect.h"
#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/render/PngWriter.h"
#include "runtime/render/SoftwareRenderer.h"

namespace urno {

namespace {
constexpr double kPeriodMs = 1000.0 / 24.0;

// A path that leads nowhere is answered with this line and the run goes on; it is not a failure.
nlohmann::ordered_json notFound(const std::string& path) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["path"] = path;
    j["error"] = "not found";
    return j;
}

nlohmann::ordered_json wrap(const char* key, const nlohmann::json& body) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j[key] = ordered(body);
    return j;
}

// Runs the commands body plays; a command that cannot run ends the run with
// 2, any other failure with 1, each said on err.
template <class Body>
int reportingFailures(std::ostream& err, Body body) {
    try {
        return body();
    } catch (const ScriptError& e) {
        err << "urno: malformed script: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "urno: " << e.what() << "\n";
        return 1;
    }
}
}  // namespace

ScenarioRunner::ScenarioRunner(rt::Runtime& runtime, RunnerHooks hooks, RunnerOptions options, std::ostream& out)
    : runtime_(runtime),
      hooks_(std::move(hooks)),
      options_(std::move(options)),
      out_(out),
      clock_(std::make_shared<rt::VirtualClock>()) {
    rt::Application& app = runtime_.application();
    app.setClock(clock_);
    app.stage().setScreen(640, 960);
    app.device().screenWidth = 640;
    app.device().screenHeight = 960;
    // Each event is stamped with the virtual time and rebuilt so that t and kind come first, with
    // the other members after them.
    runtime_.events().setSink([this](nlohmann::json e) {
        nlohmann::ordered_json withTime = nlohmann::ordered_json::object();
        withTime["t"] = ordered(jsonNumber(clock_->launchMs()));
        withTime["kind"] = ordered(e["kind"]);
        for (auto& [k, v] : e.items())
            if (k != "kind") withTime[k] = ordered(v);
        log_.push_back(std::move(withTime));
    });
    // The runner never opens a real browser: it records the address.
    runtime_.browser().setOpener([this](const std::string& url) { runtime_.events().log("browser", {{"url", url}}); });
    // Only raises the flag, since it may be called from inside a frame or a timer. The loops in
    // execute, runScript and runStream look at finished_ and stop there.
    app.setExitHandler([this](int) {
        finished_ = true;
        exitCode_ = 0;
    });
}

// The three callbacks set in the constructor capture this, and the runtime is only borrowed, so
// they are taken off before the runner goes away.
ScenarioRunner::~ScenarioRunner() {
    runtime_.events().setSink(nullptr);
    runtime_.browser().setOpener(nullptr);
    runtime_.application().setExitHandler(nullptr);
}

void ScenarioRunner::print(const nlohmann::ordered_json& j) {
    // By default dump throws on bytes that are not UTF-8; the replace handler keeps such text from
    // ending the run. The flush lets a reader on a pipe see each answer at once.
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out_.flush();
}

void ScenarioRunner::requireStarted(const Command& c) {
    if (!started_) throw ScriptError(c.line, c.name + " needs the application started (start)");
}

void ScenarioRunner::requireNotStarted(const Command& c) {
    if (started_) throw ScriptError(c.line, c.name + " must come before start");
}

// The scene is asked for on each call because it can change between commands. Before start root_
// is null, so @main paths find nothing, while @stage can already be used.
std::shared_ptr<rt::DisplayObject> ScenarioRunner::resolve(const std::string& path) {
    return findObject(path, root_, hooks_.scene ? hooks_.scene() : nullptr, runtime_.application().stagePtr());
}

// Two arguments are coordinates, one is a path whose object is hit in the middle of its bounds: x
// 10 and width 100 give 60. When the object is missing it prints the answer itself and returns
// false, leaving x and y alone. It relies on parseLine for the count and for valid numbers.
bool ScenarioRunner::pointAt(const std::vector<std::string>& args, double& x, double& y) {
    if (args.size() == 2) {
        x = toNumber(args[0]);
        y = toNumber(args[1]);
        return true;
    }
    auto obj = resolve(args[0]);
    if (!obj) {
        print(notFound(args[0]));
        return false;
    }
    rt::Rect b = obj->getBounds(nullptr);
    x = b.x + b.width / 2;
    y = b.y + b.height / 2;
    return true;
}

void ScenarioRunner::framePeriod() {
    rt::Application& app = runtime_.application();
    ++periods_;
    // The end is worked out from the count, not by adding 41.67 each time, so rounding errors do
    // not pile up: 24 periods after base 0 end at exactly 1000.
    double end = periodBase_ + static_cast<double>(periods_) * 1000.0 / 24.0;
    // A timer sees the clock at its own due time. One already overdue, as after away, sees the
    // present time, so the clock never steps back.
    app.fireTimersUntil(end, [&](double due) { clock_->setNow(std::max(due, clock_->now())); });
    clock_->setNow(end);
    if (hooks_.advanceAudio) hooks_.advanceAudio(kPeriodMs);
    // Headless, the network moves only when the script settles: virtual
    // time runs far faster than any server answers, and a report landing on
    // whichever frame happened to be running would make runs differ.
    if (hooks_.pumpNetwork && !options_.headless) hooks_.pumpNetwork();
    app.runPosted();
    // An exit raised by a timer or a posted call above suppresses the frame. With a frame rate of
    // zero time still passes, but no frame runs.
    if (app.frameRate() > 0 && !finished_) app.runFrame();
    if (hooks_.afterFrame) hooks_.afterFrame();
}

// Expects a command checked by parseLine, since it reads the arguments without testing their
// count. Whether the command fits the present state is tested here, branch by branch.
void ScenarioRunner::execute(const Command& c) {
    rt::Application& app = runtime_.application();
    const auto& a = c.args;
    const std::string& n = c.name;
    if (n == "screen") {
        requireNotStarted(c);
        int w = static_cast<int>(toNumber(a[0])), h = static_cast<int>(toNumber(a[1]));
        app.device().screenWidth = w;
        app.device().screenHeight = h;
        app.stage().setScreen(w, h);
    } else if (n == "os") {
        requireNotStarted(c);
        app.device().os = a[0];
    } else if (n == "manufacturer") {
        requireNotStarted(c);
        app.device().manufacturer = a[0];
    } else if (n == "language") {
        requireNotStarted(c);
        app.device().language = a[0];
    } else if (n == "seed") {
        requireNotStarted(c);
        // Going through int64_t first gives negative seeds a defined value: -1 becomes the largest
        // 64-bit number. Casting a negative double straight to unsigned would be undefined.
        rt::seedRandom(static_cast<uint64_t>(static_cast<int64_t>(toNumber(a[0]))));
    } else if (n == "clock") {
        clock_->setWall(toNumber(a[0]));
    } else if (n == "setting") {
        requireNotStarted(c);
        // parseLine checks only the number of arguments, so an unknown name shows up here, after
        // earlier commands have taken effect.
        if (!runtime_.settings().known(a[0])) throw ScriptError(c.line, "unknown setting \"" + a[0] + "\"");
        runtime_.settings().set(a[0], a[1]);
    } else if (n == "start") {
        requireNotStarted(c);
        started_ = true;
        // Time is set to zero before the hook runs, so that the root object is built at the moment
        // the frame periods count from.
        clock_->setNow(0);
        root_ = hooks_.start();
    } else if (n == "frames" || n == "wait") {
        requireStarted(c);
        // wait rounds to whole periods: 100 ms is 2.4 periods and plays 2, while 20 ms plays none.
        double count = n == "frames" ? toNumber(a[0]) : std::round(toNumber(a[0]) / kPeriodMs);
        for (long long i = 0; i < static_cast<long long>(count) && !finished_; ++i) framePeriod();
    } else if (n == "away") {
        requireStarted(c);
        clock_->advance(toNumber(a[0]));
        // Periods are counted anew from the new time. If the clock stood at 1000, away 5000 makes
        // the base 6000 and the next period ends near 6041.67; with the old base it would end
        // before the present.
        periodBase_ = clock_->now();
        periods_ = 0;
    } else if (n == "press" || n == "move" || n == "release" || n == "tap") {
        requireStarted(c);
        double x = 0, y = 0;
        if (!pointAt(a, x, y)) return;
        if (n == "press") app.stage().pointerDown(x, y);
        if (n == "move") app.stage().pointerMove(x, y);
        if (n == "release") app.stage().pointerUp(x, y);
        if (n == "tap") {
            app.stage().pointerDown(x, y);
            app.stage().pointerUp(x, y);
        }
    } else if (n == "out") {
        requireStarted(c);
        app.stage().pointerOut();
    } else if (n == "deactivate" || n == "activate" || n == "exit") {
        requireStarted(c);
        // exit only sends the notification; the run ends when the exit handler is called.
        app.notify(n == "deactivate" ? rt::Event::DEACTIVATE
                   : n == "activate" ? rt::Event::ACTIVATE
                                     : rt::Event::EXITING);
    } else if (n == "kill") {
        // _exit skips destructors and does not flush C or C++ streams, so the output is flushed by
        // hand first.
        if (hooks_.atKill) hooks_.atKill();
        out_.flush();
        std::fflush(stdout);
        _exit(0);
    } else if (n == "settle") {
        requireStarted(c);
        // Measured in real time, because servers answer in real time; the loop does not move the
        // virtual clock. After ten seconds the script goes on even if requests are still open.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (hooks_.requestsInFlight && hooks_.requestsInFlight() && std::chrono::steady_clock::now() < until) {
            if (hooks_.pumpNetwork) hooks_.pumpNetwork();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } else if (n == "print") {
        const std::string& what = a[0];
        if (what == "main") {
            print(wrap("main", hooks_.printMain ? hooks_.printMain() : nlohmann::json::object()));
        } else if (what == "sound") {
            print(wrap("sound", hooks_.printSound ? hooks_.printSound() : nlohmann::json::object()));
        } else if (what == "log") {
            nlohmann::ordered_json j = nlohmann::ordered_json::object();
            j["log"] = log_;
            print(j);
            // Emptied after printing, so each print log shows only the events since the one
            // before.
            log_ = nlohmann::ordered_json::array();
        } else if (what == "store") {
            std::optional<nlohmann::ordered_json> s = hooks_.printStore ? hooks_.printStore(a[1]) : std::nullopt;
            if (s) {
                print(*s);
            } else {
                nlohmann::ordered_json j = nlohmann::ordered_json::object();
                j["store"] = a[1];
                j["error"] = "not found";
                print(j);
            }
        } else if (what == "tree") {
            std::string path = a.size() == 2 ? a[1] : "@stage";
            auto obj = resolve(path);
            if (obj)
                print(describeTree(*obj, path));
            else
                print(notFound(path));
        } else {
            auto obj = resolve(what);
            if (obj)
                print(describe(*obj, what));
            else
                print(notFound(what));
        }
    } else if (n == "screenshot") {
        bool ok = false;
        if (hooks_.screenshot) {
            ok = hooks_.screenshot(a[0]);
        } else {
            rt::RenderList list;
            app.stage().renderTo(list);
            rt::SoftwareRenderer r(app.stage().screenWidth(), app.stage().screenHeight());
            r.draw(list);
            ok = rt::writePng(a[0], r.target());
        }
        // Not a ScriptError, so a file that cannot be written ends the run with 1.
        if (!ok) throw std::runtime_error("screenshot: cannot write " + a[0]);
    }
}

int ScenarioRunner::runScript(const std::string& text, std::ostream& err) {
    std::vector<Command> cmds;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    // Parsing has its own loop so that a bad last line stops the script before its first command
    // has run.
    try {
        while (std::getline(in, line)) {
            ++no;
            if (auto c = parseLine(line, no)) cmds.push_back(std::move(*c));
        }
    } catch (const ScriptError& e) {
        err << "urno: malformed script: " << e.what() << "\n";
        return 2;
    }
    return reportingFailures(err, [&] {
        for (auto& c : cmds) {
            execute(c);
            if (finished_) break;
        }
        return exitCode_;
    });
}

int ScenarioRunner::runStream(std::istream& in, std::ostream& err) {
    std::string line;
    int no = 0;
    return reportingFailures(err, [&] {
        // finished_ is tested before reading, so an ended run does not wait for another line.
        // Lines before a malformed one have already been carried out.
        while (!finished_ && std::getline(in, line)) {
            ++no;
            if (auto c = parseLine(line, no)) execute(*c);
        }
        return exitCode_;
    });
}

}  // namespace urno
