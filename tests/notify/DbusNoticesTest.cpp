// The desktop's user timer, as it is asked for. This machine has no user
// manager, so the two programs it runs are stand-ins on PATH that write down
// their arguments; the notification service itself is tested for real
// under dbus-run-session (notice_test.py).
#include "runtime/backend/dbus/DbusNotices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(DbusNoticesTest, CalendarTimesAreUtc) {
    EXPECT_EQ(rt::DbusNotices::calendarOf(1798848000000.0 + 8 * 3600000.0 + 61500), "2027-01-02 08:01:01 UTC");
}

struct FakeSystemd : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("urno-fake-systemd-" + std::to_string(::getpid()));
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    void SetUp() override {
        fs::create_directories(dir);
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(dir);
    }
    // A program that writes its name and arguments down and ends with `status`.
    void fake(const std::string& name, int status) {
        std::ofstream f(dir / name);
        f << "#!/bin/sh\necho \"" << name << " $*\" >> '" << (dir / "calls").string() << "'\nexit " << status << "\n";
        f.close();
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    std::string calls() const {
        std::ifstream f(dir / "calls");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(FakeSystemd, AskedForATimerThatRunsTheGamesNoticeAtTheTime) {
    fake("systemd-run", 0);
    fake("systemctl", 0);
    rt::DbusNotices n("/opt/urno/urno");
    EXPECT_TRUE(n.showAt("fever", 1798848000000.0 + 8 * 3600000.0, "t", "b"));
    n.cancel("fever");
    EXPECT_EQ(calls(),
              "systemctl --user --quiet stop urno-notice-fever.timer\n"
              "systemd-run --user --quiet --collect --unit=urno-notice-fever --on-calendar=2027-01-02 08:00:00 UTC "
              "--timer-property=AccuracySec=1s --timer-property=RemainAfterElapse=no -- /opt/urno/urno --notice fever\n"
              "systemctl --user --quiet stop urno-notice-fever.timer\n");
}

TEST_F(FakeSystemd, NoUserManagerSaysSoOnceAndIsNotAskedAgain) {
    fake("systemd-run", 1);
    fake("systemctl", 1);
    rt::DbusNotices n("/opt/urno/urno");
    EXPECT_FALSE(n.showAt("offline", 1798848000000.0, "t", "b"));
    EXPECT_FALSE(n.showAt("offline", 1798848000000.0, "t", "b"));
    n.cancel("offline");
    EXPECT_EQ(calls(),
              "systemctl --user --quiet stop urno-notice-offline.timer\n"
              "systemd-run --user --quiet --collect --unit=urno-notice-offline --on-calendar=2027-01-02 "
              "00:00:00 UTC --timer-property=AccuracySec=1s --timer-property=RemainAfterElapse=no -- "
              "/opt/urno/urno --notice offline\n");
    rt::DbusNotices none;  // no program to run: never a timer
    EXPECT_FALSE(none.showAt("fever", 1798848000000.0, "t", "b"));
}

}  // namespace
