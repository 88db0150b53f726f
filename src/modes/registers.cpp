// The stored registers: choosing one by name, storing whole texts into
// them, the read-only registers, and handing a register to Insert mode and
// the command line as typed text.
//
// Invariants: a register is empty exactly when `lines` is null (op_lines is
// then 0); every entry is an allocation of the editor's allocator that the
// register owns. reg_state.current and reg_state.previous point into `registers` (or
// are null before the first selection); a register is only ever emptied in
// place, so the pointers stay valid for the whole run.
#include "modes/registers.h"

#include <cstring>

#include "buffers/editing_above.h"
#include "core/records.h"
#include "display/gui_link.h"
#include "display/message.h"
#include "input/typeahead.h"
#include "modes/insert.h"
#include "modes/register_clip.h"
#include "modes/registers_private.h"
#include "search/search.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/memory.h"

RegisterState reg_state;


#define CTRL_A 0x01
#define CTRL_V 0x16
#define CTRL_W 0x17

static int is_lower(int c) { return c >= 'a' && c <= 'z'; }
static int is_upper(int c) { return c >= 'A' && c <= 'Z'; }
static int is_digit_char(int c) { return c >= '0' && c <= '9'; }

int reg_valid(int name, int writing) {
    if (name <= 0 || name > '~') return FALSE;
    if (is_lower(name) || is_upper(name) || is_digit_char(name)) return TRUE;
    if (!writing && strchr("/.%#:", name)) return TRUE;
    return name == '"' || name == '*' || name == '-' || name == '_';
}

int reg_clipboard_usable() { return clip_state.clip_usable; }

void reg_select(int name, int writing) {
    reg_state.append = FALSE;
    if (((name == 0 && !writing) || name == '"') && reg_state.previous) {
        reg_state.current = reg_state.previous;
        return;
    }
    int i = 0;
    if (is_digit_char(name)) {
        i = name - '0';
    } else if (is_lower(name)) {
        i = name - 'a' + 10;
    } else if (is_upper(name)) {
        i = name - 'A' + 10;
        reg_state.append = TRUE;
    } else if (name == '-') {
        i = REG_SMALL_DELETE;
    } else if (name == '*' && reg_clipboard_usable()) {
        i = REG_CLIPBOARD;
    }
    reg_state.current = &reg_state.registers[i];
    if (writing) reg_state.previous = reg_state.current;
}

int reg_is_linewise(int name) {
    if (name != 0 && !reg_valid(name, FALSE)) return FALSE;
    if (name == '_') return FALSE;
    reg_select(name, FALSE);
    return reg_state.current->type == MOTION_LINE;
}

void reg_free_lines(YankRegister* r) {
    if (!r || !r->lines) return;
    for (int32_t i = 0; i < r->op_lines; ++i) mem_free(r->lines[i]);
    mem_free(r->lines);
    r->lines = nullptr;
    r->op_lines = 0;
}

void reg_free_current() { reg_free_lines(reg_state.current); }

void reg_clear_all() {
    for (YankRegister& r : reg_state.registers) reg_free_lines(&r);
    reg_state = RegisterState{};   // an empty register is characterwise
    input_state.last_executed_register = 0;
}

int reg_lines_for_execute(int name, char*** lines, int32_t* count, int* linewise) {
    reg_select(name, FALSE);
    YankRegister* r = reg_state.current;
    if (r == nullptr || r->lines == nullptr) return FAIL;
    *lines = r->lines;
    *count = r->op_lines;
    *linewise = r->type == MOTION_LINE;
    return OK;
}

int reg_store_text(int name, char* text) {
    if (name != 0 && !reg_valid(name, TRUE)) {
        mem_free(text);
        return FAIL;
    }
    if (name == '_') {
        mem_free(text);
        return OK;
    }
    reg_select(name, TRUE);
    YankRegister* r = reg_state.current;
    if (reg_state.append && r->lines && r->op_lines > 0) {
        char** last = &r->lines[r->op_lines - 1];
        size_t a = strlen(*last), b = strlen(text);
        char* joined = (char*)mem_alloc((int32_t)(a + b + 1), TRUE);
        if (!joined) {
            mem_free(text);
            return FAIL;
        }
        memcpy(joined, *last, a);
        memcpy(joined + a, text, b + 1);
        mem_free(text);
        mem_free(*last);
        *last = joined;
        return OK;
    }
    reg_free_current();
    char** lines = (char**)mem_alloc((int32_t)sizeof(char*), TRUE);
    if (!lines) {
        mem_free(text);
        return FAIL;
    }
    lines[0] = text;
    r->lines = lines;
    r->op_lines = 1;
    r->type = MOTION_CHAR;
    return OK;
}

// ---------------------------------------------------------------------------
// Read-only registers

// The word under the cursor: the identifier (keyword characters) when
// `ident` and there is one, else the run of non-blanks. Null when the
// cursor stands on nothing of either.
static char* word_under_cursor(int ident) {
    if (!cur_window || !cur_buffer) return nullptr;
    const char* line = ml_get_curline();
    int len = (int)strlen(line);
    int col = cur_window->cursor.col;
    if (col >= len) return nullptr;
    auto nonblank = [](int c) { return c != ' ' && c != '\t' && c != 0; };
    if (ident) {
        // The first keyword character at or after the cursor.
        int i = col;
        while (i < len && !is_keyword_char((uint8_t)line[i])) ++i;
        if (i < len) {
            int start = i;
            while (start > 0 && i == col && is_keyword_char((uint8_t)line[start - 1])) --start;
            int end = i;
            while (end < len && is_keyword_char((uint8_t)line[end])) ++end;
            return text_save_n(line + start, end - start);
        }
    }
    int i = col;
    while (i < len && !nonblank((uint8_t)line[i])) ++i;
    if (i >= len) return nullptr;
    int start = i;
    while (start > 0 && i == col && nonblank((uint8_t)line[start - 1])) --start;
    int end = i;
    while (end < len && nonblank((uint8_t)line[end])) ++end;
    return text_save_n(line + start, end - start);
}

static const char* alternate_name() {
    if (!cur_window || cur_window->alt_number == 0) return nullptr;
    for (Buffer* b = first_buffer; b; b = b->next)
        if (b->number == cur_window->alt_number) return b->name;
    return nullptr;
}

int reg_special(int name, char** text_out, int* allocated_out, int with_messages) {
    *text_out = nullptr;
    *allocated_out = FALSE;
    const char* missing;   // the error where there is no text
    switch (name) {
    case '%':
        *text_out = cur_buffer ? cur_buffer->name : nullptr;
        missing = "No file name";
        break;
    case '#':
        *text_out = (char*)alternate_name();
        missing = "No alternate file";
        break;
    case ':':
        *text_out = (char*)editing_above.last_command_line();
        missing = "No previous command line";
        break;
    case '/':
        *text_out = search_state.last_patterns[0].pattern;
        missing = "No previous regular expression";
        break;
    case '.':
        *text_out = insm_last_inserted_copy();
        *allocated_out = TRUE;
        missing = "No inserted text yet";
        break;
    case CTRL_W:
    case CTRL_A:
        *text_out = word_under_cursor(name == CTRL_W);
        *allocated_out = TRUE;
        missing = name == CTRL_W ? "No identifier under cursor" : "No string under cursor";
        break;
    case '_':
        *text_out = (char*)"";
        return TRUE;
    default:
        return FALSE;
    }
    if (!*text_out && with_messages) mp_error(missing);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Registers as typed text

// Stuffs text as it is, or with every control byte but TAB and every byte
// above 126 led by CTRL-V so that Insert mode takes it literally.
static void stuff_text(const char* text, int literally) {
    if (!literally) {
        stuff_string(text);
        return;
    }
    reg_stuff_escaped(text, literally == REG_EXACTLY);
}

void reg_stuff_escaped(const char* text, int escape_tab) {
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        uint8_t c = (uint8_t)*p;
        if ((c < ' ' && (c != '\t' || escape_tab)) || c > '~') {
            if (p > run) chain_append_len(&input_state.stuff_chain, run, (int)(p - run));
            // As keys: the byte 0x80 (a byte of many UTF-8 characters)
            // is written as the key-code lead's escaped form.
            stuff_key(CTRL_V);
            stuff_key(c);
            run = p + 1;
        }
    }
    if (*run) stuff_string(run);
}

// "*" gets the system clipboard's text when there is a clipboard; the
// register then used for reading name.
static int clipboard_name(int name) {
    if (name == '*') {
        if (reg_clipboard_usable()) reg_clip_fetch();
        else name = 0;
    }
    return name;
}

int reg_insert(int name, int literally) {
    break_check();
    if (main_flags.interrupt_pending) return FAIL;
    if (name != 0 && !reg_valid(name, FALSE)) return FAIL;
    name = clipboard_name(name);
    if (name == '.') {
        char* text = insm_last_inserted_copy();
        if (!text) return FAIL;
        stuff_text(text, literally);
        mem_free(text);
        return OK;
    }
    char* text;
    int allocated;
    if (reg_special(name, &text, &allocated, FALSE)) {
        if (!text) return FAIL;
        stuff_text(text, literally);
        if (allocated) mem_free(text);
        return OK;
    }
    reg_select(name, FALSE);
    YankRegister* r = reg_state.current;
    if (!r->lines) return FAIL;
    for (int32_t i = 0; i < r->op_lines; ++i) {
        stuff_text(r->lines[i], literally);
        if (r->type == MOTION_LINE || i < r->op_lines - 1) stuff_string("\n");
    }
    return OK;
}

void (*reg_cmdline_put)(const char* text) = nullptr;

int reg_paste_cmdline(int name) {
    int extra = name == 0x06 || name == 0x10 || name == CTRL_W || name == CTRL_A;   // CTRL-F, CTRL-P
    if (!extra && name != 0 && !reg_valid(name, FALSE)) return FAIL;
    if (!reg_cmdline_put) return FAIL;
    name = clipboard_name(name);
    char* text;
    int allocated;
    if (reg_special(name, &text, &allocated, FALSE)) {
        if (!text) return FAIL;
        reg_cmdline_put(text);
        if (allocated) mem_free(text);
        return OK;
    }
    if (extra) {
        // CTRL-F and CTRL-P: the file name under the cursor; without a
        // file-name search the non-blank word stands in.
        char* word = word_under_cursor(FALSE);
        if (!word) return FAIL;
        reg_cmdline_put(word);
        mem_free(word);
        return OK;
    }
    reg_select(name, FALSE);
    YankRegister* r = reg_state.current;
    if (!r->lines) return FAIL;
    for (int32_t i = 0; i < r->op_lines; ++i) {
        reg_cmdline_put(r->lines[i]);
        if (r->type == MOTION_LINE || i < r->op_lines - 1) reg_cmdline_put("\r");
    }
    return OK;
}
