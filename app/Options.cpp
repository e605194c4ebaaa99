/*
 * Turns the command line into an Options value in one left-to-right pass, with a single check
 * across options at the end. An option that takes a value consumes the next argument. An unknown
 * option or a refused value throws, so the caller gets either a whole result or an exception. A
 * single-valued option given twice keeps its last value, while --setting and --hide add to their
 * lists.
 */
#include "app/Options.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/runner/Script.h"

namespace urno {

const char* usageText() {
    return "usage: urno [options]\n"
           "  play the game in a window (default)\n"
           "  --screen WxH           the emulated phone's screen in pixels (default 750x1334)\n"
           "  --os NAME              operating-system name the game sees\n"
           "  --manufacturer TEXT    manufacturer text (\"iOS\" takes the iOS paths)\n"
           "  --language CODE        device language (default ja)\n"
           "  --data DIR             where saves live (default ~/.local/share/urno; a script\n"
           "                         without it plays on a fresh folder removed at exit)\n"
           "  --setting NAME=VALUE   override a build-time setting (domain, push_domain, ...)\n"
           "  --fullscreen           start in full screen (F11 toggles)\n"
           "  --script FILE|-        play a scenario script, - reads standard input; the\n"
           "                         commands are in docs/scenario-runner.md\n"
           "  --headless             with --script: no window, no sound, virtual time\n"
           "  --view SYMBOL [--frame N] [--hide A,B] --out FILE.png\n"
           "                         draw one library symbol (without the children named A, B)\n"
           "  --contact-sheet FILE.png                   draw the whole library\n"
           "  --notice fever|offline  show that notice now (what the desktop's timer runs)\n"
           "  --help, --version\n";
}

Options parseOptions(int argc, char** argv) {
    Options o;
    // Takes i by reference and moves it onto the value, so the loop's own ++i then steps past it.
    // The value is taken as it stands, even when it starts with "--".
    auto need = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screen") {
            std::string v = need(i);
            auto xpos = v.find('x');
            // Stays null when there is no 'x'; both sides are then 0 and the range check refuses
            // them. Otherwise the second strtol leaves it just after the height: "800x600" ends on
            // the terminator and passes, "800x600px" ends on 'p' and is refused.
            char* end = nullptr;
            long w = xpos == std::string::npos ? 0 : std::strtol(v.c_str(), &end, 10);
            long h = xpos == std::string::npos ? 0 : std::strtol(v.c_str() + xpos + 1, &end, 10);
            if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide || (end && *end))
                throw std::invalid_argument("--screen needs WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide) +
                                            ", e.g. 750x1334");
            o.screenW = static_cast<int>(w);
            o.screenH = static_cast<int>(h);
            // Tells a size the user typed from the same default size: the viewer crops to the
            // symbol unless this is set.
            o.screenGiven = true;
        } else if (a == "--os") {
            o.os = need(i);
        } else if (a == "--manufacturer") {
            o.manufacturer = need(i);
        } else if (a == "--language") {
            o.language = need(i);
        } else if (a == "--data") {
            o.dataDir = need(i);
            // An empty folder name elsewhere means that --data was not given, so it cannot also be
            // a value.
            if (o.dataDir.empty()) throw std::invalid_argument("--data needs a folder name (it is empty)");
        } else if (a == "--setting") {
            std::string v = need(i);
            // Splits at the first '=', so "domain=a=b" gives the name "domain" and the value
            // "a=b". The value may be empty, the name may not.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) throw std::invalid_argument("--setting needs NAME=VALUE");
            o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--script") {
            o.script = need(i);
            // The error_code form keeps is_directory from throwing. A path that does not exist
            // passes here and fails later, when the script is opened.
            std::error_code ec;
            if (*o.script != "-" && std::filesystem::is_directory(*o.script, ec))
                throw std::invalid_argument("--script needs a script file; " + *o.script + " is a folder");
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--view") {
            o.view = need(i);
        } else if (a == "--frame") {
            // atoi gives 0 for text without a leading number, which the check below refuses. The
            // upper end is not known here; the viewer clamps it to the clip's last frame.
            o.frame = std::atoi(need(i).c_str());
            if (o.frame < 1) throw std::invalid_argument("--frame needs a frame number from 1");
        } else if (a == "--hide") {
            std::string v = need(i);
            size_t start = 0;
            // Equality is allowed so that a trailing comma ends in one empty name, which is
            // dropped. "A,,B" looks at "A", "" and "B" and keeps "A" and "B".
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                std::string name = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!name.empty()) o.hide.push_back(name);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--out") {
            o.out = need(i);
        } else if (a == "--contact-sheet") {
            o.contactSheet = need(i);
        } else if (a == "--notice") {
            o.notice = need(i);
            if (*o.notice != "fever" && *o.notice != "offline")
                throw std::invalid_argument("--notice needs fever or offline");
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    // Checked after the loop, so --out may stand before or after --view.
    if (o.view && !o.out) throw std::invalid_argument("--view needs --out FILE.png");
    return o;
}

}  // namespace urno
