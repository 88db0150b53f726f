// The stored registers: selecting one by name and storing a recorded text.
#include "modes/registers.h"

#include <cstring>

#include "util/memory.h"

YankRegister registers[REG_COUNT];
YankRegister* reg_current;
YankRegister* reg_previous;
int16_t reg_append;
int16_t reg_last_executed;

static int is_lower(int c) { return c >= 'a' && c <= 'z'; }
static int is_upper(int c) { return c >= 'A' && c <= 'Z'; }
static int is_digit_char(int c) { return c >= '0' && c <= '9'; }

int reg_valid(int name, int writing) {
    if (name <= 0 || name > '~') return FALSE;
    if (is_lower(name) || is_upper(name) || is_digit_char(name)) return TRUE;
    if (!writing && strchr("/.%#:", name)) return TRUE;
    return name == '"' || name == '*' || name == '-' || name == '_';
}

void reg_select(int name, int writing) {
    reg_append = FALSE;
    if (((name == 0 && !writing) || name == '"') && reg_previous) {
        reg_current = reg_previous;
        return;
    }
    int i = 0;
    if (is_digit_char(name)) {
        i = name - '0';
    } else if (is_lower(name)) {
        i = name - 'a' + 10;
    } else if (is_upper(name)) {
        i = name - 'A' + 10;
        reg_append = TRUE;
    } else if (name == '-') {
        i = REG_SMALL_DELETE;
    }
    // ("*" is register 0 while there is no system clipboard to exchange
    // text with.)
    reg_current = &registers[i];
    if (writing) reg_previous = reg_current;
}

int reg_is_linewise(int name) {
    if (name != 0 && !reg_valid(name, FALSE)) return FALSE;
    if (name == '_') return FALSE;
    reg_select(name, FALSE);
    return reg_current->type == MOTION_LINE;
}

void reg_free_current() {
    YankRegister* r = reg_current;
    if (!r || !r->lines) return;
    for (int32_t i = 0; i < r->op_lines; ++i) mem_free(r->lines[i]);
    mem_free(r->lines);
    r->lines = nullptr;
    r->op_lines = 0;
}

void reg_clear_all() {
    for (int i = 0; i < REG_COUNT; ++i) {
        reg_current = &registers[i];
        reg_free_current();
    }
    reg_current = nullptr;
    reg_previous = nullptr;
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
    YankRegister* r = reg_current;
    if (reg_append && r->lines && r->op_lines > 0) {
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
