// Writing a buffer's lines to a file: the checks of ":write" and ":update",
// the backup that keeps the old file until the new one is complete, the
// line ends of 'fileformat', the 'patchmode' first version, and the message
// that tells what was written.
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/records.h"
#include "display/highlight.h"
#include "display/message.h"
#include "display/termcodes.h"
#include "fileio/fileio.h"
#include "fileio/files_above.h"
#include "options/option.h"
#include "os/env.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "storage/line_store.h"
#include "storage/swap.h"
#include "storage/undo.h"
#include "util/memory.h"

// Big enough that writing costs few system calls per megabyte.
#define WRITE_BUFFER_SIZE (1024 * 1024)
#define SMALL_WRITE_BUFFER_SIZE 256
#define BACKUP_ENTRY_MAX 1024

int buf_is_modified(Buffer* buf) { return buffer_is_changed(buf); }

static int cpo_has(int flag) { return p_cpoptions && strchr(p_cpoptions, flag) != nullptr; }

static int names_equal(const char* a, const char* b) {
    size_t n = strlen(a);
    return n == strlen(b) && path_names_equal(a, b, (int)n);
}

static int file_exists(const char* name) {
    DosStat st;
    return dos_stat(name, &st);
}

namespace {

// The state of one write.
struct Writer {
    Buffer* buf;
    const char* name;
    const char* short_name;
    LineNr first, last;
    int append_mode, force, reset_modified, to_filter;
    int is_new_file;
    int writes_own_file;
    int whole_buffer;
    int old_attributes;         // of the file before it was written, -1 if none
    char* backup_name;          // owned, or null
    int linked;                 // a symbolic link or a file of several names
    int backup_copied;          // the backup is a copy: the file stays in place
    const char* error_text;
    int error_reason;           // the system's error of a failed open, write or close
    int write_failed;
    int last_line_unended;
    int handle;
    char* out;                  // output buffer
    int32_t out_size;
    int32_t out_used;
    int64_t chars_written;
    char small_out[SMALL_WRITE_BUFFER_SIZE];
};

// Writes the output buffer out, repeating partial writes; a write that
// writes nothing is a failure too (it would repeat for ever).
int flush_out(Writer* w) {
    const char* p = w->out;
    int32_t left = w->out_used;
    while (left > 0) {
        int32_t n = dos_write(w->handle, p, (uint32_t)left);
        if (n <= 0) {
            if (n < 0) w->error_reason = os_last_error();
            w->write_failed = TRUE;
            return FAIL;
        }
        p += n;
        left -= n;
    }
    w->out_used = 0;
    return OK;
}

int put_bytes(Writer* w, const char* p, int32_t len) {
    if (len <= w->out_size - w->out_used) {
        memcpy(w->out + w->out_used, p, (size_t)len);
        w->out_used += len;
        return OK;
    }
    while (len > 0) {
        int32_t room = w->out_size - w->out_used;
        int32_t n = len < room ? len : room;
        memcpy(w->out + w->out_used, p, (size_t)n);
        w->out_used += n;
        p += n;
        len -= n;
        if (w->out_used == w->out_size && flush_out(w) == FAIL) return FAIL;
    }
    return OK;
}

const char* const line_ends[] = {"\n", "\r\n", "\r"};

// One line of len bytes with its line end.  A NL in a line is a NUL of the
// file; in Mac format a CR in a line is a NL of the file.  The bytes are
// translated in the output buffer, a piece at a time.
int put_line(Writer* w, const char* text, int32_t len, int format, int with_eol) {
    w->chars_written += len;
    while (len > 0) {
        if (w->out_used == w->out_size && flush_out(w) == FAIL) return FAIL;
        int32_t room = w->out_size - w->out_used;
        int32_t n = len < room ? len : room;
        char* o = w->out + w->out_used;
        memcpy(o, text, (size_t)n);
        fio_replace_byte(o, (size_t)n, '\n', 0);
        if (format == FF_MAC) fio_replace_byte(o, (size_t)n, '\r', '\n');
        w->out_used += n;
        text += n;
        len -= n;
    }
    if (!with_eol) return OK;
    const char* eol = line_ends[format];
    int32_t n = (int32_t)strlen(eol);
    w->chars_written += n;
    return put_bytes(w, eol, n);
}

// Step: the file as it is now.  FAIL ends the write (the reason is in
// error_text, or the user declined).
int examine_file(Writer* w) {
    DosStat st;
    w->old_attributes = -1;
    if (!dos_stat(w->name, &st)) {
        w->is_new_file = TRUE;
        return OK;
    }
    if (st.attributes & DOS_ATTR_DIRECTORY) {
        w->error_text = "is a directory";
        return FAIL;
    }
    w->old_attributes = os_get_attributes(w->name);
    w->linked = st.shared;
    // The whole time and the size count: another program may have written
    // the file within the same second.
    if (w->writes_own_file && !w->append_mode && w->buf->file_time_read != 0 &&
        ml_file_differs(w->buf, w->name)) {
        mp_begin();
        mp_puts_attr("WARNING: The file has been changed since reading it!!!", hlg_attr('e') | MSG_HIST);
        // The question goes below the warning that explains it.
        ++mp_state.append_messages;
        int answer = mp_yes_no_question("Do you really want to write to it", FALSE);
        --mp_state.append_messages;
        if (answer != 'y') return FAIL;
    }
    return OK;
}

// A name for the backup in one 'backupdir' entry, or null.
char* backup_name_in(Writer* w, const char* entry, const char* ext) {
    char* in_dir = fio_file_in_dir(w->name, entry);
    if (!in_dir) return nullptr;
    char* name = fio_derived_name(in_dir, ext);
    mem_free(in_dir);
    if (!name || p_backup || !file_exists(name)) return name;
    // The name is taken and would be overwritten: try others, the letter
    // before the extension from 'z' down to 'b'.
    size_t at = strlen(name) - strlen(ext);
    if (at == 0 || path_is_separator((uint8_t)name[at - 1])) {
        mem_free(name);
        return nullptr;
    }
    for (char c = 'z'; c > 'a'; --c) {
        name[at - 1] = c;
        if (!file_exists(name)) return name;
    }
    mem_free(name);
    return nullptr;
}

// Copies one file into another: a new backup, or the backup back into a
// file written in place; OK when all of it arrived.
int copy_file(const char* from, const char* to, int into_existing) {
    const char* shown = to;
    return fio_copy_file(from, to, into_existing, &shown) ? FAIL : OK;
}

// Keeps the old file as a backup: moved aside, or copied when the file is
// written in place (a symbolic link, whose target receives the new text, or
// a file with several names, which keep sharing it).
int keep_as_backup(Writer* w, const char* name) {
    if (!w->linked) return fio_rename(w->name, name) == 0 ? OK : FAIL;
    os_remove(name);
    // The copy is made with the file's permission bits and group.
    if (copy_file(w->name, name, FALSE) == FAIL) {
        os_remove(name);
        return FAIL;
    }
    w->backup_copied = TRUE;
    return OK;
}

// Step: move the file aside as its backup.
int make_backup(Writer* w, const char* ext) {
    const char* entries = p_backupdir ? p_backupdir : "";
    char entry[BACKUP_ENTRY_MAX + 1];
    while (*entries && !w->backup_name) {
        size_t n = strcspn(entries, ",");
        size_t keep = n < BACKUP_ENTRY_MAX ? n : BACKUP_ENTRY_MAX;
        memcpy(entry, entries, keep);
        entry[keep] = 0;
        entries += n;
        while (*entries == ',' || *entries == ' ') ++entries;
        if (!*entry) continue;
        char* name = backup_name_in(w, entry, ext);
        if (!name) continue;
        if (keep_as_backup(w, name) == OK) w->backup_name = name;
        else mem_free(name);
    }
    if (!w->backup_name && !w->force) {
        w->error_text = "Can't make backup file (use ! to override)";
        return FAIL;
    }
    return OK;
}

// Puts the backup back in the file's place; TRUE when it is back. A copied
// backup is copied back into the file, unless the file was not touched yet.
int restore_backup(Writer* w, int file_touched) {
    if (!w->backup_name) return FALSE;
    if (!w->backup_copied) {
        // A file that could not be moved aside (an immutable one) was
        // copied: while it is untouched the copy is not needed.
        if (fio_rename(w->backup_name, w->name) != 0) {
            if (file_touched || !dos_name_taken(w->name)) return FALSE;
            os_remove(w->backup_name);
        }
    } else if (file_touched && copy_file(w->backup_name, w->name, TRUE) == FAIL) {
        return FALSE;
    } else {
        os_remove(w->backup_name);
    }
    mem_free(w->backup_name);
    w->backup_name = nullptr;
    return TRUE;
}

// Step: the file opened for the lines. A file made anew in the place of
// the old one gets the old one's permission bits when it is made, before
// any byte is in it (a new file the default ones): the text of a private
// file is never readable by others, not even while it is written.
// A file made anew in the place of the one moved aside as the backup gets
// that one's group too; where it cannot, the group's bits it is given at
// the end become those of others, so that its group gets no more than
// anyone.
void keep_group(Writer* w) {
    if (!w->backup_name || w->backup_copied || w->old_attributes < 0 ||
        !(w->old_attributes & DOS_ATTR_HOST_MODE))
        return;
    int old = dos_open(w->backup_name, DOS_O_RDONLY | DOS_O_NOFOLLOW | DOS_O_BINARY, 0);
    if (old < 0) return;
    if (!dos_copy_group(old, w->handle)) {
        int mode = (w->old_attributes >> DOS_ATTR_MODE_SHIFT) & 07777;
        mode = (mode & ~070) | ((mode & 07) << 3);
        w->old_attributes = (w->old_attributes & ~(07777 << DOS_ATTR_MODE_SHIFT)) | (mode << DOS_ATTR_MODE_SHIFT);
    }
    dos_close(old);
}

int open_output(Writer* w) {
    int flags = DOS_O_WRONLY | DOS_O_BINARY;
    if (w->append_mode) flags |= DOS_O_APPEND | (w->force ? DOS_O_CREAT : 0);
    else flags |= DOS_O_CREAT | DOS_O_TRUNC;
    int mode = dos_create_mode(w->old_attributes);
    w->handle = dos_open(w->name, flags, mode);
    if (w->handle >= 0) {
        keep_group(w);
        return OK;
    }
    w->error_reason = os_last_error();
    w->error_text = "Can't open file for writing";
    if (w->force && !cpo_has('W')) {
        // A read-only file is replaced by a new one; one written in place
        // is made writable.
        if (!w->append_mode) {
            os_set_attributes(w->name, 0);
            if (!w->linked) dos_remove(w->name);
        }
        w->handle = dos_open(w->name, flags, mode);
        if (w->handle >= 0) {
            keep_group(w);
            return OK;
        }
        w->error_reason = os_last_error();
    }
    restore_backup(w, FALSE);
    return FAIL;
}

// Step: the lines, with the line ends of the format.  They are taken a
// data block at a time; a block none of whose lines holds a byte that needs
// translating is copied out line by line without looking at the bytes.
int write_lines(Writer* w) {
    Buffer* buf = w->buf;
    int format = ff_from_option(buf);
    LineNr last = w->last < buf->store.line_count ? w->last : buf->store.line_count;
    if (buf->store.flags & LS_EMPTY_BUFFER) return OK;
    const char* eol = line_ends[format];
    int32_t eol_len = (int32_t)strlen(eol);
    LineRun run;
    LineNr lnum = w->first;
    while (lnum <= last) {
        int count = ml_get_run(buf, lnum, last, &run);
        if (count == 0) {
            // The line cannot be read: what ml_get gives in its place.
            const char* text = ml_get(buf, lnum, FALSE);
            run.count = count = 1;
            run.text[0] = run.bytes = text;
            run.len[0] = (int32_t)strlen(text);
            run.byte_count = run.len[0] + 1;
        }
        int plain = !memchr(run.bytes, '\n', (size_t)run.byte_count) &&
                    (format != FF_MAC || !memchr(run.bytes, '\r', (size_t)run.byte_count));
        // The usual case: the whole run with its line ends fits the output
        // buffer, and each line is copied there with no more checks.
        int32_t run_out = run.byte_count - count + count * eol_len;
        int ends_file = buf->p_binary && lnum + count - 1 == last && last == buf->store.line_count;
        if (plain && !ends_file && run_out <= w->out_size) {
            if (run_out > w->out_size - w->out_used && flush_out(w) == FAIL) return FAIL;
            char* o = w->out + w->out_used;
            for (int i = 0; i < count; ++i) {
                memcpy(o, run.text[i], (size_t)run.len[i]);
                o += run.len[i];
                memcpy(o, eol, (size_t)eol_len);
                o += eol_len;
            }
            w->out_used += run_out;
            w->chars_written += run_out;
            lnum += count;
            continue;
        }
        for (int i = 0; i < count; ++i, ++lnum) {
            int with_eol = TRUE;
            if (buf->p_binary && lnum == last && last == buf->store.line_count && !buf->p_endofline) {
                with_eol = FALSE;
                w->last_line_unended = TRUE;
            }
            if (!plain) {
                if (put_line(w, run.text[i], run.len[i], format, with_eol) == FAIL) return FAIL;
                continue;
            }
            w->chars_written += run.len[i];
            if (put_bytes(w, run.text[i], run.len[i]) == FAIL) return FAIL;
            if (!with_eol) continue;
            w->chars_written += eol_len;
            if (eol_len == 1 && w->out_used < w->out_size) w->out[w->out_used++] = *eol;
            else if (put_bytes(w, eol, eol_len) == FAIL) return FAIL;
        }
    }
    return flush_out(w);
}

// Step: the first version of the file kept under the 'patchmode' name.
void keep_first_version(Writer* w) {
    char* first_version = fio_derived_name(w->name, p_patchmode);
    if (w->backup_name) {
        if (!first_version) {
            mp_error("patchmode: can't save original file");
        } else if (!file_exists(first_version) && fio_rename(w->backup_name, first_version) == 0) {
            mem_free(w->backup_name);
            w->backup_name = nullptr;
        }
    } else if (!first_version) {
        mp_error("patchmode: can't touch empty original file");
    } else if (!file_exists(first_version)) {
        int h = dos_open(first_version, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_EXCL | DOS_O_BINARY, 0666);
        if (h < 0) mp_error("patchmode: can't touch empty original file");
        else dos_close(h);
    }
    if (first_version && file_exists(first_version)) {
        int a = os_get_attributes(w->name);
        if (a >= 0) os_set_attributes(first_version, a);
    }
    mem_free(first_version);
}

void success_message(Writer* w) {
    fio_add_file_name(w->buf, w->short_name);
    int something = FALSE;
    if (w->is_new_file) {
        strcat(io_buffer, opt_shortmess_has('n') ? "[New]" : "[New File]");
        something = TRUE;
    }
    if (w->last_line_unended) {
        fio_add_eol();
        something = TRUE;
    }
    if (fio_add_format(ff_from_option(w->buf))) something = TRUE;
    LineNr last = w->last < w->buf->store.line_count ? w->last : w->buf->store.line_count;
    LineNr lines = (w->buf->store.flags & LS_EMPTY_BUFFER) ? 0 : last - w->first + 1;
    fio_add_lines(something, lines, w->chars_written);
    if (!opt_shortmess_has('W')) strcat(io_buffer, opt_shortmess_has('w') ? " [w]" : " written");
    char* shown = mp_show_trunc(io_buffer, FALSE, 0);
    if (shown) mp_keep_message(shown, 0);
}

void after_success(Writer* w) {
    Buffer* buf = w->buf;
    // Only the buffer's own file (or the name it took with 'cpoptions' "F")
    // now holds its text: after writing another file the buffer is still
    // modified, so that quitting still warns.
    if (w->reset_modified && w->whole_buffer && w->writes_own_file) {
        files_above.set_unchanged(buf, TRUE);
        u_mark_all_changed(buf);
    }
    if (!main_flags.app_is_exiting && w->writes_own_file) {
        ml_timestamp(buf);
        buf->flags &= (int16_t)~(BUF_NOT_EDITED | BUF_NEW_FILE | BUF_READ_ERROR);
    }
    // The file now holds the lines as the buffer has them.
    if (w->writes_own_file && w->whole_buffer && !w->append_mode) buf->flags &= (int16_t)~BUF_LINES_SPLIT;
    if (p_patchmode && *p_patchmode) keep_first_version(w);
    if (!p_backup && w->backup_name) {
        if (os_remove(w->backup_name) != 0) fio_error_reason("Can't delete backup file", os_last_error());
        mem_free(w->backup_name);
        w->backup_name = nullptr;
    }
}

}  // namespace

// Phase: with 'cpoptions' "F", writing a whole buffer without a name to a
// file names the buffer after it.
static void take_written_name(Writer* w, const char* short_name) {
    Buffer* buf = w->buf;
    if (w->reset_modified && w->whole_buffer && buf == cur_buffer && !buf->full_name && !w->to_filter &&
        cpo_has('F')) {
        files_above.set_name(w->name, short_name, FALSE);
        buf->flags |= BUF_NOT_EDITED;
        // The swap file follows the new name, so that "-r" finds it.
        sw_rename();
        ml_timestamp(buf);
    }
}

// Phase: the name being written is shown; it overwrites the previous
// message unless 'shortmess' says otherwise, and the messages of the write
// overwrite it (Ex mode writes its lines one below the other); while the
// file is written, a hit-return request waits. Returns the
// caller's mp_state.append_messages, put back when the write ends.
static int16_t announce_write(Writer* w) {
    if (main_flags.app_is_exiting) tc_set_mode(TC_MODE_COOKED);
    ++mp_state.hit_return_deferred;
    int16_t saved_append = mp_state.append_messages;
    if (!main_modes.ex_mode_on) mp_state.append_messages = !opt_shortmess_has('o');
    if (!w->to_filter) fio_file_message(0, "", w->short_name, w->buf);
    if (!main_modes.ex_mode_on) mp_state.append_messages = FALSE;
    return saved_append;
}

// The output buffer; a small one kept in the writer when memory is short.
static void take_output_buffer(Writer* w) {
    w->out = (char*)mem_alloc(WRITE_BUFFER_SIZE, FALSE);
    w->out_size = WRITE_BUFFER_SIZE;
    if (!w->out) {
        w->out = w->small_out;
        w->out_size = SMALL_WRITE_BUFFER_SIZE;
    }
}

// Phase: before the first byte goes out: the file examined, its backup
// made, 'readonly' reset by "!", the swap file made whole and the file
// opened. FAIL when the write ends here; `*declined` when the user
// declined it (no error to give).
static int prepare_output(Writer* w, const char* ext, int* declined) {
    Buffer* buf = w->buf;
    if (examine_file(w) == FAIL) {
        *declined = w->error_text == nullptr;
        return FAIL;
    }
    if (!w->append_mode && !w->to_filter && !w->is_new_file &&
        (p_writebackup || p_backup || (p_patchmode && *p_patchmode)) && make_backup(w, ext) == FAIL)
        return FAIL;
    if (w->force && w->writes_own_file && buf->p_readonly) opt_set_by_name("readonly", 0, nullptr);
    // The lines the swap file does not hold are read back from this file at
    // recovery: the swap file must hold them all before it is touched.
    if (w->reset_modified && !w->is_new_file && w->writes_own_file && !(main_flags.app_is_exiting && w->backup_name))
        sw_preserve(buf, FALSE);
    return open_output(w);
}

// Phase: the lines are written, committed and the file closed. FAIL when
// any of it failed; the backup is then put back.
static int write_and_close(Writer* w) {
    w->error_text = nullptr;
    w->error_reason = 0;
    if (write_lines(w) == FAIL) w->write_failed = TRUE;
    // The text is on the disk before the backup goes: a file the system
    // cannot commit is a write that failed, and the backup is put back.
    if (!w->write_failed && !w->to_filter && dos_commit(w->handle) != 0) w->write_failed = TRUE;
    // A file whose last bytes cannot be committed is not written either.
    if (dos_close(w->handle) != 0 && !w->write_failed) {
        w->error_reason = os_last_error();
        w->error_text = "Close failed";
        w->write_failed = TRUE;
    }
    w->handle = -1;
    if (w->write_failed) {
        if (!w->error_text) w->error_text = "write error (file system full?)";
        // The old file is back: only this write failed.
        if (restore_backup(w, TRUE)) w->write_failed = FALSE;
        return FAIL;
    }
    return OK;
}

// Phase: the end of every write that began: what is still open goes, and
// an error is given with its file name and reason, and a warning when the
// original file may be gone.
static void end_write(Writer* w) {
    if (w->handle >= 0) dos_close(w->handle);
    mem_free(w->backup_name);
    if (w->out != w->small_out) mem_free(w->out);
    if (!w->error_text) return;
    fio_add_file_name(w->buf, w->short_name);
    strcat(io_buffer, w->error_text);
    fio_add_reason(w->error_reason);
    mp_error(io_buffer);
    if (w->write_failed) {
        mp_show_attr("\nWARNING: Original file may be lost or damaged\n", hlg_attr('e') | MSG_HIST);
        mp_show_attr("don't quit the editor until the file is successfully written!",
                     hlg_attr('e') | MSG_HIST);
    }
}

int fio_write_file(Buffer* buf, const char* name, const char* short_name, LineNr first, LineNr last,
                   int append_mode, int force, int reset_modified, int to_filter) {
    if (!name || !*name) return FAIL;
    Writer w;
    memset(&w, 0, sizeof w);
    w.buf = buf;
    w.name = name;
    w.short_name = short_name ? short_name : name;
    w.first = first;
    w.last = last;
    w.append_mode = append_mode;
    w.force = force;
    w.reset_modified = reset_modified;
    w.to_filter = to_filter;
    w.handle = -1;
    w.whole_buffer = first == 1 && last == buf->store.line_count;

    take_written_name(&w, short_name);
    const char* ext = p_backupext && *p_backupext ? p_backupext : ".bak";
    w.writes_own_file = buf->full_name && names_equal(name, buf->full_name);

    if (source_state.secure_state) {
        mp_error("Command not allowed from exrc/kezrc in current dir or tag search");
        return FAIL;
    }
    int16_t saved_append = announce_write(&w);
    take_output_buffer(&w);
    int declined = FALSE;
    if (prepare_output(&w, ext, &declined) == OK && write_and_close(&w) == OK) {
        if (w.old_attributes >= 0) os_set_attributes(name, w.old_attributes);
        if (!to_filter) success_message(&w);
        after_success(&w);
    }
    end_write(&w);
    mp_state.append_messages = saved_append;
    --mp_state.hit_return_deferred;
    return w.error_text || declined ? FAIL : OK;
}

const char* fio_overwrite_refusal(const Buffer* buf, int force) {
    if (force) return nullptr;
    if (buf->p_readonly) return "'readonly' option is set (use ! to override)";
    if (buf->flags & BUF_LINES_SPLIT) return "Long lines were split when read (use ! to override)";
    return nullptr;
}

int fio_write_command(LineNr first, LineNr last, int force, int append_mode, const char* arg) {
    Buffer* buf = cur_buffer;
    if (!p_write) {
        mp_error("File not written: Writing is disabled by 'write' option");
        return FAIL;
    }
    char full[NAME_BUFFER_SIZE];
    char expanded[NAME_BUFFER_SIZE];
    const char* short_name = buf->name;
    int other_file = FALSE;
    if (arg && *arg) {
        env_expand(arg, expanded, sizeof expanded);
        if (os_absolute_name(expanded, full, sizeof full, FALSE) == FAIL)
            snprintf(full, sizeof full, "%s", expanded);
        other_file = !buf->full_name || path_compare(full, buf->full_name, TRUE) != PATH_SAME;
        short_name = expanded;
    } else {
        if (!buf->full_name) {
            mp_error("No file name");
            return FAIL;
        }
        snprintf(full, sizeof full, "%s", buf->full_name);
    }
    if (!other_file) {
        if (!buf->full_name) {
            mp_error("No file name");
            return FAIL;
        }
        if (const char* refusal = fio_overwrite_refusal(buf, force)) {
            mp_error(refusal);
            return FAIL;
        }
        int whole = first == 1 && last == buf->store.line_count;
        if (!whole && !force && !append_mode && !p_writeany) {
            mp_error("Use ! to write partial buffer");
            return FAIL;
        }
    }
    if ((other_file || (buf->flags & BUF_NOT_EDITED) || ((buf->flags & BUF_NEW_FILE) && !cpo_has('O')) ||
         (buf->flags & BUF_READ_ERROR)) &&
        !force && !append_mode && !p_writeany && file_exists(full)) {
        mp_error("File exists (use ! to override)");
        return FAIL;
    }
    return fio_write_file(buf, full, short_name, first, last, append_mode, force, TRUE, FALSE);
}
