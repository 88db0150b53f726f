// A test fixture for reading and writing files: one window on one buffer
// with the default options, in a temporary directory that is also $HOME,
// no 'shortmess' flags (the messages in full), no interrupt pending.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "editor_state.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "os/env.h"
#include "temp_dir.h"
#include "util/chars.h"
#include "util/memory.h"

struct FileEditorTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("HOME", dir.c_str(), 1);
        unsetenv("KEZ");
        open_first_window();
        env_find_home();
        opt_init_startup();
        classes_build();
        main_modes.readonly_mode = main_modes.ex_mode_on = main_modes.recovery_mode = main_modes.silent_batch = main_modes.startup_phase = 0;
        main_flags.interrupt_pending = FALSE;
        opt_set_string_direct(-1, "shortmess", "", TRUE);
    }
    // What f writes as messages (to the standard error stream, there being
    // no screen).
    template <typename F>
    static std::string capture(F f) {
        mp_state.line_has_output = FALSE;
        mp_state.col = 0;
        testing::internal::CaptureStderr();
        f();
        mp_end_stderr_line();
        return testing::internal::GetCapturedStderr();
    }
    // Edits the file `name` in the buffer.
    void load(const std::string& name) {
        bl_set_name(name.c_str(), name.c_str(), FALSE);
        capture([&] { buffer_open(FALSE); });
    }
    void TearDown() override {
        main_flags.interrupt_pending = FALSE;
        main_modes.startup_phase = 0;
        mp_keep_message(nullptr, 0);
        free_windows_and_buffers();
        mem_free(home_dir);
        home_dir = nullptr;
        TempDirTest::TearDown();
    }
};
