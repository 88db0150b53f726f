// A buffer in a window fed with keys as Normal-mode commands: the pending
// keys of other tests dropped, keyword characters [a-zA-Z0-9_], no
// registers, no pending operator, Normal mode, and 'cpoptions' at its
// default without 'compatible'. Fixtures derive from it and add their own
// way of typing the keys.
#pragma once

#include <gtest/gtest.h>

#include "buffer_window.h"
#include "core/option_vars.h"
#include "core/state.h"
#include "input/typeahead.h"
#include "modes/normal.h"
#include "modes/registers.h"
#include "option_text.h"

class TypedKeysTest : public BufferWindowTest {
protected:
    OperatorArgs oa;

    // Keys that other tests left stuffed or in the typeahead are dropped.
    static void drop_pending_keys() {
        while (stuff_read(TRUE)) {
        }
        typeahead_init();
        typeahead.offset = MAP_LHS_MAX;
        typeahead.length = 0;
        typeahead.mapped_len = 0;
        typeahead.text[typeahead.offset] = 0;
        input_state.pushed_back_key = -1;
    }
    void SetUp() override {
        BufferWindowTest::SetUp();
        drop_pending_keys();
        for (int c = 0; c < 256; ++c)
            buf->keyword_chars[c] =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        reg_clear_all();
        nm_clear_op(&oa);
        nm_state.edit_state = MODE_NORMAL;
        nm_state.resume_insert = 0;
        vis_state.active = FALSE;
        set_option_text("cpoptions", "aABceFs");
    }
    void TearDown() override {
        drop_pending_keys();
        reg_clear_all();
        BufferWindowTest::TearDown();
    }
};
