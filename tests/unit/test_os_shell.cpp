// Running external commands and the case tables.
#include <gtest/gtest.h>

#include <string>

#include "gui/os_services.h"
#include "messages_of.h"
#include "option_text.h"
#include "options/option_vars.h"
#include "temp_dir.h"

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

TEST_F(Shell, StartDoesNotWait) {
    EXPECT_EQ(os_run_command("start sleep 5", 0), 0);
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
