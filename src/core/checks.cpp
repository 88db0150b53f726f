// The end of a broken invariant (core/checks.h).
#include "core/checks.h"

#include <cstdio>
#include <cstdlib>

void kez_assert_failed(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    fflush(stderr);
    // The host's fatal-signal handler puts the terminal back before the
    // process ends.
    abort();
}
