// urno in a browser page. The page (shell/index.html) loads the font,
// mounts the private folder from IndexedDB on /data and then starts this
// program, which sets the game up as the desktop does and hands the frame
// loop to the browser. The sounds are rendered from their scores by the
// synthesiser's worker (web/Scores.cpp), so the download carries no WAV files.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/GameRegistry.h"
#include "core/BuildSettings.h"
#include "core/Main.h"
#include "notify/Notifier.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/backend/web/WebHost.h"
#include "runtime/backend/web/WebNotices.h"
#include "runtime/library/Library.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/value/Value.h"
#include "store/MyFileObject.h"
#include "web/Page.h"
#include "web/Reader.h"
#include "web/Scores.h"

namespace {

namespace fs = std::filesystem;

const char* kAssets = "/assets";
const char* kData = "/data/urno";  // /data is the IndexedDB mount

// clang-format off
EM_JS(char*, urno_page_language, (), {
    var l = (navigator.language || 'ja').slice(0, 2);
    var n = lengthBytesUTF8(l) + 1, p = _malloc(n);
    stringToUTF8(l, p, n);
    return p;
});
// The settings given in the page's address (?setting=NAME=VALUE, repeated),
// as the desktop's --setting: "NAME=VALUE\n" lines.
EM_JS(char*, urno_page_settings, (), {
    var out = "";
    new URLSearchParams(location.search).getAll("setting").forEach(function(s) { out += s + "\n"; });
    var n = lengthBytesUTF8(out) + 1, p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});
EM_JS(char*, urno_page_host, (), {
    var h = location.host || "";
    var n = lengthBytesUTF8(h) + 1, p = _malloc(n);
    stringToUTF8(h, p, n);
    return p;
});
EM_JS(void, urno_page_ended, (int code), {
    document.dispatchEvent(new CustomEvent('urno-exit', {detail: code}));
});
// clang-format on

urno::DeviceFacts deviceFacts() {
    urno::DeviceFacts f;
    char* lang = urno_page_language();
    f.language = lang ? lang : "ja";
    std::free(lang);
    rt::WebHost::Size size = rt::WebHost::deviceSize();
    f.screenWidth = size.width;
    f.screenHeight = size.height;
    return f;
}

}  // namespace

namespace urno_web {

urno::NotifyPrefs PageSwitches::notifyPrefs() {
    const auto prefs = urno::NotifyPrefs::load(runtime.files());
    if (prefs.fever || prefs.offline) rt::WebNotices::askPermission();
    return prefs;
}

Page& page() {
    static Page* thePage = new Page;  // never torn down: the tab ends it
    return *thePage;
}

}  // namespace urno_web

extern "C" {

// The page's save menu. Export: the tree of the running game's store, as
// JSON (what `urno-save export` gives). Import: the tree is written as the
// store's reserve, which the next start takes in (the page reloads).
EMSCRIPTEN_KEEPALIVE char* urno_save_export() {
    auto it = MyFileObject::instances.find("urno");
    std::string json = it == MyFileObject::instances.end() ? "{}" : it->second->liveData().toJson();
    char* out = static_cast<char*>(std::malloc(json.size() + 1));
    std::copy(json.begin(), json.end(), out);
    out[json.size()] = 0;
    return out;
}

// 0: written; 1: not a JSON object; 2: cannot be written.
EMSCRIPTEN_KEEPALIVE int urno_save_import(const char* json) {
    rt::Value tree;
    try {
        tree = rt::Value::fromJson(json);
    } catch (const std::exception&) {
        return 1;
    }
    if (!tree.isObject()) return 1;
    rt::FileStream out(urno_web::page().runtime.files());
    bool ok = out.open("urno_reserve1", rt::FileStream::Mode::Write) == rt::FileStream::Status::Ok &&
              out.writeObject(tree) == rt::FileStream::Status::Ok &&
              out.commit() == rt::FileStream::Status::Ok;  // a reserve is whole or not there
    ok = out.close() && ok;
    if (rt::WebHost* host = rt::WebHost::ofPage()) host->syncFiles();
    return ok ? 0 : 2;
}
}

void applySettings(rt::Runtime& runtime) {
    char* text = urno_page_settings();
    std::istringstream lines(text ? text : "");
    std::free(text);
    std::vector<std::pair<std::string, std::string>> given;
    for (std::string line; std::getline(lines, line);)
        if (size_t eq = line.find('='); eq != std::string::npos)
            given.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    for (const std::string& name : urno::applySettings(runtime, given))
        std::cerr << "urno: unknown setting " << name << "\n";
    // The privacy page ships with the build: by default the page's own host
    // serves it (app_p/privacy.html beside index.html).
    rt::Settings& settings = runtime.settings();
    if (settings.get("web_host", "").empty()) {
        char* host = urno_page_host();
        if (host && *host) settings.set("web_host", host);
        std::free(host);
    }
}

int main() {
    urno_web::Page& page = urno_web::page();
    rt::Runtime& runtime = page.runtime;
    applySettings(runtime);
    if (!urno::loadLibrary(runtime, kAssets)) return 1;
    page.host.install(runtime);
    runtime.files().setFolder(kData);
    urno::setDeviceFacts(runtime, deviceFacts(), kAssets);
    urno::startGame(runtime);
    runtime.application().setExitHandler([](int code) {
        emscripten_cancel_main_loop();
        urno_page_ended(code);
    });
    urno_web::installScores(runtime);
    urno::launchRoot(runtime);
    // The notices the player turned on (their switches: page.switches).
    page.notices = std::make_unique<rt::WebNotices>(runtime);
    page.notifier = std::make_unique<urno::Notifier>(runtime, *page.notices, &page.switches);
    urno_web::installReader(runtime);
    page.host.run();
    return 0;
}
