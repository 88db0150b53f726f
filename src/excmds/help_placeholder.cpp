// Placeholder for the help state the option code reads, and the least help
// tag lookup that completion needs until the help command is built: the
// tags of the "tags" file beside 'helpfile' that contain the subject (any
// case), an exact name first, then names starting with it, then the rest.
#include "excmds/help.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "options/option_vars.h"
#include "platform/dos/dos.h"
#include "startup/paths.h"
#include "util/memory.h"

char* help_saved_iskeyword;
int32_t help_saved_tabstop;

static int contains_ignoring_case(const std::string& name, const std::string& subject, size_t* at) {
    for (size_t i = 0; i + subject.size() <= name.size(); ++i)
        if (strncasecmp(name.c_str() + i, subject.c_str(), subject.size()) == 0) {
            *at = i;
            return TRUE;
        }
    return FALSE;
}

int help_lookup_tags(const char* subject, int* count, char*** matches) {
    *count = 0;
    *matches = nullptr;
    if (!p_helpfile) return FAIL;
    std::string tags(p_helpfile, path_tail(p_helpfile) - p_helpfile);
    tags += "tags";
    FILE* f = (FILE*)dos_fopen(tags.c_str(), "rb");
    if (!f) return FAIL;
    std::string wanted(subject);
    std::vector<std::pair<int, std::string>> found;   // rank, name
    std::string line;
    int c;
    for (;;) {
        c = getc(f);
        if (c != EOF && c != '\n') {
            line += (char)c;
            continue;
        }
        std::string name = line.substr(0, line.find('\t'));
        size_t at;
        if (!name.empty() && contains_ignoring_case(name, wanted, &at))
            found.push_back({name.size() == wanted.size() ? 0 : at == 0 ? 1 : 2, name});
        line.clear();
        if (c == EOF) break;
    }
    fclose(f);
    if (found.empty()) return FAIL;
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    char** list = (char**)mem_alloc_report((int32_t)(found.size() * sizeof(char*)));
    if (!list) return FAIL;
    int n = 0;
    for (const auto& entry : found)
        if (char* copy = text_save(entry.second.c_str())) list[n++] = copy;
    *count = n;
    *matches = list;
    return n ? OK : FAIL;
}
