// Reading a file into the current buffer: the line-ending format is decided
// from 'fileformats' and the first bytes, the file is split into lines
// chunk by chunk, and one message line tells what was read.
#include <cstdio>
#include <cstring>
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/globals.h"
#include "core/records.h"
#include "display/message.h"
#include "fileio/fileio.h"
#include "fileio/files_above.h"
#include "input/typeahead.h"
#include "options/option.h"
#include "os/os_services.h"
#include "platform/dos/dos_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "storage/undo.h"
#include "util/memory.h"

#define CTRL_Z 26

int ff_from_option(Buffer* buf) {
    if (buf->p_binary) return FF_UNIX;
    int c = buf->p_fileformat ? buf->p_fileformat[0] : 0;
    if (c == 'd') return FF_DOS;
    if (c == 'm') return FF_MAC;
    return FF_UNIX;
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

void fio_replace_byte(char* p, size_t n, char from, char to) {
    char* end = p + n;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(from);
    const __m128i with = _mm_set1_epi8(to);
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128((const __m128i*)p);
        __m128i hit = _mm_cmpeq_epi8(v, want);
        if (_mm_movemask_epi8(hit))
            _mm_storeu_si128((__m128i*)p, _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, with)));
    }
#endif
    for (; p < end; ++p)
        if (*p == from) *p = to;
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

// Lines handed to the line store at once.
#define PENDING_LINES 256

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
    int error_reason;          // the system's error of a failed read, or 0
    int count_reached;
    int restart;               // read again from the start as Unix format
    int may_have_nul;          // the bytes being split may hold a NUL
    int32_t buffer_size;       // bytes allocated for the read buffer
    // Lines split off and not yet stored: they go into the buffer together
    // (store_pending) before the read buffer changes.
    int pending;
    const char* pending_text[PENDING_LINES];
    int32_t pending_len[PENDING_LINES];
};

// Bytes read from a file at once: many chunks in one read.  Lines are still
// cut after READ_CHUNK_SIZE bytes and the format is still decided from the
// first READ_CHUNK_SIZE bytes, as if the file were read chunk by chunk.
// The standard input (a pipe, perhaps a slow one) is read chunk by chunk.
#define READ_AHEAD_SIZE (32 * READ_CHUNK_SIZE)

// Puts the bytes of a finished line into its form in the buffer: a NUL
// byte becomes NL, and in Mac format a NL byte becomes CR (first, so that
// the NLs made of NULs stay).
void convert_line(char* p, int32_t len, int format) {
    if (format == FF_MAC) fio_replace_byte(p, (size_t)len, '\n', '\r');
    fio_replace_byte(p, (size_t)len, 0, '\n');
}

// Stores the pending lines after the last line stored; FALSE (with the
// error set) when not all of them could be stored.
int store_pending(Reader* r) {
    int want = r->pending;
    r->pending = 0;
    if (want == 0) return TRUE;
    int stored = ml_insert_lines(r->lnum, r->pending_text, r->pending_len, want,
                                 (r->flags & RD_NEW) != 0);
    r->lnum += stored;
    if (stored < want) r->error = TRUE;
    return stored == want;
}

// Takes one finished line of `len` bytes at `p` (the line end not
// included), to be stored with the pending lines: its bytes must stay
// until then.  `split` tells a piece cut from a long line, which has no
// line end of its own.  Returns FALSE when the read must stop.
inline int take_line(Reader* r, char* p, int32_t len, int split) {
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
    if (r->may_have_nul || r->format == FF_MAC) convert_line(p, len, r->format);
    if (r->pending == PENDING_LINES && !store_pending(r)) return FALSE;
    r->pending_text[r->pending] = p;
    r->pending_len[r->pending] = len + 1;
    ++r->pending;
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

// The first byte `c` from p up to end, or null.  Lines are short: sixteen
// bytes compared at a time cost less than a memchr call per line.
char* find_line_end(char* p, char* end, int c) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8((char)c);
    for (; end - p >= 16; p += 16) {
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)p), want));
        if (mask) return p + __builtin_ctz((unsigned)mask);
    }
#endif
    return (char*)memchr(p, c, (size_t)(end - p));
}

// Splits the bytes from `line` (the unfinished line carried over) to `end`
// into lines; a line that reaches READ_CHUNK_SIZE bytes without a line end
// is cut there.  Returns the start of the unfinished last line.
char* split_into_pending(Reader* r, char* line, char* p, char* end) {
    int line_end = r->format == FF_MAC ? '\r' : '\n';
    for (;;) {
        char* limit = end - line > READ_CHUNK_SIZE ? line + READ_CHUNK_SIZE : end;
        char* eol = find_line_end(p, limit, line_end);
        if (eol) {
            int go_on = take_line(r, line, (int32_t)(eol - line), FALSE);
            line = p = eol + 1;
            if (!go_on) return line;
        } else if (limit - line == READ_CHUNK_SIZE) {
            // Too long for one chunk: cut.
            ++r->lines_split;
            int go_on = take_line(r, line, READ_CHUNK_SIZE, TRUE);
            line = p = limit;
            if (!go_on) return line;
        } else {
            return line;
        }
    }
}

// Splits the bytes as split_into_pending does and stores the lines.
char* split_lines(Reader* r, char* line, char* p, char* end) {
    char* rest = split_into_pending(r, line, p, end);
    store_pending(r);
    return rest;
}

// The read loop: reads until the end of the input, an error, an interrupt
// or the count of lines reached.  The unfinished last line is left at
// *rest, `*carried` bytes long, inside *buffer.
void read_lines(Reader* r, char** buffer, char** rest, int32_t* carried) {
    int first_chunk = r->format == FF_UNKNOWN;
    int32_t read_size = (r->flags & RD_STDIN) ? READ_CHUNK_SIZE : READ_AHEAD_SIZE;
    while (!r->error && !r->count_reached && !r->restart && !main_flags.interrupt_pending) {
        int32_t want = read_size - (read_size == READ_CHUNK_SIZE ? *carried : 0);
        int32_t room = *buffer ? r->buffer_size - 1 - *carried : 0;
        if (room >= want) {
            // The buffer is used again: the carried bytes move to its front.
            if (*carried) memmove(*buffer, *rest, (size_t)*carried);
            *rest = *buffer;
        } else {
            // Room for the longest carried line, so that the next chunks
            // fit as well.
            int32_t carried_room = read_size == READ_CHUNK_SIZE ? *carried : READ_CHUNK_SIZE;
            char* fresh = new_read_buffer(&want, carried_room);
            if (!fresh) {
                r->error = TRUE;
                break;
            }
            r->buffer_size = want + carried_room + 1;
            if (*carried) memcpy(fresh, *rest, (size_t)*carried);
            mem_free(*buffer);
            *buffer = *rest = fresh;
        }
        char* data = *buffer + *carried;
        int32_t size = dos_read(r->handle, data, (uint32_t)want);
        if (size <= 0) {
            if (size < 0) {
                r->error = TRUE;
                r->error_reason = os_last_error();
            }
            break;
        }
        r->bytes_read += size;

        if (first_chunk) {
            first_chunk = FALSE;
            r->format = detect_format(r, data, size < READ_CHUNK_SIZE ? size : READ_CHUNK_SIZE);
            if (r->flags & RD_NEW) ff_set(r->format);
        }

        // The line started before the new bytes (the carried bytes) is the
        // first.  Without a NUL in them no line needs converting.
        r->may_have_nul = memchr(*rest, 0, (size_t)(*carried + size)) != nullptr;
        char* end = data + size;
        char* line = split_lines(r, *rest, data, end);
        *rest = line;
        *carried = r->count_reached || r->restart || r->error ? 0 : (int32_t)(end - line);
        break_check();
    }
}

}  // namespace

// What one read of a file works with, from phase to phase.
struct ReadRun {
    Buffer* buf;               // the buffer read into (the current one)
    const char* name;          // the file, null for the standard input
    const char* short_name;    // the name the messages give
    LineNr insert_after;       // the lines read go below this one
    int new_edit;              // RD_NEW: the buffer's own file is read
    int from_stdin;            // RD_STDIN
    int filtering;             // RD_FILTER: the output of a filter
    int16_t saved_append;      // the caller's mp_state.append_messages
    int opened_readonly;       // the file could not be opened for writing
    int was_empty;             // the buffer had only its empty line
    LineNr line_count_before;  // the buffer's lines before the read
    Reader r;
    char* buffer;              // the read buffer
    char* rest;                // the unfinished last line, inside it
    int32_t carried;           // its length
};

// Phase: the name. Reading a file into a buffer without a name names the
// buffer; a name ending in a slash is no file. FAIL when the read ends here.
static int check_read_name(ReadRun* rr) {
    Buffer* buf = rr->buf;
    const char* name = rr->name;
    if (!buf->full_name && !rr->filtering && !rr->from_stdin && name && p_cpoptions &&
        strchr(p_cpoptions, 'f')) {
        files_above.set_name(name, rr->short_name, FALSE);
        buf->flags |= BUF_NOT_EDITED;
    }

    mp_state.append_messages = !opt_shortmess_has('o') && !buf->is_help;
    if (!rr->short_name) rr->short_name = name;

    if (name && *name) {
        char last = name[strlen(name) - 1];
        if (last == '/') {
            fio_file_message(0, "Illegal file name", rr->short_name, buf);
            return FAIL;
        }
    }
    return OK;
}

// Phase: a new edit starts from the buffer's defaults: the format of
// 'fileformats', 'readonly' checked again, the file's stamp kept.
static void start_new_edit(ReadRun* rr) {
    Buffer* buf = rr->buf;
    buf->flags &= (int16_t)~BUF_LINES_SPLIT;
    if (p_fileformats && *p_fileformats) ff_set(ff_default());
    if ((buf->flags & BUF_CHECK_READONLY) && !main_modes.readonly_mode && buf->p_readonly)
        set_bool_option("readonly", FALSE);
    if (!rr->from_stdin) {
        ml_stamp_file(buf, rr->name);
        buf->flags &= (int16_t)~(BUF_NEW_FILE | BUF_NEW_FILE_WARNED);
    }
}

// Phase: the open; for a new edit first for writing as well, which tells
// whether the file is read-only. FAIL when it cannot be opened.
static int open_read_file(ReadRun* rr) {
    Reader* r = &rr->r;
    if (rr->from_stdin) {
        r->handle = 0;
    } else {
        r->handle = -1;
        if (rr->new_edit && !main_modes.readonly_mode && rr->name)
            r->handle = dos_open(rr->name, DOS_O_RDWR | DOS_O_BINARY, 0);
        if (r->handle < 0) {
            rr->opened_readonly = TRUE;
            if (rr->name) r->handle = dos_open(rr->name, DOS_O_RDONLY | DOS_O_BINARY, 0);
        }
    }
    return r->handle < 0 ? FAIL : OK;
}

// Phase: the file could not be opened. A directory is said so; a new edit
// of a file that does not exist is a new file (OK); otherwise the reason
// the open was denied. The read's result.
static int report_open_failure(ReadRun* rr) {
    Buffer* buf = rr->buf;
    const char* name = rr->name;
    int open_error = os_last_error();
    // What the failed open says goes as the caller's messages do.
    mp_state.append_messages = rr->saved_append;
    if (name && os_is_dir(name)) {
        fio_file_message(0, "is a directory", rr->short_name, buf);
        return FAIL;
    }
    if (!rr->new_edit) return FAIL;
    if (!name || os_get_attributes(name) < 0) {
        buf->flags |= BUF_NEW_FILE;
        need_swap(buf, TRUE);
        fio_file_message(0, "[New File]", rr->short_name, buf);
        buf->start_fileformat = first_letter(buf->p_fileformat);
        return OK;
    }
    // The system's reason when it is another (a loop of links, ...).
    const char* denied = "[Permission Denied]";
    const char* reason = dos_error_text(open_error);
    char text[100];
    if (*reason && strncasecmp(reason, denied + 1, strlen(denied) - 2) != 0)
        snprintf(text, sizeof text, "%s: %s", denied, reason);
    else
        snprintf(text, sizeof text, "%s", denied);
    fio_file_message(0, text, rr->short_name, buf);
    return FAIL;
}

// Phase: the file is open. The buffer's options and swap file are set,
// the file's name is shown while it is read, and the reader gets its
// format, where the lines go and which of them are kept.
static void begin_reading(ReadRun* rr, LineNr skip, LineNr count) {
    Buffer* buf = rr->buf;
    Reader* r = &rr->r;
    if (((buf->flags & BUF_CHECK_READONLY) && rr->new_edit && rr->opened_readonly) || buf->is_help)
        set_bool_option("readonly", TRUE);
    if (rr->new_edit) set_bool_option("endofline", TRUE);
    need_swap(buf, rr->new_edit);
    // Text from the standard input exists nowhere else: the buffer is
    // modified from its first line on, so that a session that ends while it
    // is read keeps the swap file, and the lines read until then in it.
    if (rr->from_stdin && rr->new_edit && !main_modes.readonly_mode) files_above.set_changed();
    ++mp_state.hit_return_deferred;
    buf->change_start.lnum = rr->insert_after + 1;
    buf->change_start.col = 0;
    rr->was_empty = (buf->store.flags & LS_EMPTY_BUFFER) != 0;
    if (!main_modes.recovery_mode && !rr->filtering) fio_file_message(0, "", rr->short_name, buf);
    mp_state.append_messages = FALSE;

    if (buf->p_binary) r->format = FF_UNIX;
    else if (!p_fileformats || !*p_fileformats) r->format = ff_from_option(buf);
    else r->format = FF_UNKNOWN;
    rr->line_count_before = buf->store.line_count;
    r->insert_after = r->lnum = rr->insert_after;
    r->skip = r->skip_start = skip;
    r->count = r->count_start = count;
    r->format_error = FF_UNKNOWN;
}

// Phase: the lines of the file go into the buffer; a file found not to be
// DOS format after all is read again from its start as Unix format.
static void read_all_lines(ReadRun* rr) {
    Reader* r = &rr->r;
    for (;;) {
        read_lines(r, &rr->buffer, &rr->rest, &rr->carried);
        if (!r->restart) break;
        // The file is DOS format no more: the lines stored so far go, and
        // the file is read again from its start (the handle is there) as
        // Unix format.
        r->restart = FALSE;
        while (r->lnum > r->insert_after) ml_remove_line(r->lnum--, FALSE);
        r->format = FF_UNIX;
        if (rr->new_edit) ff_set(FF_UNIX);
        rr->carried = 0;
        r->bytes_read = 0;
        r->skip = r->skip_start;
        r->count = r->count_start;
    }
}

// Phase: a last line without a line end; a lone CTRL-Z at the end of a DOS
// file is no line.
static void store_last_line(ReadRun* rr) {
    Reader* r = &rr->r;
    int32_t carried = rr->carried;
    char* rest = rr->rest;
    if (r->error || r->count_reached || main_flags.interrupt_pending || carried <= 0) return;
    if (!rr->buf->p_binary && r->format == FF_DOS && carried == 1 && rest[0] == CTRL_Z) {
        // dropped
    } else if (r->skip > 0) {
        --r->skip;
    } else {
        convert_line(rest, carried, r->format);
        rest[carried] = 0;
        if (ml_insert_line(r->lnum, rest, carried + 1, rr->new_edit) == FAIL) {
            r->error = TRUE;
        } else {
            if (rr->new_edit) set_bool_option("endofline", FALSE);
            r->no_eol_line = ++r->lnum;
        }
    }
}

// Phase: the read is over. The buffer is changed by lines read into it,
// the windows on it are to be drawn again, and the file and the read
// buffer go.
static void end_reading(ReadRun* rr) {
    Buffer* buf = rr->buf;
    if (!rr->new_edit && rr->r.lnum > rr->insert_after) files_above.set_changed();
    // What the windows on the buffer keep of the screen positions is stale.
    for (Window* win = first_window; win; win = win->next)
        if (win->buffer == buf) win->valid = 0;
    if (rr->new_edit) buf->start_fileformat = first_letter(buf->p_fileformat);
    dos_close(rr->r.handle);
    mem_free(rr->buffer);
    --mp_state.hit_return_deferred;
}

// Phase: the new buffer's empty line goes and the marks below the lines
// read move down. The number of lines read.
static LineNr settle_lines_read(ReadRun* rr) {
    Buffer* buf = rr->buf;
    if (rr->new_edit && rr->was_empty && !(buf->store.flags & LS_EMPTY_BUFFER)) {
        // The empty line the new buffer had is now the last one.
        ml_remove_line(buf->store.line_count, FALSE);
        --rr->line_count_before;
    }
    LineNr lines_read = rr->r.bytes_read == 0 ? 0 : buf->store.line_count - rr->line_count_before;

    // The marks below the new lines move down.
    if (!rr->new_edit && lines_read > 0)
        files_above.shift_marks_below(rr->insert_after, lines_read);
    return lines_read;
}

// Phase: the message of the read: the file's name, its flags ("[RO]",
// "[CR missing]", ...), the format and the lines and bytes read; kept to be
// shown again after the screen is cleared.
static void show_read_message(ReadRun* rr, LineNr lines_read) {
    Buffer* buf = rr->buf;
    const Reader* r = &rr->r;
    fio_add_file_name(buf, rr->short_name);
    int added = FALSE;
    auto add = [&added](const char* text) {
        size_t used = strlen(io_buffer);
        if (used + strlen(text) < IO_BUFFER_SIZE) strcpy(io_buffer + used, text);
        added = TRUE;
    };
    if (buf->p_readonly) add(opt_shortmess_has('r') ? "[RO]" : "[readonly]");
    if (r->no_eol_line) {
        fio_add_eol();
        added = TRUE;
    }
    if (r->format_error == FF_DOS) add("[CR missing]");
    if (r->lines_split) add("[long lines split]");
    if (r->error) add("[READ ERRORS]");
    // The system's reason, as a flag of its own.
    if (r->error_reason) {
        add("[");
        add(dos_error_text(r->error_reason));
        add("]");
    }
    if (fio_add_format(r->format)) added = TRUE;
    fio_add_lines(added, lines_read, r->bytes_read);

    char* shown;
    if (fio_message_postponed()) {
        // Kept whole in the history, shown cut to the room it has.
        mp_history_add(io_buffer, -1, 0);
        shown = mp_trunc_front(io_buffer, FALSE);
        if (!rr->from_stdin) mp_keep_message(shown, 0);
    } else {
        shown = mp_show_trunc(io_buffer, FALSE, 0);
        if (!rr->from_stdin) mp_keep_message(nullptr, 0);
    }
    if (rr->from_stdin) {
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

// Phase: the buffer after the read: read-only after errors, marked when
// its long lines were split, the cursor on the first line read (in Ex mode
// the last) and the change covering the lines read.
static void settle_buffer(ReadRun* rr, LineNr lines_read) {
    Buffer* buf = rr->buf;
    LineNr insert_after = rr->insert_after;
    if (rr->new_edit && rr->r.error) set_bool_option("readonly", TRUE);
    // Writing the buffer back would split the file's lines as well.
    if (rr->new_edit && !rr->from_stdin && rr->r.lines_split) buf->flags |= BUF_LINES_SPLIT;

    u_forget_line();
    LineNr target = main_modes.ex_mode_on ? insert_after + lines_read : insert_after + 1;
    if (target > buf->store.line_count) target = buf->store.line_count;
    if (target < 1) target = 1;
    cur_window->cursor.lnum = target;
    files_above.cursor_to_first_nonblank();
    buf->change_start.lnum = insert_after + 1;
    buf->change_start.col = 0;
    buf->change_end.lnum = insert_after + lines_read;
    buf->change_end.col = 0;
}

// The read of fio_read_file; `saved_append` is the caller's
// mp_state.append_messages, which fio_read_file puts back when it returns.
static int read_file(const char* name, const char* short_name, LineNr insert_after, LineNr skip,
                     LineNr count, int flags, int16_t saved_append) {
    ReadRun rr;
    memset(&rr, 0, sizeof rr);
    rr.buf = cur_buffer;
    rr.name = name;
    rr.short_name = short_name;
    rr.insert_after = insert_after;
    rr.new_edit = (flags & RD_NEW) != 0;
    rr.from_stdin = (flags & RD_STDIN) != 0;
    rr.filtering = (flags & RD_FILTER) != 0;
    rr.saved_append = saved_append;
    if (!name && !rr.from_stdin) return FAIL;

    Reader* r = &rr.r;
    r->flags = flags;
    r->allow_unix = p_fileformats && strchr(p_fileformats, 'x') != nullptr;
    r->allow_dos = p_fileformats && strchr(p_fileformats, 'd') != nullptr;
    r->allow_mac = p_fileformats && strchr(p_fileformats, 'm') != nullptr;

    if (check_read_name(&rr) == FAIL) return FAIL;
    if (rr.new_edit) start_new_edit(&rr);
    if (open_read_file(&rr) == FAIL) return report_open_failure(&rr);

    begin_reading(&rr, skip, count);
    read_all_lines(&rr);
    store_last_line(&rr);
    end_reading(&rr);

    if (!main_modes.recovery_mode) {
        LineNr lines_read = settle_lines_read(&rr);
        if (main_flags.interrupt_pending) {
            fio_file_message(0, "Interrupted", rr.short_name, rr.buf);
            return OK;
        }
        if (!rr.filtering) show_read_message(&rr, lines_read);
        settle_buffer(&rr, lines_read);
    }

    return main_modes.recovery_mode && r->error ? FAIL : OK;
}

int fio_read_file(const char* name, const char* short_name, LineNr insert_after, LineNr skip,
                  LineNr count, int flags) {
    int16_t saved_append = mp_state.append_messages;
    int result = read_file(name, short_name, insert_after, skip, count, flags, saved_append);
    mp_state.append_messages = saved_append;
    return result;
}
