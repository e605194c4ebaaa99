/*
 * Creates the runtime's shared web view state on first use, then returns that object.
 */
#include "runtime/web/WebViews.h"

#include "runtime/app/Runtime.h"
#include "runtime/web/ImageDecoder.h"

namespace rt {

WebViews& Runtime::webViews() {
    if (!webViews_) webViews_ = std::make_shared<WebViews>();
    return *webViews_;
}

}  // namespace rt
