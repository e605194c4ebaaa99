/*
 * Shows desktop notices over D-Bus and schedules later ones through systemd's user manager. show()
 * opens a private bus connection, sends one Notify call, waits briefly for the answer and closes
 * the connection again. showAt() and cancel() instead run systemd's command line tools through
 * run(), naming the timer after the notice id so that either can find it again. shown_ links an id
 * to the notice last put on screen, and schedulerFailed_ turns the scheduling half off after its
 * first failure.
 */
#include "runtime/backend/dbus/DbusNotices.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

// POSIX leaves this declaration to the program. run() passes it on, so the tools see the same
// session variables as this process.
extern char** environ;

namespace rt {

namespace {

// The session bus, privately ours for one call. Only where the desktop
// says where it is: libdbus would otherwise try to start a bus of its own.
DBusConnection* sessionBus() {
    std::string address;
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) {
        address = a;
    } else if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        std::error_code ec;
        // Without the socket there is no bus to talk to, and the error code overload keeps a
        // failed look-up from throwing.
        if (!std::filesystem::exists(std::string(dir) + "/bus", ec)) return nullptr;
        address = "unix:path=" + std::string(dir) + "/bus";
    } else {
        return nullptr;
    }
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
    if (!c) {
        dbus_error_free(&err);
        return nullptr;
    }
    // A lost bus must not end the whole process.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    // The bus takes method calls only from a connection that has registered and been given a name.
    if (!dbus_bus_register(c, &err)) {
        dbus_error_free(&err);
        // A private connection has to be closed by its owner before the last reference goes.
        dbus_connection_close(c);
        dbus_connection_unref(c);
        return nullptr;
    }
    return c;
}

}  // namespace

DbusNotices::DbusNotices(std::string program) : program_(std::move(program)) {}

bool DbusNotices::show(const std::string& id, const std::string& title, const std::string& body) {
    DBusConnection* c = sessionBus();
    if (!c) return false;
    DBusMessage* m = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "Notify");
    bool ok = false;
    if (m) {
        const char* app = "urno";
        const char* icon = "urno";
        const char* summary = title.c_str();
        const char* text = body.c_str();
        // A notice of the same kind replaces the one still on screen.
        auto it = shown_.find(id);
        // 0 asks the service for a new notice; a known number replaces that one in place.
        dbus_uint32_t replaces = it == shown_.end() ? 0 : it->second;
        // -1 leaves the time on screen to the service.
        dbus_int32_t timeout = -1;
        DBusMessageIter args, actions, hints, entry, variant;
        dbus_message_iter_init_append(m, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
        // Notify's signature has a fixed order of arguments, so the list of actions is sent even
        // though it is empty.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
        dbus_message_iter_close_container(&args, &actions);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
        // Where the service groups notices by program: the desktop entry's name.
        const char* key = "desktop-entry";
        dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &app);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&hints, &entry);
        dbus_message_iter_close_container(&args, &hints);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
        DBusError err;
        dbus_error_init(&err);
        // A service that does not answer soon does not hold the game up.
        if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, m, 2000, &err)) {
            dbus_uint32_t given = 0;
            if (dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &given, DBUS_TYPE_INVALID)) {
                // Kept for the next show() with this id. On an error reply or a timeout the old
                // number stays and the call returns false.
                shown_[id] = given;
                ok = true;
            }
            dbus_message_unref(reply);
        }
        dbus_error_free(&err);
        dbus_message_unref(m);
    }
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return ok;
}

// Fractions of a second are dropped: 1500 ms gives "1970-01-01 00:00:01 UTC".
std::string DbusNotices::calendarOf(double wallMs) {
    const std::time_t t = static_cast<std::time_t>(wallMs / 1000);
    std::tm u{};
    gmtime_r(&t, &u);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &u);
    return buf;
}

// Blocks until the program ends. argv needs at least the program's name, which posix_spawnp looks
// up on PATH.
bool DbusNotices::run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the call; the null added after them marks
    // the end.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    // A signal can interrupt the wait, and then it is simply resumed. Leaving early would leave
    // the ended child unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A program killed by a signal counts as failed, as does a status other than 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Title and text are not used here: the timer's command carries just the id, and the started
// program has to find the words by it.
bool DbusNotices::showAt(const std::string& id, double wallMs, const std::string&, const std::string&) {
    if (program_.empty() || schedulerFailed_) return false;
    // The unit name depends on the id alone, and systemd-run refuses a name still in use, so an
    // earlier timer for this id goes first.
    cancel(id);
    // A timer on the wall clock (it keeps its time across a suspend), to
    // the second, removed once it has run.
    const bool ok = run({"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unitOf(id),
                         "--on-calendar=" + calendarOf(wallMs), "--timer-property=AccuracySec=1s",
                         "--timer-property=RemainAfterElapse=no", "--", program_, "--notice", id});
    // No user manager (no systemd, or none for this user): not asked again.
    if (!ok) schedulerFailed_ = true;
    return ok;
}

// Stops the timer and leaves a notice already on screen alone. The result is ignored because
// having no such timer is an ordinary case, as when showAt() calls this for a new id.
void DbusNotices::cancel(const std::string& id) {
    if (program_.empty() || schedulerFailed_) return;
    run({"systemctl", "--user", "--quiet", "stop", unitOf(id) + ".timer"});
}

}  // namespace rt
