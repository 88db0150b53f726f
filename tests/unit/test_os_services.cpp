// The operating-system services over the DOS layer: wildcards, names,
// attributes, the environment, and opening files as DOS does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/message.h"
#include "messages_of.h"
#include "options/option.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "temp_dir.h"
#include "util/chars.h"

namespace {

struct OsServices : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        // Backslashes before file-name characters separate components.
        opt_set_default(opt_find("isfname"), TRUE);
        classes_build();
    }
    // The names a pattern expands to, joined by spaces.
    static std::string expand(const char* pattern, int flags = 0) {
        char** list = nullptr;
        int count = 0, room = 0;
        int added = os_expand_wildcards(pattern, flags, &list, &count, &room);
        std::string r;
        for (int i = 0; i < count; ++i) r += (i ? " " : "") + std::string(list[i]);
        EXPECT_EQ(added, count);
        path_free_list(count, list);
        return r;
    }
};

TEST_F(OsServices, WildcardsFindNamesWithCaseAndSorted) {
    mkdir("Src", 0755);
    mkdir("Src/Sub", 0755);
    mkdir("lib", 0755);
    mkdir(".dir", 0755);
    for (const char* f : {"Main.C", "util.c", "b.h", "README", "Read.Me", ".hidden.c", "Src/x.c", "Src/Y.C",
                          "Src/Sub/z.c", "lib/w.c", "lib/w x.t", ".dir/.in", ".dir/out", "Src/.dot.c"})
        touch(f);
    struct Case {
        const char* pattern;
        int flags;
        const char* names;
    } cases[] = {
        {"*.c", 0, "util.c"},
        {"*.C", 0, "Main.C"},
        {"Rea*", 0, "Read.Me"},           // "*" without "." also finds extensions
        {"R*", 0, "README Read.Me"},
        {"Re?d.*", 0, "Read.Me"},
        {"*", 0, "Main.C README Read.Me b.h util.c"},
        {"*", EXPAND_DIRS, "Main.C README Read.Me Src b.h lib util.c"},
        {"Src/*.c", 0, "Src/x.c"},        // the directory part as typed
        {"src/*.c", 0, ""},
        {"*/*.c", 0, "Src/x.c lib/w.c"},
        {"*/S*/*.c", 0, "Src/Sub/z.c"},
        {"lib/w\\ x*", 0, "lib/w x.t"},   // a backslash escapes the blank
        {"nothing*", 0, ""},
        {"util.c", 0, "util.c"},          // without wildcards: the name when it exists
        {"UTIL.C", 0, ""},
        {"gone.c", 0, ""},
        // Dot files only for a component that starts with a dot.
        {".*", 0, ".hidden.c"},
        {".*", EXPAND_DIRS, ".dir .hidden.c"},
        {".h*", 0, ".hidden.c"},
        {"*.c", 0, "util.c"},
        {"Src/.*", 0, "Src/.dot.c"},
        {".dir/*", 0, ".dir/out"},
        {".*/.*", 0, ".dir/.in"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.pattern, c.flags), c.names) << c.pattern;
}

TEST_F(OsServices, NamesAndDirectories) {
    mkdir("Dir", 0755);
    char buf[DOS_PATH_MAX];
    ASSERT_EQ(os_absolute_name("Dir", buf, sizeof buf, FALSE), OK);
    EXPECT_EQ(std::string(buf), dir + "/Dir/");
    ASSERT_EQ(os_absolute_name("a/../a/b.c", buf, sizeof buf, FALSE), OK);
    EXPECT_EQ(std::string(buf), dir + "/a/b.c");
    ASSERT_EQ(os_absolute_name("a\\b.c", buf, sizeof buf, FALSE), OK);
    EXPECT_EQ(std::string(buf), dir + "/a\\b.c");  // a backslash is part of the name

    EXPECT_TRUE(os_is_absolute("/x"));
    EXPECT_TRUE(os_is_absolute((dir + "/Dir").c_str()));
    EXPECT_FALSE(os_is_absolute("x/y"));
    EXPECT_FALSE(os_is_absolute("C:/x"));

    EXPECT_TRUE(os_is_dir("Dir"));
    EXPECT_TRUE(os_is_dir("Dir/"));
    EXPECT_TRUE(os_is_dir("/"));
    EXPECT_FALSE(os_is_dir("dir"));
    EXPECT_FALSE(os_is_dir("nodir"));

    EXPECT_EQ(os_chdir("dir"), FAIL);
    ASSERT_EQ(os_chdir("Dir"), OK);
    ASSERT_EQ(os_current_dir(buf, sizeof buf), OK);
    EXPECT_EQ(std::string(buf), dir + "/Dir");
    EXPECT_EQ(os_chdir("nodir"), FAIL);

    EXPECT_TRUE(os_has_wildcard("a?"));
    EXPECT_TRUE(os_has_wildcard("$HOME"));
    EXPECT_TRUE(os_has_wildcard("~/x"));
    EXPECT_FALSE(os_has_wildcard("a/b.c"));
}

TEST_F(OsServices, AttributesRemoveAndRename) {
    touch("f");
    chmod("f", 0755);
    ASSERT_EQ(os_set_attributes("f", DOS_ATTR_READONLY), OK);
    EXPECT_EQ(os_get_attributes("f") & DOS_ATTR_MASK, DOS_ATTR_READONLY | DOS_ATTR_ARCHIVE);
    struct stat st;
    stat("f", &st);
    EXPECT_EQ(st.st_mode & 0777, 0555u);  // the execute bits stay
    // A read-only file is removed all the same.
    EXPECT_EQ(os_rename("F", "g"), -1);  // names are matched with case
    EXPECT_EQ(os_rename("f", "g"), 0);
    EXPECT_EQ(os_get_attributes("f"), -1);
    EXPECT_EQ(os_remove("G"), -1);
    EXPECT_EQ(os_remove("g"), 0);
    EXPECT_EQ(os_get_attributes("g"), -1);
    EXPECT_EQ(os_remove("g"), -1);
}

TEST_F(OsServices, FilesOpenAsOnDos) {
    mkdir("d", 0755);
    FILE* f = fopen("ro", "w");
    fputs("12345", f);
    fclose(f);
    chmod("ro", 0444);
    touch("none");
    chmod("none", 0000);
    struct Case {
        const char* name;
        int flags;
        int opens;
    } cases[] = {
        {"ro", DOS_O_RDONLY, 1},
        {"RO", DOS_O_RDONLY, 0},
        {"ro", DOS_O_RDWR, 0},                          // read-only, also for the superuser
        {"ro", DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC, 0},
        {"none", DOS_O_RDONLY, 0},                      // no permission at all
        {"d", DOS_O_RDONLY, 0},                         // a directory is no file
        {"new", DOS_O_RDWR | DOS_O_CREAT, 1},
    };
    for (const Case& c : cases) {
        int h = dos_open(c.name, c.flags, 0644);
        EXPECT_EQ(h >= 0, c.opens != 0) << c.name << " " << c.flags;
        if (h >= 0) dos_close(h);
    }
    // The size, time and attributes of a file, by name and by handle.
    DosStat by_name, by_handle;
    ASSERT_TRUE(dos_stat("ro", &by_name));
    int h = dos_open("ro", DOS_O_RDONLY, 0);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(dos_fstat(h, &by_handle));
    dos_close(h);
    EXPECT_EQ(by_name.size, 5);
    EXPECT_EQ(by_handle.size, 5);
    EXPECT_EQ(by_name.mtime, by_handle.mtime);
    EXPECT_EQ(by_name.attributes, DOS_ATTR_READONLY | DOS_ATTR_ARCHIVE);
    EXPECT_TRUE(dos_stat("d", &by_name));
    EXPECT_EQ(by_name.attributes, DOS_ATTR_DIRECTORY);
    EXPECT_FALSE(dos_stat("gone", &by_name));
}

// The program's own file, as the Windows layer reports it: the running
// binary's host path.
TEST(OsProgramPath, IsTheRunningProgram) {
    char host[DOS_PATH_MAX];
    ASSERT_EQ(os_program_path(host, sizeof host), OK);
    char real[4096];
    ssize_t n = readlink("/proc/self/exe", real, sizeof real - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(host), std::string(real, (size_t)n));
}

TEST(OsEnvironment, NamesAsGivenThenUpperCasedAndKezFallsBackToHome) {
    setenv("HOME", "/home/me", 1);
    unsetenv("KEZ");
    setenv("SOMEVAR", "value", 1);
    setenv("lowvar", "low", 1);
    EXPECT_STREQ(os_getenv("somevar"), "value");
    EXPECT_STREQ(os_getenv("lowvar"), "low");
    EXPECT_STREQ(os_getenv("kez"), "/home/me");
    setenv("KEZ", "/opt/kez", 1);
    EXPECT_STREQ(os_getenv("KEZ"), "/opt/kez");
    unsetenv("KEZ");
    unsetenv("SOMEVAR");
    unsetenv("lowvar");
}

TEST(OsServicesMisc, ScreenModeHostAndCollectedErrors) {
    EXPECT_EQ(messages_of([] { EXPECT_EQ(os_screen_mode("80"), FAIL); }),
              "Screen mode setting not supported\n");
    char host[64], want[256];
    os_host_name(host, sizeof host);
    ASSERT_EQ(gethostname(want, sizeof want), 0);
    EXPECT_EQ(std::string(host), std::string(want).substr(0, 63));
    EXPECT_EQ(os_query_window_size(), OK);
    EXPECT_GT(os_free_memory(), 0u);

    // Collected error text is shown once, and only when not blank.
    testing::internal::CaptureStderr();
    os_errmsg_collect("  \n");
    os_errmsg_show();
    os_errmsg_collect("first ");
    os_errmsg_collect("second\n");
    os_errmsg_show();
    os_errmsg_show();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first second\n");
}

}  // namespace
