// Where a scenario run keeps its saves, and the command-line mistakes that
// would otherwise reach the player's own save folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A private HOME, XDG_DATA_HOME and TMPDIR for one run of the program.
struct Sandbox {
    fs::path root;
    Sandbox() {
        std::string t = (fs::temp_directory_path() / "urno-cli-test-XXXXXX").string();
        root = mkdtemp(t.data());
        for (const char* d : {"home", "xdg", "tmp"}) fs::create_directories(root / d);
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Every file or folder below `dir`.
    // A folder can be going away while it is counted (the run's watcher
    // removes it): a count that meets a vanished entry is made again.
    size_t entriesIn(const char* dir) const {
        size_t n = 0;
        for (int tries = 0; tries < 50; ++tries) {
            std::error_code ec;
            n = 0;
            fs::recursive_directory_iterator it(root / dir, ec), end;
            for (; !ec && it != end; it.increment(ec)) ++n;
            if (!ec) return n;
        }
        return n;
    }
    struct Result {
        int status;
        std::string out, err;
    };
    Result run(const std::string& args, const std::string& script = "") const {
        fs::path scriptFile = root / "script.txt";
        std::ofstream(scriptFile) << script;
        std::string cmd = "cd '" + root.string() + "' && env HOME='" + (root / "home").string() + "' XDG_DATA_HOME='" +
                          (root / "xdg").string() + "' TMPDIR='" + (root / "tmp").string() +
                          "' URNO_ASSETS='" URNO_ASSETS_DIR "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" URNO_BIN
                          "' " +
                          args + " --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9 >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        auto slurp = [&](const char* name) {
            std::ifstream in(root / name);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp("out.txt"), slurp("err.txt")};
        fs::remove(root / "out.txt");
        fs::remove(root / "err.txt");
        fs::remove(scriptFile);
        return r;
    }
};

// Plays long enough for the game to save (the autosave and a suspension).
const char* kSavingScript = "seed 7\nstart\nframes 60\ndeactivate\nactivate\nframes 30\nprint log\n";

}  // namespace

TEST(ScriptDataFolder, WithoutDataARunSavesIntoAFreshFolderRemovedAtExit) {
    // columns: how the script ends
    for (const char* ending : {"", "exit\n", "kill\n"}) {
        Sandbox box;
        auto r = box.run("--script script.txt --headless", std::string(kSavingScript) + ending);
        ASSERT_EQ(r.status, 0) << ending << r.err;
        EXPECT_NE(r.err.find("removed at exit"), std::string::npos) << "the run says where its saves go: " << r.err;
        EXPECT_NE(r.out.find(R"("ok":true,"store":"urno","target":"primary")"), std::string::npos)
            << "the game really saved during the run: " << r.out;
        EXPECT_EQ(box.entriesIn("home"), 0u) << "nothing written under HOME (" << ending << ")";
        EXPECT_EQ(box.entriesIn("xdg"), 0u) << "nothing written under XDG_DATA_HOME (" << ending << ")";
        EXPECT_EQ(box.entriesIn("tmp"), 0u) << "the run's own folder is gone (" << ending << ")";
    }
}

TEST(ScriptDataFolder, ARunEndedBySignalLeavesNoFolderEither) {
    // columns: the signal that ends a run waiting for its next command (a
    // background job of a script ignores SIGINT, so Ctrl+C is not in the table)
    for (const char* sig : {"TERM", "KILL"}) {
        Sandbox box;
        // The script comes on standard input and the run is ended from
        // outside half-way; `print main` shows it got that far.
        std::string driver = "mkfifo in; '" URNO_BIN
                             "' --script - --headless < in > part.txt 2>/dev/null & p=$!; exec 3>in; "
                             "printf 'seed 7\\nstart\\nframes 30\\nprint main\\n' >&3; "
                             "i=0; while [ ! -s part.txt ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; "
                             "kill -" +
                             std::string(sig) + " $p; exec 3>&-; wait $p; rm in";
        std::ofstream(box.root / "driver.sh") << driver;
        std::string cmd =
            "cd '" + box.root.string() + "' && env HOME='" + (box.root / "home").string() + "' XDG_DATA_HOME='" +
            (box.root / "xdg").string() + "' TMPDIR='" + (box.root / "tmp").string() +
            "' URNO_ASSETS='" URNO_ASSETS_DIR "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy sh driver.sh";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << sig;
        EXPECT_NE(std::ifstream(box.root / "part.txt").peek(), EOF) << sig << ": the run had started";
        // The watcher removes the folder once the game has gone.
        for (int i = 0; i < 100 && box.entriesIn("tmp") > 0; ++i) usleep(20000);
        EXPECT_EQ(box.entriesIn("tmp"), 0u) << "SIG" << sig;
        EXPECT_EQ(box.entriesIn("home") + box.entriesIn("xdg"), 0u) << "SIG" << sig;
    }
}

TEST(ScriptDataFolder, AGivenFolderIsUsedAndKept) {
    Sandbox box;
    auto r = box.run("--script script.txt --headless --data saves", kSavingScript);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("removed at exit"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(box.root / "saves" / "urno_prim"));
    EXPECT_EQ(box.entriesIn("home") + box.entriesIn("xdg") + box.entriesIn("tmp"), 0u);
}

TEST(ScriptDataFolder, CommandLineMistakesAreRefusedWithAMessage) {
    // columns: arguments, a part of the message
    struct Row {
        const char* args;
        const char* says;
    } rows[] = {
        {"--script script.txt --headless --data ''", "--data needs a folder name"},
        {"--data '' --view GameSceneMC --out x.png", "--data needs a folder name"},
        {"--script home --headless", "is a folder"},
        {"--script script.txt --headless --screen 8193x100", "--screen needs"},
    };
    for (const Row& row : rows) {
        Sandbox box;
        auto r = box.run(row.args, "start\nframes 2\nprint main\n");
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << row.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << row.args;
        EXPECT_EQ(box.entriesIn("home") + box.entriesIn("xdg") + box.entriesIn("tmp"), 0u) << row.args;
    }
}

TEST(ScriptDataFolder, AFolderThatCannotBeMadeEndsTheRunBeforeItPlays) {
    // columns: what stands in the way of the folder
    for (const char* where : {"taken", "taken/saves"}) {
        Sandbox box;
        std::ofstream(box.root / "taken") << "a plain file";
        auto r = box.run(std::string("--script script.txt --headless --data ") + where, kSavingScript);
        EXPECT_EQ(r.status, 1) << where << ": " << r.err;
        EXPECT_NE(r.err.find("cannot keep saves in"), std::string::npos) << where << ": " << r.err;
        EXPECT_EQ(r.out, "") << where << ": nothing is played without a place to save";
        EXPECT_EQ(box.entriesIn("home") + box.entriesIn("xdg") + box.entriesIn("tmp"), 0u) << where;
    }
}
