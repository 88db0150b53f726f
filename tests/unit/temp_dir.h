// A test fixture that runs each test in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"

struct TempDirTest : ::testing::Test {
    std::string dir;
    std::string old_cwd;

    void SetUp() override {
        char tmpl[] = "/tmp/kez-test-XXXXXX";
        dir = mkdtemp(tmpl);
        char buf[1024];
        old_cwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        std::string cmd = "rm -rf " + dir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    void touch(const std::string& name) {
        FILE* f = fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    // A host path in the form the editor sees it: the path itself.
    static std::string dos(const std::string& host) { return host; }
};
