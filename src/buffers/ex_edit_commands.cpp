// The Ex commands that edit other files and walk the argument list.
#include <cstdlib>
#include <cstring>

#include "buffers/arglist.h"
#include "buffers/buffer_list.h"
#include "buffers/edit_file.h"
#include "buffers/editing_above.h"
#include "buffers/file_info.h"
#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "modes/marks.h"
#include "storage/swap.h"
#include "util/chars.h"
#include "util/memory.h"

// ":edit", ":ex", ":visual", ":view", ":find" and ":badd".
void ex_edit(ExCmdArgs* ea) {
    // Only ":view" and ":visual" leave Ex mode here. Given no file name, they do nothing more, so
    // no edit and no context mark follow.
    const char* name = ea->command_name;
    int is_view = !strcmp(name, "view");
    if ((is_view || !strcmp(name, "visual")) && main_modes.ex_mode_on) {
        main_modes.ex_mode_on = FALSE;
        if (!*ea->argument) return;
    }
    // ":badd" only puts the name in the buffer list. It sets no context mark, and EF_ADD_ONLY
    // keeps the window on its buffer.
    int add_only = !strcmp(name, "badd");
    if (!add_only) mark_set_context();
    // With 'hidden' set, the old buffer stays loaded. With "!", its changes are dropped.
    int flags = (p_hidden ? EF_HIDE : 0) | (ea->bang ? EF_FORCE : 0) | (add_only ? EF_ADD_ONLY : 0);
    // The read-only mode is saved and restored around the edit, so ":view" makes only this one
    // edit read-only.
    int16_t was_readonly = main_modes.readonly_mode;
    if (is_view) main_modes.readonly_mode = TRUE;
    // Number 0 makes edit_file find the buffer by the argument's name, and ea->start_line becomes
    // the cursor line.
    edit_file(0, flags, ea->start_line, ea->plus_command, nullptr, ea->argument);
    main_modes.readonly_mode = was_readonly;
}

// ":file [name]".
void ex_file(ExCmdArgs* ea) {
    if (*ea->argument) {
        // Copies are taken before bl_set_name replaces the names. They let the old name live on as
        // the alternate buffer below.
        char* old_full = cur_buffer->full_name ? text_save(cur_buffer->full_name) : nullptr;
        char* old_short = cur_buffer->short_name ? text_save(cur_buffer->short_name) : nullptr;
        // When renaming fails, the copies are freed and no message is given.
        if (bl_set_name(ea->argument, ea->argument, TRUE) == FAIL) {
            mem_free(old_full);
            mem_free(old_short);
            return;
        }
        // The buffer no longer matches the file under its new name, so it is flagged as not
        // edited.
        cur_buffer->flags |= BUF_NOT_EDITED;
        // Only a loaded buffer has a swap file to rename and a timestamp to update.
        if (cur_buffer->store.block_file) {
            // The swap file follows the new name, so that recovery finds it.
            sw_rename();
            ml_timestamp(cur_buffer);
        }
        if (old_full) {
            // The old name gets a buffer of its own, which remembers the cursor line and becomes
            // the alternate file.
            Buffer* b = bl_new(old_full, old_short, cur_window->cursor.lnum, FALSE);
            if (b) cur_window->alt_number = b->number;
        }
        mem_free(old_full);
        mem_free(old_short);
    }
    // The file message is shown even when no name was given. With "!", the message is shown whole
    // rather than cut.
    file_info_message(FALSE, TRUE, ea->bang);
}

// ":next [files]" and ":snext [files]".
void ex_next(ExCmdArgs* ea) {
    int split = ea->command_name[0] == 's';
    // Splitting (":snext") or 'hidden' leaves the current buffer in a window, so unsaved changes
    // stop only plain ":next" without them.
    if (!p_hidden && !split && buffer_check_changed(cur_buffer, TRUE, FALSE, ea->bang)) return;
    if (*ea->argument) {
        // Files given replace the argument list, and editing starts at its first entry.
        if (arglist_set(ea->argument) == FAIL) return;
        arglist_goto(0, ea->bang, 0, ea->plus_command, split);
    } else {
        // last_line carries the count. At argument index 1, ":2next" goes to index 3.
        arglist_goto(cur_window->arg_index + (int)ea->last_line, ea->bang, 0, ea->plus_command, split);
    }
}

// ":args [files]".
void ex_args(ExCmdArgs* ea) {
    if (*ea->argument) {
        // ":args" with files behaves like ":next".
        ex_next(ea);
        return;
    }
    // With an empty list, only the current buffer's name is shown, in brackets. With no name,
    // nothing is shown.
    if (arglist_state.arg_count == 0) {
        if (cur_buffer->full_name) mp_show_fmt("[%s]", cur_buffer->full_name);
        return;
    }
    mp_begin();
    for (int i = 0; i < arglist_state.arg_count; ++i) {
        // The window's current argument is bracketed, e.g. "a.c [b.c] c.c ".
        int current = i == cur_window->arg_index;
        if (current) mp_putc('[');
        mp_put_trans(arglist_state.arg_list[i]);
        if (current) mp_putc(']');
        mp_putc(' ');
    }
    mp_clear_to_end();
    mp_end();
}

// ":argument", ":previous", ":Next", ":rewind", ":last" and their "s" forms.
void ex_argument(ExCmdArgs* ea) {
    const char* name = ea->command_name;
    int split = name[0] == 's';
    // Dropping the "s" lets "sargument" and the other split forms compare as their plain names.
    if (split) ++name;
    int index;
    // The address is counted from 1: ":3argument" gives index 2. Without an address, the current
    // argument is edited again.
    if (!strcmp(name, "argument")) index = ea->address_count > 0 ? (int)ea->last_line - 1 : cur_window->arg_index;
    else if (!strcmp(name, "previous") || !strcmp(name, "Next")) index = cur_window->arg_index - (int)ea->last_line;
    else if (!strcmp(name, "rewind")) index = 0;
    else index = arglist_state.arg_count - 1;
    arglist_goto(index, ea->bang, 0, ea->plus_command, split);
}

// ":wnext", ":wNext" and ":wprevious".
void ex_wnext(ExCmdArgs* ea) {
    int forward = !strcmp(ea->command_name, "wnext");
    int32_t count = ea->last_line;
    ea->first_line = 1;
    ea->last_line = cur_buffer->store.line_count;
    // A failed write stops before moving to another argument.
    if (editing_above.write_range(ea) == FAIL) return;
    // Only ":wnext" moves forward. ":wNext" and ":wprevious" subtract the count.
    arglist_goto(cur_window->arg_index + (forward ? count : -count), ea->bang, 0, nullptr, FALSE);
}

// ":gui" and ":gkez": the GUI is what this editor runs in; files as ":next".
void ex_gui(ExCmdArgs* ea) {
    char* p = ea->argument;
    // A leading "-f" or "-b" is skipped only when a blank or the end follows: "-f a.c" leaves
    // "a.c", while "-fa.c" stays as it is.
    if (p[0] == '-' && (p[1] == 'f' || p[1] == 'b') && (p[2] == 0 || p[2] == ' ' || p[2] == '\t'))
        ea->argument = skip_white(p + 2);
    // With no files left, the command does nothing.
    if (*ea->argument) ex_next(ea);
}
