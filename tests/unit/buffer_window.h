// One buffer (a real line store) shown in one window that is the current
// window, on an 80-column screen; and a test fixture with it. The buffer
// and window lists start empty (the editor's reset before every test) and
// are left empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/screen.h"
#include "kept.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "util/memory.h"

struct BufferWindow {
    Buffer* buf = nullptr;
    Window* win = nullptr;
    Kept<int16_t> kept_columns{scr_grid.columns};

    // with_swap: the buffer may get a swap file. The options it sets go
    // back to their defaults with the editor's reset before the next test.
    void open_buffer(int with_swap) {
        p_updatecount = with_swap ? 200 : 0;
        // 'maxmem' and 'maxmemtot' keep their defaults (the editor's reset
        // before every test): blocks stay in memory until a sync.
        buf = (Buffer*)calloc(1, sizeof(Buffer));
        win = (Window*)calloc(1, sizeof(Window));
        buf->p_tabstop = 8;
        buf->p_shiftwidth = 8;
        buf->p_swapfile = (int16_t)with_swap;
        win->buffer = buf;
        win->p_wrap = TRUE;
        win->height = 20;
        win->top_line = 1;
        win->cursor = {1, 0};
        first_buffer = last_buffer = cur_buffer = buf;
        first_window = last_window = cur_window = win;
        scr_grid.columns = 80;
        ASSERT_EQ(ml_new_store(), OK);
    }
    void close_buffer() {
        u_clear_all(buf);
        ml_discard(buf, TRUE);
        free(buf->full_name);
        opt_free_buffer_options(buf);
        free(buf);
        // A screen update may have given the window its row tables.
        mem_free(win->row_line);
        mem_free(win->row_count);
        free(win);
        first_buffer = last_buffer = cur_buffer = nullptr;
        first_window = last_window = cur_window = nullptr;
        scr_state.pending_redraw = 0;
    }

    void set_lines(const std::vector<std::string>& lines) {
        LineNr old = buf->store.line_count;
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(ml_insert_line((LineNr)i, lines[i].c_str(), 0, FALSE), OK);
        for (LineNr l = old; l > 0; --l) ml_remove_line((LineNr)lines.size() + l, FALSE);
        ASSERT_EQ(buf->store.line_count, (LineNr)lines.size());
    }
    std::vector<std::string> lines() {
        std::vector<std::string> v;
        for (LineNr l = 1; l <= buf->store.line_count; ++l) v.push_back(ml_get(buf, l, FALSE));
        return v;
    }
    void cursor(LineNr lnum, int col) {
        win->cursor = {lnum, (ColNr)col};
        win->valid = 0;
    }
};

struct BufferWindowTest : ::testing::Test, BufferWindow {
    void SetUp() override { open_buffer(FALSE); }
    void TearDown() override { close_buffer(); }
};
