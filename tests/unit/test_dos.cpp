// The DOS file layer on the host file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "temp_dir.h"

namespace {

using TempDir = TempDirTest;

TEST_F(TempDir, NamesMapToHostPathsWithDriveCAndBothSeparators) {
    mkdir("Sub", 0755);
    touch("Sub/ReadMe.TXT");
    char out[DOS_PATH_MAX];
    struct Case {
        std::string name;
        std::string want;
    } cases[] = {
        {"Sub\\ReadMe.TXT", "Sub/ReadMe.TXT"},
        {"sub\\readme.txt", "Sub/ReadMe.TXT"},       // found without regard to case
        {"SUB/README.TXT", "Sub/ReadMe.TXT"},
        {"sub/new.txt", "Sub/new.txt"},              // a new file keeps its name as given
        {"c:" + dir.substr(0) + "/SUB/readme.txt", dir + "/Sub/ReadMe.TXT"},
        {"C:\\", "/"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dos_host_path(c.name.c_str(), out, sizeof out)) << c.name;
        EXPECT_EQ(std::string(out), c.want) << c.name;
    }
    EXPECT_FALSE(dos_host_path("D:\\x", out, sizeof out));
    EXPECT_EQ(dos("/home/me/a.txt"), "C:\\home\\me\\a.txt");
    EXPECT_EQ(dos("rel/a.txt"), "rel\\a.txt");
}

TEST_F(TempDir, FullPathsAndDirectories) {
    mkdir("Dir", 0755);
    char full[DOS_PATH_MAX];
    ASSERT_TRUE(dos_fullpath("dir\\..\\Dir\\.\\x.c", full, sizeof full));
    EXPECT_EQ(std::string(full), dos(dir) + "\\Dir\\x.c");
    ASSERT_TRUE(dos_chdir("DIR"));
    char cwd[DOS_PATH_MAX];
    ASSERT_TRUE(dos_getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string(cwd), dos(dir) + "\\Dir");
    EXPECT_FALSE(dos_chdir("nosuchdir"));
}

TEST_F(TempDir, Attributes) {
    mkdir("d", 0755);
    touch("plain");
    touch(".hidden");
    touch("locked");
    chmod("locked", 0555);
    EXPECT_EQ(dos_get_attributes("d") & DOS_ATTR_MASK, DOS_ATTR_DIRECTORY);
    EXPECT_EQ(dos_get_attributes("PLAIN") & DOS_ATTR_MASK, DOS_ATTR_ARCHIVE);
    EXPECT_EQ(dos_get_attributes(".hidden") & DOS_ATTR_MASK, DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN);
    EXPECT_EQ(dos_get_attributes("locked") & DOS_ATTR_MASK, DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY);
    EXPECT_EQ(dos_get_attributes("missing"), -1);
    // Clearing read-only gives write permission back and keeps the rest.
    ASSERT_TRUE(dos_set_attributes("locked", 0));
    struct stat st;
    stat("locked", &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The attributes of one file given to a new one carry its host mode: a
    // script written anew stays executable.
    chmod("locked", 0750);
    touch("new");
    chmod("new", 0644);
    ASSERT_TRUE(dos_set_attributes("new", dos_get_attributes("locked")));
    stat("new", &st);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

// A name that is there but cannot be reached exists: a loop of symbolic
// links, and a file in a directory that may not be searched (looked at as
// an unprivileged user, for whom the permission counts). A name that is
// not there does not.
TEST_F(TempDir, NamesThatCannotBeReachedStillExist) {
    ASSERT_EQ(symlink("loop", "loop"), 0);
    EXPECT_EQ(dos_get_attributes("loop"), DOS_ATTR_ARCHIVE);
    ASSERT_EQ(mkdir("closed", 0755), 0);
    touch("closed/file");
    ASSERT_EQ(chmod("closed", 0644), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EXIT(
        {
            if (getuid() == 0 && setuid(65534) != 0) exit(3);
            int a = dos_get_attributes("closed/file");
            exit(a == DOS_ATTR_ARCHIVE ? 0 : a < 0 ? 4 : 5);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dos_get_attributes("gone/file"), -1);
    chmod("closed", 0755);
}

TEST(DosWildcards, MatchAsOnDos) {
    struct Case {
        const char* pattern;
        const char* name;
        int match;
    } cases[] = {
        {"*.*", "Makefile", 1},   {"*.c", "main.c", 1},     {"*.c", "MAIN.C", 1},
        {"*.c", "main.cpp", 0},   {"a?c", "abc", 1},        {"a?c", "ac", 0},
        {"*.sw?", "x.swp", 1},    {"*.sw?", "x.sw", 0},     {"foo.*", "foo", 1},
        {"f*o*", "foo.bar", 1},   {"*b", "aaab", 1},        {"*b", "aaba", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(TempDir, FindFirstAndNext) {
    touch("a.c");
    touch("B.C");
    touch("c.h");
    touch(".x.c");
    mkdir("d.c", 0755);
    DosFind f;
    std::string found;
    for (int ok = dos_find_first("*.c", 0, &f); ok; ok = dos_find_next(&f)) found += std::string(f.name) + " ";
    // Hidden files and directories only when asked for.
    EXPECT_EQ(found.size(), std::string("a.c B.C ").size());
    EXPECT_NE(found.find("a.c"), std::string::npos);
    EXPECT_NE(found.find("B.C"), std::string::npos);
    int dirs = 0;
    for (int ok = dos_find_first("*.c", DOS_ATTR_DIRECTORY, &f); ok; ok = dos_find_next(&f))
        dirs += (f.found_attributes & DOS_ATTR_DIRECTORY) != 0;
    EXPECT_EQ(dirs, 1);
}

TEST(DosEnvironment, PathVariablesReadInDosForm) {
    setenv("HOME", "/home/me", 1);
    setenv("TEMP", "relative", 1);
    setenv("OTHERPATH", "/usr/bin", 1);
    EXPECT_STREQ(dos_getenv("HOME"), "C:\\home\\me");
    EXPECT_STREQ(dos_getenv("TEMP"), "relative");
    EXPECT_STREQ(dos_getenv("OTHERPATH"), "/usr/bin");
    unsetenv("OTHERPATH");
    EXPECT_EQ(dos_getenv("OTHERPATH"), nullptr);
}

}  // namespace
