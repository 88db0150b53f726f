// Reading files into buffers: formats, line ends, messages and the odd
// files; file patterns as regular expressions; short buffer names.
#include <gtest/gtest.h>

#include "editor_state.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "file_editor.h"
#include "fileio/fileio.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "os/env.h"
#include "platform/dos/dos.h"
#include "read_file.h"
#include "storage/block_file.h"
#include "storage/line_store.h"
#include "temp_dir.h"
#include "util/chars.h"
#include "util/memory.h"

namespace {

typedef std::vector<std::string> Lines;

// One window on one buffer with the default options, in a temporary
// directory that is also $HOME.
struct Reader : FileEditorTest {
    static void set_string(const char* option, const char* value) {
        opt_set_string_direct(-1, option, value, TRUE);
    }
    static void write(const std::string& name, const std::string& data, mode_t mode = 0644) {
        write_file(name, data);
        chmod(name.c_str(), mode);
    }
    static Lines lines() {
        Lines r;
        for (LineNr l = 1; l <= cur_buffer->store.line_count; ++l) r.push_back(ml_get(cur_buffer, l, FALSE));
        return r;
    }
    // The lines with runs of more than 20 equal bytes shown as "<N x c>",
    // so that long lines compare readably.
    static std::string summary(const Lines& ls) {
        std::string r;
        for (const std::string& l : ls) {
            for (size_t i = 0; i < l.size();) {
                size_t j = i;
                while (j < l.size() && l[j] == l[i]) ++j;
                if (j - i > 20) r += "<" + std::to_string(j - i) + " x " + l[i] + ">";
                else r += l.substr(i, j - i);
                i = j;
            }
            r += "|";
        }
        return r;
    }
    // The last message of the history (the result of a read).
    static std::string last_message() {
        MessageHistoryEntry* e = mp_state.history;
        while (e && e->next) e = e->next;
        return e ? e->text : "";
    }

    // What f writes to the standard error stream (where messages go
    // without a screen), from the start of a line.
    template <typename F>
    static std::string capture(F f) {
        mp_state.line_has_output = FALSE;
        mp_state.col = 0;
        mp_history_clear();
        testing::internal::CaptureStderr();
        f();
        mp_end_stderr_line();
        return testing::internal::GetCapturedStderr();
    }
    // Edits `name` in the current buffer as loading a buffer does; gives
    // the messages.
    std::string load(const std::string& name, int* result = nullptr) {
        bl_set_name(name.c_str(), name.c_str(), FALSE);
        int r = FAIL;
        std::string err = capture([&] { r = buffer_open(FALSE); });
        if (result) *result = r;
        return err;
    }
    // A read into the loaded buffer (not a new edit).
    int read_into(const std::string& name, LineNr after, LineNr skip = 0, LineNr count = LINES_ALL) {
        int r = FAIL;
        capture([&] { r = fio_read_file(name.c_str(), nullptr, after, skip, count, 0); });
        return r;
    }
};

// ---- formats and line ends ----

TEST_F(Reader, FormatsAreDecidedFromFileformatsAndTheFirstLineEnd) {
    struct Case {
        const char* fileformats;
        std::string data;
        Lines want;
        const char* fileformat;   // after the read
        const char* message;      // after the quoted name
    } cases[] = {
        {"dos,unix", "a\r\nb\r\n", {"a", "b"}, "dos", "[dos] 2L, 6C"},
        {"dos,unix", "a\nb\n", {"a", "b"}, "unix", "2L, 4C"},
        // A DOS guess withdrawn: read again as Unix, no line keeps a CR
        // removed and none gets one added.
        {"dos,unix", "a\r\nb\nc\r\n", {"a\r", "b", "c\r"}, "unix", "3L, 8C"},
        {"dos", "a\r\nb\nc\r\n", {"a", "b", "c"}, "dos", "[CR missing][dos] 3L, 8C"},
        {"unix,mac", "a\rb\nc\rd\r", {"a", "b\rc", "d"}, "mac", "[mac] 3L, 8C"},
        {"dos,unix,mac", "no line end", {"no line end"}, "mac", "[noeol][mac] 1L, 11C"},
        {"dos,unix", "no line end", {"no line end"}, "dos", "[noeol][dos] 1L, 11C"},
        {"unix", "a\r\n", {"a\r"}, "unix", "1L, 3C"},
        // A trailing CTRL-Z of a DOS file is no line.
        {"dos,unix", "a\r\nb\r\n\x1a", {"a", "b"}, "dos", "[dos] 2L, 7C"},
        {"dos,unix", "a\nb", {"a", "b"}, "unix", "[noeol] 2L, 3C"},
        {"dos,unix", std::string("a\0b\n\0\n", 6), {"a\nb", "\n"}, "unix", "2L, 6C"},
        {"unix,mac", std::string("x\0y\rz\nw\r", 8), {"x\ny", "z\rw"}, "mac", "[mac] 2L, 8C"},
        {"dos,unix", "", {""}, "dos", "0L, 0C"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'fileformats' ") + c.fileformats + ", file " + std::to_string(n));
        TearDown();
        SetUp();
        set_string("shortmess", "filnxtToO");
        set_string("fileformats", c.fileformats);
        std::string name = "f" + std::to_string(n++);
        write(name, c.data);
        int result = FAIL;
        load(name, &result);
        EXPECT_EQ(result, OK);
        EXPECT_EQ(lines(), c.want);
        EXPECT_STREQ(cur_buffer->p_fileformat, c.fileformat);
        EXPECT_EQ(cur_buffer->p_textmode, !strcmp(c.fileformat, "dos"));
        EXPECT_EQ(last_message(), "\"" + name + "\" " + c.message);
        EXPECT_EQ(cur_buffer->p_endofline, strstr(c.message, "[noeol]") == nullptr);
        EXPECT_EQ(cur_buffer->start_fileformat, c.fileformat[0]);
        EXPECT_FALSE(cur_buffer->changed);
    }
}

TEST_F(Reader, EmptyFileformatsUsesTheBuffersFormatAndBinaryReadsUnix) {
    write("f", "a\r\nb\r\n");
    set_string("fileformats", "");
    opt_set_string_direct(-1, "fileformat", "unix", TRUE);
    load("f");
    EXPECT_EQ(lines(), (Lines{"a\r", "b\r"}));
    EXPECT_STREQ(cur_buffer->p_fileformat, "unix");

    TearDown();
    SetUp();
    write("f", "a\r\nb\r\n");
    set_string("fileformats", "dos,unix");
    opt_set_bool(opt_find("binary"), TRUE);
    load("f");
    EXPECT_EQ(lines(), (Lines{"a\r", "b\r"}));
    // 'fileformat' comes from 'fileformats' alone; the lines are read as Unix.
    EXPECT_STREQ(cur_buffer->p_fileformat, "dos");
    EXPECT_EQ(last_message(), "\"f\" 2 lines, 6 characters");
}

TEST_F(Reader, LongLinesAreSplitAndChunksJoinUp) {
    // Lines of every length around the chunk size, CR NL pairs falling on
    // the chunk boundaries.
    std::string dos_file;
    Lines want;
    for (int i = 0; i < 3000; ++i) {
        std::string line(i * 7 % 97, (char)('a' + i % 26));
        dos_file += line + "\r\n";
        want.push_back(line);
    }
    write("many", dos_file);
    load("many");
    EXPECT_TRUE(lines() == want);
    EXPECT_STREQ(cur_buffer->p_fileformat, "dos");
    EXPECT_EQ(last_message(), "\"many\" [dos format] 3000 lines, " + std::to_string(dos_file.size()) + " characters");

    // A line of 40000 bytes: cut after 32752.
    TearDown();
    SetUp();
    write("long", std::string(40000, 'x') + "\nend\n");
    load("long");
    EXPECT_EQ(summary(lines()), "<32752 x x>|<7248 x x>|end|");
    EXPECT_EQ(last_message(), "\"long\" [long lines split] 3 lines, 40005 characters");

    // The cut is no line end: a DOS file with a long line stays DOS format.
    TearDown();
    SetUp();
    write("longdos", "a\r\n" + std::string(40000, 'x') + "\r\nb\r\n");
    load("longdos");
    EXPECT_EQ(summary(lines()), "a|<32752 x x>|<7248 x x>|b|");
    EXPECT_STREQ(cur_buffer->p_fileformat, "dos");
    EXPECT_EQ(last_message(), "\"longdos\" [long lines split][dos format] 4 lines, 40008 characters");
}

// A file is read many chunks at a time, the standard input chunk by chunk:
// both give the same lines, cut in the same places, and the same message.
TEST_F(Reader, AFileReadAtOnceGivesTheLinesOfAReadInChunks) {
    unsigned seed = 1;
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFF; };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string data;
        const char* ends[] = {"\n", "\r\n", "\r", "\n"};
        while (data.size() < 3u * 1024 * 1024) {
            unsigned kind = next() % 100;
            size_t len = kind < 80 ? next() % 90 : kind < 97 ? next() % 40000 : 32752 + next() % 3 - 1;
            std::string line(len, (char)('a' + next() % 26));
            if (round % 2 && next() % 50 == 0) line[len / 2] = 0;
            data += line + ends[round < 4 ? 0 : next() % 4];
        }
        data += std::string(next() % 40000, 'z');  // no line end at the end
        std::string file_message;
        Lines from_file;
        for (int stdin_read : {FALSE, TRUE}) {
            TearDown();
            SetUp();
            // (No format that standard input cannot read again from the
            // start: a DOS guess proved wrong is not withdrawn there.)
            if (round >= 4) set_string("fileformats", round == 4 ? "dos" : "unix,mac");
            write("data", data);
            int saved = dup(0);
            int fd = open("data", O_RDONLY);
            ASSERT_GE(fd, 0);
            dup2(fd, 0);
            close(fd);
            if (stdin_read) {
                capture([&] { buffer_open(TRUE); });
            } else {
                load("data");
            }
            dup2(saved, 0);
            close(saved);
            std::string msg = last_message();
            msg = msg.substr(msg.find('"', 1) + 1);  // without the name
            if (!stdin_read) {
                from_file = lines();
                file_message = msg;
            } else {
                EXPECT_TRUE(lines() == from_file);
                EXPECT_EQ(msg, file_message);
            }
        }
    }
}

// ---- messages ----

TEST_F(Reader, MessagesInBothShortmessForms) {
    struct Case {
        const char* data;
        mode_t mode;
        const char* fileformats;
        const char* long_form;
        const char* short_form;
    } cases[] = {
        {"abcdefghijklmn\nabcdefghijklmn\nabcdefghijklmn\n", 0644, "dos,unix",
         "3 lines, 45 characters", "3L, 45C"},
        {"1", 0644, "unix", "[Incomplete last line] 1 line, 1 character", "[noeol] 1L, 1C"},
        {"a\rb\r", 0644, "mac", "[mac format] 2 lines, 4 characters", "[mac] 2L, 4C"},
        {"a\r\n", 0444, "dos", "[readonly][dos format] 1 line, 3 characters", "[RO][dos] 1L, 3C"},
    };
    for (const Case& c : cases) {
        for (int short_form = 0; short_form < 2; ++short_form) {
            SCOPED_TRACE(std::string(c.long_form) + (short_form ? " short" : " long"));
            TearDown();
            SetUp();
            set_string("fileformats", c.fileformats);
            set_string("shortmess", short_form ? "a" : "");
            write("m.txt", c.data, c.mode);
            std::string err = load("m.txt");
            std::string text = std::string("\"m.txt\" ") + (short_form ? c.short_form : c.long_form);
            EXPECT_EQ(last_message(), text);
            // Without a screen: the name while reading, then the result.
            EXPECT_EQ(err, "\"m.txt\" \n" + text + "\n");
        }
    }
}

TEST_F(Reader, ReadOnlyFilesAndBuffers) {
    const struct {
        const char* what;
        mode_t mode;
        int checked;         // the buffer is still to be checked
        int option;          // 'readonly' set before the edit
        int in_readonly_mode;     // the editor runs in read-only mode
        int want;
    } cases[] = {
        {"a file without write permission", 0444, TRUE, FALSE, FALSE, TRUE},
        // Only a new edit of a buffer still to be checked decides 'readonly'.
        {"'readonly' of a buffer already checked", 0644, FALSE, TRUE, FALSE, TRUE},
        {"'readonly' of a buffer still to be checked", 0644, TRUE, TRUE, FALSE, FALSE},
        // In read-only mode the file is not opened for writing.
        {"read-only mode", 0644, TRUE, FALSE, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A file of its own: one without write permission cannot be
        // written again.
        std::string name = "f" + std::to_string(&c - cases);
        write(name, "text\n", c.mode);
        if (!c.checked) cur_buffer->flags &= (int16_t)~BUF_CHECK_READONLY;
        if (c.option) opt_set_bool(opt_find("readonly"), TRUE);
        main_modes.readonly_mode = (int16_t)c.in_readonly_mode;
        load(name);
        EXPECT_EQ(cur_buffer->p_readonly, c.want);
        EXPECT_EQ(lines(), (Lines{"text"}));
        main_modes.readonly_mode = FALSE;
    }
}

TEST_F(Reader, MessagesWaitWhileTheBuffersAreLoadedAtStartup) {
    write("f", "a\n");
    main_modes.startup_phase = STARTUP_NO_BUFFERS;
    EXPECT_EQ(load("f"), "");
    ASSERT_NE(mp_state.kept_message, nullptr);
    EXPECT_STREQ(mp_state.kept_message, "\"f\" 1 line, 2 characters");
    EXPECT_EQ(last_message(), mp_state.kept_message);

    TearDown();
    SetUp();
    main_modes.startup_phase = STARTUP_NO_BUFFERS;
    EXPECT_EQ(load("new"), "");
    ASSERT_NE(mp_state.kept_message, nullptr);
    EXPECT_STREQ(mp_state.kept_message, "\"new\" [New File]");
}

// ---- files that cannot be read ----

TEST_F(Reader, MissingDirectoryAndUnreadableFiles) {
    int result = FAIL;
    std::string err = load("missing", &result);
    EXPECT_EQ(result, OK);
    EXPECT_EQ(err, "\"missing\" [New File]\n");
    EXPECT_TRUE(cur_buffer->flags & BUF_NEW_FILE);
    EXPECT_EQ(lines(), (Lines{""}));
    EXPECT_EQ(cur_buffer->file_time, 0);

    mkdir("d", 0755);
    write("locked", "secret\n", 0000);  // no permission at all: not even root opens it
    struct Case {
        const char* name;
        int flags;
        int result;
        const char* err;
    } cases[] = {
        {"d", RD_NEW, FAIL, "\"d\" is a directory\n"},
        {"d/", RD_NEW, FAIL, "\"d/\" Illegal file name\n"},
        {"locked", RD_NEW, FAIL, "\"locked\" [Permission Denied]\n"},
        {"missing", 0, FAIL, ""},  // not a new edit: no message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = OK;
        EXPECT_EQ(capture([&] { result = fio_read_file(c.name, nullptr, 0, 0, LINES_ALL, c.flags); }), c.err);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(lines(), (Lines{""}));
    }
}

TEST_F(Reader, InterruptStopsTheReadWithoutError) {
    write("f", "a\nb\n");
    main_flags.interrupt_pending = TRUE;
    int result = FAIL;
    std::string err = load("f", &result);
    EXPECT_EQ(result, OK);
    EXPECT_EQ(err, "\"f\" \n\"f\" Interrupted\n");
    EXPECT_TRUE(cur_buffer->flags & BUF_READ_ERROR);
}

// ---- standard input and reading into a buffer ----

TEST_F(Reader, StandardInput) {
    write("in", "one\r\ntwo\r\n");
    int saved = dup(0);
    int fd = open("in", O_RDONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, 0);
    close(fd);
    int result = FAIL;
    std::string err = capture([&] { result = buffer_open(TRUE); });
    dup2(saved, 0);
    close(saved);

    EXPECT_EQ(result, OK);
    EXPECT_EQ(lines(), (Lines{"one", "two"}));
    EXPECT_EQ(err, "\"-stdin-\" \n\"-stdin-\" [dos format] 2 lines, 10 characters\n");
    // Text from standard input is not in any file yet.
    EXPECT_TRUE(cur_buffer->changed);
    ASSERT_NE(mp_state.kept_message, nullptr);
    EXPECT_STREQ(mp_state.kept_message, "\"-stdin-\" [dos format] 2 lines, 10 characters");
}

TEST_F(Reader, ReadingIntoABufferAfterALine) {
    write("base", "1\n2\n3\n");
    load("base");
    EXPECT_FALSE(cur_buffer->changed);
    write("ins", "\ta\r\nb\r\n");
    ASSERT_EQ(read_into("ins", 2), OK);
    EXPECT_EQ(lines(), (Lines{"1", "2", "\ta", "b", "3"}));
    // The buffer keeps its format; the format of the file read is its own.
    EXPECT_STREQ(cur_buffer->p_fileformat, "unix");
    EXPECT_TRUE(cur_buffer->changed);
    EXPECT_EQ(last_message(), "\"ins\" [dos format] 2 lines, 7 characters");
    EXPECT_EQ(cur_window->cursor.lnum, 3);
    EXPECT_EQ(cur_window->cursor.col, 1);  // on the first non-blank
    EXPECT_EQ(cur_buffer->change_start.lnum, 3);
    EXPECT_EQ(cur_buffer->change_end.lnum, 4);

    // Skipping lines and reading only some, as recovery does.
    write("five", "a\nb\nc\nd\ne");
    ASSERT_EQ(read_into("five", 0, 1, 2), OK);
    EXPECT_EQ(lines(), (Lines{"b", "c", "1", "2", "\ta", "b", "3"}));
    ASSERT_EQ(read_into("five", 7, 3), OK);
    EXPECT_EQ(lines(), (Lines{"b", "c", "1", "2", "\ta", "b", "3", "d", "e"}));

    // In Ex mode the cursor goes to the last line read.
    main_modes.ex_mode_on = TRUE;
    ASSERT_EQ(read_into("ins", 0), OK);
    EXPECT_EQ(cur_window->cursor.lnum, 2);
    main_modes.ex_mode_on = FALSE;
}

// Lines read into a loaded buffer change it as any change does: a
// read-only buffer, which got no swap file when it was loaded, warns and
// gets one now, and the swap file's header says the buffer is modified.
TEST_F(Reader, ReadingIntoABufferIsAChangeWithItsSwapFile) {
    write("base", "1\n2\n", 0444);
    load("base");
    ASSERT_TRUE(cur_buffer->p_readonly);
    BlockFile* bf = cur_buffer->store.block_file;
    ASSERT_LT(bf->handle, 0);
    write("ins", "a\n");
    std::string err = capture([&] {
        EXPECT_EQ(fio_read_file("ins", nullptr, 1, 0, LINES_ALL, 0), OK);
    });
    EXPECT_NE(err.find("Warning: Changing a readonly file"), std::string::npos) << err;
    EXPECT_TRUE(cur_buffer->changed);
    ASSERT_GE(bf->handle, 0);
    char host[DOS_PATH_MAX];
    ASSERT_TRUE(dos_host_path(bf->file_name, host, sizeof host));
    std::string header = read_file(host);
    ASSERT_GE(header.size(), (size_t)HEADER_SIZE);
    EXPECT_EQ((uint8_t)header[HEADER_MODIFIED_OFFSET], HEADER_MODIFIED);
}

TEST_F(Reader, ReadingNamesAnUnnamedBufferWithCpoptionsF) {
    ASSERT_EQ(buffer_open(FALSE), OK);
    write("named", "x\n");
    set_string("cpoptions", "f");
    ASSERT_EQ(read_into("named", 1), OK);
    ASSERT_NE(cur_buffer->short_name, nullptr);
    EXPECT_STREQ(cur_buffer->short_name, "named");
    EXPECT_TRUE(cur_buffer->flags & BUF_NOT_EDITED);
    EXPECT_EQ(lines(), (Lines{"", "x"}));
}

// ---- names and patterns ----

TEST_F(Reader, ShortNamesRelativeToTheCurrentDirectory) {
    mkdir("sub", 0755);
    Buffer* below = bl_add("sub/a.c");
    Buffer* outside = bl_add("/usr/b.c");
    Buffer* typed_full = bl_add((dir + "/c.c").c_str());
    mem_free(below->short_name);
    below->short_name = below->name = nullptr;
    fio_shorten_names(FALSE);
    EXPECT_STREQ(below->short_name, "sub/a.c");
    EXPECT_STREQ(outside->short_name, "/usr/b.c");
    // A full path stays until the shortening is forced.
    EXPECT_STREQ(typed_full->short_name, (dir + "/c.c").c_str());
    ASSERT_EQ(chdir("sub"), 0);
    fio_shorten_names(TRUE);
    EXPECT_STREQ(below->short_name, "a.c");
    EXPECT_STREQ(below->name, "a.c");
    EXPECT_STREQ(typed_full->short_name, (dir + "/c.c").c_str());
    ASSERT_EQ(chdir(".."), 0);
    fio_shorten_names(TRUE);
    EXPECT_STREQ(typed_full->short_name, "c.c");
}

TEST_F(Reader, FilePatternsAsRegularExpressions) {
    struct Case {
        const char* pattern;
        const char* regex;  // null: none, with the error
        const char* error;
    } cases[] = {
        {"*.c", "\\.c$", nullptr},
        {"foo", "^foo$", nullptr},
        {"foo*", "^foo", nullptr},
        {"{a,b}.c", "^\\(a\\|b\\)\\.c$", nullptr},
        {"dir\\file", "^dirfile$", nullptr},
        {"dir/f?le~", "^dir/f.le\\~$", nullptr},
        {"*", ".*", nullptr},
        {"a,b", "^a,b$", nullptr},
        {"a\\*b", "^a\\*b$", nullptr},
        {"a\\ b\\#c\\,\\.\\", "^a b#c,\\.$", nullptr},
        {"a}", nullptr, "Missing {."},
        {"{a", nullptr, "Missing }."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        char* r = nullptr;
        capture([&] { r = fio_pattern_to_regex(c.pattern, c.pattern + strlen(c.pattern)); });
        if (c.regex) {
            ASSERT_NE(r, nullptr);
            EXPECT_STREQ(r, c.regex);
        } else {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(last_message(), c.error);
        }
        mem_free(r);
    }
    // Only the text before the end position counts.
    const char* pattern = "ab*cd";
    char* r = fio_pattern_to_regex(pattern, pattern + 3);
    EXPECT_STREQ(r, "^ab");
    mem_free(r);
}

}  // namespace
