/*
 * Caches the process id and counts forks; the handler run in a fork's child clears the cached id
 * and raises the count.
 */
#include "ProcessState.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace Logging {
namespace {

std::atomic<unsigned> g_forkGeneration{0};
std::atomic<pid_t> g_pid{0};

void OnForkChild()
{
    g_forkGeneration.fetch_add(1, std::memory_order_relaxed);
    g_pid.store(0, std::memory_order_relaxed);
}

const int g_atforkRegistered = pthread_atfork(nullptr, nullptr, &OnForkChild);

}  // namespace

unsigned ForkGeneration()
{
    (void)g_atforkRegistered;
    return g_forkGeneration.load(std::memory_order_relaxed);
}

pid_t CurrentPid()
{
    // Zero means not fetched yet. Racing threads store the same value, so relaxed order is enough.
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = getpid();
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

}  // namespace Logging
