// Reading a file into the current buffer: the line-ending format is decided
// from 'fileformats' and the first bytes, the file is split into lines
// chunk by chunk, and one message line tells what was read.
#include <cstring>

#include "buffers/buffer_list.h"
#include "buffers/records.h"
#include "display/message.h"
#include "fileio/fileio.h"
#include "gui/os_services.h"
#include "modes/marks.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "platform/dos/dos_file.h"
#include "startup/globals.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "util/memory.h"

#define CTRL_Z 26

int ff_from_option(Buffer* buf) {
    if (buf->p_binary) return FF_UNIX;
    int c = buf->p_fileformat ? buf->p_fileformat[0] : 0;
    if (c == 'u') return FF_UNIX;
    if (c == 'm') return FF_MAC;
    return FF_DOS;
}

int ff_default() {
    int c = p_fileformats ? p_fileformats[0] : 0;
    if (c == 'd') return FF_DOS;
    if (c == 'm') return FF_MAC;
    return FF_UNIX;
}

void ff_set(int format) {
    static const char* const names[] = {"unix", "dos", "mac"};
    if (format < FF_UNIX || format > FF_MAC) return;
    // 'textmode' first: switching it also sets 'fileformat' (to "dos" or
    // "unix"), which the value set after it corrects for "mac".
    int index = opt_find("textmode");
    if (index >= 0) opt_set_bool(index, format == FF_DOS);
    opt_set_string_direct(-1, "fileformat", names[format], TRUE);
    for (Window* win = first_window; win; win = win->next)
        if (win->buffer == cur_buffer) win->redraw_status = TRUE;
}

namespace {

void set_bool_option(const char* name, int value) {
    int index = opt_find(name);
    if (index >= 0) opt_set_bool(index, value);
}

int16_t first_letter(const char* s) { return (int16_t)(uint8_t)(s ? s[0] : 0); }

// Creates the buffer's swap file when it may have one; a new edit of a
// read-only buffer gets none.
void need_swap(Buffer* buf, int new_edit) {
    if (buf->swap_allowed && (!buf->p_readonly || !new_edit)) sw_open_file(buf);
}

// Marks the current buffer changed.
// PENDING lines: ln_changed() - with the read-only warning, the swap file
// opened on the first change, its flag updated and the status lines
// redrawn.
void buffer_changed() {
    cur_buffer->changed = TRUE;
    cur_buffer->p_modified = TRUE;
}

// The cursor to the first non-blank of its line, staying on the last blank
// of a line of blanks.
// PENDING lines: ln_begin_line(BOL_NONBLANK | BOL_NOT_NUL).
void cursor_to_first_nonblank() {
    const char* line = ml_get_curline();
    int col = 0;
    while ((line[col] == ' ' || line[col] == '\t') && line[col + 1] != 0 && col < COL_END - 1) ++col;
    cur_window->cursor.col = (ColNr)col;
    cur_window->set_wanted_col = TRUE;
}

// The state of one read.
struct Reader {
    int handle;
    int flags;
    int format;
    int allow_unix, allow_dos, allow_mac;
    LineNr insert_after;
    LineNr lnum;               // the last line stored
    LineNr skip_start, count_start;
    LineNr skip, count;
    int64_t bytes_read;
    int32_t lines_split;
    int format_error;          // FF_DOS once a DOS line had no CR
    LineNr no_eol_line;
    int error;
    int count_reached;
    int restart;               // read again from the start as Unix format
};

// Puts the bytes of a finished line into its form in the buffer: a NUL
// byte becomes NL, and in Mac format a NL byte becomes CR.
void convert_line(char* p, int32_t len, int format) {
    if (format == FF_MAC) {
        for (char* end = p + len; p < end; ++p) {
            if (*p == 0) *p = '\n';
            else if (*p == '\n') *p = '\r';
        }
        return;
    }
    char* end = p + len;
    while ((p = (char*)memchr(p, 0, (size_t)(end - p))) != nullptr) *p++ = '\n';
}

// Handles one finished line of `len` bytes at `p` (the line end not
// included; the byte after the line may be overwritten).  `split` tells a
// piece cut from a long line, which has no line end of its own.  Returns
// FALSE when the read must stop.
int take_line(Reader* r, char* p, int32_t len, int split) {
    if (r->skip > 0) {
        --r->skip;
        return TRUE;
    }
    if (r->format == FF_DOS && !split) {
        if (len > 0 && p[len - 1] == '\r') {
            --len;
        } else if (r->format_error != FF_DOS) {
            // A line without CR: when Unix format is allowed, read the
            // whole file again as Unix format.
            if (r->allow_unix && !(r->flags & RD_STDIN) && dos_lseek(r->handle, 0, DOS_SEEK_SET) == 0) {
                r->restart = TRUE;
                return FALSE;
            }
            r->format_error = FF_DOS;
        }
    }
    convert_line(p, len, r->format);
    p[len] = 0;
    if (ml_insert_line(r->lnum, p, len + 1, (r->flags & RD_NEW) != 0) == FAIL) {
        r->error = TRUE;
        return FALSE;
    }
    ++r->lnum;
    if (--r->count == 0) {
        r->count_reached = TRUE;
        return FALSE;
    }
    return TRUE;
}

// Decides the format from the first chunk read.
int detect_format(const Reader* r, const char* data, int32_t size) {
    int format = FF_UNKNOWN;
    const char* end = data + size;
    if (r->allow_dos || r->allow_unix) {
        const char* nl = (const char*)memchr(data, '\n', (size_t)size);
        if (nl) {
            if (!r->allow_unix || (r->allow_dos && nl > data && nl[-1] == '\r')) format = FF_DOS;
            else format = FF_UNIX;
            // A CR at or before the first NL: Mac format when CRs outnumber NLs.
            if (format == FF_UNIX && r->allow_mac && memchr(data, '\r', (size_t)(nl - data + 1))) {
                int32_t nls = 1, crs = 1;
                for (const char* p = data; p < end; ++p) {
                    if (*p == '\n') ++nls;
                    else if (*p == '\r') ++crs;
                }
                if (crs > nls) format = FF_MAC;
            }
        }
    }
    if (format == FF_UNKNOWN && r->allow_mac) format = FF_MAC;
    if (format == FF_UNKNOWN) format = ff_default();
    return format;
}

// A read buffer for up to `*want` new bytes after `carried` bytes, plus one
// byte to end the last line; when it cannot be had the size asked for is
// halved, as long as that leaves 10 bytes.  Null (reported by the last
// try) when nothing can be allocated.
char* new_read_buffer(int32_t* want, int32_t carried) {
    for (;;) {
        int last_try = *want / 2 < 10;
        char* p = (char*)mem_alloc(*want + carried + 1, last_try);
        if (p || last_try) return p;
        *want /= 2;
    }
}

// The read loop: chunks until the end of the input, an error, an interrupt
// or the count of lines reached.  The unfinished last line is left at
// *rest, `*carried` bytes long, inside *buffer.
void read_lines(Reader* r, char** buffer, char** rest, int32_t* carried) {
    int first_chunk = r->format == FF_UNKNOWN;
    while (!r->error && !r->count_reached && !r->restart && !interrupt_pending) {
        if (*carried >= READ_CHUNK_SIZE) {
            // A line too long for one chunk is cut here.
            ++r->lines_split;
            char* p = *rest;
            int32_t len = *carried;
            *carried = 0;
            take_line(r, p, len, TRUE);
        } else {
            int32_t want = READ_CHUNK_SIZE - *carried;
            char* fresh = new_read_buffer(&want, *carried);
            if (!fresh) {
                r->error = TRUE;
                break;
            }
            if (*carried) memcpy(fresh, *rest, (size_t)*carried);
            mem_free(*buffer);
            *buffer = *rest = fresh;
            char* data = fresh + *carried;
            int32_t size = dos_read(r->handle, data, (uint32_t)want);
            if (size <= 0) {
                if (size < 0) r->error = TRUE;
                break;
            }
            r->bytes_read += size;

            if (first_chunk) {
                first_chunk = FALSE;
                r->format = detect_format(r, data, size);
                if (r->flags & RD_NEW) ff_set(r->format);
            }

            // Split the new bytes into lines; the line started before them
            // (the carried bytes) is the first.
            int line_end = r->format == FF_MAC ? '\r' : '\n';
            char* line = *rest;
            char* p = data;
            char* end = data + size;
            char* eol;
            while ((eol = (char*)memchr(p, line_end, (size_t)(end - p))) != nullptr) {
                int go_on = take_line(r, line, (int32_t)(eol - line), FALSE);
                line = p = eol + 1;
                if (!go_on) break;
            }
            *rest = line;
            *carried = r->count_reached || r->restart || r->error ? 0 : (int32_t)(end - line);
        }
        break_check();
    }
}

}  // namespace

int fio_read_file(const char* name, const char* short_name, LineNr insert_after, LineNr skip,
                  LineNr count, int flags) {
    Buffer* buf = cur_buffer;
    int16_t saved_append = append_messages;
    int new_edit = (flags & RD_NEW) != 0;
    int from_stdin = (flags & RD_STDIN) != 0;
    int filtering = (flags & RD_FILTER) != 0;
    if (!name && !from_stdin) return FAIL;

    Reader r;
    memset(&r, 0, sizeof r);
    r.flags = flags;
    r.allow_unix = p_fileformats && strchr(p_fileformats, 'x') != nullptr;
    r.allow_dos = p_fileformats && strchr(p_fileformats, 'd') != nullptr;
    r.allow_mac = p_fileformats && strchr(p_fileformats, 'm') != nullptr;

    // Reading a file into a buffer without a name names the buffer.
    if (!buf->full_name && !filtering && !from_stdin && name && p_cpoptions &&
        strchr(p_cpoptions, 'f')) {
        bl_set_name(name, short_name, FALSE);
        buf->flags |= BUF_NOT_EDITED;
    }

    append_messages = !opt_shortmess_has('o') && !buf->is_help;
    if (!short_name) short_name = name;

    if (name && *name) {
        char last = name[strlen(name) - 1];
        if (last == '/' || last == '\\') {
            fio_file_message(0, "Illegal file name", short_name, buf);
            append_messages = saved_append;
            return FAIL;
        }
    }

    if (new_edit) {
        if (p_fileformats && *p_fileformats) ff_set(ff_default());
        if ((buf->flags & BUF_CHECK_READONLY) && !readonly_mode && buf->p_readonly)
            set_bool_option("readonly", FALSE);
        if (!from_stdin) {
            int32_t mtime;
            if (!name || !dos_stat_mtime(name, &mtime)) mtime = 0;
            buf->file_time = buf->file_time_read = mtime;
            buf->flags &= (int16_t)~(BUF_NEW_FILE | BUF_NEW_FILE_WARNED);
        }
    }

    // Open: for a new edit first for writing as well, which tells whether
    // the file is read-only.
    int opened_readonly = FALSE;
    if (from_stdin) {
        r.handle = 0;
    } else {
        r.handle = -1;
        if (new_edit && !readonly_mode && name) r.handle = dos_open(name, DOS_O_RDWR | DOS_O_BINARY, 0);
        if (r.handle < 0) {
            opened_readonly = TRUE;
            if (name) r.handle = dos_open(name, DOS_O_RDONLY | DOS_O_BINARY, 0);
        }
    }
    if (r.handle < 0) {
        append_messages = saved_append;
        if (name && os_is_dir(name)) {
            fio_file_message(0, "is a directory", short_name, buf);
            return FAIL;
        }
        if (!new_edit) return FAIL;
        if (!name || os_get_attributes(name) < 0) {
            buf->flags |= BUF_NEW_FILE;
            need_swap(buf, TRUE);
            fio_file_message(0, "[New File]", short_name, buf);
            buf->start_fileformat = first_letter(buf->p_fileformat);
            return OK;
        }
        fio_file_message(0, "[Permission Denied]", short_name, buf);
        return FAIL;
    }

    if (((buf->flags & BUF_CHECK_READONLY) && new_edit && opened_readonly) || buf->is_help)
        set_bool_option("readonly", TRUE);
    if (new_edit) set_bool_option("endofline", TRUE);
    need_swap(buf, new_edit);
    ++hit_return_deferred;
    buf->change_start.lnum = insert_after + 1;
    buf->change_start.col = 0;
    int was_empty = (buf->store.flags & LS_EMPTY_BUFFER) != 0;
    if (!recovery_mode && !filtering) fio_file_message(0, "", short_name, buf);
    append_messages = FALSE;

    if (buf->p_binary) r.format = FF_UNIX;
    else if (!p_fileformats || !*p_fileformats) r.format = ff_from_option(buf);
    else r.format = FF_UNKNOWN;
    LineNr line_count_before = buf->store.line_count;
    r.insert_after = r.lnum = insert_after;
    r.skip = r.skip_start = skip;
    r.count = r.count_start = count;
    r.format_error = FF_UNKNOWN;

    char* buffer = nullptr;
    char* rest = nullptr;
    int32_t carried = 0;
    for (;;) {
        read_lines(&r, &buffer, &rest, &carried);
        if (!r.restart) break;
        // The file is DOS format no more: the lines stored so far go, and
        // the file is read again from its start (the handle is there) as
        // Unix format.
        r.restart = FALSE;
        while (r.lnum > r.insert_after) ml_remove_line(r.lnum--, FALSE);
        r.format = FF_UNIX;
        if (new_edit) ff_set(FF_UNIX);
        carried = 0;
        r.bytes_read = 0;
        r.skip = r.skip_start;
        r.count = r.count_start;
    }

    // A last line without a line end; a lone CTRL-Z at the end of a DOS
    // file is no line.
    if (!r.error && !r.count_reached && !interrupt_pending && carried > 0) {
        if (!buf->p_binary && r.format == FF_DOS && carried == 1 && rest[0] == CTRL_Z) {
            // dropped
        } else if (r.skip > 0) {
            --r.skip;
        } else {
            convert_line(rest, carried, r.format);
            rest[carried] = 0;
            if (ml_insert_line(r.lnum, rest, carried + 1, new_edit) == FAIL) {
                r.error = TRUE;
            } else {
                if (new_edit) set_bool_option("endofline", FALSE);
                r.no_eol_line = ++r.lnum;
            }
        }
    }
    if (!new_edit && r.lnum > insert_after) buffer_changed();
    // PENDING cursor cache: the windows' cached screen positions of the
    // lines from insert_after + 1 on are stale: scr_note_change_above_cursor()
    // or the like for each window on the buffer; until then nothing cached
    // in those windows is trusted.
    for (Window* win = first_window; win; win = win->next)
        if (win->buffer == buf) win->valid = 0;
    if (new_edit) buf->start_fileformat = first_letter(buf->p_fileformat);
    dos_close(r.handle);
    mem_free(buffer);
    --hit_return_deferred;

    if (!recovery_mode) {
        if (new_edit && was_empty && !(buf->store.flags & LS_EMPTY_BUFFER)) {
            // The empty line the new buffer had is now the last one.
            ml_remove_line(buf->store.line_count, FALSE);
            --line_count_before;
        }
        LineNr lines_read = r.bytes_read == 0 ? 0 : buf->store.line_count - line_count_before;

        // The marks below the new lines move down.
        if (!new_edit && lines_read > 0) mark_shift_lines(insert_after + 1, MARK_DELETED, lines_read, 0);

        if (interrupt_pending) {
            fio_file_message(0, "Interrupted", short_name, buf);
            append_messages = saved_append;
            return OK;
        }

        if (!filtering) {
            fio_add_file_name(buf, short_name);
            int added = FALSE;
            auto add = [&added](const char* text) {
                size_t used = strlen(io_buffer);
                if (used + strlen(text) < IO_BUFFER_SIZE) strcpy(io_buffer + used, text);
                added = TRUE;
            };
            if (buf->p_readonly) add(opt_shortmess_has('r') ? "[RO]" : "[readonly]");
            if (r.no_eol_line) {
                fio_add_eol();
                added = TRUE;
            }
            if (r.format_error == FF_DOS) add("[CR missing]");
            if (r.lines_split) add("[long lines split]");
            if (r.error) add("[READ ERRORS]");
            if (fio_add_format(r.format)) added = TRUE;
            fio_add_lines(added, lines_read, r.bytes_read);

            char* shown;
            if (fio_message_postponed()) {
                mp_history_add(io_buffer, -1, 0);
                shown = io_buffer;
                if (!from_stdin) mp_keep_message(io_buffer, 0);
            } else {
                shown = mp_show_trunc(io_buffer, FALSE, 0);
                if (!from_stdin) mp_keep_message(nullptr, 0);
            }
            if (from_stdin) {
                // The screen is cleared after the standard input was read:
                // the message is shown again after the first redraw.
                char kept[80];
                kept[0] = 0;
                if (shown) {
                    strncpy(kept, shown, sizeof kept - 1);
                    kept[sizeof kept - 1] = 0;
                }
                mp_keep_message(shown ? kept : nullptr, 0);
            }
        }

        if (new_edit && r.error) set_bool_option("readonly", TRUE);

        // PENDING undo: u_forget_line() - the line kept for "U" is
        // forgotten.
        LineNr target = ex_mode_on ? insert_after + lines_read : insert_after + 1;
        if (target > buf->store.line_count) target = buf->store.line_count;
        if (target < 1) target = 1;
        cur_window->cursor.lnum = target;
        cursor_to_first_nonblank();
        buf->change_start.lnum = insert_after + 1;
        buf->change_start.col = 0;
        buf->change_end.lnum = insert_after + lines_read;
        buf->change_end.col = 0;
    }

    append_messages = saved_append;
    return recovery_mode && r.error ? FAIL : OK;
}
