// The file messages: the quoted file name with what happened to the file,
// built piece by piece in io_buffer.
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "os/env.h"
#include "os/os_services.h"

// The name takes at most this much of io_buffer, so that the text after it
// always fits.
static const int NAME_ROOM = IO_BUFFER_SIZE - 100;

// Appends text to io_buffer as far as it fits.
static void append(const char* text) {
    size_t used = strlen(io_buffer);
    if (used + 1 >= IO_BUFFER_SIZE) return;
    snprintf(io_buffer + used, IO_BUFFER_SIZE - used, "%s", text);
}

void fio_add_file_name(Buffer* buf, const char* name) {
    io_buffer[0] = '"';
    io_buffer[1] = 0;
    if (name) {
        // A newline in the name shows as "^@": in the message it would
        // start a new line.
        char shown[IO_BUFFER_SIZE];
        env_shorten_home(buf, name, shown, NAME_ROOM, TRUE);
        mp_copy_newlines_shown(io_buffer + 1, NAME_ROOM, shown);
    } else {
        strcpy(io_buffer + 1, "-stdin-");
    }
    append("\" ");
}

void fio_add_reason(int error) { os_add_reason(io_buffer, IO_BUFFER_SIZE, error); }

void fio_error_reason(const char* text, int error) {
    char message[IO_BUFFER_SIZE];
    snprintf(message, sizeof message, "%s", text);
    os_add_reason(message, sizeof message, error);
    mp_error(message);
}

void fio_add_eol() { append(opt_shortmess_has('i') ? "[noeol]" : "[Incomplete last line]"); }

int fio_add_format(int format) {
    int short_form = opt_shortmess_has('x');
    if (format == FF_MAC) {
        append(short_form ? "[mac]" : "[mac format]");
        return TRUE;
    }
    // Unix is the system's own format and goes unnamed.
    if (format == FF_DOS) {
        append(short_form ? "[dos]" : "[dos format]");
        return TRUE;
    }
    return FALSE;
}

void fio_add_lines(int space, LineNr lines, int64_t characters) {
    char text[80];
    if (opt_shortmess_has('l'))
        snprintf(text, sizeof text, "%s%ldL, %ldC", space ? " " : "", (long)lines, (long)characters);
    else
        snprintf(text, sizeof text, "%s%ld line%s, %ld character%s", space ? " " : "", (long)lines,
                 lines == 1 ? "" : "s", (long)characters, characters == 1 ? "" : "s");
    append(text);
}

// The text with its front cut when it does not fit on the rows from the
// command line down (only with 't' in 'shortmess', outside Ex mode): it
// then starts with "<".
static char* cut_front(char* text) {
    if (!opt_shortmess_has('t') || main_modes.ex_mode_on) return text;
    int len = (int)strlen(text);
    int n = len - ((scr_grid.rows - mp_state.command_row - 1) * scr_grid.columns + mp_state.info_column) + 1;
    if (n > 0 && n < len) {
        text += n;
        *text = '<';
    }
    return text;
}

int fio_message_postponed() { return main_modes.startup_phase == STARTUP_NO_BUFFERS; }

void fio_file_message(int attr, const char* text, const char* name, Buffer* buf) {
    fio_add_file_name(buf, name);
    append(text);
    if (fio_message_postponed()) {
        // Shown after the first redraw; the name alone only tells that a
        // read is busy and is left out.
        if (*text) {
            mp_history_add(io_buffer, -1, attr);
            mp_keep_message(mp_trunc_front(io_buffer, FALSE), attr);
        }
        return;
    }
    // With 'O' each file message overwrites the previous one.
    int16_t saved = mp_state.append_messages;
    if (opt_shortmess_has('O')) mp_state.append_messages = FALSE;
    mp_begin();
    mp_state.append_messages = saved;
    mp_put_trans_attr(cut_front(io_buffer), attr);
    mp_clear_to_end();
    tc_flush();
}
