#pragma once
#include <memory>

namespace rt {

class AdExtension;
class Application;
class Audio;
class ClassRegistry;
class Http;
class Library;
class PrivateFiles;
class Settings;
class SharedObjectStore;
class Symbols;
// The runtime's own reporting, and what its web views share.
class EventLog;
class WebViews;
// The text layout the host installs (TextLayout.h).
class TextLayout;
class TextRasterizer;
// The system browser: addresses go out through the application's host.
class Browser;

// The services the game runs on, owned in one place: the application
// (stage, clocks, timers), the settings, the library, the game's classes,
// HTTP, audio, the private folder, the shared-object store and the
// advertising extension. Each program (and each test) makes its own and
// hands it down to whatever needs a service; nothing reaches one through a
// global.
//
// The services live in parts built below and above this folder, so each
// part defines its own accessor beside the service (Library.cpp, Http.cpp,
// ...), and makes the service on first use; this header names none of
// them whole, and every part can reach the runtime it belongs to.
class Runtime {
public:
    Runtime() = default;
    ~Runtime() {
        // Sounds still playing read the library and a request's handler may
        // touch the application: those go first.
        adExtension_.reset();
        browser_.reset();
        symbols_.reset();
        webViews_.reset();
        sharedObjects_.reset();
        http_.reset();
        audio_.reset();
        classes_.reset();
        library_.reset();
        settings_.reset();
        application_.reset();
        text_.reset();  // after the stage and its fields
        // The private folder next to last: the store and the game's saves write through it.
        files_.reset();
        events_.reset();  // what reports through it is gone by now
    }
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Application& application();
    Settings& settings();
    Library& library();
    ClassRegistry& classes();
    // The library and the classes together: what building a clip by name
    // reads (ClassRegistry.cpp).
    const Symbols& symbols();
    Http& http();
    Audio& audio();
    AdExtension& adExtension();
    // The private storage folder: its files, its lock, its file calls.
    PrivateFiles& files();
    // The shared-object store of the current private folder (opened on
    // first use, and again when the folder has changed).
    SharedObjectStore& sharedObjects();
    // Closes the store and forgets every object (tests; a folder change).
    void closeSharedObjects();
    // Whether stores opened from now on only read (tools that look at a save).
    void setSharedObjectsReadOnly(bool readOnly) { sharedObjectsReadOnly_ = readOnly; }

    // What the runner's `print log` reads; every service reports to it.
    EventLog& events();
    // What its web views share (picture decoder, layout budget, names).
    WebViews& webViews();
    // Opens addresses outside the game (Browser.cpp).
    Browser& browser();

    // The text layout the host installed (installTextRasterizer(runtime)),
    // or null before that: fields then measure nothing and draw nothing.
    // The symbols carry it too, so every field a timeline places reads it.
    TextLayout* text() const { return text_.get(); }
    void setText(std::shared_ptr<TextLayout> layout);

    // A new application in place of the old one (a new run on a new clock);
    // the other services stay.
    void renewApplication();
    // A fresh advertising extension: no key, the default settings (a new run).
    void renewAdExtension();

private:
    // Shared pointers: each keeps the deleter of the part that made it.
    std::shared_ptr<Application> application_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<Library> library_;
    std::shared_ptr<ClassRegistry> classes_;
    std::shared_ptr<Symbols> symbols_;
    std::shared_ptr<Audio> audio_;
    std::shared_ptr<Http> http_;
    std::shared_ptr<AdExtension> adExtension_;
    std::shared_ptr<SharedObjectStore> sharedObjects_;
    std::shared_ptr<PrivateFiles> files_;
    bool sharedObjectsReadOnly_ = false;
    std::shared_ptr<EventLog> events_;
    std::shared_ptr<WebViews> webViews_;
    std::shared_ptr<TextLayout> text_;
    TextRasterizer* rasterizer_ = nullptr;  // text_, as the symbols read it
    std::shared_ptr<Browser> browser_;
};

}  // namespace rt
