#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/library/Library.h"

namespace assetc {

// A rough software renderer of library symbols, for looking at art before
// the game's viewer exists: pictures, rects, nested clips (their own
// timelines simulated with stop/goto/hide/show), and texts (DotGothic16 via
// SDL_ttf when available, else a box).
class Preview {
public:
    explicit Preview(const rt::Library& lib) : lib_(lib) {}
    // Instance names not to draw (e.g. "loading" to look under a cover).
    std::vector<std::string> hidden;
    ~Preview();

    struct Box {
        double x = 0, y = 0, w = 0, h = 0;
    };
    // Stage-space bounds of a symbol at a frame (empty when it draws nothing).
    Box bounds(const std::string& symbol, int frame);
    // Renders the box of stage space at `zoom` pixels per unit.
    std::vector<uint32_t> render(const std::string& symbol, int frame, const Box& box, double zoom, uint32_t bg,
                                 int& outW, int& outH);

private:
    struct Xf {
        double sx = 1, sy = 1, tx = 0, ty = 0;
        float c[4] = {1, 1, 1, 1};
    };
    void draw(const std::string& symbol, int frame, const Xf& xf, int depth);
    void drawPicture(const rt::PictureDef& p, const Xf& xf);
    void drawRect(double x, double y, double w, double h, uint32_t argb, const Xf& xf);
    void drawText(const rt::Placement& p, const Xf& xf);
    void blend(int x, int y, uint32_t argb, const float* c);
    int childFrame(const rt::ClipDef& parent, int frame, const rt::Placement& p, bool& visible);

    const rt::Library& lib_;
    // target
    std::vector<uint32_t> px_;
    int w_ = 0, h_ = 0;
    bool measuring_ = false;
    Box acc_;
    bool any_ = false;
    void* fontCache_ = nullptr;
};

}  // namespace assetc
