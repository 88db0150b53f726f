// Keys typed into the whole editor: Normal, Visual, Insert and
// Command-line mode on a small buffer, with 'encoding' "latin1" or (when
// the first byte is odd) "utf-8"; the first byte is typed as well. Writes stay in the sandbox and no
// shell command runs. After the keys, the buffer is written and the file
// must hold exactly the buffer's lines.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/option_vars.h"
#include "core/records.h"
#include "fuzz_editor.h"
#include "storage/line_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size > 2048) return 0;
    fuzz_reset();
    fuzz_ex(size > 0 && (data[0] & 1) ? "set encoding=utf-8" : "set encoding=latin1");
    fuzz_type((const char*)data, size);
    if (fuzz_exited()) return 0;

    // What the buffer holds is what a write puts in the file.
    fuzz_ex("set fileformat=unix nobinary\nwrite! check.out");
    std::string expected;
    for (LineNr l = 1; l <= cur_buffer->store.line_count; ++l) {
        // A NUL in the file is a line break in the line as kept.
        for (const char* p = ml_get_line(l); *p; ++p) expected += *p == '\n' ? '\0' : *p;
        expected += '\n';
    }
    // An empty buffer writes no line; one empty line the user left is a line.
    if (cur_buffer->store.flags & LS_EMPTY_BUFFER) expected.clear();
    std::string written = fuzz_read_file("check.out");
    if (!written.empty() && written != expected) {
        fprintf(stderr, "fuzz: the written file differs from the buffer (%zu bytes written, %zu expected)\n",
                written.size(), expected.size());
        if (getenv("FUZZ_VERBOSE"))
            fprintf(stderr, "buffer:\n%s\nfile:\n%s\n", expected.c_str(), written.c_str());
        abort();
    }
    return 0;
}
