// Files another user or a failing disk could hurt: swap files made only
// where no name (not even a link to nowhere) is, the permission bits of
// written files and backups from the first byte on, the modified flag after
// writing another file, file times to the nanosecond, and a failed sync.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <dirent.h>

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

int answer_no() { return 'n'; }

static int write_all(const char* name) {
    return fio_write_file(cur_buffer, name, name, 1, cur_buffer->store.line_count, FALSE, FALSE, TRUE, FALSE);
}

static mode_t mode_of(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A backup copied to a folder of another file system (where it cannot be
// moved) keeps the private file's bits. (The bits of the output while it is
// written are seen by the fault-injection test.)
TEST_F(WriteSafety, ACopiedBackupKeepsTheFilesBits) {
    mode_t saved_umask = umask(022);
    write_file("p.txt", "private\n");
    ASSERT_EQ(chmod("p.txt", 0600), 0);
    load(dir + "/p.txt");
    ASSERT_EQ(ml_insert_line(1, "more", 0, FALSE), OK);
    cur_buffer->changed = TRUE;
    char shm[] = "/dev/shm/kez-backup-XXXXXX";
    if (!mkdtemp(shm)) GTEST_SKIP() << "no /dev/shm";
    std::string backup_dir = shm;
    opt_set_string_direct(-1, "backupdir", backup_dir.c_str(), TRUE);
    p_backup = TRUE;
    int result = FAIL;
    capture([&] { result = write_all(cur_buffer->full_name); });
    p_backup = FALSE;
    EXPECT_EQ(result, OK);
    std::string made;
    if (DIR* d = opendir(backup_dir.c_str())) {
        while (struct dirent* e = readdir(d))
            if (e->d_name[0] != '.') made = backup_dir + "/" + e->d_name;
        closedir(d);
    }
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(read_file(made), "private\n");
    EXPECT_EQ(mode_of(made), 0600u);
    EXPECT_EQ(mode_of("p.txt"), 0600u);
    std::string cmd = "rm -rf " + backup_dir;
    EXPECT_EQ(system(cmd.c_str()), 0);
    umask(saved_umask);
}

// The file made anew in the place of the one moved aside as the backup has
// its group (the superuser may give any).
TEST_F(WriteSafety, AFileWrittenAnewKeepsItsGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give any group";
    write_file("g.txt", "grouped\n");
    const gid_t group = 4321;
    ASSERT_EQ(chown("g.txt", (uid_t)-1, group), 0);
    ASSERT_EQ(chmod("g.txt", 0640), 0);
    load(dir + "/g.txt");
    ASSERT_EQ(ml_insert_line(1, "more", 0, FALSE), OK);
    cur_buffer->changed = TRUE;
    int result = FAIL;
    capture([&] { result = write_all(cur_buffer->full_name); });
    EXPECT_EQ(result, OK);
    struct stat st;
    ASSERT_EQ(stat("g.txt", &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file("g.txt"), "grouped\nmore\n");
}

// Another program writes the file within the same second as it was read,
// with the same size: the write asks before overwriting it, and the check
// for outside changes reports it.
TEST_F(WriteSafety, AChangeWithinTheSameSecondIsNoticed) {
    write_file("s.txt", "one\n");
    load(dir + "/s.txt");
    struct stat st;
    ASSERT_EQ(stat("s.txt", &st), 0);
    write_file("s.txt", "two\n");
    // The same second, another nanosecond.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_nsec = st.st_mtim.tv_nsec == 500000000 ? 600000000 : 500000000;
    ASSERT_EQ(utimensat(AT_FDCWD, "s.txt", times, 0), 0);

    std::string warned = capture([] { fio_check_outside_changes(FALSE); });
    EXPECT_NE(warned.find("s.txt\" has changed since editing started"), std::string::npos) << warned;

    int (*saved)() = mp_state.key_source;
    mp_state.key_source = answer_no;
    int result = OK;
    std::string err = capture([&] { result = write_all(cur_buffer->full_name); });
    mp_state.key_source = saved;
    EXPECT_EQ(result, FAIL);
    EXPECT_NE(err.find("WARNING: The file has been changed since reading it!!!"), std::string::npos) << err;
    EXPECT_EQ(read_file(dir + "/s.txt"), "two\n");
}

}  // namespace
