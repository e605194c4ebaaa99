// Runs the ads answer target over its seed corpus (plain files) and then over
// a bounded number of seeded mutations of each seed, so every CI run shakes
// the decoders with the ordinary compiler and the sanitizers.
//   ads_fuzz_replay DIR [MUTATIONS]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ads_fuzz_replay DIR [MUTATIONS]\n");
        return 2;
    }
    // The default of 200 mutations applies per seed, so three seeds give 3 + 3 * 200 = 603 runs.
    long mutations = argc > 2 ? std::stol(argv[2]) : 200;
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> seeds;
    for (auto& e : std::filesystem::directory_iterator(argv[1])) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A directory without regular files fails the run, so a wrong path cannot pass as a run with
    // nothing to report.
    if (seeds.empty()) {
        std::fprintf(stderr, "ads_fuzz_replay: no seeds in %s\n", argv[1]);
        return 1;
    }
    // The generator starts from a fixed, non-zero state: every run draws the same number sequence,
    // and an xorshift at zero would stay at zero.
    uint64_t x = 88172645463325252ull;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    long runs = 0;
    for (const std::string& seed : seeds) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        ++runs;
        for (long m = 0; m < mutations; ++m) {
            std::string s = seed;
            int edits = 1 + static_cast<int>(next() % 8);
            // The emptiness test guards the modulo below. An empty seed is therefore replayed
            // unchanged each time.
            for (int k = 0; k < edits && !s.empty(); ++k) {
                // Offsets run from 1 to size, so byte 0, which picks the decoder, survives every
                // edit. An offset equal to size appends on an insert and does nothing on an
                // overwrite or erase.
                size_t at = 1 + next() % s.size();
                switch (next() % 4) {
                    case 0:
                        if (at < s.size()) s[at] = static_cast<char>(next());
                        break;
                    case 1:
                        s.insert(std::min(at, s.size()), 1, static_cast<char>(next()));
                        break;
                    case 2:
                        if (at < s.size()) s.erase(at, 1 + next() % 16);
                        break;
                    case 3:
                        // Repeats up to 31 bytes of the input at their own position; substr
                        // shortens the slice at the end.
                        s.insert(std::min(at, s.size()), s.substr(at < s.size() ? at : 1, next() % 32));
                        break;
                }
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
            ++runs;
        }
    }
    std::printf("ads_fuzz_replay: %ld inputs\n", runs);
    return 0;
}
