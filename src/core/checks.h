// Invariant checks.
//
// `kez_assert(cond)` states a rule the code relies on at the place where it
// can break: a locked block that is about to be evicted, a line store whose
// counts no longer add up, a window list whose heights miss the screen.  In
// the sanitizer, fuzz and Debug builds (KEZ_CHECKS) a broken rule names the
// condition, file and line on standard error and aborts, so the fault is
// found where it is made, not where it shows.  In a release build the
// condition is not evaluated (it stays compiled, so its names stay used);
// a check must therefore have no effect of its own.
#pragma once

#ifndef KEZ_CHECKS
#define KEZ_CHECKS 0
#endif

[[noreturn]] void kez_assert_failed(const char* condition, const char* file, int line);

#if KEZ_CHECKS
#define kez_assert(cond) ((cond) ? (void)0 : kez_assert_failed(#cond, __FILE__, __LINE__))
#else
#define kez_assert(cond) ((void)sizeof(!(cond)))
#endif
