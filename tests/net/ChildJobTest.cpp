/*
 * Runs small closures as jobs and checks how each one ends: what the work returns must come back
 * byte for byte, while a throw, an abort or an early exit must fail the job and leave the test
 * process running. finish() polls a job to its end, and the tests then read its state, result or
 * reason. The second test covers the time budget and a job that is dropped while still at work.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "runtime/web/ChildJob.h"

using namespace rt;
using namespace std::chrono_literals;

namespace {

// Has no limit of its own: work that never returns ends this loop only through the budget given to
// the job's constructor.
ChildJob::State finish(ChildJob& job) {
    while (job.poll() == ChildJob::State::Running) std::this_thread::sleep_for(1ms);
    return job.state();
}

}  // namespace

TEST(ChildJob, AnswersComeBackWholeAndFailuresOnlyFailTheJob) {
    std::string big(3 << 20, 'x');  // far past a pipe's buffer
    // One odd byte in the run of x makes shifted or reordered pieces fail the comparison, which a
    // check of the length would not.
    big[12345] = 'y';
    int touched = 0;
    // columns: work → ends in (answer for the good ones)
    struct Row {
        const char* what;
        std::function<std::string()> work;
        bool done;
        std::string answer;
    } rows[] = {
        {"answer", [] { return std::string("page\0bytes", 10); }, true, std::string("page\0bytes", 10)},
        {"empty answer", [] { return std::string(); }, true, ""},
        {"large answer", [&] { return big; }, true, big},
        {"the child's writes stay in the child",
         [&] {
             touched = 1;
             return std::string("ok");
         },
         true, "ok"},
        {"throws", []() -> std::string { throw std::runtime_error("bad page"); }, false, ""},
        {"aborts", []() -> std::string { std::abort(); }, false, ""},
        {"exits half way",
         []() -> std::string {
             std::fflush(nullptr);
             // Exit status 0 without an answer must still count as Failed, so a normal exit alone
             // does not mean Done.
             _exit(0);
         },
         false, ""},
        {"prints",
         [] {
             std::printf("not for the game's standard output\n");
             std::fflush(stdout);
             return std::string("quiet");
         },
         true, "quiet"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        ChildJob job(r.work, 10s);
        EXPECT_EQ(finish(job), r.done ? ChildJob::State::Done : ChildJob::State::Failed);
        if (r.done) {
            EXPECT_TRUE(job.result() == r.answer) << job.result().size();
        }
    }
    EXPECT_EQ(touched, 0);
}

TEST(ChildJob, WorkPastItsBudgetIsEndedAndAJobCanBeAbandoned) {
    auto t0 = std::chrono::steady_clock::now();
    ChildJob slow(
        []() -> std::string {
            for (;;) std::this_thread::sleep_for(10ms);
        },
        300ms);
    EXPECT_EQ(finish(slow), ChildJob::State::Failed);
    EXPECT_EQ(slow.why(), "over its time budget");
    // Far above the 300 ms budget to allow for a busy machine, yet it still catches a budget that
    // is ignored.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    // Dropped while at work: the child is ended, nothing waits for it.
    auto job = std::make_unique<ChildJob>(
        []() -> std::string {
            for (;;) std::this_thread::sleep_for(10ms);
        },
        60s);
    EXPECT_EQ(job->poll(), ChildJob::State::Running);
    job.reset();
    ChildJob after([] { return std::string("next"); }, 10s);
    EXPECT_EQ(finish(after), ChildJob::State::Done);
}
