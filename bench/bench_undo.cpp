// Undoing many small changes at once, timed against making them.
//
//   kez_bench_undo [DIR] [CHANGES]
//
// Loads the 100 MB file of short lines (generated in DIR, default
// /tmp/kez-bench, as kez_bench does) into a buffer, then changes CHANGES
// lines (default 100000) spread evenly over the buffer by one character
// each, every change saved for undo as a command saves it, all in one undo
// step ("typing").  Then that step is undone with one "u" and redone with
// one CTRL-R.  The buffer's checksum is compared with the original after
// the undo and with the changed one after the redo.
//
// Prints the time of the changes, of the undo and of the redo, the ratio
// of undo to changes, the undo pool's size and the peak resident size.
// Options are the defaults ('maxmem' 256, 'maxmemtot' 5120, a swap file).
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_buffer.h"
#include "bench_files.h"
#include "buffers/buffer_changed.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "options/option.h"
#include "storage/line_store.h"
#include "storage/undo.h"
#include "storage/undo_private.h"
#include "util/memory.h"

namespace {

uint64_t buffer_sum(Buffer* buf) {
    uint64_t h = 14695981039346656037ull;
    for (LineNr l = 1; l <= buf->store.line_count; ++l) {
        for (const char* p = ml_get(buf, l, FALSE); *p; ++p) h = (h ^ (uint8_t)*p) * 1099511628211ull;
        h = (h ^ '\n') * 1099511628211ull;
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/kez-bench";
    long changes = argc > 2 ? atol(argv[2]) : 100000;
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/short-100M.txt";
    generate(path, {"short-100M.txt", 100, 0, 80});

    Buffer* buf = new_bench_buffer();
    Window* win = cur_window;
    win->cursor = {1, 0};
    p_undolevels = 1000;
    // The default without 'compatible': CTRL-R redoes.
    opt_set_string_direct(-1, "cpoptions", "aABceFs", TRUE);
    buf->undo_step_closed = TRUE;
    if (ml_new_store() == FAIL || append_file_lines(path.c_str()) == FAIL) {
        fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    LineNr count = buf->store.line_count;
    if (changes > count) changes = count;
    uint64_t original = buffer_sum(buf);

    // Each change: the cursor line saved, one character put in front of it.
    double start = now();
    LineNr stride = count / (LineNr)changes;
    for (long i = 0; i < changes; ++i) {
        LineNr lnum = 1 + (LineNr)i * stride;
        win->cursor = {lnum, 0};
        if (u_save_cursor_line() == FAIL) return 1;
        const char* old = ml_get_line(lnum);
        size_t len = strlen(old);
        char* text = (char*)mem_alloc_report((int32_t)len + 2);
        text[0] = 'X';
        memcpy(text + 1, old, len + 1);
        ml_change_line(lnum, text, FALSE);
        buffer_set_changed();
    }
    u_close_step();
    double typed = now() - start;
    long pool = (long)u_pool_bytes(buf);
    uint64_t changed = buffer_sum(buf);

    start = now();
    u_undo_command(1);
    double undone = now() - start;
    int undo_ok = buffer_sum(buf) == original && !buf->changed;

    start = now();
    u_redo_command(1);
    double redone = now() - start;
    int redo_ok = buffer_sum(buf) == changed;

    printf("%-8s %9s %9s %8s %8s %8s %10s %8s %8s\n", "changes", "lines", "change s", "undo s", "redo s",
           "undo/chg", "pool MB", "peak MB", "checks");
    printf("%-8ld %9ld %9.3f %8.3f %8.3f %8.2f %10.1f %8.1f %8s\n", changes, (long)count, typed, undone,
           redone, typed > 0 ? undone / typed : 0.0, pool / 1048576.0, peak_rss_kb() / 1024.0,
           undo_ok && redo_ok ? "ok" : !undo_ok ? "WRONG undo" : "WRONG redo");
    u_clear_all(buf);
    ml_discard(buf, TRUE);
    return undo_ok && redo_ok ? 0 : 1;
}
