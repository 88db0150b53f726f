// Help windows.
#pragma once

#include "core/types.h"

// The current buffer's 'iskeyword' (owned, or null) and 'tabstop' just
// before the first help window was opened.
struct HelpState {
    char* saved_iskeyword;
    int32_t saved_tabstop;
};

extern HelpState help_state;

// The help tags for a subject, best first: *count owned strings in
// *matches (free with path_free_list). OK, or FAIL when none matched.
int help_lookup_tags(const char* subject, int* count, char*** matches);

struct ExCmdArgs;

// ":help {subject}"; the help key runs it without a subject.
void help_command(ExCmdArgs* ea);
// The rank of a help tag (lower is better): offset is where the subject's
// pattern matched in it, wrong_case that it matched only ignoring case.
int help_rank(const char* tag, int offset, int wrong_case);
// The search pattern a help subject is translated into, written to out
// (IO_BUFFER_SIZE bytes).
void help_subject_pattern(const char* subject, char* out);
