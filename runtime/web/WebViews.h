#pragma once
#include <chrono>
#include <memory>
#include <string>

namespace rt {

class ImageDecoder;

// What the web views of one runtime share: the decoder for their pages'
// pictures (the backend's; none: pictures stay blank), how long a page may
// take to be read, or laid out and drawn, and the count behind their
// default names.
class WebViews {
public:
    void setImageDecoder(std::shared_ptr<ImageDecoder> decoder) { decoder_ = std::move(decoder); }
    const std::shared_ptr<ImageDecoder>& imageDecoder() const { return decoder_; }

    // Real time, per step; pages past it fail.
    void setLayoutBudget(std::chrono::milliseconds budget) { budget_ = budget; }
    std::chrono::milliseconds layoutBudget() const { return budget_; }

    // "webView1", "webView2", ... in the order the views are made.
    std::string nextName() { return "webView" + std::to_string(++made_); }

private:
    std::shared_ptr<ImageDecoder> decoder_;
    std::chrono::milliseconds budget_{3000};
    int made_ = 0;
};

}  // namespace rt
