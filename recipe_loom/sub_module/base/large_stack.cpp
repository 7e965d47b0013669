/*
 * The large stack: a mapping of its own that the calling thread switches
 * to for the work (setcontext) and back from when the work returns. The
 * work's exception is caught on the large stack and thrown again on the
 * caller's. No second thread is started: waking a thread on another
 * processor and waking the caller again when it ends cost more than the
 * whole work of a small makefile's dry run.
 *
 * Under AddressSanitizer the switches are announced to it, so that it
 * knows which stack the code runs on (for exceptions and its stack
 * reports).
 */
#include "base/large_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define RECIPE_LOOM_ANNOUNCE_STACKS 1
#endif

namespace recipe_loom {

namespace {

struct Switch {
    const std::function<void()>* work;
    std::exception_ptr failure;
    ucontext_t caller;
    ucontext_t callee;
    // The caller's stack, as the sanitizer reports it when the large
    // stack takes over.
    const void* caller_bottom = nullptr;
    std::size_t caller_size = 0;
    // The sanitizer's record of the caller's frames while the large stack
    // runs.
    void* caller_fake_stack = nullptr;
};

// The switch whose work starts next: makecontext passes only int
// arguments, so the entry takes its switch from here. It is read at once
// by the entry, before any work runs, so a nested switch cannot overwrite
// it first.
thread_local Switch* starting = nullptr;

void enter()
{
    Switch* current = starting;
#ifdef RECIPE_LOOM_ANNOUNCE_STACKS
    __sanitizer_finish_switch_fiber(nullptr, &current->caller_bottom, &current->caller_size);
#endif
    try {
        (*current->work)();
    } catch (...) {
        current->failure = std::current_exception();
    }
#ifdef RECIPE_LOOM_ANNOUNCE_STACKS
    // The large stack is left for good: nothing of it is kept.
    __sanitizer_start_switch_fiber(nullptr, current->caller_bottom, current->caller_size);
#endif
    // Returning resumes the caller's context (uc_link).
}

// The mapping, with an inaccessible page below it that stops a stack
// overflow with a fault instead of writing over other memory.
class StackMapping {
public:
    explicit StackMapping(std::size_t stack_bytes)
        : guard_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))), size_(stack_bytes + guard_)
    {
        // Pages are only committed when touched.
        base_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                       -1, 0);
        if (base_ == MAP_FAILED) {
            throw std::system_error(errno, std::generic_category(), "mmap of the large stack");
        }
        if (::mprotect(base_, guard_, PROT_NONE) != 0) {
            int error = errno;
            ::munmap(base_, size_);
            throw std::system_error(error, std::generic_category(), "mprotect of the large stack's guard page");
        }
        clear_marks();
    }
    ~StackMapping()
    {
        clear_marks();
        ::munmap(base_, size_);
    }
    StackMapping(const StackMapping&) = delete;
    StackMapping& operator=(const StackMapping&) = delete;

    void* bottom() const { return static_cast<char*>(base_) + guard_; }
    std::size_t usable() const { return size_ - guard_; }

private:
    // The sanitizer marks the parts of a stack that its frames keep from
    // access; frames left by an exception or by the switch back keep their
    // marks. The range starts and ends unmarked, whatever used the same
    // addresses before or after.
    void clear_marks() const
    {
#ifdef RECIPE_LOOM_ANNOUNCE_STACKS
        __asan_unpoison_memory_region(bottom(), usable());
#endif
    }

    std::size_t guard_;
    std::size_t size_;
    void* base_;
};

}  // namespace

void run_with_large_stack(const std::function<void()>& work, std::size_t stack_bytes)
{
    StackMapping stack(stack_bytes);
    Switch job;
    job.work = &work;
    if (::getcontext(&job.callee) != 0) {
        throw std::system_error(errno, std::generic_category(), "getcontext");
    }
    job.callee.uc_stack.ss_sp = stack.bottom();
    job.callee.uc_stack.ss_size = stack.usable();
    job.callee.uc_link = &job.caller;
    ::makecontext(&job.callee, enter, 0);
    // getcontext returns twice: now, and when the work has ended and its
    // context resumes this one (uc_link). swapcontext would do the same in
    // one call, but the sanitizer warns at every process that calls it.
    volatile bool started = false;
    if (::getcontext(&job.caller) != 0) {
        throw std::system_error(errno, std::generic_category(), "getcontext");
    }
    if (!started) {
        started = true;
        starting = &job;
#ifdef RECIPE_LOOM_ANNOUNCE_STACKS
        __sanitizer_start_switch_fiber(&job.caller_fake_stack, stack.bottom(), stack.usable());
#endif
        ::setcontext(&job.callee);
        // Reached only when the switch failed.
        int error = errno;
#ifdef RECIPE_LOOM_ANNOUNCE_STACKS
        __sanitizer_finish_switch_fiber(job.caller_fake_stack, nullptr, nullptr);
#endif
        throw std::system_error(error, std::generic_category(), "setcontext");
    }
#ifdef RECIPE_LOOM_ANNOUNCE_STACKS
    __sanitizer_finish_switch_fiber(job.caller_fake_stack, nullptr, nullptr);
#endif
    if (job.failure) {
        std::rethrow_exception(job.failure);
    }
}

}  // namespace recipe_loom
