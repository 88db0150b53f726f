// The DOS file layer on the host file system.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "temp_dir.h"

namespace {

using TempDir = TempDirTest;

// Names are host paths, matched exactly: case counts, a backslash is a
// character of the name, and a drive letter is just part of a name.
TEST_F(TempDir, NamesAreHostPathsMatchedWithCase) {
    mkdir("Sub", 0755);
    touch("Sub/ReadMe.TXT");
    touch("Sub/a\\b");
    struct Case {
        std::string name;
        bool exists;
    } cases[] = {
        {"Sub/ReadMe.TXT", true},      {"sub/readme.txt", false}, {"SUB/README.TXT", false},
        {dir + "/Sub/ReadMe.TXT", true}, {"Sub\\ReadMe.TXT", false}, {"Sub/a\\b", true},
        {"C:" + dir + "/Sub/ReadMe.TXT", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_get_attributes(c.name.c_str()) >= 0, c.exists) << c.name;
    char out[DOS_PATH_MAX];
    ASSERT_TRUE(dos_host_path("sub/new.txt", out, sizeof out));
    EXPECT_STREQ(out, "sub/new.txt");
    std::string long_name(DOS_PATH_MAX, 'x');
    EXPECT_FALSE(dos_host_path(long_name.c_str(), out, sizeof out));
}

TEST_F(TempDir, FullPathsAndDirectories) {
    mkdir("Dir", 0755);
    char full[DOS_PATH_MAX];
    ASSERT_TRUE(dos_fullpath("Dir/../Dir/./x.c", full, sizeof full));
    EXPECT_EQ(std::string(full), dir + "/Dir/x.c");
    ASSERT_TRUE(dos_fullpath("/", full, sizeof full));
    EXPECT_STREQ(full, "/");
    ASSERT_TRUE(dos_fullpath("/a/../../b", full, sizeof full));
    EXPECT_STREQ(full, "/b");
    EXPECT_FALSE(dos_chdir("DIR"));
    ASSERT_TRUE(dos_chdir("Dir"));
    char cwd[DOS_PATH_MAX];
    ASSERT_TRUE(dos_getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string(cwd), dir + "/Dir");
    EXPECT_FALSE(dos_chdir("nosuchdir"));
}

TEST_F(TempDir, Attributes) {
    mkdir("d", 0755);
    touch("plain");
    touch(".hidden");
    touch("locked");
    chmod("locked", 0555);
    EXPECT_EQ(dos_get_attributes("d") & DOS_ATTR_MASK, DOS_ATTR_DIRECTORY);
    EXPECT_EQ(dos_get_attributes("plain") & DOS_ATTR_MASK, DOS_ATTR_ARCHIVE);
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

TEST(DosWildcards, MatchAsOnDosWithCase) {
    struct Case {
        const char* pattern;
        const char* name;
        int match;
    } cases[] = {
        {"*.*", "Makefile", 1},   {"*.c", "main.c", 1},     {"*.c", "MAIN.C", 0},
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
    // Hidden files and directories only when asked for; case counts.
    EXPECT_EQ(found, "a.c ");
    int dirs = 0;
    for (int ok = dos_find_first("*.c", DOS_ATTR_DIRECTORY, &f); ok; ok = dos_find_next(&f))
        dirs += (f.found_attributes & DOS_ATTR_DIRECTORY) != 0;
    EXPECT_EQ(dirs, 1);
}

TEST(DosEnvironment, VariablesReadAsTheHostHasThem) {
    setenv("HOME", "/home/me", 1);
    setenv("OTHERPATH", "/usr/bin", 1);
    EXPECT_STREQ(dos_getenv("HOME"), "/home/me");
    EXPECT_STREQ(dos_getenv("OTHERPATH"), "/usr/bin");
    // Assigning nothing removes a variable.
    char removal[] = "OTHERPATH=";
    EXPECT_TRUE(dos_putenv(removal));
    EXPECT_EQ(dos_getenv("OTHERPATH"), nullptr);
    EXPECT_EQ(getenv("OTHERPATH"), nullptr);
}

TEST(DosIdentity, HostAndUserNamesAreTheRealOnes) {
    char host[256], want[256];
    ASSERT_EQ(gethostname(want, sizeof want), 0);
    ASSERT_TRUE(dos_host_name(host, sizeof host));
    EXPECT_STREQ(host, want);
    char user[64];
    ASSERT_TRUE(dos_user_name(user, sizeof user));
    struct passwd* pw = getpwuid(getuid());
    if (pw) {
        EXPECT_STREQ(user, pw->pw_name);
    }
}

// A symbolic link and a file of several names are written in place.
TEST_F(TempDir, StatTellsLinkedNames) {
    touch("plain");
    touch("target");
    ASSERT_EQ(symlink("target", "soft"), 0);
    touch("one");
    ASSERT_EQ(link("one", "two"), 0);
    struct Case {
        const char* name;
        int shared;
    } cases[] = {{"plain", 0}, {"target", 0}, {"soft", 1}, {"one", 1}, {"two", 1}};
    for (const Case& c : cases) {
        DosStat st;
        ASSERT_TRUE(dos_stat(c.name, &st)) << c.name;
        EXPECT_EQ(st.shared, c.shared) << c.name;
    }
}

// Offsets and sizes are 64-bit: a sparse file (no disk space taken) is
// written and read at places past 2 GB, 4 GB and 8 GB, and stat tells its
// size by name and by handle.
TEST_F(TempDir, SeekAndStatPastFourGigabytes) {
    const int64_t gb = 1024LL * 1024 * 1024;
    const int64_t places[] = {2 * gb - 5, 2 * gb + 16, 4 * gb - 1, 4 * gb + 4096, 9 * gb + 3};
    int h = dos_open("big", DOS_O_RDWR | DOS_O_CREAT | DOS_O_BINARY, 0600);
    ASSERT_GE(h, 0);
    for (int64_t at : places) {
        ASSERT_EQ(dos_lseek(h, at, DOS_SEEK_SET), at);
        char mark[24];
        int n = snprintf(mark, sizeof mark, "@%lld", (long long)at);
        ASSERT_EQ(dos_write(h, mark, (uint32_t)n), n);
        EXPECT_EQ(dos_lseek(h, 0, DOS_SEEK_CUR), at + n);
    }
    int64_t size = places[4] + snprintf(nullptr, 0, "@%lld", (long long)places[4]);
    EXPECT_EQ(dos_lseek(h, 0, DOS_SEEK_END), size);
    EXPECT_EQ(dos_lseek(h, -size - 1, DOS_SEEK_END), -1);
    for (int64_t at : places) {
        char want[24], got[24] = {};
        int n = snprintf(want, sizeof want, "@%lld", (long long)at);
        ASSERT_EQ(dos_lseek(h, at, DOS_SEEK_SET), at);
        ASSERT_EQ(dos_read(h, got, (uint32_t)n), n);
        EXPECT_STREQ(got, want);
    }
    DosStat by_handle, by_name;
    ASSERT_TRUE(dos_fstat(h, &by_handle));
    dos_close(h);
    ASSERT_TRUE(dos_stat("big", &by_name));
    EXPECT_EQ(by_handle.size, size);
    EXPECT_EQ(by_name.size, size);
}

}  // namespace
