// Runs each subsystem's reset before every test.
#include "editor_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "display/message.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "modes/insert.h"
#include "modes/state.h"
#include "options/option.h"
#include "platform/win16/w16_internal.h"
#include "search/tags.h"

namespace {

// The option code's store of the terminal codes, as the editor starts.
void (*const options_code_store)(int, const char*) = tc_code_store;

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

void editor_state_reset() {
    bl_free_all();
    input_reset();
    mp_reset();
    tc_code_store = options_code_store;
    opt_reset_all();
    w16_reset_input();
    insm_reset_globals();
    tag_reset();
    edit_state = MODE_NORMAL;
}
