// Runs each subsystem's reset before every test.
#include "editor_state.h"

#include <gtest/gtest.h>

#include "platform/win16/w16_internal.h"
#include "startup/core_reset.h"

namespace {

struct ResetBeforeEachTest : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { editor_state_reset(); }
};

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
