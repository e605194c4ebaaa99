#include "runtime/app/Browser.h"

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

std::function<void(const std::string&)>& opener() {
    static std::function<void(const std::string&)> o;  // the host's (Host::install sets it)
    return o;
}

}  // namespace

void openBrowser(const std::string& url) {
    if (!isWebAddress(url)) return;
    try {
        if (opener()) opener()(url);
    } catch (...) {
        // The game never hears of a browser that failed to open.
    }
}

void setBrowserOpener(std::function<void(const std::string&)> o) {
    opener() = std::move(o);
}

void allowShippedPages(const std::string& prefix) {
    if (prefix.rfind("file:///", 0) == 0) shippedPrefix() = prefix;
}

}  // namespace rt
