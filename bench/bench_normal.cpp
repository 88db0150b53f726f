// Normal-mode keys per second in the middle of a large file.
//
//   kez_bench_normal [DIR]   files in DIR (default /tmp/kez-bench; made when
//                            missing)
//
// The editor runs headless on the file (build/kez FILE) with typed input:
// "50%" to go to the middle, then 20,000 Normal-mode keys (motions, x, dd,
// p, ".", counts), then ":qa!". The same run with only "50%" and ":qa!"
// gives the fixed part (loading, the jump, exiting); the difference is the
// time of the 20,000 keys, every one followed by a screen update as when
// typed (wall time, which includes the swap-file syncs every 'updatecount'
// keys, and the processor time). Best of three runs each. The peak resident size is the largest of
// the runs with keys. A 1 MB file beside the 100 MB one shows that the cost
// of a key does not grow with the file's size. A final ":w" of the 1 MB run
// is checked against the edits the keys make, so that the keys are known to
// have been executed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_editor.h"

namespace {

const int KEY_COUNT = 20000;

// One round of keys; every round leaves one line more than it found (dd
// takes one, p and "." put two). Nothing in it can fail and beep.
const char ROUND[] = "jjwwbx" "dd" "p" "." "3k" "2w" "x" "0" "l" "5l" "k" "j";

std::string keys_text(int key_count, const std::string& tail) {
    std::string keys = "50%";
    size_t round = strlen(ROUND);
    int n = 0;
    while (n + (int)round <= key_count) {
        keys += ROUND;
        n += (int)round;
    }
    while (n < key_count) {
        keys += 'l';
        ++n;
    }
    keys += tail;
    return keys;
}

// The 1 MB run wrote its buffer: every round added one line.
void check_written(const std::string& original, const std::string& written) {
    std::string a = read_file(original), b = read_file(written);
    long lines_a = count_lines(a), lines_b = count_lines(b);
    long rounds = KEY_COUNT / (long)strlen(ROUND);
    if (lines_b != lines_a + rounds) {
        fprintf(stderr, "the keys were not all executed: %ld lines written, %ld expected\n", lines_b,
                lines_a + rounds);
        exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    std::string bin_dir;
    if (!enter_bench_dir(dir, &bin_dir)) return 1;
    std::string keys_path = dir + "/normal-keys";
    std::string base_path = dir + "/normal-base";
    std::string check_path = dir + "/normal-check";
    write_keys(keys_path, keys_text(KEY_COUNT, ":qa!\r"));
    write_keys(base_path, keys_text(0, ":qa!\r"));

    printf("%d Normal-mode keys in the middle of the file, each followed by a screen update\n", KEY_COUNT);
    printf("%-15s %9s %9s %10s %12s %10s\n", "file", "fixed s", "keys s", "keys/s", "CPU keys/s", "peak MB");
    const FileShape shapes[] = {{"short-1M.txt", 1, 0, 80}, {"short-100M.txt", 100, 0, 80}};
    for (const FileShape& shape : shapes) {
        std::string path = dir + "/" + shape.name;
        generate(path, shape);
        if (shape.megabytes == 1) {
            // One run that writes its buffer, to see that every key ran.
            std::string out = dir + "/normal-written.txt";
            write_keys(check_path, keys_text(KEY_COUNT, ":w " + out + "\r:qa!\r"));
            unlink(out.c_str());
            run_editor(bin_dir, dir, shape.name, check_path);
            check_written(path, out);
            unlink(out.c_str());
        }
        RunResult base = best_of_three(bin_dir, dir, shape.name, base_path);
        RunResult keys = best_of_three(bin_dir, dir, shape.name, keys_path);
        double key_seconds = keys.seconds - base.seconds;
        double key_cpu = keys.cpu_seconds - base.cpu_seconds;
        printf("%-15s %9.3f %9.3f %10.0f %12.0f %10.1f\n", shape.name, base.seconds, key_seconds,
               key_seconds > 0 ? KEY_COUNT / key_seconds : 0.0, key_cpu > 0 ? KEY_COUNT / key_cpu : 0.0,
               keys.peak_kb / 1024.0);
        fflush(stdout);
    }
    return 0;
}
