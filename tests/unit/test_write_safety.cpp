// Files another user or a failing disk could hurt: swap files made only
// where no name (not even a link to nowhere) is, the permission bits of
// written files and backups from the first byte on, the modified flag after
// writing another file, file times to the nanosecond, and a failed sync.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "buffers/buffer_changed.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "file_editor.h"
#include "fileio/fileio.h"
#include "options/option.h"
#include "read_file.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "util/memory.h"

namespace {

struct WriteSafety : FileEditorTest {
    template <typename F>
    static std::string capture(F f) {
        line_has_output = FALSE;
        mp_col = 0;
        testing::internal::CaptureStderr();
        f();
        mp_end_stderr_line();
        return testing::internal::GetCapturedStderr();
    }
    void load(const std::string& name) {
        bl_set_name(name.c_str(), name.c_str(), FALSE);
        capture([&] { buffer_open(FALSE); });
    }
    void SetUp() override {
        FileEditorTest::SetUp();
        opt_set_string_direct(-1, "directory", ".", TRUE);
    }
    // The name the buffer's first swap file gets in the current directory.
    std::string swap_name() {
        char* name = sw_make_name(cur_buffer, ".");
        std::string s = name ? name : "";
        mem_free(name);
        return s;
    }
    static bool is_link(const std::string& name) {
        struct stat st;
        return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
};

// A link planted at the swap name, pointing nowhere or to another user's
// file, is a taken name: no file appears at its target, an existing target
// keeps its bytes, and the swap file takes the next name.
TEST_F(WriteSafety, ALinkAtTheSwapNameIsATakenNameAndNotFollowed) {
    struct Case {
        const char* what;
        bool target_exists;
    } cases[] = {{"dangling", false}, {"to a file", true}};
    for (const Case& c : cases) {
        write_file("notes.txt", "text\n");
        std::string name = dir + "/notes.txt";
        bl_set_name(name.c_str(), name.c_str(), FALSE);
        std::string planted = swap_name();
        ASSERT_FALSE(planted.empty());
        std::string victim = dir + "/victim";
        if (c.target_exists) write_file(victim, "the victim's own text\n");
        ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0) << planted;
        capture([&] {
            buffer_open(FALSE);
            sw_open_file(cur_buffer);
        });
        BlockFile* bf = cur_buffer->store.block_file;
        ASSERT_NE(bf, nullptr);
        ASSERT_GE(bf->handle, 0) << c.what;
        ASSERT_NE(bf->file_name, nullptr);
        std::string used = bf->file_name;
        EXPECT_NE(used.substr(used.size() - 4), planted.substr(planted.size() - 4)) << c.what << used;
        EXPECT_EQ(used.back(), 'o') << used;
        EXPECT_TRUE(is_link(planted)) << c.what;
        if (c.target_exists) EXPECT_EQ(read_file(victim), "the victim's own text\n");
        else EXPECT_NE(access(victim.c_str(), F_OK), 0) << c.what;
        struct stat st;
        ASSERT_EQ(lstat(used.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ml_discard(cur_buffer, TRUE);
        unlink(planted.c_str());
        unlink(victim.c_str());
    }
}

}  // namespace
