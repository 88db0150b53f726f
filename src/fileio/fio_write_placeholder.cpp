// Stand-in for writing files until it is built in full: the lines of a
// range are written in the buffer's 'fileformat', replacing or appending to
// the file, with the written message. No backups, no 'patchmode', no check
// for a file changed since it was read.
#include <cstring>

#include "buffers/records.h"
#include "display/message.h"
#include "excmds/ex_dispatch.h"
#include "fileio/fileio.h"
#include "gui/os_services.h"
#include "modes/lines.h"
#include "options/option_vars.h"
#include "options/option.h"
#include "platform/dos/dos_file.h"
#include "startup/globals.h"
#include "startup/paths.h"
#include "util/memory.h"

// Capacity of the output buffer in bytes; put_byte flushes when it is full, so dos_write is asked
// for at most this many bytes at a time.
#define OUT_SIZE 8192

// The output buffer: written out whenever it is full.
struct WriteOut {
    // Handle from dos_open, or -1 while no file is open.
    int handle;
    char* data;
    int used;
    // Set by the first dos_write that returns zero or less; later flushes then write nothing but
    // still empty the buffer.
    int failed;
    // Running total of bytes passed to flush_out, including any left unwritten after a failure,
    // used for the byte count in the message.
    int64_t chars;
};

static void flush_out(WriteOut* o) {
    int done = 0;
    // Loops because dos_write may take fewer bytes than asked; each partial write moves `done` on
    // to the rest.
    while (done < o->used && !o->failed) {
        int32_t n = dos_write(o->handle, o->data + done, (uint32_t)(o->used - done));
        if (n <= 0) o->failed = TRUE;
        else done += n;
    }
    o->chars += o->used;
    o->used = 0;
}

static void put_byte(WriteOut* o, char c) {
    // Flushing before storing keeps `used` at most OUT_SIZE, so the store below never goes past
    // `data`.
    if (o->used == OUT_SIZE) flush_out(o);
    o->data[o->used++] = c;
}

int fio_write_file(Buffer* buf, const char* full_name, const char* short_name, LineNr first, LineNr last,
                   int append_mode, int force, int reset_modified, int to_filter) {
    if (!p_write) {
        mp_error("File not written: Writing is disabled by 'write' option");
        return FAIL;
    }
    if (!full_name || !*full_name) {
        mp_error("No file name");
        return FAIL;
    }
    const char* shown = short_name ? short_name : full_name;
    // A failed attribute lookup counts as a new file: it adds "[New]" to the message and O_CREAT
    // in append mode.
    int is_new = os_get_attributes(full_name) < 0;
    const char* error_text = nullptr;
    if (!is_new && os_is_dir(full_name)) error_text = "is a directory";

    int format = ff_from_option(buf);
    LineNr written = 0;
    int unended = FALSE;
    WriteOut o = {-1, nullptr, 0, FALSE, 0};
    if (!error_text) {
        int flags = DOS_O_WRONLY | DOS_O_BINARY;
        // Without append the file is created or cut to zero length; with append, bytes go to its
        // end and it is created when missing or when forced.
        flags |= append_mode ? (DOS_O_APPEND | (force || is_new ? DOS_O_CREAT : 0)) : (DOS_O_CREAT | DOS_O_TRUNC);
        o.handle = dos_open(full_name, flags, 0666);
        if (o.handle < 0) error_text = "Can't open file for writing";
    }
    if (!error_text) {
        o.data = (char*)mem_alloc(OUT_SIZE, TRUE);
        // On allocation failure the file is closed and FAIL returned without any message.
        if (!o.data) {
            dos_close(o.handle);
            return FAIL;
        }
        if (last > buf->store.line_count) last = buf->store.line_count;
        // For an empty buffer the loop runs no times: first 1 gives last 0, so a non-append write
        // leaves a zero-length file.
        if (buf->store.flags & LS_EMPTY_BUFFER) last = first - 1;
        for (LineNr l = first; l <= last && !o.failed; ++l) {
            for (const char* p = ml_get(buf, l, FALSE); *p; ++p) {
                char c = *p;
                // A newline byte inside a stored line is written as NUL, and with the mac format a
                // CR is written as LF, since CR ends lines there.
                if (c == '\n') c = 0;
                else if (c == '\r' && format == FF_MAC) c = '\n';
                put_byte(&o, c);
            }
            // In binary mode with 'endofline' off, the last line of the buffer gets no line end,
            // and the message notes it.
            if (buf->p_binary && l == buf->store.line_count && !buf->p_endofline) {
                unended = TRUE;
            } else {
                // Line ends: CR LF for dos, CR for mac, LF otherwise.
                if (format == FF_DOS) put_byte(&o, '\r');
                put_byte(&o, format == FF_MAC ? '\r' : '\n');
            }
            ++written;
        }
        flush_out(&o);
        mem_free(o.data);
        // A close failure is reported in preference to a write failure.
        if (dos_close(o.handle) != 0) error_text = "Close failed";
        if (o.failed && !error_text) error_text = "Write error";
    }
    if (error_text) {
        fio_add_file_name(buf, shown);
        size_t used = strlen(io_buffer);
        snprintf(io_buffer + used, IO_BUFFER_SIZE - used, " %s", error_text);
        mp_error(io_buffer);
        return FAIL;
    }
    // Writes for a filter show no message.
    if (!to_filter) {
        fio_add_file_name(buf, shown);
        size_t used = strlen(io_buffer);
        if (is_new) snprintf(io_buffer + used, IO_BUFFER_SIZE - used, "%s", opt_shortmess_has('n') ? "[New]" : "[New File]");
        if (unended) fio_add_eol();
        int added = fio_add_format(format) || is_new || unended;
        fio_add_lines(added, written, o.chars);
        if (!opt_shortmess_has('W')) {
            used = strlen(io_buffer);
            snprintf(io_buffer + used, IO_BUFFER_SIZE - used, "%s", opt_shortmess_has('w') ? " [w]" : " written");
        }
        char* text = mp_show_trunc(io_buffer, FALSE, 0);
        if (text) mp_keep_message(text, 0);
    }
    buf->change_start = Pos{first, 0};
    buf->change_end = Pos{last, 0};
    if (reset_modified && first == 1 && last == buf->store.line_count) ln_unchanged(buf, TRUE);
    return OK;
}

int fio_write_command(ExCmdArgs* ea) {
    Buffer* buf = cur_buffer;
    char* arg = ea->arg;
    // ">>" before the name selects append mode, and blanks after it are skipped.
    if (arg[0] == '>' && arg[1] == '>') {
        ea->append_mode = TRUE;
        arg += 2;
        while (*arg == ' ' || *arg == '\t') ++arg;
    }
    // Without an address the range is the whole buffer.
    LineNr first = ea->address_count ? ea->first_line : 1;
    LineNr last = ea->address_count ? ea->last_line : buf->store.line_count;
    int whole = first == 1 && last == buf->store.line_count;
    const char* full = buf->full_name;
    const char* shown = buf->short_name ? buf->short_name : buf->full_name;
    char* named = nullptr;
    if (*arg) {
        named = (char*)mem_alloc(NAME_BUFFER_SIZE, TRUE);
        if (!named) return FAIL;
        // When no absolute path can be made, the argument is used as typed.
        if (os_absolute_name(arg, named, NAME_BUFFER_SIZE, FALSE) == FAIL) strncpy(named, arg, NAME_BUFFER_SIZE - 1);
        full = named;
        shown = arg;
    }
    // True when the write goes to the buffer's own file: no name given, or a name equal to the
    // buffer's path.
    int own = !named || (buf->full_name && path_names_equal(named, buf->full_name, NAME_BUFFER_SIZE));
    int r = FAIL;
    if (!full || !*full) {
        mp_error("No file name");
    } else if (own && !whole && !ea->bang && !ea->append_mode) {
        mp_error("Use ! to write partial buffer");
    } else if (!own && !ea->bang && !ea->append_mode && os_get_attributes(full) >= 0) {
        mp_error("File exists (use ! to override)");
    } else if (own && buf->p_readonly && !ea->bang) {
        mp_error("'readonly' option is set (use ! to override)");
    } else {
        // Only a full write to the buffer's own file, not appending, can clear its modified state.
        r = fio_write_file(buf, full, shown, first, last, ea->append_mode, ea->bang, own && !ea->append_mode, FALSE);
    }
    mem_free(named);
    return r;
}
