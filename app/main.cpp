// urno: the game in a window, the scenario runner and the asset viewer.
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Boot.h"
#include "app/GameRegistry.h"
#include "app/Options.h"
#include "app/Viewer.h"
#include "app/WindowHost.h"
#include "app/runner/Inspect.h"
#include "app/runner/ScenarioRunner.h"
#include "core/Main.h"
#include "notify/Notifier.h"
#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/audio/Audio.h"
#include "runtime/backend/dbus/DbusNotices.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/backend/headless/HeadlessHost.h"
#include "runtime/backend/image/SdlImageDecoder.h"
#include "runtime/library/Library.h"
#include "runtime/net/Http.h"
#include "runtime/render/PngWriter.h"
#include "runtime/storage/PrivateFiles.h"
#include "sound/MySoundManager.h"
#include "sound/SoundMaster.h"
#include "store/MyFileObject.h"

namespace {

urno::DeviceFacts deviceFacts(const urno::Options& o) {
    urno::DeviceFacts f;
    utsname u{};
    if (uname(&u) == 0) f.os = f.manufacturer = std::string(u.sysname);
    if (o.os) f.os = *o.os;
    if (o.manufacturer) f.manufacturer = *o.manufacturer;
    f.language = o.language.value_or("ja");
    f.screenWidth = o.screenW;
    f.screenHeight = o.screenH;
    return f;
}

// A script given no --data plays on a folder of its own, made fresh for the
// run and removed when it ends, so no script ever touches the player's save.
std::string scratchData;

void removeScratchData() {
    if (scratchData.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(scratchData, ec);
    scratchData.clear();
}

// Removes the folder however the run ends (a signal, a crash, the window
// closed mid-script): a small process of its own waits until this one has
// gone, which it sees as the end of a pipe, and then removes it.
void watchScratchData() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        // Ctrl+C reaches the whole process group; the watcher outlives it.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        close(fds[1]);
        // Holds no one's output open: a reader of the game's output sees its
        // end when the game ends.
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        char c;
        while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
        }
        std::error_code ec;
        std::filesystem::remove_all(scratchData, ec);
        _exit(0);
    }
    close(fds[0]);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);  // programs the game starts do not hold it
}

bool makeScratchData() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "urno-script-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return false;
    scratchData = tmpl;
    watchScratchData();
    std::cerr << "urno: no --data given: this run keeps its saves in " << scratchData
              << ", a fresh folder removed at exit\n";
    return true;
}

// The game keeps nothing for the end (every save is already durable), so
// the process ends without tearing the game down: no destructor of a
// service can then run after the service it calls, and no pending request
// holds the exit up.
[[noreturn]] void quit(int status) {
    removeScratchData();
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// One game at a time on a save folder: a second one would overwrite the
// first one's saves with its own. The lock is held until the process ends;
// where none can be had, nothing is played, so nothing is written.
bool saveFolderIsFree(rt::PrivateFiles& files, bool window) {
    std::string why;
    rt::PrivateFiles::Lock lock = files.lockFolder(&why);
    if (lock == rt::PrivateFiles::Lock::Held) return true;
    std::string folder = files.folder().string();
    bool busy = lock == rt::PrivateFiles::Lock::Busy;
    std::cerr << "urno: "
              << (busy ? "urno is already running on this save folder (" + folder + "). Close it, then start again."
                       : "cannot lock the save folder (" + why + "); nothing was played or saved.")
              << "\n";
    if (window)
        urno::WindowHost::tellPlayer(
            busy ? "urno はすでに動いています。\nそちらを閉じてから、もう一度起動してください。\n\nセーブフォルダ: " +
                       folder
                 : "セーブフォルダを使えないため、起動を中止しました。\n何も保存していません。\n\nセーブフォルダ: " +
                       folder + "\n(" + why + ")");
    return false;
}

// The game asked to start again (it wrote a save for the start to take in,
// as after an import): the same program with the same options, on the same
// folder, once the lock is given up. Where that fails the game just ends.
void startAgain(rt::PrivateFiles& files, char** argv) {
    files.unlockFolder();
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    execv("/proc/self/exe", argv);
    std::cerr << "urno: cannot start again (" << std::strerror(errno) << "); start urno again to play on\n";
}

// The game's own path, for the desktop's timer to run it again.
std::string ownProgram() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

int runScript(rt::Runtime& runtime, const urno::Options& o) {
    std::string text;
    if (*o.script != "-") {
        std::ifstream in(*o.script);
        if (!in) {
            std::cerr << "urno: cannot read script " << *o.script << "\n";
            return 1;
        }
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    urno::RunnerHooks hooks;
    // A script keeps virtual time: its notices are timed by the game alone.
    rt::DbusNotices notices;
    std::unique_ptr<urno::Notifier> notifier;
    hooks.start = [&runtime, &notices, &notifier] {
        if (!saveFolderIsFree(runtime.files(), false)) quit(1);
        auto root = urno::launchRoot(runtime);
        notifier = std::make_unique<urno::Notifier>(runtime, notices);
        if (urno::Main* m = urno::Main::getInstance())
            if (m->soundMaster)
                m->soundMaster->sm->setLogHook([&runtime](const nlohmann::json& e) {
                    nlohmann::json members = e;
                    std::string kind = members.value("kind", "se");
                    members.erase("kind");
                    runtime.events().log(kind.c_str(), members);
                });
        return root;
    };
    hooks.scene = [] { return urno::currentScene(); };
    hooks.printMain = []() -> nlohmann::json {
        urno::Main* m = urno::Main::getInstance();
        return m ? m->fields() : nlohmann::json::object();
    };
    hooks.printStore = [](const std::string& name) -> std::optional<nlohmann::ordered_json> {
        auto it = MyFileObject::instances.find(name);
        if (it == MyFileObject::instances.end()) return std::nullopt;
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["store"] = name;
        j["data"] = nlohmann::ordered_json::parse(it->second->liveData().toJson());  // keys in stored order
        j["fields"] = urno::ordered(it->second->fieldsJson());
        return j;
    };
    hooks.printSound = []() -> nlohmann::json {
        urno::Main* m = urno::Main::getInstance();
        return m && m->soundMaster ? m->soundMaster->sm->describe() : nlohmann::json::object();
    };
    hooks.atKill = removeScratchData;
    hooks.pumpNetwork = [&runtime] { runtime.http().pump(); };
    hooks.requestsInFlight = [&runtime] { return runtime.http().inFlight(); };
    hooks.advanceAudio = [&runtime](double ms) {
        runtime.audio().advance(ms);
        runtime.audio().pump();
    };
    std::unique_ptr<urno::WindowHost> window;
    if (!o.headless) {
        window = std::make_unique<urno::WindowHost>(runtime, o);
        hooks.afterFrame = [&window] { window->presentPaced(); };
    }
    urno::RunnerOptions ro;
    ro.headless = o.headless;
    ro.dataDir = o.dataDir;
    urno::ScenarioRunner runner(runtime, hooks, ro, std::cout);
    quit(*o.script == "-" ? runner.runStream(std::cin, std::cerr) : runner.runScript(text, std::cerr));
}

}  // namespace

int main(int argc, char** argv) {
    rt::Runtime runtime;
    // Declared after the runtime, so it goes first: what a host installed
    // may refer to the runtime, never the other way round.
    rt::HeadlessHost headless;
    urno::Options o;
    try {
        o = urno::parseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "urno: " << e.what() << "\n" << urno::usageText();
        return 2;
    }
    if (o.help) {
        std::cout << urno::usageText();
        return 0;
    }
    if (o.version) {
        std::cout << "urno 2.1.0\n";
        return 0;
    }
    if (o.notice) {
        // The desktop's timer, come due after the game has gone.
        using Kind = urno::NotifySchedule::Kind;
        Kind k = *o.notice == "fever" ? Kind::FeverReady : Kind::OfflineFull;
        rt::DbusNotices notices;
        return notices.show(*o.notice, urno::Notifier::titleOf(k), urno::Notifier::bodyOf(k)) ? 0 : 1;
    }
    // Made before anything starts a thread: the folder's watcher is a fork.
    if (o.script && o.dataDir.empty()) {
        if (!makeScratchData()) {
            std::cerr << "urno: cannot make a temporary data folder; give one with --data DIR\n";
            return 1;
        }
        runtime.files().setFolder(scratchData);
    }
    // A script on a folder it cannot make would play with every save
    // refused and still end "successfully": a test would pass on nothing.
    if (o.script && !o.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        if (!std::filesystem::is_directory(o.dataDir, ec)) {
            std::cerr << "urno: cannot keep saves in " << o.dataDir << ": it is not a folder and cannot be made\n";
            return 1;
        }
    }
    if (auto unknown = urno::applySettings(runtime, o.settings); !unknown.empty()) {
        std::cerr << "urno: unknown setting " << unknown.front() << "\n";
        quit(2);
    }
    if (!urno::loadLibrary(runtime, rt::Library::defaultDir())) quit(1);
    try {
        if (o.script && !o.headless)
            rt::installTextRasterizer(runtime);  // the window brings its own audio device
        else if (o.script || o.view || o.contactSheet)
            headless.install(runtime);
        else
            rt::installTextRasterizer(runtime);
    } catch (const std::exception& e) {
        std::cerr << "urno: " << e.what() << "\n";
        quit(1);
    }
    rt::installSdlImageDecoder(runtime);  // pictures in web pages, with or without a window
    if (!o.dataDir.empty()) runtime.files().setFolder(o.dataDir);
    urno::setDeviceFacts(runtime, deviceFacts(o), rt::Library::defaultDir());
    urno::startGame(runtime);

    if (o.view) {
        try {
            auto img = urno::renderSymbol(runtime, *o.view, o.frame, o.screenGiven ? o.screenW : 0,
                                          o.screenGiven ? o.screenH : 0, o.hide);
            if (!rt::writePng(*o.out, *img)) throw std::runtime_error("cannot write " + *o.out);
        } catch (const std::exception& e) {
            std::cerr << "urno: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    if (o.contactSheet) {
        auto img = urno::renderContactSheet(runtime);
        if (!rt::writePng(*o.contactSheet, *img)) {
            std::cerr << "urno: cannot write " << *o.contactSheet << "\n";
            return 1;
        }
        return 0;
    }
    if (o.script) {
        int status = 1;
        try {
            status = runScript(runtime, o);
        } catch (const std::exception& e) {
            std::cerr << "urno: " << e.what() << "\n";
        }
        quit(status);
    }

    if (!saveFolderIsFree(runtime.files(), true)) return 1;
    try {
        urno::WindowHost host(runtime, o);
        urno::launchRoot(runtime);
        rt::DbusNotices notices(ownProgram());
        urno::Notifier notifier(runtime, notices);
        int status = host.run();
        if (status == rt::Application::kRestartCode) startAgain(runtime.files(), argv);
        quit(status);
    } catch (const std::exception& e) {
        std::cerr << "urno: " << e.what() << "\n";
        return 1;
    }
}
