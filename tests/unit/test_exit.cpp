// Leaving the editor: closing the window, the emergency exit and the end of
// the Windows session.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_state.h"
#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "platform/dos/dos.h"
#include "startup/exit.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "swap_image.h"
#include "util/memory.h"

namespace {

struct ExitTest : ::testing::Test {
    void SetUp() override {
        open_first_window();
        mp_history_clear();
    }
    std::string last_message() {
        std::string r;
        for (MessageHistoryEntry* e = mp_state.history; e; e = e->next) r = e->text;
        return r;
    }
};

TEST_F(ExitTest, ClosingWithAModifiedBufferIsRefused) {
    Buffer* other = bl_new("notes.txt", "notes.txt", 0, FALSE);
    other->changed = TRUE;
    testing::internal::CaptureStderr();
    app_close_request();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(main_flags.app_is_exiting);
    EXPECT_EQ(last_message(), "No write since last change for buffer \"notes.txt\"");
    // The changed buffer is shown, so that it can be written.
    EXPECT_EQ(cur_buffer, other);

    other->changed = FALSE;
    bl_new(nullptr, nullptr, 0, FALSE)->changed = TRUE;  // a buffer without a name
    testing::internal::CaptureStderr();
    app_close_request();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(last_message(), "No write since last change for buffer \"No File\"");
}

TEST_F(ExitTest, ClosingWithoutChangesExitsWithZero) {
    EXPECT_EXIT(app_close_request(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ExitTest, FailedInputIsTheEmergencyExit) {
    main_modes.silent_batch = FALSE;
    EXPECT_EXIT(app_input_failed(), ::testing::ExitedWithCode(1), "");
    main_modes.silent_batch = TRUE;
    EXPECT_EXIT(app_input_failed(), ::testing::ExitedWithCode(0), "");
    main_modes.silent_batch = FALSE;
}

// A buffer with a line store and a swap file, holding `lines` lines after
// its first, empty one; the last line changed last, so that it is still the
// cached copy and its block the locked one.
struct StoredBuffer {
    Buffer* buf;
    std::vector<std::string> lines{""};
    std::string swap;  // host name of the swap file
};

StoredBuffer stored_buffer(const char* name, int lines, int for_reading, int changed) {
    StoredBuffer s;
    s.buf = cur_buffer = bl_new(name, name, 0, FALSE);
    cur_window->buffer = s.buf;
    s.buf->p_swapfile = TRUE;
    p_updatecount = 200;
    p_maxmem = 256;
    p_maxmemtot = 5120;
    EXPECT_EQ(ml_new_store(), OK);
    for (int i = 1; i <= lines; ++i) {
        s.lines.push_back(std::string(name ? name : "stdin") + " line " + std::to_string(i) +
                          std::string(40, '.'));
        EXPECT_EQ(ml_insert_line(i, s.lines.back().c_str(), 0, for_reading), OK);
    }
    sw_open_file(s.buf);
    // Written once, then changed again.
    sw_sync_all(FALSE, FALSE);
    s.lines.push_back("appended after the sync");
    EXPECT_EQ(ml_insert_line(lines + 1, s.lines.back().c_str(), 0, FALSE), OK);
    s.lines[2] = "changed after the sync";
    EXPECT_EQ(ml_change_line(3, (char*)s.lines[2].c_str(), TRUE), OK);
    s.buf->changed = changed;
    ml_set_modified(s.buf, changed);
    char host[DOS_PATH_MAX];
    EXPECT_TRUE(dos_host_path(s.buf->store.block_file->file_name, host, sizeof host));
    s.swap = host;
    return s;
}

// The emergency exit and the end of the session keep the swap files of the
// modified buffers, complete on disk, and delete the others.  The text of a
// modified buffer without a file name (read from standard input) is in its
// swap file too: there is no file to read it back from.
TEST_F(ExitTest, SwapFilesOfModifiedBuffersAreKeptWithEveryLine) {
    struct {
        const char* how;
        void (*leave)();
    } paths[] = {{"end of session", app_end_session}, {"emergency exit", app_input_failed}};
    for (auto& path : paths) {
        SCOPED_TRACE(path.how);
        main_modes.silent_batch = FALSE;
        StoredBuffer typed = stored_buffer("typed.txt", 400, FALSE, TRUE);
        StoredBuffer piped = stored_buffer(nullptr, 400, TRUE, TRUE);
        StoredBuffer kept = stored_buffer("unchanged.txt", 20, FALSE, FALSE);
        EXPECT_EXIT(path.leave(), ::testing::ExitedWithCode(1), "");
        for (StoredBuffer* s : {&typed, &piped}) {
            SwapImage img = read_swap(s->swap, (int32_t)s->lines.size());
            EXPECT_TRUE(img.errors.empty()) << img.errors.front();
            EXPECT_EQ(img.lines, s->lines);
            EXPECT_EQ((uint8_t)img.file[HEADER_MODIFIED_OFFSET], HEADER_MODIFIED);
            unlink(s->swap.c_str());
        }
        EXPECT_NE(access(kept.swap.c_str(), F_OK), 0);
        for (StoredBuffer* s : {&typed, &piped, &kept}) ml_discard(s->buf, TRUE);
    }
}

}  // namespace
