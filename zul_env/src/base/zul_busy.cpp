/*
 * The busy flag, the ready flag and the errno keeper (see zul_busy.h).
 */
#include "base/zul_busy.h"

#include <errno.h>

__thread int g_zul_busy __attribute__((tls_model("initial-exec"))) = 0;
int g_zul_ready = 0;

ZulErrnoKeeper::ZulErrnoKeeper() : saved_(errno) {}
ZulErrnoKeeper::~ZulErrnoKeeper() { errno = saved_; }
