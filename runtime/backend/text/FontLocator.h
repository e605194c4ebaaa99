#pragma once
#include <string>
#include <unordered_map>

namespace rt {

// Finds font files through fontconfig. Only scalable fonts, which SDL_ttf
// can draw at any size.
class FontLocator {
public:
    struct Face {
        std::string file;
        int index = 0;  // face inside a collection (.ttc)
        bool found() const { return !file.empty(); }
    };

    FontLocator();

    // A font of exactly this family (no substitution), or none.
    Face family(const std::string& name);
    // A font for Japanese text: one that declares lang=ja, else one that
    // has kana in it.
    Face japanese();
    // Whatever fontconfig would use for text at all.
    Face any();
    // A font that has this character (for characters the main font lacks).
    Face covering(char32_t c);

private:
    std::unordered_map<char32_t, Face> covering_;
};

}  // namespace rt
