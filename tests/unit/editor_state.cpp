// Runs each subsystem's reset before every test.
#include "editor_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win16/w16_internal.h"
#include "startup/core_reset.h"

namespace {

struct ResetBeforeEachTest : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { editor_state_reset(); }
};

// The tests mean the C locale, whatever the user runs them in: 'encoding'
// defaults to "latin1" (a test of the default sets its own).
const bool c_locale = [] {
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    return true;
}();

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace

// The editor's reset, and below it the Windows layer's input state, which
// the tests of the fake Windows layer change.
void editor_state_reset() {
    core_reset();
    w16_reset_input();
}
