#include "runtime/app/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace rt {

namespace {

std::string& shippedPrefix() {
    static std::string p;
    return p;
}

bool isShippedPage(const std::string& url) {
    const std::string& p = shippedPrefix();
    return p.size() > 8 && p.back() == '/' && url.rfind(p, 0) == 0 && url.find("..") == std::string::npos;
}

bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || isShippedPage(url);
}

void openWithXdg(const std::string& url) {
    // Started directly with the address as its one argument: nothing in the
    // address is ever read by a shell.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
    // xdg-open returns as soon as the browser is asked; reap it so it does
    // not linger as a zombie.
    int status = 0;
    waitpid(pid, &status, 0);
}

std::function<void(const std::string&)>& opener() {
    static std::function<void(const std::string&)> o = openWithXdg;
    return o;
}

} // namespace

void openBrowser(const std::string& url) {
    if (!isWebAddress(url)) return;
    try {
        if (opener()) opener()(url);
    } catch (...) {
        // The game never hears of a browser that failed to open.
    }
}

void setBrowserOpener(std::function<void(const std::string&)> o) { opener() = std::move(o); }

void allowShippedPages(const std::string& prefix) {
    if (prefix.rfind("file:///", 0) == 0) shippedPrefix() = prefix;
}

} // namespace rt
