// urno-standin: the maker's servers on this machine, for playing and testing
// the ads and online services without the real ones.
//
//   urno-standin [--port N] [--port-file FILE] [--lifetime SECONDS]
//                [--delay [PATH=]MS] [--status PATH=CODE] [--title PATH=TEXT]
//                [--body PATH=TEXT] [--empty PATH] [--cut PATH] [--garbage PATH]
//                [--huge PATH] [--weights ADMOB,ADX]
//
// PATH is a piece of the request path ("fotter", "ad_ng_list"); the first
// rule whose piece occurs applies. Then run the game against it:
//   urno --setting domain=127.0.0.1:N --setting push_domain=127.0.0.1:N
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/standin/StandinServer.h"

namespace {

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool splitRule(const std::string& arg, std::string& key, std::string& value) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
    key = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

int usage() {
    std::cerr << "usage: urno-standin [--port N] [--port-file FILE] [--lifetime SECONDS] [--delay [PATH=]MS]\n"
                 "                    [--status PATH=CODE] [--title PATH=TEXT] [--body PATH=TEXT] [--empty PATH]\n"
                 "                    [--cut PATH] [--garbage PATH] [--huge PATH] [--weights ADMOB,ADX]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    standin::Rules rules;
    int port = 0;
    int lifetime = 3600;  // stops by itself after an hour unless told otherwise
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i], key, value;
        try {
            if (a == "--port")
                port = std::stoi(v);
            else if (a == "--port-file")
                portFile = v;
            else if (a == "--lifetime")
                lifetime = std::stoi(v);
            else if (a == "--delay") {
                if (splitRule(v, key, value))
                    rules.delayMs.emplace_back(key, std::stoi(value));
                else
                    rules.delayMs.emplace_back("", std::stoi(v));
            } else if (a == "--status" && splitRule(v, key, value))
                rules.status.emplace_back(key, std::stoi(value));
            else if (a == "--title" && splitRule(v, key, value))
                rules.title.emplace_back(key, unescape(value));
            else if (a == "--body" && splitRule(v, key, value))
                rules.body.emplace_back(key, unescape(value));
            else if (a == "--empty")
                rules.empty.push_back(v);
            else if (a == "--cut")
                rules.cut.push_back(v);
            else if (a == "--garbage")
                rules.garbage.push_back(v);
            else if (a == "--huge")
                rules.huge.push_back(v);
            else if (a == "--weights")
                rules.weights = v;
            else
                return usage();
        } catch (const std::exception&) {
            return usage();
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Signals come to this thread, not the serving one.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    standin::Server server(rules);
    if (!server.start(port)) {
        std::cerr << "urno-standin: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    if (!portFile.empty()) {
        std::ofstream(portFile) << server.port() << "\n";
    }
    std::cout << "urno-standin on " << server.host() << "\n" << std::flush;
    // The serving thread does the work; this one only keeps time.
    timespec limit{lifetime, 0};
    sigtimedwait(&set, nullptr, &limit);
    server.stop();
    return 0;
}
