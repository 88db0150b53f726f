// The four command-line histories: rings of 'history' entries, the newest
// at hist_state.newest, resized lazily when a command line starts; and the
// ":history" listing.
#include "excmds/history.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/option_vars.h"
#include "display/highlight.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "input/typeahead.h"
#include "util/memory.h"

HistoryState hist_state;

// The typed-key counter when the last search pattern of a mapping was
// added (-1: none), so the searches of one mapping leave one entry.
static int32_t search_key_count = -1;

static const char* const history_names[HISTORY_TYPES] = {"cmd", "search", "expr", "input"};

int hist_kind_for_key(int c) {
    if (c == ':') return HISTORY_CMD;
    if (c == '=') return HISTORY_EXPR;
    if (c == '@') return HISTORY_INPUT;
    return HISTORY_SEARCH;
}

void hist_clear_all() {
    for (HistoryItem* list : hist_state.lists) {
        if (list)
            for (int i = 0; i < hist_state.size; ++i) mem_free(list[i].text);
        mem_free(list);
    }
    hist_state = HistoryState{};
    search_key_count = -1;
}

// One list copied into a new array of new_len entries; the old array's
// entries that do not fit are freed.
static void resize_list(int t, HistoryItem* fresh, int new_len) {
    HistoryItem* old = hist_state.lists[t];
    int newest = hist_state.newest[t];
    if (newest < 0 || !old) {
        hist_state.newest[t] = -1;
    } else if (new_len > hist_state.size) {
        // Growing: entries up to the newest keep their index; the older
        // ones move to the end.
        for (int i = 0; i <= newest; ++i) fresh[i] = old[i];
        int older = hist_state.size - newest - 1;
        for (int i = 0; i < older; ++i) fresh[new_len - older + i] = old[newest + 1 + i];
    } else {
        // Shrinking: the newest entries, newest at the last index.
        int from = newest;
        for (int i = new_len - 1; i >= 0; --i) {
            fresh[i] = old[from];
            old[from].text = nullptr;
            from = from == 0 ? hist_state.size - 1 : from - 1;
        }
        for (int i = 0; i < hist_state.size; ++i) mem_free(old[i].text);
        hist_state.newest[t] = (int16_t)(new_len - 1);
        // A shrunk list without entries at the front stays consistent:
        // the empty slots have no text.
    }
    mem_free(old);
    hist_state.lists[t] = fresh;
}

void hist_resize() {
    int new_len = p_history < 0 ? 0 : p_history > 10000 ? 10000 : (int)p_history;
    if (new_len == hist_state.size) return;
    for (int t = 0; t < HISTORY_TYPES; ++t) {
        HistoryItem* fresh = nullptr;
        if (new_len > 0) {
            fresh = (HistoryItem*)mem_alloc_clear((int32_t)(new_len * sizeof(HistoryItem)));
            if (!fresh) {
                if (t == 0) return;   // keep the old length
                // Some lists were resized, the others not: all become empty.
                for (int k = 0; k < t; ++k) {
                    for (int i = 0; i < new_len; ++i) mem_free(hist_state.lists[k][i].text);
                    mem_free(hist_state.lists[k]);
                    hist_state.lists[k] = nullptr;
                    hist_state.newest[k] = -1;
                }
                for (int k = t; k < HISTORY_TYPES; ++k) {
                    if (hist_state.lists[k])
                        for (int i = 0; i < hist_state.size; ++i) mem_free(hist_state.lists[k][i].text);
                    mem_free(hist_state.lists[k]);
                    hist_state.lists[k] = nullptr;
                    hist_state.newest[k] = -1;
                }
                hist_state.size = 0;
                return;
            }
        }
        if (new_len == 0) {
            if (hist_state.lists[t])
                for (int i = 0; i < hist_state.size; ++i) mem_free(hist_state.lists[t][i].text);
            mem_free(hist_state.lists[t]);
            hist_state.lists[t] = nullptr;
            hist_state.newest[t] = -1;
            continue;
        }
        resize_list(t, fresh, new_len);
    }
    hist_state.size = (int16_t)new_len;
}

// Index of the entry with exactly text, or -1.
static int find_entry(int t, const char* text) {
    int i = hist_state.newest[t];
    if (i < 0) return -1;
    for (int n = 0; n < hist_state.size; ++n) {
        if (hist_state.lists[t][i].text == nullptr) return -1;
        if (strcmp(hist_state.lists[t][i].text, text) == 0) return i;
        i = i == 0 ? hist_state.size - 1 : i - 1;
        if (i == hist_state.newest[t]) break;
    }
    return -1;
}

void hist_add(int type, const char* text, int from_mapping) {
    if (hist_state.size == 0 || !hist_state.lists[type] || !text) return;
    HistoryItem* list = hist_state.lists[type];
    if (type == HISTORY_SEARCH && from_mapping) {
        if (search_key_count == input_state.typed_key_count && hist_state.newest[type] >= 0) {
            // The previous pattern came from the same mapping: drop it.
            int n = hist_state.newest[type];
            mem_free(list[n].text);
            list[n].text = nullptr;
            --hist_state.counter[type];
            hist_state.newest[type] = (int16_t)(n == 0 ? hist_state.size - 1 : n - 1);
            if (list[hist_state.newest[type]].text == nullptr) hist_state.newest[type] = -1;
        }
        search_key_count = -1;
    }
    int found = find_entry(type, text);
    if (found >= 0) {
        // Move the entry to the newest position, the newer ones back by one.
        HistoryItem item = list[found];
        int i = found;
        while (i != hist_state.newest[type]) {
            int next = i + 1 == hist_state.size ? 0 : i + 1;
            list[i] = list[next];
            i = next;
        }
        item.number = ++hist_state.counter[type];
        list[i] = item;
    } else {
        char* copy = text_save(text);
        if (!copy) return;
        int n = hist_state.newest[type] + 1;
        if (n >= hist_state.size) n = 0;
        hist_state.newest[type] = (int16_t)n;
        mem_free(list[n].text);
        list[n].text = copy;
        list[n].number = ++hist_state.counter[type];
    }
    if (type == HISTORY_SEARCH && from_mapping) search_key_count = input_state.typed_key_count;
}

// ---- ":history" ----

// The history type named at *p (advanced over the name): a type, -2 for
// "all", -1 for an unknown name.
static int parse_history_name(const char** p) {
    const char* start = *p;
    const char* end = start;
    while (isalpha((unsigned char)*end) || (*end && strchr(":=@/?", *end))) ++end;
    int len = (int)(end - start);
    *p = end;
    if (len == 0) return HISTORY_CMD;
    if (len == 1 && strchr(":=@?/", *start)) return hist_kind_for_key(*start);
    for (int t = 0; t < HISTORY_TYPES; ++t)
        if (len <= (int)strlen(history_names[t]) && strncasecmp(start, history_names[t], len) == 0) return t;
    if (len <= 3 && strncasecmp(start, "all", len) == 0) return -2;
    return -1;
}

// A number of the range: n, or for -n the sequence number of the n-th
// newest entry of type.
static int range_number(int type, int n) {
    if (n >= 0) return n;
    if (-n > hist_state.size || hist_state.newest[type] < 0) return 0;
    int i = hist_state.newest[type] + n + 1;
    if (i < 0) i += hist_state.size;
    return hist_state.lists[type][i].text ? hist_state.lists[type][i].number : 0;
}

static int parse_number(const char** p, int* n) {
    const char* s = *p;
    if (!(isdigit((unsigned char)*s) || (*s == '-' && isdigit((unsigned char)s[1])))) return FALSE;
    *n = (int)strtol(s, (char**)p, 10);
    return TRUE;
}

static void list_type(int type, int has_first, int first, int has_last, int last) {
    int from = has_first ? range_number(type, first) : 1;
    int to = has_last ? range_number(type, last) : hist_state.counter[type];
    if (has_first && !has_last) to = from;
    mp_putc('\n');
    char title[40];
    snprintf(title, sizeof title, "      #  %s history", history_names[type]);
    mp_puts_attr(title, hlg_attr('t'));
    int newest = hist_state.newest[type];
    if (newest < 0) return;
    int i = newest;
    for (int n = 0; n < hist_state.size; ++n) {
        i = i + 1 == hist_state.size ? 0 : i + 1;
        HistoryItem* item = &hist_state.lists[type][i];
        if (item->text && item->number >= from && item->number <= to) {
            mp_putc('\n');
            char head[20];
            snprintf(head, sizeof head, "%c%6d  ", i == newest ? '>' : ' ', item->number);
            mp_puts(head);
            mp_put_trans(item->text);
        }
        if (mp_state.quit_listing || main_flags.interrupt_pending) break;
    }
}

void hist_list_command(const char* argument) {
    if (hist_state.size == 0) {
        mp_show("'history' option is zero");
        return;
    }
    const char* p = argument;
    int type = HISTORY_CMD;
    if (!isdigit((unsigned char)*p) && *p != '-' && *p != ',') {
        type = parse_history_name(&p);
        while (*p == ' ' || *p == '\t') ++p;
    }
    int first = 0, last = 0, has_first = FALSE, has_last = FALSE;
    if (type != -1) {
        has_first = parse_number(&p, &first);
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == ',') {
            ++p;
            while (*p == ' ' || *p == '\t') ++p;
            has_last = parse_number(&p, &last);
            if (!has_last && !has_first) type = -1;
            if (!has_last) {
                // "n," runs to the newest.
                has_last = TRUE;
                last = 0x7FFF;
            }
            if (!has_first) {
                has_first = TRUE;
                first = 1;
            }
        }
        while (*p == ' ' || *p == '\t') ++p;
        if (*p) type = -1;
    }
    if (type == -1) {
        mp_error("Trailing characters");
        return;
    }
    for (int t = 0; t < HISTORY_TYPES; ++t) {
        if (type != -2 && type != t) continue;
        list_type(t, has_first, first, has_last, last);
        if (mp_state.quit_listing || main_flags.interrupt_pending) break;
    }
}

void ex_history(ExCmdArgs* ea) { hist_list_command(ea->argument); }
