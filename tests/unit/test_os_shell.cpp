// Running external commands and the case tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/option_vars.h"
#include "messages_of.h"
#include "option_text.h"
#include "os/os_services.h"
#include "read_file.h"
#include "temp_dir.h"
#include "util/chars.h"

namespace {

struct Shell : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        set_option_text("shell", "command.com");
        set_option_text("shellcmdflag", "/c");
    }
};

TEST_F(Shell, CommandsRunThroughTheShellAndReportFailure) {
    int result = 0;
    std::string out = messages_of([&] { result = os_run_command("echo hi > out.txt; exit 3", 0); });
    EXPECT_EQ(result, 3);
    FILE* f = fopen("out.txt", "r");
    ASSERT_NE(f, nullptr);
    char buf[16] = "";
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    fclose(f);
    EXPECT_STREQ(buf, "hi\n");

    // The silent option gives no report; success gives none either.
    EXPECT_EQ(os_run_command("exit 5", OS_SHELL_SILENT), 5);
    EXPECT_EQ(os_run_command("true", 0), 0);
}

// "start" returns while the program still runs: here a copy that waits for
// the writer of a FIFO only the test opens. Finding the program still
// waiting after the call returned shows that the call did not wait; the
// test then lets it finish.
TEST_F(Shell, StartDoesNotWait) {
    ASSERT_EQ(mkfifo("f", 0600), 0);
    EXPECT_EQ(os_run_command("start cp f out.txt", 0), 0);
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
        // Fails (ENXIO) until the program has the FIFO open for reading.
        writer = open("f", O_WRONLY | O_NONBLOCK);
        if (writer < 0) usleep(10000);
    }
    ASSERT_GE(writer, 0) << "the started program is not waiting";
    ASSERT_EQ(write(writer, "done", 4), 4);
    close(writer);
    std::string copied;
    for (int i = 0; i < 1000 && copied != "done"; ++i) {
        copied = read_file("out.txt");
        if (copied != "done") usleep(10000);
    }
    EXPECT_EQ(copied, "done");

    EXPECT_EQ(os_run_command("start /no/such/program", OS_SHELL_SILENT), -1);
}

TEST(CaseTables, WindowsCharacterSet) {
    os_init_case_tables();
    EXPECT_EQ(upper_table[(uint8_t)'a'], 'A');
    EXPECT_EQ(lower_table[(uint8_t)'Z'], 'z');
    EXPECT_EQ(upper_table[0xE4], 0xC4);  // a with diaeresis
    EXPECT_EQ(lower_table[0xC4], 0xE4);
    EXPECT_EQ(upper_table[(uint8_t)'1'], '1');
    EXPECT_EQ(upper_table[0], 0);
}

}  // namespace
