// The floor for the window's cost: an SDL2 program that does nothing but
// open a window and a renderer the way the game does, clear and present at
// the game's 24 frames a second. scripts/bench.sh window runs it beside the
// game and reports the game's CPU, memory and start-up as ratios to this.
//
//   urno_empty_loop [WIDTH HEIGHT]     (default 750 1334, the game's phone)
//
// With URNO_BENCH set it prints, like the game, one line when its first
// frame is shown: "first-frame EPOCH_MS".
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

long long epochMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    int w = argc > 2 ? std::atoi(argv[1]) : 750, h = argc > 2 ? std::atoi(argv[2]) : 1334;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "urno_empty_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("urno_empty_loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!win) {
        std::fprintf(stderr, "urno_empty_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!ren) {
        std::fprintf(stderr, "urno_empty_loop: %s\n", SDL_GetError());
        return 1;
    }
    const bool report = std::getenv("URNO_BENCH") != nullptr;
    bool first = true, quit = false;
    auto next = std::chrono::steady_clock::now();
    const auto period = std::chrono::microseconds(1000000 / 24);
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        SDL_RenderPresent(ren);
        if (first && report) {
            std::fprintf(stderr, "first-frame %lld\n", epochMs());
            first = false;
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
