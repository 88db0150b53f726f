// The headless host: the keyboard on a file descriptor, the character grid
// of the text area and its screen dump, the counted bell and visual bell.
#include <gtest/gtest.h>

#include "read_file.h"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win16/w16_internal.h"
#include "temp_dir.h"
#include "win16_fixture.h"

namespace {

using Headless = Win16Test;

std::string screen_text() {
    char buf[8192];
    int n = headless_screen_text(buf, sizeof buf);
    return std::string(buf, (size_t)std::min(n, (int)sizeof buf - 1));
}

TEST_F(Headless, StandardInputIsTypedAsCharactersUntilItFailsToRead) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    headless_set_keyboard(fds[0]);
    ASSERT_EQ(write(fds[1], "ab\x03\xe9", 4), 4);
    close(fds[1]);
    alarm(10);  // a wait that hangs ends the test
    std::string typed;
    MSG m;
    int failures = 0;
    while (failures < 2 && GetMessage(&m, nullptr, 0, 0)) {
        if (m.message == WM_CHAR) {
            EXPECT_EQ(m.hwnd, nullptr);  // no window yet
            EXPECT_EQ(failures, 0) << "typed after the failure";
            typed += (char)m.wParam;
        }
        // Once the input has ended, waiting gives the failure again.
        if (m.message == WM_INPUTFAILED) ++failures;
    }
    alarm(0);
    EXPECT_EQ(typed, "ab\x03\xe9");
    EXPECT_EQ(failures, 2);
    close(fds[0]);

    // The keyboard handed over (standard input read as a file) fails too.
    ASSERT_EQ(pipe(fds), 0);
    headless_set_keyboard(fds[0]);
    ASSERT_EQ(write(fds[1], "z", 1), 1);
    host_keyboard_closed();
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_INPUTFAILED);
    close(fds[0]);
    close(fds[1]);
    headless_set_keyboard(-1);
}

struct TextArea : Headless {
    HWND frame = nullptr, text = nullptr;
    HDC hdc = nullptr;

    // A text area of 80 x 4 cells right of a two-cell-wide scrollbar place.
    void SetUp() override {
        Headless::SetUp();
        frame = make_frame(664, 428);
        text = make("KezTestText", WS_CHILD | WS_VISIBLE, 16, 0, 640, 64, frame);
        hdc = GetDC(text);
        SetBkMode(hdc, OPAQUE);
        drain();
    }
};

TEST_F(TextArea, TheDumpShowsTheCellsAsDrawnWithoutTrailingBlanks) {
    TextOut(hdc, 0, 0, "hello   ", 8);
    SetTextColor(hdc, RGB(255, 0, 0));
    TextOut(hdc, 2 * 8, 2 * 16, "x", 1);
    TextOut(hdc, 78 * 8, 3 * 16, "abcd", 4);  // the rest is outside the window
    EXPECT_EQ(screen_text(), "hello\n\n  x\n" + std::string(78, ' ') + "ab\n");
    HeadlessCell cell;
    ASSERT_TRUE(headless_cell(text->id, 2, 2, &cell));
    EXPECT_EQ(cell.fg, RGB(255, 0, 0));

    // Clearing cells: the rectangle's right edge reaches one pixel into
    // the next cell, which keeps its character.
    RECT clear = {0, 0, 3 * 8 + 1, 16};
    ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &clear, "", 0, nullptr);
    // A bar cursor fills only part of a cell.
    RECT bar = {3 * 8, 14, 4 * 8, 16};
    FillRect(hdc, &bar, (HBRUSH)(uintptr_t)(COLOR_WINDOWTEXT + 1));
    EXPECT_EQ(screen_text(), "   lo\n\n  x\n" + std::string(78, ' ') + "ab\n");

    // Deleting the first row: the rows below move up by one cell.
    RECT all = {0, 0, 640, 64};
    ScrollWindowEx(text, 0, -16, &all, &all, nullptr, nullptr, SW_INVALIDATE);
    EXPECT_EQ(screen_text().substr(0, 6), "\n  x\n ");
}

TEST_F(TextArea, TheDumpOutlivesTheWindowAndIsWrittenToAFile) {
    TextOut(hdc, 8, 16, "kept", 4);
    DestroyWindow(frame);
    EXPECT_EQ(screen_text(), "\n kept\n\n\n");
    char path[] = "/tmp/kez-dump-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(headless_write_screen_dump(path));
    EXPECT_EQ(read_file(path), "\n kept\n\n\n");
    unlink(path);
}

TEST_F(TextArea, NothingIsDrawnWhileTheFrameIsMinimised) {
    TextOut(hdc, 0, 0, "one", 3);
    ShowWindow(frame, SW_MINIMIZE);
    TextOut(hdc, 0, 0, "two", 3);
    EXPECT_EQ(screen_text().substr(0, 4), "one\n");
}

TEST_F(TextArea, TheBellAndTheVisualBellAreCounted) {
    MessageBeep(0);
    MessageBeep(0);
    EXPECT_EQ(headless_bell_count(), 2);
    TextOut(hdc, 0, 0, "sel", 3);
    RECT selection = {0, 0, 16, 16};
    InvertRect(hdc, &selection);
    HeadlessCell cell;
    ASSERT_TRUE(headless_cell(text->id, 0, 1, &cell));
    EXPECT_TRUE(cell.inverted);
    InvertRect(hdc, &selection);
    ASSERT_TRUE(headless_cell(text->id, 0, 1, &cell));
    EXPECT_FALSE(cell.inverted);  // inverted twice: as before
    EXPECT_EQ(headless_flash_count(), 0);
    RECT all = {0, 0, 640, 64};
    InvertRect(hdc, &all);
    InvertRect(hdc, &all);
    EXPECT_EQ(headless_flash_count(), 1);
}

// Every way the process can end leaves the dump behind.
TEST_F(TextArea, TheDumpIsWrittenOnEveryExitPath) {
    enum { BY_EXIT, BY_FAULT, BY_ABORT };
    for (int how : {BY_EXIT, BY_FAULT, BY_ABORT}) {
        char path[] = "/tmp/kez-dump-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            headless_dump_at_exit(path);
            TextOut(hdc, 0, 0, "bye", 3);
            if (how == BY_EXIT) exit(0);
            if (how == BY_ABORT) abort();
            raise(SIGSEGV);
            _exit(99);
        }
        int status;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_NE(status, 99 << 8) << "the process went on after the signal";
        EXPECT_EQ(read_file(path), "bye\n\n\n\n") << how;
        unlink(path);
    }
}

}  // namespace
