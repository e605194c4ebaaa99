// Runs one scenario script through `urno --script ... --headless` and checks
// what it printed against the script's expectation file.
//
//   urno-scenario-check URNO SCRIPT.txt [EXPECT.jsonl]
//
// The expectation file has one JSON value per printed line, in order (blank
// lines and lines starting with # are skipped). A line matches when every
// member the expectation names is present with the same value; members it
// does not name are ignored, so expectations say only what matters. Arrays
// must have the same length and match element by element. The special
// string "*" matches any value. A first line {"exit": N} expects that exit
// status instead of 0 (and then the output is not checked further).
//
// A saved game NAME.save.json beside the script (an `urno-save export` of
// the "urno" store) is imported into the fresh data folder first, with the
// urno-save next to URNO, so a script can start from a late stage of play.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

bool matches(const json& want, const json& got, const std::string& where, std::string& why) {
    if (want.is_string() && want.get<std::string>() == "*") return true;
    if (want.is_object()) {
        if (!got.is_object()) {
            why = where + ": expected an object, got " + got.dump();
            return false;
        }
        for (auto& [k, v] : want.items()) {
            if (!got.contains(k)) {
                why = where + "." + k + ": missing";
                return false;
            }
            if (!matches(v, got[k], where + "." + k, why)) return false;
        }
        return true;
    }
    if (want.is_array()) {
        if (!got.is_array() || got.size() != want.size()) {
            why = where + ": expected " + want.dump() + ", got " + got.dump();
            return false;
        }
        for (size_t i = 0; i < want.size(); ++i)
            if (!matches(want[i], got[i], where + "[" + std::to_string(i) + "]", why)) return false;
        return true;
    }
    if (want.is_number() && got.is_number()) {
        if (want.get<double>() == got.get<double>()) return true;
    } else if (want == got) {
        return true;
    }
    why = where + ": expected " + want.dump() + ", got " + got.dump();
    return false;
}

std::vector<std::string> lines(const std::string& text, bool skipComments) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (skipComments && (l.empty() || l[0] == '#')) continue;
        out.push_back(l);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: urno-scenario-check URNO SCRIPT.txt [EXPECT.jsonl]\n";
        return 2;
    }
    std::string urno = argv[1], script = argv[2];
    std::string expectPath = argc > 3 ? argv[3] : std::filesystem::path(script).replace_extension(".expect").string();
    auto dataDir = std::filesystem::temp_directory_path() /
                   ("urno-scenario-" + std::to_string(getpid()) + "-" + std::filesystem::path(script).stem().string());
    std::filesystem::remove_all(dataDir);
    auto save = std::filesystem::path(script).replace_extension(".save.json");
    if (std::filesystem::exists(save)) {
        auto tool = std::filesystem::path(urno).parent_path() / "urno-save";
        std::string imp = "'" + tool.string() + "' import urno '" + save.string() + "' --data '" + dataDir.string() +
                          "' >/dev/null 2>&1";
        if (std::system(imp.c_str()) != 0) {
            std::filesystem::remove_all(dataDir);
            std::cerr << "cannot import " << save << "\n";
            return 1;
        }
    }
    // The servers default to a closed port on this machine, so a request
    // fails at once and the same way everywhere; a script that wants a
    // server sets its own `setting domain`.
    std::string cmd = "'" + urno + "' --script '" + script + "' --headless --data '" + dataDir.string() +
                      "' --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        std::cerr << "cannot run " << urno << "\n";
        return 1;
    }
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::filesystem::remove_all(dataDir);

    std::ifstream ein(expectPath);
    if (!ein) {
        std::cerr << "no expectation file " << expectPath << "\n";
        return 1;
    }
    std::stringstream es;
    es << ein.rdbuf();
    auto want = lines(es.str(), true);
    int wantExit = 0;
    if (!want.empty()) {
        json first = json::parse(want[0], nullptr, false);
        if (first.is_object() && first.size() == 1 && first.contains("exit")) {
            wantExit = first["exit"].get<int>();
            want.erase(want.begin());
        }
    }
    if (code != wantExit) {
        std::cerr << script << ": exit status " << code << ", expected " << wantExit << "\n" << out;
        return 1;
    }
    auto got = lines(out, false);
    if (wantExit == 0 && got.size() != want.size()) {
        std::cerr << script << ": printed " << got.size() << " lines, expected " << want.size() << "\n" << out;
        return 1;
    }
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        json w = json::parse(want[i], nullptr, false);
        json g = json::parse(got[i], nullptr, false);
        if (w.is_discarded()) {
            std::cerr << expectPath << ": line " << i + 1 << " is not JSON\n";
            return 1;
        }
        std::string why;
        if (g.is_discarded() || !matches(w, g, "line " + std::to_string(i + 1), why)) {
            std::cerr << script << ": " << (g.is_discarded() ? "output line is not JSON: " + got[i] : why) << "\n";
            return 1;
        }
    }
    return 0;
}
