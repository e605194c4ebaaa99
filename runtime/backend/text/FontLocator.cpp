/*
 * Finds font files through fontconfig by family, by language or by a character they must contain,
 * and returns a file with the index of the face in it. Most lookups build a pattern and give it to
 * listFirst(), which picks one face from all that match; any() asks for fontconfig's best match
 * first. A lookup without a result returns a Face whose found() is false, and does not throw.
 */
#include "runtime/backend/text/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace rt {

namespace {

FontLocator::Face faceOf(FcPattern* p) {
    FontLocator::Face f;
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch && file) f.file = reinterpret_cast<char*>(file);
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
    return f;
}

// The first listed font for the pattern, preferring a regular style (the
// list comes in no useful order). Takes the pattern.
FontLocator::Face listFirst(FcPattern* pattern) {
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    FontLocator::Face best;
    // Below the lowest score, so even a bold italic is taken when nothing better is listed.
    int bestScore = -1;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            // These defaults stand when a font does not state a value, so it scores as regular and
            // upright.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            // Weight counts before slant: regular upright gives 3, regular italic 2, bold upright
            // 1, bold italic 0.
            int score =
                (weight == FC_WEIGHT_REGULAR || weight == FC_WEIGHT_BOOK ? 2 : 0) + (slant == FC_SLANT_ROMAN ? 1 : 0);
            FontLocator::Face f = faceOf(p);
            // Equal scores go to the file name that sorts first, which keeps the choice
            // independent of the list's order.
            if (f.found() && (score > bestScore || (score == bestScore && f.file < best.file))) {
                best = f;
                bestScore = score;
            }
        }
        FcFontSetDestroy(set);
    }
    return best;
}

}  // namespace

FontLocator::FontLocator() {
    if (!FcInit()) throw std::runtime_error("fontconfig could not be initialised");
}

FontLocator::Face FontLocator::family(const std::string& name) {
    FcPattern* p = FcPatternCreate();
    // Listing does not substitute: a family that is not installed gives no face instead of a
    // similar one.
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    return listFirst(p);
}

FontLocator::Face FontLocator::japanese() {
    Face f = listFirst(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja")));
    // When no font declares the language, one that contains this hiragana letter will do.
    if (!f.found()) f = covering(U'\u3042');  // あ
    return f;
}

FontLocator::Face FontLocator::any() {
    FcPattern* p = FcPatternCreate();
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern; they add the
    // configured rules and fill in defaults.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    Face f;
    if (match) {
        f = faceOf(match);
        FcPatternDestroy(match);
    }
    if (!f.found()) f = listFirst(FcPatternCreate());
    return f;
}

FontLocator::Face FontLocator::covering(char32_t c) {
    auto it = covering_.find(c);
    // Failures are remembered too, so a character without a font costs one listing, and a font
    // installed later goes unnoticed by this locator.
    if (it != covering_.end()) return it->second;
    FcPattern* p = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, c);
    FcPatternAddCharSet(p, FC_CHARSET, cs);
    // The pattern holds its own reference to the set, so ours is released here; listFirst()
    // releases the pattern.
    FcCharSetDestroy(cs);
    Face f = listFirst(p);
    covering_.emplace(c, f);
    return f;
}

}  // namespace rt

// fontconfig keeps a little memory from FcInit to the end of the process
// (calling FcFini is unsafe while SDL_ttf or anyone else may still use it).
// Tell LeakSanitizer, so sanitized test and scenario runs stay clean.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define URNO_LSAN_HOOK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, while Clang answers __has_feature above.
#define URNO_LSAN_HOOK 1
#endif
#if defined(URNO_LSAN_HOOK)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
