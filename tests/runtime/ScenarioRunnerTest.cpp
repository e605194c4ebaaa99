/*
 * Runs scenario scripts through the runner against a small display tree and checks the JSON lines
 * it prints, its status and its error text. ScriptRun does the whole round for the script tests:
 * its hooks build a TestRoot when the script starts, the runner prints into a string stream, and
 * the output is then parsed line by line. The counters in TestRoot and its button come back
 * through fields(), which is how a test sees what pointer and time commands did. Two tests build
 * the runner by hand, as they need a stream or special texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner/Inspect.h"
#include "app/runner/ScenarioRunner.h"
#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

using namespace rt;
using nlohmann::json;

namespace {

// A small application: a root with a button that counts presses and
// releases, a per-frame counter and a one-second timer.
struct Button : Sprite {
    int downs = 0, ups = 0;
    // Starts at -1, which no press inside the button can give, so a press that never arrived
    // differs from one at the left edge, where localX is 0.
    double lastLocalX = -1;
    std::string className() const override { return "TestButton"; }
    json fields() const override { return {{"downs", downs}, {"ups", ups}, {"lastLocalX", lastLocalX}}; }
};

struct TestRoot : Sprite {
    Runtime& runtime;
    std::shared_ptr<Button> button = std::make_shared<Button>();
    // The period is 1000 ms of the application's time, so two virtual seconds give seconds == 2
    // however fast the test itself runs.
    std::shared_ptr<Timer> timer = std::make_shared<Timer>(runtime, 1000, 0);
    int frames = 0, seconds = 0, startedAt = -1;
    ListenerHandle tick;
    explicit TestRoot(Runtime& runtime) : runtime(runtime) {
        name = "root";
        button->name = "button";
        button->x = 100;
        button->y = 200;
        // The shape gives the button its area: x from 100 to 300 and y from 200 to 300 in the
        // root, with the centre at (200, 250). The pointer and bounds expectations below depend on
        // these numbers.
        button->addChild(std::make_shared<Shape>(200, 100, 0xFFFF8800));
        addChild(button);
        button->addEventListener(Event::MOUSE_DOWN, [this](Event& e) {
            ++button->downs;
            button->lastLocalX = e.localX;
            // The this-> is needed: the constructor's parameter hides the member of the same name,
            // and the lambda captures just this.
            this->runtime.events().log("se", {{"name", "ClickSound"}, {"volume", 1}});
        });
        button->addEventListener(Event::MOUSE_UP, [this](Event&) { ++button->ups; });
        tick = runtime.application().addEnterFrame([this] { ++frames; });
        timer->addEventListener(Event::TIMER, [this](Event&) { ++seconds; });
        timer->start();
        startedAt = runtime.application().getTimer();
    }
    json fields() const override { return {{"frames", frames}, {"seconds", seconds}}; }
};

struct ScriptRun {
    Runtime runtime;
    std::ostringstream out, err;
    // -1 is neither of the results the tests look for, 0 for success and 2 for a script error.
    int status = -1;
    std::vector<json> lines;
    explicit ScriptRun(const std::string& script) {
        std::shared_ptr<TestRoot> root;
        urno::RunnerHooks hooks;
        // The root is made when the script reaches its start command, so commands placed before it
        // act on a runtime without a root. The other hooks check root for null for the same
        // reason.
        hooks.start = [this, &root] {
            root = std::make_shared<TestRoot>(runtime);
            runtime.application().stage().addChild(root);
            return root;
        };
        hooks.scene = [&root] { return root ? std::static_pointer_cast<DisplayObject>(root->button) : nullptr; };
        hooks.printMain = [this, &root] {
            return json{{"frames", root ? root->frames : -1}, {"wall", runtime.application().wallMs()}};
        };
        {
            // The runner has its own block so that it is destroyed before the output is parsed and
            // the application renewed. The hooks refer to the local root, which outlives the
            // block.
            urno::ScenarioRunner runner(runtime, hooks, {}, out);
            status = runner.runScript(script, err);
        }
        std::istringstream in(out.str());
        // json::parse throws on a line that is not valid JSON, so stray output fails the test.
        std::string l;
        while (std::getline(in, l)) lines.push_back(json::parse(l));
        runtime.renewApplication();  // off the stage: the root and its timer go before the runtime
    }
};

}  // namespace

// Script positions are stage positions: on this screen the stage begins 88 pixels down, so a
// device y of 250 would be stage y 162, above the button. The press and the first tap each count
// one down and one up; the tap at (10, 10) adds nothing.
TEST(ScenarioRunner, PointerCommandsReachTheObjectUnderThePointer) {
    ScriptRun r(R"(screen 640 1136
seed 7
start
press 150 250
move 160 250
release 160 250
tap @main.button   # centre of its bounds: (200, 250)
tap 10 10          # nothing there
print @main.button
print @scene
print @main.nothing
)");
    ASSERT_EQ(r.status, 0) << r.err.str();
    ASSERT_EQ(r.lines.size(), 3u);
    const json& b = r.lines[0];
    EXPECT_EQ(b["path"], "@main.button");
    EXPECT_EQ(b["class"], "TestButton");
    EXPECT_EQ(b["fields"]["downs"], 2);
    EXPECT_EQ(b["fields"]["ups"], 2);
    // The last press is the tap at the centre: stage x 200 less the button's x of 100. The earlier
    // press at 150 had left 50 here.
    EXPECT_EQ(b["fields"]["lastLocalX"], 100);
    EXPECT_EQ(b["bounds"], json({100, 200, 200, 100}));
    EXPECT_EQ(b["x"], 100);
    EXPECT_EQ(b["onStage"], true);
    EXPECT_EQ(b["colorTransform"], json({1, 1, 1, 1}));
    EXPECT_EQ(b["text"], nullptr);
    EXPECT_EQ(r.lines[1]["path"], "@scene");
    // A path that finds nothing is an answer, not a script error: the line carries the error and
    // the status stays 0.
    EXPECT_EQ(r.lines[2], json({{"path", "@main.nothing"}, {"error", "not found"}}));
}

TEST(ScenarioRunner, VirtualTimeFramesTimersAndTheClocks) {
    ScriptRun r(R"(clock 1000000
start
frames 24
print main
wait 1000
print @main
away 60000
print main
frames 1
print @main
clock 5000
print main
)");
    ASSERT_EQ(r.status, 0) << r.err.str();
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0]["main"]["frames"], 24);
    EXPECT_EQ(r.lines[0]["main"]["wall"], 1000000 + 1000) << "24 frames are exactly one second";
    // wait runs frames and timers as it passes the time: 1000 ms add 24 frames to the first 24 and
    // a second timer tick.
    EXPECT_EQ(r.lines[1]["fields"], json({{"frames", 48}, {"seconds", 2}}));
    EXPECT_EQ(r.lines[2]["main"]["wall"], 1000000 + 2000 + 60000);
    EXPECT_EQ(r.lines[2]["main"]["frames"], 48) << "no frame runs while away";
    // The timer catches up on the first period after waking.
    EXPECT_GE(r.lines[3]["fields"]["seconds"].get<int>(), 3);
    EXPECT_EQ(r.lines[4]["main"]["wall"], 5000) << "clock after start moves the wall clock alone";
}

TEST(ScenarioRunner, PrintTreeAndLog) {
    ScriptRun r(R"(start
tap @main.button
frames 2
print log
print log
print tree @main
)");
    ASSERT_EQ(r.status, 0) << r.err.str();
    ASSERT_EQ(r.lines.size(), 3u);
    // t is 0 because the tap comes straight after start, before any frame has moved virtual time.
    // The name and volume are those the button's listener logged.
    EXPECT_EQ(r.lines[0]["log"], json::parse(R"([{"t":0,"kind":"se","name":"ClickSound","volume":1}])"));
    EXPECT_EQ(r.lines[1]["log"], json::array()) << "the log empties when printed";
    const json& tree = r.lines[2];
    // TestRoot does not override className(), so it prints the name it inherits from Sprite, while
    // the button overrides it.
    EXPECT_EQ(tree["class"], "Sprite");
    ASSERT_EQ(tree["children"].size(), 1u);
    EXPECT_EQ(tree["children"][0]["path"], "@main.button");
    EXPECT_EQ(tree["children"][0]["children"][0]["class"], "Shape");
}

TEST(ScenarioRunner, MalformedScriptsStopWithTheLineNumber) {
    // columns: script, the line the message must name
    struct Row {
        const char* script;
        const char* line;
    } rows[] = {
        {"start\nframes\n", "line 2"},
        {"start\nframes 2\njump 3\n", "line 3"},
        {"screen 640\n", "line 1"},
        {"# comment\n\npress 1\n", "line 3"},
        {"start\nprint\n", "line 2"},
        {"os \"Linux\n", "line 1"},
        {"start\nscreen 640 960\n", "line 2"},
        {"setting nonsense 1\n", "line 1"},
        {"frames 3\n", "line 1"},
    };
    for (auto& row : rows) {
        ScriptRun r(row.script);
        EXPECT_EQ(r.status, 2) << row.script;
        EXPECT_NE(r.err.str().find(row.line), std::string::npos) << row.script << " -> " << r.err.str();
    }
    // The faulty line comes last, after a valid print, so empty output shows that the whole script
    // is parsed before its first command runs.
    ScriptRun bad("start\nframes 2\nprint main\nbogus\n");
    EXPECT_TRUE(bad.lines.empty()) << "a malformed file runs nothing";
}

// Some rows lie just past a limit: 8193 where 8192 is accepted, and 2147483648 where 2147483647,
// the largest 32-bit int, is. 9.3e18 exceeds the largest signed 64-bit integer, about 9.22e18.
// Fractions fail for screen, seed and frames, while wait takes 0.5.
TEST(ScenarioRunner, NumbersOutsideACommandsRangeAreScriptErrors) {
    // columns: script, the line the message must name
    struct Row {
        const char* script;
        const char* line;
    } rows[] = {
        {"start\naway 1e308\n", "line 2"},
        {"start\naway -1\n", "line 2"},
        {"screen 1e10 960\n", "line 1"},
        {"screen 640 8193\n", "line 1"},
        {"screen 65536 65536\n", "line 1"},
        {"screen 640.5 960\n", "line 1"},
        {"seed 1e300\n", "line 1"},
        {"seed 9.3e18\n", "line 1"},
        {"seed 1.5\n", "line 1"},
        {"start\nframes 1e19\n", "line 2"},
        {"start\nframes 2147483648\n", "line 2"},
        {"start\nframes 2.5\n", "line 2"},
        {"start\nwait 1e300\n", "line 2"},
        {"clock 1e17\n", "line 1"},
        {"clock -1e17\n", "line 1"},
    };
    for (auto& row : rows) {
        // The added print would leave a line in the output if the script ran in spite of its bad
        // number.
        ScriptRun r(std::string(row.script) + "print main\n");
        EXPECT_EQ(r.status, 2) << row.script;
        EXPECT_NE(r.err.str().find(row.line), std::string::npos) << row.script << " -> " << r.err.str();
        EXPECT_TRUE(r.lines.empty()) << row.script << ": nothing runs";
    }
    // The edges of each range are accepted.
    for (const char* ok : {"screen 8192 8192", "screen 1 1", "seed -9223372036854775808", "seed 0", "frames 0",
                           "frames 2147483647", "away 8.64e15", "wait 0.5", "clock -8.64e15", "clock 8.64e15"}) {
        // The edges are parsed but not run, as running 2147483647 frames would take far too long.
        EXPECT_NO_THROW(urno::parseLine(ok, 1)) << ok;
    }
}

TEST(ScenarioRunner, TextsThatAreNotUtf8PrintWithReplacementCharacters) {
    Runtime runtime;
    std::ostringstream out, err;
    std::shared_ptr<TestRoot> root;
    const std::string bad = "ok\xFF\xC3(end";  // a stray byte and a cut sequence, as a server may send
    urno::RunnerHooks hooks;
    hooks.start = [&] {
        root = std::make_shared<TestRoot>(runtime);
        runtime.application().stage().addChild(root);
        return root;
    };
    hooks.printMain = [&] { return json{{"ngText", bad}}; };
    hooks.printStore = [&](const std::string& name) -> std::optional<nlohmann::ordered_json> {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["store"] = name;
        j["data"] = {{"list", bad}};
        j["fields"] = urno::ordered(json{{"name", bad}});
        return j;
    };
    auto text = std::make_shared<TextField>();
    text->name = "label";
    text->setText(bad);
    int status;
    {
        urno::ScenarioRunner runner(runtime, hooks, {}, out);
        status = runner.runScript("start\nprint main\nprint store ng_ad_string\n", err);
        // The label can join the tree only now, because root is null until the first script has
        // run start. The second batch goes to the same runner, which still knows the started root.
        root->addChild(text);
        std::istringstream more("print @main.label\nprint tree @main\n");
        if (status == 0) status = runner.runStream(more, err);
    }
    runtime.renewApplication();
    ASSERT_EQ(status, 0) << err.str();
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that the bracket does not
    // continue. Each becomes one U+FFFD, written EF BF BD, and the bracket itself is kept.
    const std::string fffd = "ok\xEF\xBF\xBD\xEF\xBF\xBD(end";
    std::vector<json> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));  // valid UTF-8 JSON, every line
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["main"]["ngText"], fffd);
    EXPECT_EQ(lines[1]["data"]["list"], fffd);
    EXPECT_EQ(lines[1]["fields"]["name"], fffd);
    EXPECT_EQ(lines[2]["text"], fffd);
    // Index 1, because the button was added in the constructor of TestRoot and the label after it.
    EXPECT_EQ(lines[3]["children"][1]["text"], fffd);
    EXPECT_EQ(text->text(), bad) << "the game's own string is left as it is";
}

TEST(ScenarioRunner, StreamModeAnswersEachLineAsItArrives) {
    Runtime runtime;
    std::ostringstream out, err;
    std::shared_ptr<TestRoot> root;
    urno::RunnerHooks hooks;
    hooks.start = [&] {
        root = std::make_shared<TestRoot>(runtime);
        runtime.application().stage().addChild(root);
        return root;
    };
    urno::ScenarioRunner runner(runtime, hooks, {}, out);
    std::istringstream in("start\nframes 3\nprint @main\nnot-a-command\nprint @main\n");
    // A stream is carried out line by line, unlike a script, which is parsed whole first: the bad
    // fourth line still ends in status 2, but the print before it has already answered.
    EXPECT_EQ(runner.runStream(in, err), 2);
    auto first = json::parse(out.str().substr(0, out.str().find('\n')));
    EXPECT_EQ(first["fields"]["frames"], 3) << "lines before the bad one ran";
    EXPECT_NE(err.str().find("line 4"), std::string::npos);
    runtime.renewApplication();
}
