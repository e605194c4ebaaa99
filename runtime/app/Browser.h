#pragma once
#include <functional>
#include <string>

namespace rt {

class Runtime;

// The system browser, as the runtime's service (Runtime::browser). An
// address goes to the application's host (Host::openUrl): the desktop's
// starts xdg-open (runtime/backend/process/DesktopBrowser), the page's opens
// a new tab, the headless one drops it. Without a host nothing opens. Only
// http and https addresses are opened, and the shipped pages below. Failures
// are swallowed: the game never learns of them.
class Browser {
public:
    explicit Browser(Runtime& runtime) : runtime_(runtime) {}
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    void open(const std::string& url);
    // Takes the addresses in the host's place (the scenario runner records
    // them, tests look at them); empty gives them back to the host.
    void setOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
    // Local pages the program ships: file:// addresses that begin with `prefix`
    // (a folder's address, ending in "/") are opened too; no other local file is.
    void allowShippedPages(const std::string& prefix);

private:
    bool isWebAddress(const std::string& url) const;

    Runtime& runtime_;
    std::function<void(const std::string&)> opener_;
    std::string shippedPrefix_;
};

}  // namespace rt
