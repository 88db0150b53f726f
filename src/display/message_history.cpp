// The message history shown by ":messages": the last messages with the
// attributes they were shown with, oldest first.
#include <cstring>

#include "display/message.h"
#include "display/message_private.h"
#include "util/memory.h"

static MessageHistoryEntry* history_newest;
static int32_t added_count;  // messages ever added
static int32_t read_mark;    // added_count when a key was last typed

static void drop_oldest() {
    MessageHistoryEntry* e = mp_state.history;
    mp_state.history = e->next;
    if (mp_state.history == nullptr) history_newest = nullptr;
    mem_free(e->text);
    mem_free(e);
    --mp_state.history_len;
}

void mp_history_add(const char* text, int len, int attr) {
    if (mp_state.history_suspended || text == nullptr) return;
    // Trimmed before adding: one more entry may stand after an addition.
    while (mp_state.history_len > MSG_HISTORY_MAX) drop_oldest();

    // Allocation failures are not reported: the report would be a message
    // that is added to the history in turn.
    if (len < 0) len = (int)strlen(text);
    MessageHistoryEntry* e = (MessageHistoryEntry*)mem_alloc(sizeof(MessageHistoryEntry), FALSE);
    if (e == nullptr) return;
    e->text = (char*)mem_alloc(len + 1, FALSE);
    if (e->text == nullptr) {
        mem_free(e);
        return;
    }
    memcpy(e->text, text, (size_t)len);
    e->text[len] = 0;
    e->attr = (int16_t)(attr & ~MSG_HIST);
    e->next = nullptr;
    if (history_newest != nullptr)
        history_newest->next = e;
    else
        mp_state.history = e;
    history_newest = e;
    ++mp_state.history_len;
    ++added_count;
}

void mp_history_mark_read() { read_mark = added_count; }

void mp_history_unread(void (*each)(const char* text)) {
    int32_t unread = added_count - read_mark;
    int32_t skip = mp_state.history_len - unread;
    for (MessageHistoryEntry* e = mp_state.history; e != nullptr; e = e->next)
        if (skip-- <= 0) each(e->text);
}

int mp_history_last_is(const char* text) {
    return history_newest != nullptr && strcmp(history_newest->text, text) == 0;
}

void mp_history_show() {
    int16_t saved = mp_state.history_suspended;
    mp_state.history_suspended = TRUE;
    // Stops when the user quits the listing at the more prompt.
    for (MessageHistoryEntry* e = mp_state.history; e != nullptr && !mp_state.quit_listing; e = e->next)
        mp_show_attr(e->text, e->attr);
    mp_state.history_suspended = saved;
}

void mp_history_clear() {
    while (mp_state.history != nullptr) drop_oldest();
    added_count = read_mark = 0;
}
