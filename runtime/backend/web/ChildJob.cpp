// Jobs in the browser build. A page there has no process to fork, and needs
// none: the browser itself lays out and shows a web view's page (in its own
// frame over the canvas), so the work a job is handed here is only reading
// the page's title and links, which the browser answers at once. The job
// runs where it is made, and a failure in it is a failed job, as on the
// desktop.
#include "runtime/web/ChildJob.h"

namespace rt {

// Nothing of the platform to keep: the work is done when the job is made.
struct ChildJob::Impl {};

ChildJob::ChildJob(const std::function<std::string()>& work, std::chrono::milliseconds) {
    try {
        result_ = work();
        state_ = State::Done;
    } catch (...) {
        state_ = State::Failed;
        why_ = "the page could not be read";
    }
}

ChildJob::~ChildJob() = default;

ChildJob::State ChildJob::poll() {
    return state_;
}

void ChildJob::end(const std::string& why) {
    state_ = State::Failed;
    why_ = why;
}

}  // namespace rt
