// The regular-expression compiler and matcher: the first byte picks the
// dialect and case rule, the first line is the pattern, the second the
// replacement, every further line a subject to match and substitute.
#include <cstring>
#include <string>

#include "fuzz_editor.h"
#include "search/regexp.h"
#include "util/memory.h"

// Compiles the input's first line as a pattern (bit 0 of the first byte picks the dialect, bit 1
// case folding), then matches each further line as a subject. On a match, the second line is
// substituted into a buffer sized by a first, non-writing call. The target traps when the written
// text overruns that size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1 || size > 4096) return 0;
    fuzz_begin();
    re_reset();
    int flags = data[0];
    std::string input((const char*)data + 1, size - 1);
    // Pattern, replacement and subjects are handed on as C strings, so an embedded NUL would cut
    // them short.
    for (char& c : input)
        if (c == 0) c = '\n';
    size_t eol = input.find('\n');
    std::string pattern = input.substr(0, eol);
    std::string rest = eol == std::string::npos ? "" : input.substr(eol + 1);
    eol = rest.find('\n');
    std::string replacement = rest.substr(0, eol);
    rest = eol == std::string::npos ? "" : rest.substr(eol + 1);

    int magic = flags & 1;
    re_state.ignore_case = (int16_t)((flags >> 1) & 1);
    RegProg* prog = re_compile(pattern.c_str(), magic);
    if (!prog) return 0;
    char* tilde = re_tilde(replacement.data(), magic);
    size_t start = 0;
    // A do-while, so an empty rest still runs once on an empty subject.
    do {
        size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        std::string subject = rest.substr(start, end - start);
        if (re_exec(prog, subject.c_str(), TRUE)) {
            int need = re_substitute(prog, tilde ? tilde : replacement.c_str(), nullptr, FALSE, magic);
            if (need > 0) {
                char* out = (char*)mem_alloc(need, FALSE);
                if (out) {
                    re_substitute(prog, tilde ? tilde : replacement.c_str(), out, TRUE, magic);
                    // The written text plus its terminator must fit the size the first call gave.
                    if ((int)strlen(out) + 1 > need) __builtin_trap();
                    mem_free(out);
                }
            }
        }
        start = end + 1;
    } while (start < rest.size());
    // re_tilde may hand back the replacement's own buffer, which the string owns.
    if (tilde && tilde != replacement.data()) mem_free(tilde);
    mem_free(prog);
    // re_state outlives the run, so case folding is cleared for the next input.
    re_state.ignore_case = 0;
    return 0;
}
