// Typing text in Insert mode into a large file, and undoing it.
//
//   kez_bench_insert [DIR]   files in DIR (default /tmp/kez-bench; made when
//                            missing)
//
// The editor runs headless on a 100 MB file (build/kez FILE) with typed
// input: "50%" to go to the middle, "o", 100,000 characters with a line
// break after every 59 letters (every 60th character is CR), ESC, ":qa!".
// The same run with only "50%" and ":qa!" gives the fixed part (loading,
// the jump, exiting); the difference is the typing. A third run adds "u"
// after the ESC: its difference to the typing run is the undo. Best of
// three runs each (wall time and processor time); the peak resident size
// is the largest of the runs with keys. A 1 MB run writes its buffer after
// the typing and again after "u": the first must hold the typed lines, the
// second must equal the original file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_editor.h"

namespace {

const int CHAR_COUNT = 100000;
const int LINE_EVERY = 60;

std::string typed_text() {
    std::string text;
    for (int i = 1; i <= CHAR_COUNT; ++i) text += i % LINE_EVERY == 0 ? '\r' : (char)('a' + i % 26);
    return text;
}

// The 1 MB run: the typed lines are there, and "u" takes them all away.
void check_written(const std::string& original, const std::string& typed, const std::string& undone) {
    std::string a = read_file(original), t = read_file(typed), u = read_file(undone);
    long want = count_lines(a) + CHAR_COUNT / LINE_EVERY + 1;
    if (count_lines(t) != want) {
        fprintf(stderr, "the typing was not all executed: %ld lines written, %ld expected\n", count_lines(t), want);
        exit(1);
    }
    if (u != a) {
        fprintf(stderr, "undoing the typing did not give back the file\n");
        exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    std::string bin_dir;
    if (!enter_bench_dir(dir, &bin_dir)) return 1;
    std::string typing = "50%o" + typed_text() + "\x1b";
    std::string base_path = dir + "/insert-base";
    std::string keys_path = dir + "/insert-keys";
    std::string undo_path = dir + "/insert-undo";
    std::string check_path = dir + "/insert-check";
    write_keys(base_path, "50%:qa!\r");
    write_keys(keys_path, typing + ":qa!\r");
    write_keys(undo_path, typing + "u:qa!\r");

    printf("%d characters typed in Insert mode (a line break every %d) in the middle of the file\n", CHAR_COUNT,
           LINE_EVERY);
    printf("%-15s %9s %9s %10s %12s %9s %11s %10s\n", "file", "fixed s", "typing s", "chars/s", "CPU chars/s",
           "undo s", "undo CPU s", "peak MB");
    const FileShape shapes[] = {{"short-1M.txt", 1, 0, 80}, {"short-100M.txt", 100, 0, 80}};
    for (const FileShape& shape : shapes) {
        std::string path = dir + "/" + shape.name;
        generate(path, shape);
        if (shape.megabytes == 1) {
            std::string typed = dir + "/insert-typed.txt", undone = dir + "/insert-undone.txt";
            write_keys(check_path, typing + ":w! " + typed + "\ru:w! " + undone + "\r:qa!\r");
            run_editor(bin_dir, dir, shape.name, check_path);
            check_written(path, typed, undone);
            unlink(typed.c_str());
            unlink(undone.c_str());
        }
        RunResult base = best_of_three(bin_dir, dir, shape.name, base_path);
        RunResult keys = best_of_three(bin_dir, dir, shape.name, keys_path);
        RunResult undo = best_of_three(bin_dir, dir, shape.name, undo_path);
        double typing_s = keys.seconds - base.seconds;
        double typing_cpu = keys.cpu_seconds - base.cpu_seconds;
        // Undoing one step is far below the noise of a run: negative
        // differences are shown as they are.
        double undo_s = undo.seconds - keys.seconds;
        double undo_cpu = undo.cpu_seconds - keys.cpu_seconds;
        long peak = keys.peak_kb > undo.peak_kb ? keys.peak_kb : undo.peak_kb;
        printf("%-15s %9.3f %9.3f %10.0f %12.0f %9.3f %11.3f %10.1f\n", shape.name, base.seconds, typing_s,
               typing_s > 0 ? CHAR_COUNT / typing_s : 0.0, typing_cpu > 0 ? CHAR_COUNT / typing_cpu : 0.0, undo_s,
               undo_cpu, peak / 1024.0);
        fflush(stdout);
    }
    return 0;
}
