// The tag commands: the per-window tag stack, stepping through the matches
// of the last search, the selection list and ":tags".
#include <cstdio>
#include <cstring>

#include "buffers/buffer_list.h"
#include "core/ex_args.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "input/typeahead.h"
#include "modes/cursor_moves.h"
#include "os/os_services.h"
#include "search/tags.h"
#include "storage/line_store.h"
#include "util/memory.h"

#define MATCH_INDEX_MAX 32766
#define MATCH_LIMIT_ALL 32767

TagState tag_state;

static char** tag_matches;
static int tag_match_count;
static char* tag_match_name;
static int tag_match_limit;

static void free_match_list() {
    tag_free_matches(tag_match_count, tag_matches);
    tag_matches = nullptr;
    tag_match_count = 0;
}

static int in_ignore_case_category(const char* match) { return ((uint8_t)match[0] & 4) != 0; }

// The length of an entry: the category byte, the tags file and its NUL,
// the line.
static int entry_equal(const char* a, const char* b) {
    if (strcmp(a + 1, b + 1)) return FALSE;
    size_t n = strlen(a + 1) + 2;
    return a[0] == b[0] && !strcmp(a + n, b + n);
}

// Phase: the matches of the old list first, in their old order.
static void keep_old_order(char** list, int count) {
    int placed = 0;
    for (int o = 0; o < tag_match_count; ++o) {
        for (int i = placed; i < count; ++i) {
            if (entry_equal(tag_matches[o], list[i])) {
                char* e = list[i];
                memmove(list + placed + 1, list + placed, (size_t)(i - placed) * sizeof(char*));
                list[placed++] = e;
                break;
            }
        }
    }
}

// --- The selection list ------------------------------------------------------

static const char* const pri_text[8] = {"FSC", "F C", "F  ", "FS ", " SC", "  C", "   ", " S "};

static void list_goto_col(int col) {
    if (mp_state.col > col) mp_putc('\n');
    while (mp_state.col < col) mp_putc(' ');
}

static void list_wrapped_char(int c, int attr) {
    if (mp_state.col >= scr_grid.columns - 1) {
        mp_putc('\n');
        list_goto_col(15);
    }
    mp_putc_attr(c, attr);
}

// The extra fields other than the kind and an empty "file:".
static void list_extra_fields(TagFields* f) {
    if (!f->command_end) return;
    char* p = f->command_end + 3;
    while (*p) {
        if (*p == '\t') {
            ++p;
            continue;
        }
        char* end = strchr(p, '\t');
        if (!end) end = p + strlen(p);
        int is_empty_file = end - p == 5 && !strncmp(p, "file:", 5);
        int is_kind = (f->kind && (p == f->kind || p + 5 == f->kind));
        if (!is_empty_file && !is_kind) {
            int attr = hlg_attr('M');
            for (char* q = p; q < end; ++q) {
                if (*q == ':') attr = 0;
                list_wrapped_char((uint8_t)*q, attr);
            }
            if (*end == '\t') list_wrapped_char(' ', 0);
        }
        p = end;
    }
    if (mp_state.col > 15) {
        mp_putc('\n');
        list_goto_col(15);
    }
}

static void list_command(TagFields* f) {
    char* p = f->command;
    char* end = f->command_end ? f->command_end : p + strlen(p);
    int delim = 0;
    if (*p == '/' || *p == '?') {
        delim = *p++;
        if (*p == '^') ++p;
    }
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (delim) {
        if (end - p >= 2 && end[-2] == '$' && end[-1] == delim) end -= 2;
        else if (end > p && end[-1] == delim) end -= 1;
    }
    for (; p < end; ++p) {
        int c = (uint8_t)*p;
        if (c == '\\' && delim && p[1] == delim) continue;
        list_wrapped_char(c == '\t' ? ' ' : c, 0);
    }
}

static void show_selection_list(int current_index, int is_new) {
    TagFields f;
    tag_parse_match(tag_matches[0], &f);
    int width = (int)(f.name_end - f.name) + 2;
    if (width < 18) width = 18;
    int file_col = width > scr_grid.columns - 25 ? 24 : 13 + width;
    int name_break = width > scr_grid.columns - 25;
    mp_putc('\n');
    mp_puts_attr("  # pri kind tag", hlg_attr('t'));
    mp_clear_to_end();
    list_goto_col(file_col);
    mp_puts_attr("file\n", hlg_attr('t'));
    for (int i = 0; i < tag_match_count && !main_flags.interrupt_pending; ++i) {
        tag_parse_match(tag_matches[i], &f);
        char head[32];
        snprintf(head, sizeof head, "%c%2d %s ", (i == current_index && !is_new) ? '>' : ' ', i + 1,
                 pri_text[(uint8_t)tag_matches[i][0] % 8]);
        mp_puts(head);
        if (f.kind)
            for (char* k = f.kind; k < f.kind_end; ++k) mp_putc((uint8_t)*k);
        list_goto_col(13);
        char* name = text_save_n(f.name, (int32_t)(f.name_end - f.name));
        if (name) mp_puts_attr(name, hlg_attr('t'));
        mem_free(name);
        mp_putc(' ');
        if (name_break) mp_putc('\n');
        list_goto_col(file_col);
        char* file_part = text_save_n(f.file, (int32_t)(f.file_end - f.file));
        char* file = file_part ? tag_file_name(file_part, f.tags_file, FALSE) : nullptr;
        if (file) mp_puts_attr(file, hlg_attr('d'));
        mem_free(file);
        mem_free(file_part);
        mp_putc('\n');
        list_goto_col(15);
        list_extra_fields(&f);
        list_command(&f);
        mp_putc('\n');
    }
    main_flags.interrupt_pending = FALSE;
}

// --- The stack -------------------------------------------------------------------

static void free_entry(TagStackEntry* e) {
    mem_free(e->tag_name);
    e->tag_name = nullptr;
}

// Phase: a new name pushed on the stack. The new index, or -1.
static int push_new_name(Window* w, const char* name) {
    for (int i = w->tag_stack_index; i < w->tag_stack_len; ++i) free_entry(&w->tag_stack[i]);
    int index = w->tag_stack_index;
    int len = index + 1;
    if (len > TAG_STACK_SIZE) {
        free_entry(&w->tag_stack[0]);
        memmove(w->tag_stack, w->tag_stack + 1, (TAG_STACK_SIZE - 1) * sizeof(TagStackEntry));
        w->tag_stack[TAG_STACK_SIZE - 1].tag_name = nullptr;
        --len;
        --index;
    }
    w->tag_stack_len = (int16_t)len;
    TagStackEntry* e = &w->tag_stack[index];
    e->tag_name = text_save(name);
    if (!e->tag_name) {
        w->tag_stack_len = (int16_t)(len - 1);
        return -1;
    }
    e->match_index = 0;
    return index;
}

// Phase: back to an older entry (":pop", CTRL-T).
static void pop_entries(Window* w, int count, int force) {
    int index = w->tag_stack_index - count;
    if (index < 0) {
        mp_error("at bottom of tag stack");
        if (w->tag_stack_index == 0) return;
        index = 0;
    } else if (index >= w->tag_stack_len) {
        mp_error("at top of tag stack");
        return;
    }
    TagStackEntry* e = &w->tag_stack[index];
    int old_index = w->tag_stack_index;
    w->tag_stack_index = (int16_t)index;
    Pos pos = e->pos;
    if (e->buffer_number == cur_buffer->number) {
        cur_window->cursor.lnum = pos.lnum;
    } else if (bl_get_file(e->buffer_number, pos.lnum, GF_SET_MARK, force) == FAIL) {
        w->tag_stack_index = (int16_t)old_index;
        return;
    }
    ln_clamp_cursor_line();
    cur_window->cursor.col = pos.col;
    cur_window->set_wanted_col = TRUE;
    ln_clamp_cursor_col();
    free_match_list();
}

// --- The commands -----------------------------------------------------------------

// Phase: the search for the name when the matches held do not serve.
static void search_again(const char* name, int kind, int* wanted, int verbose, int is_new_name, int is_help) {
    int another = !tag_match_name || strcmp(tag_match_name, name) != 0;
    if (another) {
        mem_free(tag_match_name);
        tag_match_name = text_save(name);
    }
    if (kind == TK_SELECT || kind == TK_JUMP) *wanted = MATCH_INDEX_MAX;
    tag_match_limit = *wanted + 1;
    int flags = 0;
    const char* pattern = name;
    if (name[0] == '/' && !is_help) {
        flags |= TF_REGEXP;
        ++pattern;
    } else {
        flags |= TF_EXACT_CASE;
    }
    if (is_help) flags |= TF_HELP;
    if (verbose) flags |= TF_VERBOSE;
    int count = 0;
    char** list = nullptr;
    if (tag_find(flags, tag_match_limit, pattern, &count, &list) == OK && count < tag_match_limit)
        tag_match_limit = MATCH_LIMIT_ALL;
    if (!another && !is_new_name) keep_old_order(list, count);
    free_match_list();
    tag_matches = list;
    tag_match_count = count;
}

// What one tag command works with, from phase to phase.
struct TagRun {
    int kind;          // TK_ value; a help tag runs as TK_TAG
    int count;         // the command's count
    int force;         // "!": the buffer may be abandoned
    int verbose;       // "tag not found" is given
    int is_help;       // a help tag
    const char* name;  // the name typed, "" for none
    Window* w;         // the window whose tag stack is used
    int use_stack;     // the tag stack takes part
    int index;         // the stack entry used
    int is_new_name;   // the name is looked up anew
    int wanted;        // the match to jump to
    int prev_count;    // the matches held before the command
    Pos old_pos;       // the entry's position before the command, for a
    int old_buffer;    // choice that is cancelled, and its buffer
};

// Phase: the stack. Takes the entry of a new name, or the one a count or a
// direction picks, and the match wanted; FAIL when the command ends here.
static int choose_stack_entry(TagRun* t) {
    Window* w = t->w;
    int store_position = FALSE;
    if (*t->name && (t->kind == TK_TAG || t->kind == TK_SELECT || t->kind == TK_JUMP)) {
        t->index = push_new_name(w, t->name);
        if (t->index < 0) return FAIL;
        t->is_new_name = store_position = TRUE;
    } else if (w->tag_stack_len == 0) {
        mp_error("tag stack empty");
        return FAIL;
    } else if (t->kind == TK_POP) {
        pop_entries(w, t->count, t->force);
        return FAIL;
    } else if (t->kind == TK_TAG) {
        t->index = w->tag_stack_index + t->count - 1;
        if (t->index >= w->tag_stack_len) {
            t->index = w->tag_stack_len - 1;
            mp_error("at top of tag stack");
        } else if (t->index < 0) {
            mp_error("at bottom of tag stack");
            w->tag_stack_index = 0;
            return FAIL;
        } else {
            store_position = TRUE;
        }
        t->wanted = w->tag_stack[t->index].match_index;
        t->is_new_name = TRUE;
    } else {
        t->index = w->tag_stack_index - 1;
        if (t->index < 0) t->index = 0;
        int mi = w->tag_stack[t->index].match_index;
        if (t->kind == TK_NEXT) mi += t->count;
        else if (t->kind == TK_PREV) mi -= t->count;
        else if (t->kind == TK_FIRST) mi = t->count - 1;
        else mi = MATCH_INDEX_MAX;
        if (mi < 0) mi = 0;
        if (mi > MATCH_INDEX_MAX) mi = MATCH_INDEX_MAX;
        t->wanted = mi;
    }
    TagStackEntry* e = &w->tag_stack[t->index];
    t->old_pos = e->pos;
    t->old_buffer = e->buffer_number;
    if (store_position) {
        e->pos = cur_window->cursor;
        e->buffer_number = cur_buffer->number;
    }
    w->tag_stack_index = (int16_t)t->index;
    if (t->kind != TK_SELECT && t->kind != TK_JUMP) e->match_index = (int16_t)t->wanted;
    return OK;
}

// Phase: the list of matches, searched again when the one held is of
// another name or too short. FAIL without memory.
static int find_matches(TagRun* t) {
    const char* jump_name = t->use_stack ? t->w->tag_stack[t->index].tag_name : t->name;
    int another = !tag_match_name || strcmp(tag_match_name, jump_name) != 0;
    if (t->is_new_name || another || (t->wanted >= tag_match_count && tag_match_limit != MATCH_LIMIT_ALL)) {
        char* copy = text_save(jump_name);
        if (!copy) return FAIL;
        search_again(copy, t->kind, &t->wanted, t->verbose, t->is_new_name, t->is_help);
        mem_free(copy);
    }
    return OK;
}

// Phase: ":tselect", and ":tjump" with more than one match: the user picks
// the match. FALSE when the choice was cancelled (the stack entry is as it
// was).
static int ask_for_match(TagRun* t) {
    Window* w = t->w;
    int current = t->use_stack ? w->tag_stack[t->index].match_index : 0;
    show_selection_list(current, t->is_new_name);
    mp_puts("Enter nr of choice (<CR> to abort): ");
    int32_t answer = key_get_number(TRUE);
    mp_state.need_hit_return = FALSE;
    if (answer <= 0 || answer > tag_match_count || main_flags.interrupt_pending) {
        main_flags.interrupt_pending = FALSE;
        if (t->use_stack) {
            w->tag_stack[t->index].pos = t->old_pos;
            w->tag_stack[t->index].buffer_number = (int16_t)t->old_buffer;
            ++w->tag_stack_index;
        }
        scr_request_redraw(REDRAW_ALL_LINES);
        return FALSE;
    }
    t->wanted = answer - 1;
    scr_request_redraw(REDRAW_ALL_LINES);
    return TRUE;
}

// Phase: "tag N of M" (and the warning for a match of another case), shown
// now, or kept in `warning` for after the jump when it would only repeat.
static void announce_match(const TagRun* t, const char* match, char* warning, int* warning_attr) {
    if (t->kind == TK_SELECT || t->kind == TK_JUMP ||
        (tag_match_count <= 1 && !in_ignore_case_category(match)))
        return;
    char text[100];
    int ic = in_ignore_case_category(match);
    snprintf(text, sizeof text, "tag %d of %d%s%s", t->wanted + 1, tag_match_count,
             tag_match_limit != MATCH_LIMIT_ALL ? " or more" : "",
             ic ? "  Using tag with different case!" : "");
    if ((tag_match_count > t->prev_count || t->is_new_name) && tag_match_count > 1) {
        mp_show_attr(text, ic ? hlg_attr('w') : 0);
        mp_state.append_messages = TRUE;
    } else {
        // Kept for the redraw after the jump, over the file message.
        strcpy(warning, text);
        *warning_attr = ic ? hlg_attr('w') : 0;
    }
}

// Phase: the jump, with the kept warning over the file message and a
// moment to read a warning of another case. The jump's result.
static int jump_to_match(const TagRun* t, char* match, const char* warning, int warning_attr) {
    // The jump runs the tag's command, which may search tags again and
    // free the list: what is needed of the match is taken first.
    int match_ignored_case = in_ignore_case_category(match);
    int r = tag_jump(match, t->force);
    if (warning[0] && r != TAG_NO_FILE) {
        // It takes the file message's place, also when the messages of the
        // command line scroll.
        int16_t saved_append = mp_state.append_messages;
        mp_state.append_messages = FALSE;
        mp_show_warning(warning, warning_attr);
        mp_state.append_messages = saved_append;
    }
    if (r != TAG_NO_FILE && match_ignored_case && t->kind != TK_SELECT && t->kind != TK_JUMP &&
        !mp_state.scrolled_lines) {
        // A match of another case: a moment to read the warning.
        tc_flush();
        os_delay(1000L);
    }
    return r;
}

// Phase: the file of the match does not exist. TRUE when the next match
// (the one before, for ":tprevious") is tried instead.
static int try_next_match(TagRun* t) {
    int retry = (t->kind == TK_PREV && t->wanted > 0) ||
                ((t->kind == TK_TAG || t->kind == TK_NEXT || t->kind == TK_FIRST) &&
                 (tag_match_limit != MATCH_LIMIT_ALL || t->wanted < tag_match_count - 1));
    if (!retry) return FALSE;
    if (t->use_stack) --t->w->tag_stack_index;
    if (t->kind == TK_PREV) {
        --t->wanted;
    } else {
        t->kind = TK_NEXT;
        ++t->wanted;
    }
    t->is_new_name = FALSE;
    return TRUE;
}

// The matches are found and one is jumped to, again only while files of
// matches are missing. The result of the jump, or FAIL.
static int jump_to_matches(TagRun* t) {
    int failed_index = -1;
    char warning[100] = "";
    int warning_attr = 0;
    for (;;) {
        if (find_matches(t) == FAIL) return FAIL;
        if (tag_match_count == 0) {
            if (t->verbose) mp_error("tag not found");
            tag_state.preview_height = 0;
            return FAIL;
        }
        if ((t->kind == TK_SELECT || (t->kind == TK_JUMP && tag_match_count > 1)) && !ask_for_match(t))
            return FAIL;
        if (t->wanted >= tag_match_count) t->wanted = tag_match_count - 1;
        if (t->use_stack) {
            t->w->tag_stack[t->index].match_index = (int16_t)t->wanted;
            t->w->tag_stack_index = (int16_t)(t->index + 1);
        }
        if (tag_state.missing_file && t->wanted != failed_index)
            mp_show_fmt("File \"%s\" does not exist", tag_state.missing_file);
        char* match = tag_matches[t->wanted];
        announce_match(t, match, warning, &warning_attr);
        int r = jump_to_match(t, match, warning, warning_attr);
        warning[0] = 0;
        if (r != TAG_NO_FILE) return r;
        failed_index = t->wanted;
        if (!try_next_match(t)) {
            mp_error_str("File \"%s\" does not exist", tag_state.missing_file);
            return FAIL;
        }
    }
}

int tag_do(int kind, int count, int force, int verbose, const char* name) {
    if (tag_state.command_depth >= TAG_NESTING_MAX) {
        // A tag whose command jumps to itself would never end.
        mp_error("Command not allowed from exrc/kezrc in current dir or tag search");
        return FAIL;
    }
    TagRun t = {};
    t.is_help = kind == TK_HELP;
    t.kind = t.is_help ? TK_TAG : kind;
    t.count = count;
    t.force = force;
    t.verbose = verbose;
    t.prev_count = tag_match_count;
    mem_free(tag_state.missing_file);
    tag_state.missing_file = nullptr;
    t.w = cur_window;
    t.use_stack = !(!p_tagstack && name && *name);
    t.name = name ? name : "";
    int result = FAIL;
    if (!t.use_stack || choose_stack_entry(&t) == OK) result = jump_to_matches(&t);
    Window* w = t.w;
    if (t.use_stack && w == cur_window && w->tag_stack_index > w->tag_stack_len)
        w->tag_stack_index = w->tag_stack_len;
    tag_state.pending_split = 0;
    // ":ppop" asked for the preview window, which a pop never uses.
    if (t.kind == TK_POP) tag_state.preview_height = 0;
    return result;
}

void tag_reset() {
    free_match_list();
    mem_free(tag_match_name);
    tag_match_name = nullptr;
    tag_match_limit = 0;
    mem_free(tag_state.missing_file);
    tag_state = TagState{};
}

// --- :tags ---------------------------------------------------------------------------

void tag_list_stack() {
    Window* w = cur_window;
    mp_puts_heading("\n  # TO tag         FROM line  in file/text");
    for (int i = 0; i < w->tag_stack_len; ++i) {
        TagStackEntry* e = &w->tag_stack[i];
        if (!e->tag_name) continue;
        const char* file_name = nullptr;
        LineNr lnum;
        if (e->buffer_number != cur_buffer->number &&
            bl_name_and_line(e->buffer_number, &file_name, &lnum) == FAIL)
            continue;
        char head[64];
        mp_putc('\n');
        snprintf(head, sizeof head, "%c%2d %2d ", i == w->tag_stack_index ? '>' : ' ', i + 1,
                 e->match_index + 1);
        mp_puts(head);
        char namebuf[600];
        snprintf(namebuf, sizeof namebuf, "%-15s %5ld  ", e->tag_name, (long)e->pos.lnum);
        mp_puts(namebuf);
        if (e->buffer_number == cur_buffer->number) {
            LineNr n = e->pos.lnum;
            if (n >= 1 && n <= cur_buffer->store.line_count) {
                const char* text = ml_get(cur_buffer, n, FALSE);
                while (*text == ' ' || *text == '\t') ++text;
                int room = scr_grid.columns - 30;
                if (room < 0) room = 0;
                char* cut = text_save_n(text, (int32_t)strnlen(text, (size_t)room));
                if (cut) mp_puts_attr(cut, hlg_attr('d'));
                mem_free(cut);
            }
        } else if (file_name) {
            mp_puts(file_name);
        }
        tc_flush();
    }
    if (w->tag_stack_index == w->tag_stack_len) mp_puts("\n>");
}

// --- The Ex commands ------------------------------------------------------------------

static int command_count(ExCmdArgs* ea) { return ea->address_count ? (int)ea->last_line : 1; }

// The "s" and "p" forms by the first letter of the command name.
static void set_split_forms(ExCmdArgs* ea, int split_with_preview) {
    const char* name = ea->command_name;
    char c = strcmp(name, "pop") ? name[0] : 0;
    if (c == 's') tag_state.pending_split = -1;
    if (c == 'p') {
        tag_state.preview_height = p_previewheight;
        if (split_with_preview) tag_state.pending_split = -1;
    }
}

void ex_tag(ExCmdArgs* ea) {
    set_split_forms(ea, TRUE);
    tag_do(TK_TAG, *ea->argument ? 1 : command_count(ea), ea->bang, TRUE, ea->argument);
}

void ex_tselect(ExCmdArgs* ea) {
    set_split_forms(ea, TRUE);
    tag_do(TK_SELECT, 0, ea->bang, TRUE, ea->argument);
}

void ex_tjump(ExCmdArgs* ea) {
    set_split_forms(ea, TRUE);
    tag_do(TK_JUMP, 0, ea->bang, TRUE, ea->argument);
}

// ":pop", ":tnext", ":tNext", ":tprevious", ":trewind", ":tlast" and their
// preview forms, told apart by the name.
void ex_tag_step(ExCmdArgs* ea) {
    const char* n = ea->command_name;
    set_split_forms(ea, FALSE);
    if (n[0] == 'p' && n[1] == 't') ++n;   // ":ptnext" and the like
    int kind;
    if (!strcmp(n, "pop") || !strcmp(n, "ppop")) kind = TK_POP;
    else if (!strcmp(n, "tnext")) kind = TK_NEXT;
    else if (!strcmp(n, "tNext") || !strcmp(n, "tprevious")) kind = TK_PREV;
    else if (!strcmp(n, "trewind")) kind = TK_FIRST;
    else kind = TK_LAST;
    tag_do(kind, command_count(ea), ea->bang, TRUE, "");
}

void ex_tags(ExCmdArgs* ea) {
    (void)ea;
    tag_list_stack();
}
