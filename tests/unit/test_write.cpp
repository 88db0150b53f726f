// Writing files and recovering buffers: derived file names, a write that
// fails halfway (the file-size limit) keeps the old file, the check for a
// file changed since it was read, and recovery after a run killed at random
// moments.
#include <gtest/gtest.h>

#include "editor_state.h"
#include "owned_text.h"
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "buffers/buffer_list.h"
#include "buffers/file_info.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "file_editor.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "os/env.h"
#include "platform/dos/dos.h"
#include "read_file.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "temp_dir.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

typedef std::vector<std::string> Lines;

// The names of 'shortname'.
TEST(DerivedNames, ShortNamesFitEightDotThree) {
    struct Case {
        const char* name;
        const char* ext;
        const char* want;
    } cases[] = {
        {"foo.c", ".swp", "foo_c.swp"},
        {"longfilename.txt", ".bak", "longfile.bak"},
        {"foo.c", "~", "foo.c~"},
        {"foo.txt", "~", "foo.tx~"},
        {"foo", "~", "foo.~"},
        {"dir.d/a.b.c", ".swp", "dir.d/a_b_c.swp"},
        {"/x/foo.c", ".sw?", "/x/foo_c.sw?"},
        // Never the name it was made from.
        {"foo.tx~", "~", "foo.t_~"},
        {"a.__~", "~", "a___~"},
    };
    for (const Case& c : cases) EXPECT_EQ(owned(fio_make_name(c.name, c.ext)), c.want) << c.name << c.ext;
}

TEST(DerivedNames, SwapNamesKeepTheWholeName) {
    struct Case {
        const char* name;
        const char* entry;
        const char* ext;
        int short_form;
        const char* want;
    } cases[] = {
        {"/home/me/notes.txt", ".", ".swp", FALSE, "/home/me/.notes.txt.swp"},
        {"notes.txt", ".", ".swp", FALSE, ".notes.txt.swp"},
        {"dir/.bashrc", ".", ".swp", FALSE, "dir/.bashrc.swp"},
        {"mylongfilenameB.txt", ".", ".swp", FALSE, ".mylongfilenameB.txt.swp"},
        {"/home/me/notes.txt", "/tmp", ".swp", FALSE, "/tmp/%home%me%notes.txt.swp"},
        {"/home/me/notes.txt", "/tmp/", ".sw?", FALSE, "/tmp/%home%me%notes.txt.sw?"},
        {"/home/me/notes.txt", "./sw", ".swp", FALSE, "/home/me/sw/%home%me%notes.txt.swp"},
        {nullptr, ".", ".swp", FALSE, ".No File.swp"},
        {"", ".", ".swp", FALSE, ".No File.swp"},
        {"/x/foo.c", ".", ".sw?", TRUE, "/x/foo_c.sw?"},
        {"/x/foo.c", "/tmp", ".swp", TRUE, "/tmp/foo_c.swp"},
        {"/x/mylongfilenameB.txt", ".", ".swp", TRUE, "/x/mylongfi.swp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(owned(fio_swap_name(c.name, c.entry, c.ext, c.short_form)), c.want)
            << (c.name ? c.name : "(none)") << " in " << c.entry;
}

TEST(DerivedNames, BackupNamesAddTheExtensionUnlessShortname) {
    struct Case {
        const char* name;
        const char* ext;
        int shortname;
        const char* want;
    } cases[] = {
        {"notes.txt", "~", FALSE, "notes.txt~"},
        {"dir/a.c", ".orig", FALSE, "dir/a.c.orig"},
        {".bashrc", "~", FALSE, ".bashrc~"},
        {"notes.txt", "~", TRUE, "notes.tx~"},
        {"dir/a.c", ".orig", TRUE, "dir/a_c.orig"},
    };
    for (const Case& c : cases) {
        p_shortname = (int16_t)c.shortname;
        EXPECT_EQ(owned(fio_derived_name(c.name, c.ext)), c.want) << c.name << c.ext << c.shortname;
    }
    p_shortname = FALSE;
}

TEST(DerivedNames, NamesInDirectoryEntries) {
    struct Case {
        const char* name;
        const char* entry;
        const char* want;
    } cases[] = {
        {"dir/foo.c", ".", "dir/foo.c"},
        {"dir/foo.c", "./bak", "dir/bak/foo.c"},
        {"foo.c", "./bak", "bak/foo.c"},
        {"dir/foo.c", "/tmp", "/tmp/foo.c"},
        {"dir/foo.c", "/tmp/", "/tmp/foo.c"},
    };
    for (const Case& c : cases) EXPECT_EQ(owned(fio_file_in_dir(c.name, c.entry)), c.want) << c.entry;
}

// One window on one buffer with the default options, in a temporary
// directory.
struct Writing : FileEditorTest {
    static int write_all(const char* name, int force = FALSE) {
        return fio_write_file(cur_buffer, name, name, 1, cur_buffer->store.line_count, FALSE, force, TRUE, FALSE);
    }
};

// A write stopped by the file-size limit (the system's "file too large",
// as on a full disk) leaves the old file as it was and the buffer
// modified; without a backup the user is told the file may be damaged.
// The text of 2000 numbered lines the write tests start from.
static std::string old_lines() {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "old line " + std::to_string(i) + "\n";
    return text;
}

// Every line of the loaded 2000 lines becomes a longer one: the buffer
// is changed and its text larger than the file's.
static void lengthen_lines() {
    ASSERT_EQ(cur_buffer->store.line_count, 2000);
    for (LineNr l = 1; l <= 2000; ++l) {
        std::string text = "a new and longer line " + std::to_string(l);
        ASSERT_EQ(ml_change_line(l, (char*)text.c_str(), TRUE), OK);
    }
    cur_buffer->changed = TRUE;
}

// Runs run() with writes limited to `limit` bytes a file, as on a full
// file system (SIGXFSZ ignored, so that the write fails instead).
template <class Run>
static void with_file_size_limit(size_t limit, Run run) {
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = limit;
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    run();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
}

TEST_F(Writing, AWriteStoppedByTheFileSizeLimitKeepsTheOldFile) {
    std::string old_text = old_lines();
    write_file("big.txt", old_text);
    load(dir + "/big.txt");
    lengthen_lines();

    int result = OK, result_no_backup = OK;
    std::string err, after_first, err_no_backup;
    with_file_size_limit(old_text.size() + 100, [&] {
        err = capture([&] { result = write_all(cur_buffer->full_name); });
        after_first = read_file(dir + "/big.txt");
        p_writebackup = FALSE;
        err_no_backup = capture([&] { result_no_backup = write_all(cur_buffer->full_name); });
        p_writebackup = TRUE;
    });

    EXPECT_EQ(result, FAIL);
    EXPECT_NE(err.find("write error (file system full?)"), std::string::npos) << err << err_no_backup;
    EXPECT_EQ(err.find("Original file may be lost"), std::string::npos) << err;
    EXPECT_TRUE(cur_buffer->changed);
    EXPECT_TRUE(after_first == old_text);
    // Without a backup the old file is gone, and the user is told.
    EXPECT_EQ(result_no_backup, FAIL);
    EXPECT_NE(err_no_backup.find("WARNING: Original file may be lost or damaged"), std::string::npos);
    EXPECT_TRUE(cur_buffer->changed);
}

// A file written in place (a symbolic link to it, or a second name) whose
// write fails part way gets its old text back from the copied backup: the
// link stays a link, the names keep sharing the file, no backup is left.
TEST_F(Writing, AFailedWriteThroughALinkPutsTheCopiedBackupBack) {
    std::string old_text = old_lines();
    ASSERT_EQ(mkdir((dir + "/repo").c_str(), 0777), 0);
    struct Case {
        const char* edited;
        bool symbolic;
    } cases[] = {{"link", true}, {"second", false}};
    for (const Case& c : cases) {
        std::string target = dir + "/repo/rc", edited = dir + "/" + c.edited;
        write_file(target, old_text);
        if (c.symbolic) ASSERT_EQ(symlink("repo/rc", edited.c_str()), 0);
        else ASSERT_EQ(link(target.c_str(), edited.c_str()), 0);
        struct stat before;
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        load(edited);
        lengthen_lines();
        int result = OK;
        std::string err;
        with_file_size_limit(old_text.size() + 100,
                             [&] { err = capture([&] { result = write_all(cur_buffer->full_name); }); });

        EXPECT_EQ(result, FAIL) << c.edited;
        EXPECT_NE(err.find("write error (file system full?)"), std::string::npos) << err;
        EXPECT_EQ(err.find("Original file may be lost"), std::string::npos) << err;
        EXPECT_TRUE(cur_buffer->changed);
        EXPECT_TRUE(read_file(target) == old_text) << c.edited;
        struct stat after, edited_st;
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        ASSERT_EQ(lstat(edited.c_str(), &edited_st), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.edited;
        if (c.symbolic) {
            EXPECT_TRUE(S_ISLNK(edited_st.st_mode));
        } else {
            EXPECT_EQ(edited_st.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, 2u);
        }
        // Only the file and its names are left (and the swap file).
        std::set<std::string> names;
        for (const std::string& d : {dir, dir + "/repo"}) {
            DIR* dp = opendir(d.c_str());
            ASSERT_NE(dp, nullptr);
            while (struct dirent* e = readdir(dp))
                if (e->d_name[0] != '.' && strcmp(e->d_name, "repo") != 0 && !strstr(e->d_name, ".sw"))
                    names.insert(e->d_name);
            closedir(dp);
        }
        std::set<std::string> want = {"rc", c.edited};
        EXPECT_EQ(names, want) << c.edited;
        ml_discard(cur_buffer, TRUE);
        unlink(edited.c_str());
    }
}

// The lines go out a data block at a time: ranges that start and end
// inside blocks, blocks of more lines than are taken at once (empty lines),
// a changed line not yet back in its block, NUL bytes and CRs in lines, the
// three formats, appending, and a binary last line without its end.
TEST_F(Writing, LinesOfRangesAndFormatsAreWrittenByteForByte) {
    // Lines as the file holds them in Unix format.
    Lines model;
    for (int i = 1; i <= 6000; ++i) {
        if (i % 3 == 0 || (i > 2000 && i < 3500)) model.push_back("");
        else model.push_back("line " + std::to_string(i) + std::string(i % 7, 'x'));
    }
    model[40] = std::string("nul\0inside", 10);
    model[4500] = "cr\rinside\r";
    std::string text;
    for (const std::string& l : model) text += l + "\n";
    write_file(dir + "/src.txt", text);
    opt_set_string_direct(-1, "fileformats", "unix", TRUE);
    load(dir + "/src.txt");
    ASSERT_EQ(cur_buffer->store.line_count, 6000);
    // A changed line that stays a copy of its own until the store is used.
    std::string changed = "changed line";
    ASSERT_EQ(ml_change_line(1234, (char*)changed.c_str(), TRUE), OK);
    model[1233] = changed;

    struct Case {
        const char* format;
        LineNr first, last;
        int append;
    } cases[] = {
        {"unix", 1, 6000, FALSE}, {"unix", 7, 4321, FALSE}, {"unix", 2001, 2001, FALSE},
        {"dos", 1, 6000, FALSE},  {"mac", 1, 6000, FALSE},  {"unix", 1200, 1300, TRUE},
        {"dos", 4400, 4600, TRUE},
    };
    for (const Case& c : cases) {
        opt_set_string_direct(-1, "fileformat", c.format, TRUE);
        std::string eol = c.format[0] == 'u' ? "\n" : c.format[0] == 'd' ? "\r\n" : "\r";
        std::string out = dir + "/out.txt";
        std::string want = c.append ? "before\n" : "";
        write_file(out, want);
        for (LineNr l = c.first; l <= c.last; ++l) {
            std::string line = model[l - 1];
            // In Mac format a CR of a line is a NL of the file.
            if (c.format[0] == 'm')
                for (char& ch : line)
                    if (ch == '\r') ch = '\n';
            want += line + eol;
        }
        int result = FAIL;
        capture([&] {
            result = fio_write_file(cur_buffer, out.c_str(), "out.txt", c.first, c.last, c.append, TRUE, FALSE, FALSE);
        });
        EXPECT_EQ(result, OK) << c.format << " " << c.first;
        EXPECT_TRUE(read_file(out) == want) << c.format << " " << c.first << "-" << c.last;
        // The message counts what this write added.
        std::string message = io_buffer;
        EXPECT_NE(message.find(std::to_string(want.size() - (c.append ? 7 : 0)) + " character"),
                  std::string::npos)
            << message;
    }

    // A binary buffer without 'endofline': the last line goes without its end.
    opt_set_string_direct(-1, "fileformat", "unix", TRUE);
    cur_buffer->p_binary = TRUE;
    cur_buffer->p_endofline = FALSE;
    std::string out = dir + "/noeol.txt";
    capture([&] { write_all(out.c_str(), TRUE); });
    std::string want;
    for (const std::string& l : model) want += l + "\n";
    want.pop_back();
    EXPECT_TRUE(read_file(out) == want);
}

// A read-only file cannot be opened for writing: without a backup (which
// moves the file aside) only "!" writes it, by deleting and making it
// again, and not with 'W' in 'cpoptions'; its read-only state stays.
TEST_F(Writing, AReadOnlyFileIsReplacedOnlyWithBang) {
    write_file("r.txt", "old\n");
    load(dir + "/r.txt");
    ASSERT_EQ(chmod("r.txt", 0444), 0);
    p_writebackup = FALSE;
    int result = OK;
    std::string err = capture([&] { result = write_all(cur_buffer->full_name); });
    EXPECT_EQ(result, FAIL);
    EXPECT_NE(err.find("Can't open file for writing"), std::string::npos) << err;
    opt_set_string_direct(-1, "cpoptions", "W", TRUE);
    capture([&] { result = write_all(cur_buffer->full_name, TRUE); });
    EXPECT_EQ(result, FAIL);
    opt_set_string_direct(-1, "cpoptions", "", TRUE);
    ASSERT_EQ(ml_change_line(1, (char*)"new", TRUE), OK);
    capture([&] { result = write_all(cur_buffer->full_name, TRUE); });
    p_writebackup = TRUE;
    EXPECT_EQ(result, OK);
    EXPECT_EQ(read_file(dir + "/r.txt"), "new\n");
    struct stat st;
    ASSERT_EQ(stat("r.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0200, 0u);
}

// A file whose long lines were split on reading is not overwritten
// without "!" by any of the writing commands, since that would write the
// split lines; the file message keeps saying why. Once written with "!",
// the file holds what the buffer holds and plain writes go ahead.
TEST_F(Writing, LinesSplitOnReadingOverwriteTheFileOnlyWithBang) {
    const std::string long_line(40000, 'x');
    const std::string text = "first\n" + long_line + "\nlast\n";
    write_file("long.txt", text);
    write_file("other.txt", "other\n");
    load(dir + "/long.txt");
    ASSERT_EQ(cur_buffer->store.line_count, 4);
    ASSERT_EQ(ml_change_line(1, (char*)"changed", TRUE), OK);
    cur_buffer->changed = TRUE;

    const char* refusal = "Long lines were split when read (use ! to override)";
    for (const char* command : {"w", "wall", "update", "set aw | e other.txt", "1,$w"}) {
        std::string err = capture([&] { ex_execute_lines(command, nullptr, nullptr, 0); });
        EXPECT_EQ(read_file(dir + "/long.txt"), text) << command;
        // (Autowrite fails silently; the edit then says the buffer is changed.)
        if (command[0] != 's') {
            EXPECT_NE(err.find(refusal), std::string::npos) << command << ": " << err;
        }
    }
    p_autowrite = FALSE;
    std::string info = capture([] { file_info_message(0, TRUE, FALSE); });
    EXPECT_NE(info.find("long.txt\" [Modified][long lines split] line"), std::string::npos) << info;

    // Writing elsewhere, and appending, are no danger to the file.
    capture([] { ex_execute_lines("w copy.txt", nullptr, nullptr, 0); });
    EXPECT_EQ(read_file(dir + "/copy.txt"), "changed\n" + long_line.substr(0, 32752) + "\n" +
                                                long_line.substr(32752) + "\nlast\n");

    capture([] { ex_execute_lines("w!", nullptr, nullptr, 0); });
    EXPECT_EQ(read_file(dir + "/long.txt"), read_file(dir + "/copy.txt"));
    ASSERT_EQ(ml_change_line(1, (char*)"again", TRUE), OK);
    cur_buffer->changed = TRUE;
    std::string err = capture([] { ex_execute_lines("w", nullptr, nullptr, 0); });
    EXPECT_EQ(err.find(refusal), std::string::npos) << err;
    EXPECT_EQ(read_file(dir + "/long.txt").substr(0, 6), "again\n");
    info = capture([] { file_info_message(0, TRUE, FALSE); });
    EXPECT_EQ(info.find("[long lines split]"), std::string::npos) << info;
}

int answer_no() { return 'n'; }
int answer_yes() { return 'y'; }

// A file changed on disk since it was read: the write asks first, and "n"
// leaves the file alone.
TEST_F(Writing, AFileChangedSinceReadingIsWrittenOnlyWhenConfirmed) {
    write_file("c.txt", "one\n");
    load(dir + "/c.txt");
    write_file("c.txt", "changed outside\n");
    struct utimbuf later = {cur_buffer->file_time_read + 10, cur_buffer->file_time_read + 10};
    ASSERT_EQ(utime("c.txt", &later), 0);
    int (*saved)() = mp_state.key_source;
    mp_state.key_source = answer_no;
    int result = OK;
    std::string err = capture([&] { result = write_all(cur_buffer->full_name); });
    EXPECT_EQ(result, FAIL);
    EXPECT_NE(err.find("WARNING: The file has been changed since reading it!!!"), std::string::npos) << err;
    EXPECT_NE(err.find("Do you really want to write to it"), std::string::npos) << err;
    EXPECT_EQ(read_file(dir + "/c.txt"), "changed outside\n");
    mp_state.key_source = answer_yes;
    capture([&] { result = write_all(cur_buffer->full_name); });
    mp_state.key_source = saved;
    EXPECT_EQ(result, OK);
    EXPECT_EQ(read_file(dir + "/c.txt"), "one\n");
    // The time written is the one known now: no question next time.
    mp_state.key_source = answer_no;
    capture([&] { result = write_all(cur_buffer->full_name); });
    mp_state.key_source = saved;
    EXPECT_EQ(result, OK);
}

// A change made outside the editor is reported once; a file that went
// away too.
TEST_F(Writing, OutsideChangesAreReportedOnce) {
    write_file("o.txt", "one\n");
    load(dir + "/o.txt");
    struct utimbuf later = {cur_buffer->file_time + 10, cur_buffer->file_time + 10};
    ASSERT_EQ(utime("o.txt", &later), 0);
    std::string first = capture([] { fio_check_outside_changes(FALSE); });
    std::string second = capture([] { fio_check_outside_changes(FALSE); });
    EXPECT_NE(first.find("o.txt\" has changed since editing started"), std::string::npos) << first;
    EXPECT_EQ(second.find("Warning"), std::string::npos) << second;
    unlink("o.txt");
    std::string gone = capture([] { fio_check_outside_changes(FALSE); });
    EXPECT_NE(gone.find("o.txt\" no longer available"), std::string::npos) << gone;
}

// ---- recovery after a crash ----

// One random change to the lines, made to the model and, when `apply`, to
// the current buffer.  Every text is new, so that a line shows where it
// came from.
void random_edit(std::mt19937& rng, Lines& model, int step, int apply) {
    int op = (int)(rng() % 3);
    LineNr at = (LineNr)(rng() % model.size()) + 1;
    std::string text = "step " + std::to_string(step) + std::string(rng() % 40, 'x');
    if (op == 0) {
        model.insert(model.begin() + at, text);
        if (apply) ml_insert_line(at, text.c_str(), 0, FALSE);
    } else if (op == 1 || model.size() == 1) {
        model[at - 1] = text;
        if (apply) ml_change_line(at, (char*)text.c_str(), TRUE);
    } else {
        model.erase(model.begin() + at - 1);
        if (apply) ml_remove_line(at, FALSE);
    }
}

#define CRASH_STEPS 30000
#define CRASH_SYNC_EVERY 20

// The lines after `syncs` syncs of the run with this seed.
Lines state_after(const Lines& start, unsigned seed, int syncs) {
    Lines model = start;
    std::mt19937 rng(seed);
    for (int step = 1; step <= CRASH_STEPS && step <= syncs * CRASH_SYNC_EVERY; ++step)
        random_edit(rng, model, step, FALSE);
    return model;
}

// The child: edits the buffer and syncs, telling the parent "B" before
// and "E" after each sync, until it is killed.
[[noreturn]] void edit_until_killed(int out, const Lines& start, unsigned seed) {
    Lines model = start;
    std::mt19937 rng(seed);
    cur_buffer->changed = TRUE;
    sw_sync_all(FALSE, FALSE);
    if (::write(out, "R", 1) != 1) _exit(2);
    for (int step = 1; step <= CRASH_STEPS; ++step) {
        random_edit(rng, model, step, TRUE);
        if (step % CRASH_SYNC_EVERY == 0) {
            if (::write(out, "B", 1) != 1) _exit(2);
            sw_sync_all(FALSE, FALSE);
            if (::write(out, "E", 1) != 1) _exit(2);
        }
    }
    for (;;) pause();
}

// A run killed (SIGKILL) at a random moment, twenty times: recovery brings
// back exactly the text of the last sync when no sync was going on, and
// when one was, no line but those of the two syncs on either side, with
// every line the two have in common.
TEST_F(Writing, RecoveryAfterARunKilledAtRandomMomentsLosesNothingSynced) {
    opt_set_string_direct(-1, "directory", ".", TRUE);
    Lines start;
    std::string text;
    for (int i = 0; i < 400; ++i) {
        start.push_back("original line " + std::to_string(i));
        text += start.back() + "\n";
    }
    write_file("crash.txt", text);
    std::mt19937 timing(20261213);
    for (int iteration = 0; iteration < 20; ++iteration) {
        unsigned seed = 1000 + (unsigned)iteration;
        // Without the commit to the disk at the end of a sync, most kills
        // come between syncs; with it, most come during one.
        opt_set_string_direct(-1, "swapsync", iteration % 2 ? "fsync" : "", TRUE);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            load(dir + "/crash.txt");
            edit_until_killed(fds[1], start, seed);
        }
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        ASSERT_EQ(c, 'R');
        usleep(timing() % 10000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::string told;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) told.append(chunk, (size_t)n);
        close(fds[0]);
        int syncs = 0;
        for (char t : told) syncs += t == 'E';
        int during_sync = !told.empty() && told.back() == 'B';

        bl_set_name((dir + "/crash.txt").c_str(), "crash.txt", FALSE);
        capture([] { sw_recover(); });
        ASSERT_NE(cur_buffer->store.block_file, nullptr) << "iteration " << iteration;
        Lines got;
        for (LineNr l = 1; l <= cur_buffer->store.line_count; ++l) got.push_back(ml_get(cur_buffer, l, FALSE));
        ml_discard(cur_buffer, TRUE);
        // The swap file of the killed run (.crash.txt.swp) and the one of
        // the recovered buffer.
        for (const char* name : {".crash.txt.swp", ".crash.txt.swo"}) unlink(name);

        Lines before = state_after(start, seed, syncs);
        if (!during_sync) {
            EXPECT_TRUE(got == before) << "iteration " << iteration << ": " << syncs << " syncs, "
                                       << got.size() << " lines recovered, " << before.size() << " synced";
            continue;
        }
        Lines after = state_after(start, seed, syncs + 1);
        std::set<std::string> known(before.begin(), before.end());
        known.insert(after.begin(), after.end());
        std::set<std::string> recovered(got.begin(), got.end());
        for (const std::string& line : got) {
            if (line.compare(0, 3, "???") != 0) {
                EXPECT_TRUE(known.count(line)) << "iteration " << iteration << ": foreign line " << line;
            }
        }
        std::set<std::string> after_set(after.begin(), after.end());
        for (const std::string& line : before) {
            if (after_set.count(line)) {
                EXPECT_TRUE(recovered.count(line)) << "iteration " << iteration << ": lost " << line;
            }
        }
    }
}

}  // namespace
