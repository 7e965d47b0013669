/*
 * The constructor points descriptor 1 at standard error and the destructor points it back, each
 * flushing before its switch so that buffered text leaves through the descriptor it was written
 * for.
 */
#include "StdoutShield.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace workbaycommon {

namespace {
void flush_streams()
{
    std::cout.flush();
    std::fflush(stdout);
}
}  // namespace

StdoutShield::StdoutShield()
{
    flush_streams();
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
}

StdoutShield::~StdoutShield()
{
    if (saved_ < 0) {
        return;
    }
    flush_streams();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
}

}  // namespace workbaycommon
