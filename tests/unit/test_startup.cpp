// The command line, file-name helpers and version report.
#include <gtest/gtest.h>

#include "option_text.h"

#include "editor_state.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/layout.h"
#include "core/globals.h"
#include "core/records.h"
#include "display/screen.h"
#include "gui/gui_core.h"
#include "input/typeahead.h"
#include "messages_of.h"
#include "options/option.h"
#include "os/env.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "startup/startup.h"
#include "startup/version.h"
#include "temp_dir.h"
#include "util/memory.h"

namespace {

// A fresh editor state: one window on one buffer, default options, and a
// temporary current directory that is also $HOME.
struct Editor : TempDirTest {
    // HOME is pointed at the temporary directory before env_find_home is called, so "~" and $HOME
    // expand to it; KEZ and KEZRUNTIME are removed so the tests see the editor's fallbacks and not
    // the runner's environment.
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("HOME", dir.c_str(), 1);
        unsetenv("KEZ");
        unsetenv("KEZRUNTIME");
        open_first_window();
        env_find_home();
        opt_init_startup();
        // These mode flags are global and outlive a test, so each is cleared here; a test that
        // left read-only or restricted mode on would otherwise change what the next one sees.
        main_modes.restricted_mode = main_modes.readonly_mode = main_modes.ex_mode_on = main_modes.silent_batch = main_modes.recovery_mode = 0;
        main_modes.gui_starting = 0;
        arglist_state.arg_count = 0;
        // The argument list starts with room for 64 names, and parse adds the file names it finds
        // to it, so a test that passes more names must give it more room first.
        arglist_state.arg_list = (char**)mem_alloc_clear(64 * sizeof(char*));
    }
    void TearDown() override {
        // The stored names are freed with the list, and the pointer is cleared so the next SetUp
        // or reset starts from nothing.
        path_free_list(arglist_state.arg_count, arglist_state.arg_list);
        arglist_state.arg_count = 0;
        arglist_state.arg_list = nullptr;
        free_windows_and_buffers();
        // home_dir is freed and set to null so the next SetUp starts without it.
        mem_free(home_dir);
        home_dir = nullptr;
        TempDirTest::TearDown();
    }
    // Parses a command line given as words after the program name.
    StartupArgs parse(std::vector<std::string> words) {
        // argv holds pointers into these strings, so they are kept in a static vector that
        // outlives the call; whatever the returned StartupArgs points into stays valid until the
        // next parse replaces the words.
        static std::vector<std::string> keep;
        keep = words;
        // main_parse_args expects argv[0] to be the program name, so "kez" comes first and the
        // given words follow it.
        keep.insert(keep.begin(), "kez");
        std::vector<char*> argv;
        for (std::string& w : keep) argv.push_back(w.data());
        StartupArgs sa;
        // Zeroed so every field the parser leaves alone reads as unset; windows_wanted starts at
        // 1, which "-o" turns into 0 and "-o3" into 3 in the test below.
        memset(&sa, 0, sizeof sa);
        sa.windows_wanted = 1;
        main_parse_args((int)argv.size(), argv.data(), &sa);
        return sa;
    }
    void reset_args() { reset_args_to(64); }
    // Frees the current names and makes a fresh zeroed list with room for `room` pointers; the
    // caller picks a room that covers the names the next parse will add.
    void reset_args_to(int room) {
        path_free_list(arglist_state.arg_count, arglist_state.arg_list);
        arglist_state.arg_count = 0;
        arglist_state.arg_list = (char**)mem_alloc_clear(room * (int32_t)sizeof(char*));
    }
    std::vector<std::string> args() {
        std::vector<std::string> r;
        for (int i = 0; i < arglist_state.arg_count; ++i) r.push_back(arglist_state.arg_list[i]);
        return r;
    }
};

TEST_F(Editor, OptionLettersCombineAndTakeNumbers) {
    // Two letters share one word: b sets binary mode, and R sets read-only mode, which also marks
    // the current buffer read-only and sets p_updatecount to 10000.
    StartupArgs sa = parse({"-bR"});
    EXPECT_TRUE(sa.binary_mode);
    EXPECT_TRUE(main_modes.readonly_mode);
    EXPECT_TRUE(cur_buffer->p_readonly);
    EXPECT_EQ(p_updatecount, 10000);

    EXPECT_EQ(parse({"-o"}).windows_wanted, 0);
    EXPECT_EQ(parse({"-o3"}).windows_wanted, 3);
    // A lone -V gives p_verbose 10; in -V2e the number 2 is taken, and the e that follows is read
    // as a further letter that turns Ex mode on.
    parse({"-V"});
    EXPECT_EQ(p_verbose, 10);
    parse({"-V2e"});
    EXPECT_EQ(p_verbose, 2);
    EXPECT_TRUE(main_modes.ex_mode_on);
    // Separate words: -m clears p_write and -Z turns restricted mode on.
    parse({"-m", "-n", "-Z"});
    EXPECT_EQ(p_write, 0);
    EXPECT_TRUE(main_modes.restricted_mode);
}

TEST_F(Editor, CommandsFilesAndEndOfOptions) {
    // A lone "+" becomes the command "$", "+/pat" becomes "/pat", and -c takes the next word;
    // after "--" the words -x and +5 are file names, not options.
    StartupArgs sa = parse({"+", "+/pat", "-c", "set ts=4", "a.c", "--", "-x", "+5"});
    ASSERT_EQ(sa.start_command_count, 3);
    EXPECT_STREQ(sa.start_commands[0], "$");
    EXPECT_STREQ(sa.start_commands[1], "/pat");
    EXPECT_STREQ(sa.start_commands[2], "set ts=4");
    EXPECT_EQ(sa.initial_edit, INITIAL_FILES);
    EXPECT_EQ(args(), (std::vector<std::string>{"a.c", "-x", "+5"}));
}

TEST_F(Editor, TagsStdinTerminalAndStartupFileArguments) {
    // -t takes the tag name either joined, as in -tmain, or as the next word.
    StartupArgs sa = parse({"-tmain"});
    EXPECT_EQ(sa.initial_edit, INITIAL_TAG);
    EXPECT_STREQ(sa.tag_name, "main");
    sa = parse({"-t", "other"});
    EXPECT_STREQ(sa.tag_name, "other");
    // A lone minus means the text is read from stdin.
    EXPECT_EQ(parse({"-"}).initial_edit, INITIAL_STDIN);
    // -T gui starts the GUI and leaves terminal_name null, while -T ansi keeps the name; -u and -U
    // store their file names, and the other options are accepted in the same parse.
    sa = parse({"-T", "gui", "-u", "NONE", "-U", "g.rc", "-d", "x", "-i", "y", "-w12", "-l"});
    EXPECT_TRUE(main_modes.gui_starting);
    EXPECT_EQ(sa.terminal_name, nullptr);
    EXPECT_STREQ(sa.kezrc_file, "NONE");
    EXPECT_STREQ(main_modes.gkezrc_file, "g.rc");
    EXPECT_STREQ(parse({"-T", "ansi"}).terminal_name, "ansi");
    // In Ex mode a lone minus and -s mean silent batch mode.
    parse({"-e", "-s", "-"});
    EXPECT_TRUE(main_modes.silent_batch);
}

TEST_F(Editor, ScriptOutputAppendsOrTruncates) {
    FILE* f = fopen("out.keys", "w");
    fputs("old", f);
    fclose(f);
    // -w keeps what the file holds, and the later -W truncates it, so only "x" is left to read
    // back.
    parse({"-w", "out.keys"});
    ASSERT_NE(input_state.script_out, nullptr);
    fputs("new", input_state.script_out);
    // Each stream is closed and its pointer cleared, so the next parse opens the file again and
    // does not reuse the old FILE.
    fclose(input_state.script_out);
    input_state.script_out = nullptr;
    parse({"-W", "out.keys"});
    fputs("x", input_state.script_out);
    fclose(input_state.script_out);
    input_state.script_out = nullptr;
    char buf[16] = "";
    f = fopen("out.keys", "r");
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    fclose(f);
    EXPECT_STREQ(buf, "x");
}

TEST_F(Editor, ErrorsExitWithTheirTexts) {
    // EXPECT_EXIT runs each parse in a death-test child; every bad command line exits with code 1
    // and its message, except -H, which exits with 2.
    EXPECT_EXIT(parse({"-q"}), ::testing::ExitedWithCode(1), "Unknown option: \"-q\"");
    EXPECT_EXIT(parse({"-cfoo"}), ::testing::ExitedWithCode(1), "Garbage after option: \"-cfoo\"");
    EXPECT_EXIT(parse({"-u"}), ::testing::ExitedWithCode(1), "Argument missing after: \"-u\"");
    EXPECT_EXIT(parse({"a", "-"}), ::testing::ExitedWithCode(1), "Too many edit arguments: \"-\"");
    EXPECT_EXIT(parse({"-H"}), ::testing::ExitedWithCode(2), "Hebrew cannot be used");
}

TEST_F(Editor, ProgramNames) {
    // The directory part of the path is passed over: rgview turns on restricted, GUI and read-only
    // modes and sets p_updatecount to 10000, and ex turns on Ex mode and 'compatible'.
    main_program_name("/usr/bin/rgview");
    EXPECT_TRUE(main_modes.restricted_mode);
    EXPECT_TRUE(main_modes.gui_starting);
    EXPECT_TRUE(main_modes.readonly_mode);
    EXPECT_EQ(p_updatecount, 10000);
    main_program_name("/bin/ex");
    EXPECT_TRUE(main_modes.ex_mode_on);
    EXPECT_TRUE(p_compatible);
    // Restricted mode is cleared so the next two names can be seen not to set it again; the
    // upper-case R of "Rkez" is not taken for an r.
    main_modes.restricted_mode = 0;
    main_program_name("kez");  // "k" is no prefix; names are compared with case
    main_program_name("Rkez");
    EXPECT_FALSE(main_modes.restricted_mode);
}

// "-W" onto a file that cannot be written: the first typed key reports it
// once, and the keys are no longer written.
TEST_F(Editor, AScriptOutputThatCannotBeWrittenIsReported) {
    // /dev/full can be opened for writing, but every write to it fails, so the first key's write
    // fails.
    parse({"-W", "/dev/full"});
    ASSERT_NE(input_state.script_out, nullptr);
    int16_t saved_count = (int16_t)p_updatecount;
    // p_updatecount is 0 while the two keys are written and is put back at the end.
    p_updatecount = 0;
    // The failed write is reported and script_out is closed and cleared, so the second key writes
    // nothing and prints no message.
    EXPECT_EQ(messages_of([] { script_out_key('a'); }), "Write error in script file\n");
    EXPECT_EQ(input_state.script_out, nullptr);
    EXPECT_EQ(messages_of([] { script_out_key('b'); }), "");
    p_updatecount = saved_count;
}

// Buffers are found by their full name, matched with case as the file
// system matches names: names differing in case are two buffers; a renamed
// buffer is found by its new name only. Many names are told apart (the
// buffer list keeps an index of them).
TEST_F(Editor, BuffersAreFoundByTheirFullName) {
    touch("Mixed.TXT");
    touch("mixed.txt");
    Buffer* mixed = bl_add("Mixed.TXT");
    ASSERT_NE(mixed, nullptr);
    // The relative name, the full path and a path with "/./" all lead to the same buffer.
    EXPECT_EQ(bl_add((dir + "/Mixed.TXT").c_str()), mixed);
    EXPECT_EQ(bl_add((dir + "/./Mixed.TXT").c_str()), mixed);
    Buffer* lower = bl_add("mixed.txt");
    ASSERT_NE(lower, nullptr);
    // mixed.txt differs from Mixed.TXT only in case, and it is a separate buffer.
    EXPECT_NE(lower, mixed);
    std::vector<Buffer*> made;
    // 3000 names fill the index; every seventh is looked up again, both by its full path and by
    // the full_name stored in the buffer.
    for (int i = 0; i < 3000; ++i) made.push_back(bl_add(("n" + std::to_string(i)).c_str()));
    for (int i = 0; i < 3000; i += 7) {
        EXPECT_EQ(bl_add((dir + "/n" + std::to_string(i)).c_str()), made[(size_t)i]);
        EXPECT_EQ(bl_find_by_name(made[(size_t)i]->full_name), made[(size_t)i]);
    }
    int count = 0;
    for (Buffer* b = first_buffer; b; b = b->next) ++count;
    EXPECT_EQ(count, 1 + 2 + 3000);   // the first buffer, Mixed.TXT, mixed.txt, n0..n2999

    std::string old_full = made[5]->full_name;
    Buffer* saved_cur = cur_buffer;
    // bl_set_name renames the current buffer, so made[5] is made current for the call and
    // cur_buffer is restored right after.
    cur_buffer = made[5];
    ASSERT_EQ(bl_set_name("renamed", "renamed", FALSE), OK);
    cur_buffer = saved_cur;
    // The old full name no longer finds any buffer, and adding "renamed" returns the renamed
    // buffer instead of making a new one.
    EXPECT_EQ(bl_find_by_name(old_full.c_str()), nullptr);
    EXPECT_EQ(bl_add("renamed"), made[5]);
}

// The argument count is 16 bits: one name more than it holds is refused as
// a command-line error, whether typed or found by a pattern.
TEST_F(Editor, MoreFileNamesThanTheCountHoldsAreRefused) {
    // 32767 is the largest int16_t value; the list gets room for most + 2 pointers, more than the
    // 32768 names the second parse offers.
    const int most = 32767;
    mem_free(arglist_state.arg_list);
    arglist_state.arg_list = (char**)mem_alloc_clear((most + 2) * (int32_t)sizeof(char*));
    std::vector<std::string> names;
    for (int i = 1; i <= most; ++i) names.push_back("f" + std::to_string(i));
    parse(names);
    // Exactly 32767 names are all taken.
    EXPECT_EQ(arglist_state.arg_count, most);
    // The list is refilled with the same room, then one name more, f32768, is refused in a
    // death-test child with exit code 1.
    reset_args_to(most + 2);
    names.push_back("f32768");
    EXPECT_EXIT(parse(names), ::testing::ExitedWithCode(1), "Too many edit arguments: \"f32768\"");
}

// The shell has expanded the arguments already: each is a file name as
// given, in the order given, whatever it holds ("$", "~", a backslash, a
// pattern character), existing or not.
TEST_F(Editor, ArgumentsAreTheNamesAsGiven) {
    touch("a.c");
    touch("b.bak");
    mkdir("sub", 0755);
    setenv("KEZ_TEST_VAR", "expanded", 1);
    // Existing files, a directory, a pattern that matches nothing, a pattern that matches,
    // variables, a tilde and a backslash: after main_after_parse the list equals the input word
    // for word and in its order, so nothing is expanded, globbed or sorted.
    std::vector<std::string> given = {"b.bak",   "a.c",           "sub",       "*.xyz",  "*.c",
                                      "$HOME.txt", "$KEZ_TEST_VAR", "~/x.txt", "back\\slash.txt"};
    StartupArgs sa = parse(given);
    main_after_parse(&sa);
    EXPECT_EQ(args(), given);
    // first_file is the first argument, b.bak, even though a.c would sort before it.
    EXPECT_STREQ(sa.first_file, "b.bak");
    unsetenv("KEZ_TEST_VAR");
}

// Names have no drive: one full path leaves the current directory alone.
TEST_F(Editor, OneFullPathKeepsTheCurrentDirectory) {
    mkdir("sub", 0755);
    std::string name = dir + "/sub/f.txt";
    // After main_after_parse is given a single full path into sub, the current directory is still
    // the temporary directory.
    StartupArgs sa = parse({name});
    main_after_parse(&sa);
    char cwd[DOS_PATH_MAX];
    os_current_dir(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), dir);
}

TEST_F(Editor, SuffixesMatchTheEndWithCase) {
    // Each item of 'suffixes' is compared with the end of the name, with case: x.BAK misses .bak,
    // and "h" misses ".h" because it is shorter than the item.
    set_option_text("suffixes", ".bak,~,.o,.h");
    EXPECT_TRUE(path_has_suffix("x.bak"));
    EXPECT_FALSE(path_has_suffix("x.BAK"));
    EXPECT_TRUE(path_has_suffix("x~"));
    EXPECT_TRUE(path_has_suffix("a.h"));
    EXPECT_FALSE(path_has_suffix("a.c"));
    EXPECT_FALSE(path_has_suffix("h"));
    set_option_text("suffixes", ",.o");  // an empty item ends the search
    EXPECT_FALSE(path_has_suffix("a.o"));
}

TEST_F(Editor, PathCompare) {
    touch("one.txt");
    mkdir("D", 0755);
    touch("D/two");
    touch("ONE.TXT");
    // one.txt and ONE.TXT are two files; $HOME, "./" and "D/../D" are resolved before comparing;
    // d/two does not exist, giving PATH_DIFF_ONE_MISSING; two missing names are PATH_SAME_NAME
    // only when the third argument is TRUE, otherwise PATH_NOT_FOUND.
    EXPECT_EQ(path_compare("one.txt", "ONE.TXT", FALSE), PATH_DIFF);
    EXPECT_EQ(path_compare("$HOME/one.txt", (dir + "/./one.txt").c_str(), FALSE), PATH_SAME);
    EXPECT_EQ(path_compare("D/../D/two", "D/two", FALSE), PATH_SAME);
    EXPECT_EQ(path_compare("d/two", "D/two", FALSE), PATH_DIFF_ONE_MISSING);
    EXPECT_EQ(path_compare("one.txt", "D/two", FALSE), PATH_DIFF);
    EXPECT_EQ(path_compare("one.txt", "none", FALSE), PATH_DIFF_ONE_MISSING);
    EXPECT_EQ(path_compare("none", "none", TRUE), PATH_SAME_NAME);
    EXPECT_EQ(path_compare("none", "none", FALSE), PATH_NOT_FOUND);
}

TEST_F(Editor, EnvironmentExpansion) {
    setenv("KEZ_TEST_VAR", "value", 1);
    std::string home = dir;
    struct Case {
        const char* src;
        std::string want;
    } cases[] = {
        {"$KEZ_TEST_VAR/x", "value/x"},
        {"  ~/file", home + "/file"},
        {"a,~,b", "a," + home + ",b"},
        {"~user/x", "~user/x"},
        {"x~", "x~"},
        {"\\$KEZ_TEST_VAR", "\\$KEZ_TEST_VAR"},
        {"$NO_SUCH_VARIABLE_HERE", "$NO_SUCH_VARIABLE_HERE"},
        {"$", "$"},
        {"$KEZ", home},  // KEZ falls back to HOME
    };
    // Leading spaces are dropped, and ~ is expanded only at the start of a name or after a comma;
    // ~user, a trailing ~, an escaped $, an unset variable and a lone $ stay as written.
    for (const Case& c : cases) {
        char out[256];
        env_expand(c.src, out, sizeof out);
        EXPECT_EQ(std::string(out), c.want) << c.src;
    }
    // A value that does not fit is left unexpanded.
    char small[8];
    // small holds 8 bytes, and the expansion "value/abc" needs 10 with its terminator, so the
    // source is copied instead and cut to its first 7 characters, "$KEZ_TE".
    env_expand("$KEZ_TEST_VAR/abc", small, sizeof small);
    EXPECT_STREQ(small, "$KEZ_TE");
}

TEST_F(Editor, SeparatorNotDoubledAfterAValueEndingInOne) {
    setenv("KEZ_TEST_DIR", "/dir/", 1);
    char out[256];
    // The value "/dir/" ends in a slash and the text after the name starts with one; only one of
    // them is kept, giving "/dir/file".
    env_expand("$KEZ_TEST_DIR/file", out, sizeof out);
    EXPECT_STREQ(out, "/dir/file");
}

TEST_F(Editor, RuntimeDirectoryFallbacks) {
    // kez56 under the home directory is the version directory that the fallback finds.
    mkdir("kez56", 0755);
    unsetenv("KEZRUNTIME");  // the option defaults looked it up already
    int must_free = 0;
    // KEZ unset: it is HOME, and KEZRUNTIME is its kez56 directory.
    const char* v = env_get("KEZRUNTIME", &must_free);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v), dir + "/kez56");
    // The found path is newly allocated, so must_free is set and the caller frees it; the value is
    // also put into the environment, and env_kezruntime_set_by_editor records that the editor did
    // it.
    EXPECT_TRUE(must_free);
    mem_free((void*)v);
    EXPECT_STREQ(getenv("KEZRUNTIME"), (dir + "/kez56").c_str());
    EXPECT_TRUE(env_kezruntime_set_by_editor);

    unsetenv("KEZRUNTIME");
    rmdir("kez56");
    // With kez56 removed, the fallback is $KEZ itself, which is HOME here; that value is not
    // allocated, so must_free is 0, and a variable that is not set at all gives null.
    v = env_get("KEZRUNTIME", &must_free);
    EXPECT_EQ(std::string(v), dir);  // no version directory: $KEZ itself
    EXPECT_FALSE(must_free);
    EXPECT_EQ(env_get("NO_SUCH_VARIABLE_HERE", &must_free), nullptr);
}

TEST_F(Editor, KezFromTheProgramPathWhenHomeIsUnset) {
    unsetenv("HOME");
    unsetenv("KEZ");
    unsetenv("KEZRUNTIME");
    set_option_text("helpfile", "$KEZRUNTIME/doc/help.txt");  // with "$": not used as the place
    mkdir("inst", 0755);
    mkdir("inst/runtime", 0755);
    mkdir("inst/runtime/src", 0755);
    // program_path is set to a path inside the new directories, and from it KEZ is found as
    // dir/inst; at the end it is freed and cleared and 'helpfile' is set back to its default, so
    // later tests are not affected.
    program_path = text_save((dir + "/inst/runtime/src/kez").c_str());
    int must_free = 0;
    const char* v = env_get("KEZ", &must_free);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v), dir + "/inst");
    EXPECT_TRUE(env_kez_set_by_editor);
    EXPECT_TRUE(must_free);
    mem_free((void*)v);
    mem_free(program_path);
    program_path = nullptr;
    opt_set_default(opt_find("helpfile"), TRUE);
}

TEST_F(Editor, HomeShownAsTilde) {
    std::string home = dir;
    struct Case {
        std::string name;
        int one_name;
        std::string want;
    } cases[] = {
        {home + "/a.txt", TRUE, "~/a.txt"},
        {home, TRUE, "~/"},
        {home + "x/a", TRUE, home + "x/a"},
        {home + "/a," + home + " x", FALSE, "~/a,~/ x"},
        {"/other/b", TRUE, "/other/b"},
    };
    // A leading home directory becomes "~": the home directory alone becomes "~/", a name that
    // only begins with the same letters ("homex") is kept, and with one_name FALSE each name in a
    // list separated by commas or spaces is shortened.
    for (const Case& c : cases) {
        char out[256];
        env_shorten_home(nullptr, c.name.c_str(), out, sizeof out, c.one_name);
        EXPECT_EQ(std::string(out), c.want) << c.name;
    }
    Buffer help;
    memset(&help, 0, sizeof help);
    help.is_help = TRUE;
    char out[256];
    // For a buffer marked as help, the name is shown as just help.txt.
    env_shorten_home(&help, (home + "/doc/help.txt").c_str(), out, sizeof out, TRUE);
    EXPECT_STREQ(out, "help.txt");
}

TEST(Version, PatchRanges) {
    struct Case {
        std::vector<int16_t> patches;
        const char* want;
    } cases[] = {
        {{5, 4, 3, 2, 1, 0}, "1-5"},
        {{7, 5, 4, 3, 1, 0}, "1, 3-5, 7"},
        {{9, 0}, "9"},
        {{0}, ""},
    };
    // Patch numbers are read from highest to lowest up to a terminating 0, and runs of consecutive
    // numbers are joined: 5,4,3,2,1 gives "1-5", 7,5,4,3,1 gives "1, 3-5, 7", and a list holding
    // only 0 gives "".
    for (const Case& c : cases) {
        char out[64];
        version_format_patches(c.patches.data(), out, sizeof out);
        EXPECT_STREQ(out, c.want);
    }
    // The highest patch is 5, and the long version line begins with the fixed name text before the
    // compile details.
    EXPECT_EQ(version_highest_patch(), 5);
    EXPECT_EQ(std::string(version_long_line()).rfind("KEZ - Kez 5.6 (2000 Jan 16, compiled ", 0), 0u);
}

}  // namespace

namespace {

TEST(Version, FeatureWordsWrapWithoutSplitting) {
    int16_t saved = scr_grid.columns;
    // version_list writes the feature words to stderr, wrapped to scr_grid.columns; the width is
    // set to 40 and restored as soon as the output is captured.
    scr_grid.columns = 40;
    testing::internal::CaptureStderr();
    version_list();
    std::string out = testing::internal::GetCapturedStderr();
    scr_grid.columns = saved;
    size_t start = out.find("-autocmd");
    size_t end = out.find("-xterm_save");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The feature list runs from "-autocmd" through the end of "-xterm_save", whose 11 characters
    // are added to end.
    std::string words = out.substr(start, end + 11 - start);
    size_t line_start = 0;
    int count = 0;
    while (line_start < words.size()) {
        size_t nl = words.find('\n', line_start);
        if (nl == std::string::npos) nl = words.size();
        std::string line = words.substr(line_start, nl - line_start);
        // Trailing spaces pad the columns, so they are stripped before checking that each line
        // stays under 40 columns.
        std::string visible = line.substr(0, line.find_last_not_of(' ') + 1);
        EXPECT_LT(visible.size(), 40u) << line;
        // Every piece of a line is a whole feature name.
        size_t p = 0;
        while (p < line.size()) {
            size_t q = line.find(' ', p);
            if (q == std::string::npos) q = line.size();
            std::string w = line.substr(p, q - p);
            if (!w.empty()) {
                EXPECT_TRUE(w[0] == '+' || w[0] == '-') << w;
                ++count;
            }
            p = q + 1;
        }
        line_start = nl + 1;
    }
    // 55 feature words in all, each found whole with its + or - sign, so no word was split across
    // lines.
    EXPECT_EQ(count, 55);
}

}  // namespace

namespace {

TEST_F(Editor, OptionsThatResetStartupState) {
    main_modes.readonly_mode = TRUE;
    char arg[] = "noreadonly";
    // Setting noreadonly turns the read-only startup mode off.
    opt_set_command(arg, FALSE);
    EXPECT_FALSE(main_modes.readonly_mode);

    // KEZRUNTIME found by the editor is computed again after 'helpfile' changes.
    unsetenv("KEZRUNTIME");
    int must_free = 0;
    // env_get is called only so that the editor sets KEZRUNTIME in the environment; the value is
    // freed when it was allocated.
    const char* v = env_get("KEZRUNTIME", &must_free);
    if (must_free) mem_free((void*)v);
    ASSERT_NE(getenv("KEZRUNTIME"), nullptr);
    char arg2[] = "helpfile=C:\\doc\\help.txt";
    opt_set_command(arg2, FALSE);
    EXPECT_EQ(getenv("KEZRUNTIME"), nullptr);
}

}  // namespace
