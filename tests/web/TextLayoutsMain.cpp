// urno-text-layouts: every text of the library as the desktop lays it out
// (fontconfig + SDL_ttf), for the browser test to hold the page's against.
#include <cstdio>
#include <exception>
#include <iostream>

#include "runtime/app/Runtime.h"
#include "runtime/library/Library.h"
#include "runtime/text/TextLayout.h"
#include "tests/web/TextLayouts.h"

int main() {
    try {
        rt::Runtime runtime;
        runtime.library().load(rt::Library::defaultDir());
        rt::installTextRasterizer(runtime);
        std::cout << urno_web_test::textLayoutsJson(runtime) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "urno-text-layouts: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
