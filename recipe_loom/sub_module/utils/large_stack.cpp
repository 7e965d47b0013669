/*
 * The large-stack thread: a POSIX thread with an explicit stack size, joined
 * at once, the work's exception carried across.
 */
#include "utils/large_stack.h"

#include <pthread.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace recipe_loom {

namespace {

// Runs the caller's work on a new thread of the requested stack size and waits for it to end. The
// Job lives on the caller's stack and carries the work in and a caught exception out, to be
// rethrown there.
struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* run_job(void* arg)
{
    auto* job = static_cast<Job*>(arg);
    // An exception leaving a thread's start function would end the process through std::terminate.
    try {
        (*job->work)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void run_with_large_stack(const std::function<void()>& work, std::size_t stack_bytes)
{
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) {
        throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
    }
    rc = pthread_attr_setstacksize(&attr, stack_bytes);
    if (rc != 0) {
        pthread_attr_destroy(&attr);
        throw std::system_error(rc, std::generic_category(), "pthread_attr_setstacksize");
    }
    Job job{&work, nullptr};
    pthread_t thread;
    rc = pthread_create(&thread, &attr, run_job, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        throw std::system_error(rc, std::generic_category(), "pthread_create");
    }
    // The join must precede any exit from here, as the thread uses job and work by address.
    pthread_join(thread, nullptr);
    if (job.failure) {
        std::rethrow_exception(job.failure);
    }
}

}  // namespace recipe_loom
