// urno in a browser page. The page (shell/index.html) loads the font,
// mounts the private folder from IndexedDB on /data and then starts this
// program, which sets the game up as the desktop does and hands the frame
// loop to the browser. The sounds are rendered from their scores here, a
// few each frame, so the download carries no WAV files.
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
#include "app/runner/Inspect.h"
#include "core/BuildSettings.h"
#include "core/Main.h"
#include "runtime/app/Application.h"
#include "runtime/app/Settings.h"
#include "runtime/audio/WavCodec.h"
#include "runtime/backend/web/WebHost.h"
#include "runtime/library/Library.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/value/Value.h"
#include "store/MyFileObject.h"
#include "tests/web/FrameBench.h"
#include "tests/web/TextLayouts.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/Score.h"

namespace {

namespace fs = std::filesystem;

const char* kAssets = "/assets";
const char* kData = "/data/urno"; // /data is the IndexedDB mount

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

// The sounds still to render. The opening's music is rendered before the
// first frame (it starts with it); then the game screen's music, which
// follows the opening, then the others shortest first, so the taps' sounds
// are ready within the first frames.
struct PendingSound {
    std::string cls, file;
    double lengthMs;
};
std::vector<PendingSound> pendingSounds;

void renderSound(const PendingSound& s) {
    std::string score = std::string(kAssets) + "/scores/" + s.cls + ".score";
    try {
        synth::Score sc = synth::parseScore(urno::readFile(score), score, std::string(kAssets) + "/scores");
        fs::create_directories(fs::path(s.file).parent_path());
        rt::WavCodec::writeFile(s.file, synth::render(sc));
    } catch (const std::exception& e) {
        std::cerr << "urno: sound " << s.cls << ": " << e.what() << "\n";
    }
}

void renderNextSound() {
    if (pendingSounds.empty()) return;
    PendingSound s = pendingSounds.front();
    pendingSounds.erase(pendingSounds.begin());
    renderSound(s);
}

void queueSounds() {
    for (const auto& [cls, def] : rt::Library::instance().sounds()) pendingSounds.push_back({cls, def.file, def.lengthMs});
    auto rank = [](const PendingSound& p) { return p.cls == "Main1Sound" ? 0 : p.cls == "Main2Sound" ? 1 : 2; };
    std::stable_sort(pendingSounds.begin(), pendingSounds.end(), [&](const PendingSound& a, const PendingSound& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.lengthMs < b.lengthMs;
    });
    if (!pendingSounds.empty() && rank(pendingSounds.front()) == 0) renderNextSound();
    rt::Application::instance().addEnterFrame(renderNextSound);
}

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

} // namespace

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

// For the browser tests (read only): "main" gives the game's fields as the
// runner prints them; "@main.PATH", "@scene.PATH" and "@stage.PATH" an object as the runner
// describes it, with the centre of its bounds in device pixels ("screen").
// "null" when there is no such object.
EMSCRIPTEN_KEEPALIVE char* urno_page_inspect(const char* path) {
    std::string p = path, json = "null";
    if (p == "main") {
        urno::Main* m = urno::Main::getInstance();
        json = m ? m->fields().dump() : "null";
    } else {
        std::shared_ptr<rt::DisplayObject> main;
        if (urno::Main* m = urno::Main::getInstance()) main = m->shared_from_this();
        if (auto obj = urno::findObject(p, main, urno::currentScene())) {
            auto j = urno::describe(*obj, p);
            rt::Rect b = obj->getBounds(nullptr);
            rt::Stage& stage = rt::Application::instance().stage();
            rt::Point o = stage.screenToStage(0, 0), one = stage.screenToStage(1, 1);
            j["screen"] = {(b.x + b.width / 2 - o.x) / (one.x - o.x), (b.y + b.height / 2 - o.y) / (one.y - o.y)};
            json = j.dump();
        }
    }
    char* out = static_cast<char*>(std::malloc(json.size() + 1));
    std::copy(json.begin(), json.end(), out);
    out[json.size()] = 0;
    return out;
}

// For the frame bench: the busiest game screen (as urno-frame-bench sets up).
EMSCRIPTEN_KEEPALIVE void urno_bench_fill() { urno_web_test::fillGameScreen(); }

// For the browser tests: every text of the library as the page lays it out.
EMSCRIPTEN_KEEPALIVE char* urno_page_text_layouts() {
    std::string json = urno_web_test::textLayoutsJson();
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
    rt::FileStream out;
    bool ok = out.open("urno_reserve1", rt::FileStream::Mode::Write) == rt::FileStream::Status::Ok &&
              out.writeObject(tree) == rt::FileStream::Status::Ok &&
              out.commit() == rt::FileStream::Status::Ok; // a reserve is whole or not there
    ok = out.close() && ok;
    rt::WebHost::syncFiles();
    return ok ? 0 : 2;
}

}

void applySettings() {
    char* text = urno_page_settings();
    std::istringstream lines(text ? text : "");
    std::free(text);
    std::vector<std::pair<std::string, std::string>> given;
    for (std::string line; std::getline(lines, line);)
        if (size_t eq = line.find('='); eq != std::string::npos) given.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    for (const std::string& name : urno::applySettings(given)) std::cerr << "urno: unknown setting " << name << "\n";
    // The privacy page ships with the build: by default the page's own host
    // serves it (app_p/privacy.html beside index.html).
    if (rt::Settings::instance().get("web_host", "").empty()) {
        char* host = urno_page_host();
        if (host && *host) rt::Settings::instance().set("web_host", host);
        std::free(host);
    }
}

int main() {
    applySettings();
    if (!urno::loadLibrary(kAssets)) return 1;
    rt::WebHost::install();
    rt::PrivateFiles::setFolder(kData);
    urno::setDeviceFacts(deviceFacts(), kAssets);
    urno::startGame();
    rt::Application::instance().setExitHandler([](int code) {
        emscripten_cancel_main_loop();
        urno_page_ended(code);
    });
    queueSounds();
    urno::launchRoot();
    rt::WebHost::run();
    return 0;
}
