// Reading command files: each line is one Ex command line. Lines end in
// CR LF or LF (decided by the first line unless 'fileformats' is empty), a
// line end escaped with CTRL-V continues the line, and a line starting with
// a backslash continues the line before it.
#include "excmds/source.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/globals.h"
#include "core/option_vars.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "input/mappings.h"
#include "options/option.h"
#include "os/env.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "util/memory.h"


static const int CTRL_V = 22;
static const int CTRL_Z = 26;

// ---- Reading lines ----

// Reads one physical line (up to and with its LF) onto the end of line;
// FALSE when nothing could be read.
static int read_raw(FILE* f, GrowText* line) {
    int c;
    int any = FALSE;
    while ((c = getc(f)) != EOF) {
        any = TRUE;
        grow_text_add_char(line, c);
        if (c == '\n') break;
    }
    return any;
}

char* source_read_line(SourceReader* reader) {
    GrowText line{};
    for (;;) {
        ++source_state.source_line;
        int32_t start = line.len;
        if (main_flags.interrupt_pending || !read_raw(reader->file, &line)) break;
        if (line.failed) break;
        const char* text = line.text;
        // A CTRL-Z alone on a line of a CR LF file marks the end of a DOS
        // text file.
        if (reader->line_format == 1 && line.len - start == 1 && text[start] == CTRL_Z) {
            grow_text_truncate(&line, start);
            break;
        }
        if (text[line.len - 1] != '\n') break;   // the last line without a line end
        int32_t lf = line.len - 1;
        int has_cr = lf > start && text[lf - 1] == '\r';
        if (reader->line_format == -1) reader->line_format = has_cr ? 1 : 0;
        if (reader->line_format == 1) {
            if (has_cr) {
                grow_text_truncate(&line, lf - 1);
                grow_text_add_char(&line, '\n');
                --lf;
            } else {
                if (!reader->format_warned) {
                    reader->format_warned = TRUE;
                    // A warning: the line still runs, and the rest of it
                    // after "|" too.
                    int16_t saved_error = mp_state.error_shown;
                    mp_error("Warning: Wrong line separator, ^M may be missing");
                    mp_state.error_shown = saved_error;
                }
                reader->line_format = 0;
            }
        }
        // An odd number of CTRL-Vs before the line end escapes it.
        int count = 0;
        for (int32_t i = lf; i > start && line.text[i - 1] == CTRL_V; --i) ++count;
        if (count % 2 == 1) continue;
        grow_text_truncate(&line, lf);
        break;
    }
    if (line.len == 0 && (feof(reader->file) || main_flags.interrupt_pending)) {
        grow_text_clear(&line);
        --source_state.source_line;   // no line was read
        return nullptr;
    }
    return grow_text_take(&line);
}

char* source_next_line(int prompt, void* data, int indent) {
    (void)prompt;
    (void)indent;
    SourceReader* reader = (SourceReader*)data;
    char* line;
    if (reader->next_line) {
        line = reader->next_line;
        reader->next_line = nullptr;
        ++source_state.source_line;
    } else {
        line = source_read_line(reader);
    }
    if (!line) return nullptr;
    if (p_cpoptions && strchr(p_cpoptions, 'C')) return line;
    // Continuation lines: the look-ahead line is counted once it is used.
    --source_state.source_line;
    reader->next_line = source_read_line(reader);
    while (reader->next_line) {
        const char* p = reader->next_line;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '\\') break;
        size_t len = strlen(line);
        char* joined = (char*)mem_alloc_report((int32_t)(len + strlen(p + 1) + 1));
        if (!joined) break;
        memcpy(joined, line, len);
        strcpy(joined + len, p + 1);
        mem_free(line);
        mem_free(reader->next_line);
        line = joined;
        reader->next_line = source_read_line(reader);
    }
    // The look-ahead line is counted again when it is handed out.
    if (reader->next_line) --source_state.source_line;
    ++source_state.source_line;
    return line;
}

// ---- Executing a file ----

// Whether the tail of a name is ".kezrc", "_gkezrc", "_exrc" and so on.
static int is_rc_tail(const char* tail) {
    if (tail[0] != '.' && tail[0] != '_') return FALSE;
    return !strcasecmp(tail + 1, "kezrc") || !strcasecmp(tail + 1, "gkezrc") ||
           !strcasecmp(tail + 1, "exrc");
}

// The name a startup file is read by: `name` expanded, or its other form
// ("_kezrc" for ".kezrc") when only that exists.
static void rc_found_name(const char* name, char* out, int size) {
    env_expand(name, out, size);
    if (os_get_attributes(out) >= 0) return;
    char* tail = (char*)path_tail(out);
    if (!is_rc_tail(tail)) return;
    char first = tail[0];
    tail[0] = first == '.' ? '_' : '.';
    if (os_get_attributes(out) < 0) tail[0] = first;
}

int source_same_rc_file(const char* name, const char* other) {
    char* work = (char*)mem_alloc_report(2 * NAME_BUFFER_SIZE);
    if (!work) return FALSE;
    rc_found_name(name, work, NAME_BUFFER_SIZE);
    rc_found_name(other, work + NAME_BUFFER_SIZE, NAME_BUFFER_SIZE);
    int same = path_compare(work, work + NAME_BUFFER_SIZE, FALSE) == PATH_SAME;
    mem_free(work);
    return same;
}

void source_cannot_read(const char* name, int error) {
    char text[NAME_BUFFER_SIZE + 80];
    snprintf(text, sizeof text, "Cannot read from \"%s\"", name);
    os_add_reason(text, sizeof text, error);
    mp_error(text);
}

static void verbose_message(const char* fmt, const char* name) {
    if (p_verbose <= 0) return;
    char text[NAME_BUFFER_SIZE + 30];
    snprintf(text, sizeof text, fmt, name);
    mp_show(text);
}

int source_file(const char* name, int try_other_name, int is_kezrc) {
    if (source_state.source_depth >= SOURCE_DEPTH_MAX) {
        mp_error("Command files nested too deep");
        return FAIL;
    }
    char* expanded = (char*)mem_alloc_report(NAME_BUFFER_SIZE);
    if (!expanded) return FAIL;
    env_expand(name, expanded, NAME_BUFFER_SIZE);
    FILE* f = (FILE*)dos_fopen(expanded, "rb");
    if (!f && try_other_name) {
        char* tail = (char*)path_tail(expanded);
        if (is_rc_tail(tail)) {
            tail[0] = tail[0] == '.' ? '_' : '.';
            f = (FILE*)dos_fopen(expanded, "rb");
        }
    }
    if (!f) {
        verbose_message("could not source \"%s\"", name);
        mem_free(expanded);
        return FAIL;
    }
    verbose_message("sourcing \"%s\"", name);
    if (is_kezrc) opt_startup_file_found();
    SourceReader reader = {f, nullptr, (int16_t)(p_fileformats && *p_fileformats ? -1 : 1), FALSE};
    const char* saved_name = source_state.source_name;
    int32_t saved_line = source_state.source_line;
    source_state.source_name = expanded;
    source_state.source_line = 0;
    ++source_state.source_depth;
    ex_execute_lines(nullptr, source_next_line, &reader, EXEC_VERBOSE | EXEC_NOWAIT | EXEC_REPEAT);
    --source_state.source_depth;
    fclose(f);
    mem_free(reader.next_line);
    if (main_flags.interrupt_pending) mp_error("Interrupted");
    source_state.source_name = saved_name;
    source_state.source_line = saved_line;
    mem_free(expanded);
    verbose_message("finished sourcing \"%s\"", name);
    return OK;
}

// ---- Writing command files ----

FILE* rc_open_for_write(const char* name, int bang, const char* mode) {
    if (!bang && mode[0] != 'a' && dos_get_attributes(name) >= 0) {
        mp_error_str("\"%s\" exists (use ! to override)", name);
        return nullptr;
    }
    FILE* f = (FILE*)dos_fopen(name, mode);
    if (!f) {
        int error = os_last_error();
        char text[NAME_BUFFER_SIZE + 80];
        snprintf(text, sizeof text, "Cannot open \"%s\" for writing", name);
        os_add_reason(text, sizeof text, error);
        mp_error(text);
        return nullptr;
    }
    return f;
}

// ":mkexrc [file]" and ":mkkezrc [file]": the mappings, abbreviations and
// options as a command file.
void ex_mkexrc(ExCmdArgs* ea) {
    int is_kezrc = ea->name_start && !strncmp(ea->name_start, "mkk", 3);
    // The startup files are the dot names.
    const char* name = *ea->argument ? ea->argument : is_kezrc ? ".kezrc" : ".exrc";
    FILE* f = rc_open_for_write(name, ea->bang, "wb");
    if (!f) return;
    int ok = TRUE;
    if (is_kezrc) ok = fputs("version 5.0", f) >= 0 && rc_put_line_end(f) == OK;
    if (ok) ok = fputs(p_compatible ? "set compatible" : "set nocompatible", f) >= 0 && rc_put_line_end(f) == OK;
    if (ok) ok = map_write_commands(f) == OK && opt_write_all(f) == OK;
    if (fclose(f) != 0) ok = FALSE;
    if (!ok) mp_error("Error while writing");
}
