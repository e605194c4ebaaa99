// urno-font-metrics FONT [MAX_PX]: the ascent and line height the desktop's
// font library gives FONT at every pixel size from 1 to MAX_PX (default
// 256), one line each: "PX ASCENT HEIGHT". The browser build lays its text
// out with these, so its lines stand exactly where the desktop's do; the
// browser's own font metrics round differently.
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: urno-font-metrics FONT [MAX_PX]\n");
        return 2;
    }
    int maxPx = argc > 2 ? std::atoi(argv[2]) : 256;
    if (maxPx < 1 || maxPx > 4096) {
        std::fprintf(stderr, "urno-font-metrics: MAX_PX must be 1 to 4096\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "urno-font-metrics: %s\n", TTF_GetError());
        return 1;
    }
    for (int px = 1; px <= maxPx; ++px) {
        TTF_Font* f = TTF_OpenFont(argv[1], px);
        if (!f) {
            std::fprintf(stderr, "urno-font-metrics: %s: %s\n", argv[1], TTF_GetError());
            return 1;
        }
        std::printf("%d %d %d\n", px, TTF_FontAscent(f), TTF_FontHeight(f));
        TTF_CloseFont(f);
    }
    TTF_Quit();
    return 0;
}
