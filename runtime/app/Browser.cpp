/*
 * Filters addresses before they leave the game: open passes an accepted one to the opener if one
 * is set, otherwise to the application's host, and silently drops the rest.
 */
#include "runtime/app/Browser.h"

#include "runtime/app/Application.h"
#include "runtime/app/Host.h"
#include "runtime/app/Runtime.h"

namespace rt {

Browser& Runtime::browser() {
    if (!browser_) browser_ = std::make_shared<Browser>(*this);
    return *browser_;
}

bool Browser::isWebAddress(const std::string& url) const {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return true;
    const std::string& p = shippedPrefix_;
    return p.size() > 8 && p.back() == '/' && url.rfind(p, 0) == 0 && url.find("..") == std::string::npos;
}

void Browser::open(const std::string& url) {
    if (!isWebAddress(url)) return;
    try {
        if (opener_)
            opener_(url);
        else if (Host* host = runtime_.application().host())
            host->openUrl(url);
    } catch (...) {
        // The game never hears of a browser that failed to open.
    }
}

void Browser::allowShippedPages(const std::string& prefix) {
    if (prefix.rfind("file:///", 0) == 0) shippedPrefix_ = prefix;
}

}  // namespace rt
