/*
 * Opens an address through the real desktop opener, with a slow shell script standing in for
 * xdg-open, and checks that the game does not wait for it. The script leaves one file when it
 * starts and another when it ends, and the test follows it through these files. In between, frames
 * have to run; afterwards the ended process has to be collected.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Host.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/process/DesktopBrowser.h"

namespace fs = std::filesystem;

namespace {

// A stand-in xdg-open first in PATH that, like one running the browser in the
// foreground, stays until the "browser" is closed 5 s later.
struct SlowOpener {
    fs::path dir = fs::temp_directory_path() / ("urno-browser-" + std::to_string(::getpid()));
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    SlowOpener() {
        fs::create_directories(dir);
        // The stream is closed at the end of this statement. That matters because Linux refuses to
        // run a file that is still open for writing.
        std::ofstream(dir / "xdg-open") << "#!/bin/sh\n"
                                        << "printf '%s' \"$1\" > '" << (dir / "started").string() << "'\n"
                                        << "sleep 5\n"
                                        << "touch '" << (dir / "closed").string() << "'\n";
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    ~SlowOpener() {
        setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(dir);
    }
    // Looks every 10 ms until the file exists and gives false once the time is up. The steady
    // clock keeps the limit right even if the system time is changed.
    bool waitFor(const char* file, double seconds) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!fs::exists(dir / file)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

// The desktop's opener behind a host, as the window's host has it, without a window.
struct DesktopHost : rt::Host {
    void install(rt::Runtime&) override {}
    void present(rt::Stage&) override {}
    void openUrl(const std::string& url) override { rt::openInDesktopBrowser(url); }
};

bool zombieLeft() {
    // Cleared first because waitid() also returns 0 when children exist but none has ended; si_pid
    // staying 0 tells the two cases apart.
    siginfo_t info{};
    // WNOWAIT: look without reaping, so the check cannot hide a leak.
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;  // no children at all
    return info.si_pid != 0;
}

}  // namespace

TEST(Browser, TheOpenerReturnsAtOnceAndIsReapedWhenItEnds) {
    SlowOpener standIn;
    rt::Runtime runtime;
    DesktopHost host;
    runtime.application().setHost(&host);
    // The & and the $( ) would split the address or run a command if a shell ever read it, so they
    // show that it is handed over as a plain argument.
    const std::string url = "https://example.invalid/app_p/privacy.html?a=1&b=$(touch x)";
    auto t0 = std::chrono::steady_clock::now();
    runtime.browser().open(url);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    RecordProperty("openBrowserMs", std::to_string(ms));
    std::printf("openBrowser returned after %.2f ms\n", ms);
    // The script creates this file after sleeping 5 s, so it can exist here only if open() waited
    // for the script to end.
    EXPECT_FALSE(fs::exists(standIn.dir / "closed")) << "the call waited for the browser";
    ASSERT_TRUE(standIn.waitFor("started", 4));
    std::string got;
    std::getline(std::ifstream(standIn.dir / "started"), got);
    EXPECT_EQ(got, url) << "the address is the opener's one argument, untouched";
    EXPECT_EQ(rt::runningBrowserOpeners(), 1);
    for (int i = 0; i < 24; ++i) runtime.application().runFrame();
    EXPECT_EQ(runtime.application().frameCount(), 24);
    EXPECT_FALSE(fs::exists(standIn.dir / "closed")) << "frames ran while the browser was open";

    ASSERT_TRUE(standIn.waitFor("closed", 10));
    // The script touches "closed" just before it exits, so the process may still be running at
    // this point. The count gets up to 3 s to fall to 0.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (rt::runningBrowserOpeners() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(rt::runningBrowserOpeners(), 0);
    EXPECT_FALSE(zombieLeft()) << "an ended opener must not stay a zombie";
    // The host is declared after the runtime and so is destroyed first; taking it out here keeps
    // the runtime from holding a dead pointer.
    runtime.application().setHost(nullptr);
}
