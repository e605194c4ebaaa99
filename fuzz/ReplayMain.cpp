// Runs the fuzz target over the seed corpus (text files of hex bytes), so
// every CI run exercises it with the ordinary compiler and sanitizers.
//   amf3_fuzz_replay DIR             replay every *.hex file in DIR
//   amf3_fuzz_replay DIR --write OUT also write each one as a binary file
//                                    into OUT (the corpus libFuzzer starts from)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Hex digit pairs; blanks, newlines and '#' comments to the line's end are ignored.
std::vector<uint8_t> readHex(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<uint8_t> out;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        int nibbles = 0, cur = 0;
        for (char c : line) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) continue;
            cur = cur * 16 + d;
            if (++nibbles == 2) {
                out.push_back(static_cast<uint8_t>(cur));
                nibbles = cur = 0;
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [--write OUT_DIR]\n", argv[0]);
        return 2;
    }
    std::filesystem::path outDir;
    if (argc >= 4 && std::string(argv[2]) == "--write") {
        outDir = argv[3];
        std::filesystem::create_directories(outDir);
    }
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
        if (e.path().extension() != ".hex") continue;
        std::vector<uint8_t> bytes = readHex(e.path());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        // Every prefix too: the torn writes the store must recognise.
        for (size_t k = 0; k < bytes.size(); ++k) LLVMFuzzerTestOneInput(bytes.data(), k);
        if (!outDir.empty()) {
            std::ofstream out(outDir / e.path().stem(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        ++n;
    }
    std::printf("replayed %d seed files\n", n);
    return n > 0 ? 0 : 1;
}
