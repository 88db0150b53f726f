// Leaving the editor: closing the window, the emergency exit and the end of
// the Windows session.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "buffers/records.h"
#include "display/message.h"
#include "startup/exit.h"
#include "startup/globals.h"
#include "util/memory.h"

namespace {

struct ExitTest : ::testing::Test {
    void SetUp() override {
        bl_free_all();
        cur_window = window_new(nullptr);
        cur_buffer = bl_new(nullptr, nullptr, 0, FALSE);
        cur_window->buffer = cur_buffer;
        if (!io_buffer) io_buffer = (char*)mem_alloc_clear(IO_BUFFER_SIZE);
        mp_history_clear();
    }
    std::string last_message() {
        std::string r;
        for (MessageHistoryEntry* e = message_history; e; e = e->next) r = e->text;
        return r;
    }
};

TEST_F(ExitTest, ClosingWithAModifiedBufferIsRefused) {
    Buffer* other = bl_new("notes.txt", "notes.txt", 0, FALSE);
    other->changed = TRUE;
    testing::internal::CaptureStderr();
    app_close_request();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app_is_exiting);
    EXPECT_EQ(last_message(), "No write since last change for buffer \"notes.txt\"");

    other->changed = FALSE;
    cur_buffer->changed = TRUE;  // a buffer without a name
    testing::internal::CaptureStderr();
    app_close_request();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(last_message(), "No write since last change for buffer \"No File\"");
}

TEST_F(ExitTest, ClosingWithoutChangesExitsWithZero) {
    EXPECT_EXIT(app_close_request(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ExitTest, FailedInputIsTheEmergencyExit) {
    silent_batch = FALSE;
    EXPECT_EXIT(app_input_failed(), ::testing::ExitedWithCode(1), "");
    silent_batch = TRUE;
    EXPECT_EXIT(app_input_failed(), ::testing::ExitedWithCode(0), "");
    silent_batch = FALSE;
}

TEST_F(ExitTest, EndOfSessionExitsWithOne) {
    cur_buffer->changed = TRUE;
    EXPECT_EXIT(app_end_session(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
