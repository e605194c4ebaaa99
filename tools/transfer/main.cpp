// urno-transfer: the save transfer service. The old device uploads its save
// and gets a one-time code; the new device sends the code and the password
// and gets the save back. See the README ("The transfer service").
//
//   urno-transfer [--sqlite FILE | --postgres CONNINFO] [--listen ADDR] [--port N]
//                 [--port-file FILE] [--max-body BYTES] [--workers N] [--rate-limit N]
//                 [--allow-origin ORIGIN] [--log FILE] [--clock-file FILE]
#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/transfer/HttpServer.h"

namespace {

transfer::HttpServer* running = nullptr;

void onSignal(int) {
    if (running) running->stop();
}

int usage() {
    std::fprintf(stderr,
                 "usage: urno-transfer [--sqlite FILE | --postgres CONNINFO] [--listen ADDR] [--port N]\n"
                 "                     [--port-file FILE] [--max-body BYTES] [--workers N] [--rate-limit N]\n"
                 "                     [--allow-origin ORIGIN] [--log FILE] [--clock-file FILE]\n");
    return 2;
}

// The clock of the tests: unix seconds read from a file at every request, so
// a test can let a week pass without waiting for it.
int64_t fileClock(const std::string& path) {
    std::ifstream in(path);
    long long t = 0;
    if (in >> t) return t;
    return static_cast<int64_t>(time(nullptr));
}

bool writePortFile(const std::string& path, int port) {
    std::string part = path + ".part";
    {
        std::ofstream out(part);
        out << port << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    transfer::ServerConfig server;
    transfer::ServiceConfig service;
    std::string sqlite = "urno-transfer.sqlite", postgres, portFile, logFile, clockFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        try {
            if (a == "--sqlite")
                sqlite = v;
            else if (a == "--postgres")
                postgres = v;
            else if (a == "--listen")
                server.listen = v;
            else if (a == "--port")
                server.port = std::stoi(v);
            else if (a == "--port-file")
                portFile = v;
            else if (a == "--max-body")
                server.maxBody = std::stoul(v);
            else if (a == "--workers")
                server.workers = std::stoi(v);
            else if (a == "--rate-limit")
                server.ratePerMinute = std::stoi(v);
            else if (a == "--allow-origin")
                server.allowOrigin = v;
            else if (a == "--log")
                logFile = v;
            else if (a == "--clock-file")
                clockFile = v;
            else
                return usage();
        } catch (const std::exception&) {
            return usage();
        }
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "urno-transfer: libsodium cannot start\n");
        return 1;
    }
    FILE* log = stderr;
    if (!logFile.empty() && !(log = std::fopen(logFile.c_str(), "a"))) {
        std::fprintf(stderr, "urno-transfer: cannot open %s\n", logFile.c_str());
        return 1;
    }
    if (!clockFile.empty()) service.now = [clockFile] { return fileClock(clockFile); };
    transfer::HttpServer::StoreFactory stores;
    if (!postgres.empty())
        stores = [postgres] { return transfer::openPostgres(postgres); };
    else
        stores = [sqlite] { return transfer::openSqlite(sqlite); };

    transfer::HttpServer http(server, transfer::TransferService(service), stores, log);
    std::string why;
    if (!http.start(&why)) {
        std::fprintf(stderr, "urno-transfer: %s\n", why.c_str());
        return 1;
    }
    running = &http;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!portFile.empty() && !writePortFile(portFile, http.port())) {
        std::fprintf(stderr, "urno-transfer: cannot write %s\n", portFile.c_str());
        return 1;
    }
    std::fprintf(log, "urno-transfer: listening on %s port %d, storage %s\n", server.listen.c_str(), http.port(),
                 postgres.empty() ? ("sqlite " + sqlite).c_str() : "postgres");
    std::fflush(log);
    http.run();
    running = nullptr;
    return 0;
}
