// Creating and renaming a buffer's swap file: its name is made from the
// edited file's name in each 'directory' entry in turn; a name that is
// taken by the swap file of the same file gives the existing-swap warning
// and the next name (.swo, .swn, ... .swa) is tried. The swap file of the
// same file under the other naming (8.3 names or not, 'shortname') warns too.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/globals.h"
#include "core/option_vars.h"
#include "core/records.h"
#include "core/report.h"
#include "os/env.h"
#include "os/os_services.h"
#include "os/paths.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "storage/block_file.h"
#include "storage/block_layout.h"
#include "storage/line_store.h"
#include "storage/store_editor.h"
#include "storage/swap.h"
#include "util/memory.h"

char* sw_make_name(Buffer* buf, const char* entry) {
    return store_editor.swap_name(buf->name, entry, ".swp", p_shortname);
}


static int same_name(const char* a, const char* b) {
    size_t n = strlen(a);
    return n == strlen(b) && path_names_equal(a, b, (int)n);
}

// Whether the existing swap file `swap_name` was made for buf's file: its
// header names the same file (a header that cannot be read counts as yes).
// A symbolic link or a file of several names is no swap file the editor
// made: someone else put it there.
static int swap_is_for(Buffer* buf, const char* swap_name) {
    DosStat st;
    if (!dos_stat(swap_name, &st) || st.shared) return FALSE;
    int h = dos_open(swap_name, DOS_O_RDONLY | DOS_O_NOFOLLOW | DOS_O_BINARY, 0);
    if (h < 0) return TRUE;
    char header[HEADER_SIZE + 1];
    int32_t n = dos_read(h, header, HEADER_SIZE + 1);
    dos_close(h);
    if (n < HEADER_SIZE + 1) return TRUE;
    header[HEADER_MODIFIED_OFFSET] = 0;
    char expanded[NAME_BUFFER_SIZE];
    env_expand(header + HEADER_FILE_NAME_OFFSET, expanded, sizeof expanded);
    return same_name(expanded, buf->full_name);
}

static void put_home_shortened(Buffer* buf, const char* name) {
    char shown[NAME_BUFFER_SIZE];
    env_shorten_home(buf, name, shown, sizeof shown, TRUE);
    report.puts(shown);
}

// The warning for a swap file that exists already.
static void existing_swap_warning(Buffer* buf, const char* swap_name) {
    report.listing_begin();
    report.error("ATTENTION");
    report.puts("\nFound a swap file by the name \"");
    put_home_shortened(buf, swap_name);
    report.puts("\"\n");
    sw_info(swap_name);
    report.puts("While opening file \"");
    report.puts(buf->name);
    report.puts("\"\n");
    int32_t mtime;
    if (dos_stat_mtime(buf->full_name, &mtime)) {
        report.puts("             dated: ");
        time_t t = (time_t)mtime;
        report.puts(ctime(&t));
    }
    report.puts("\n(1) Another program may be editing the same file.\n");
    report.puts("    If this is the case, be careful not to end up with two\n");
    report.puts("    different instances of the same file when making changes.\n");
    report.puts("    Quit, or continue with caution.\n");
    report.puts("\n(2) An edit session for this file crashed.\n");
    report.puts("    If this is the case, use \":recover\" or \"kez -r ");
    report.puts(buf->name);
    report.puts("\"\n    to recover the changes (see \":help recovery)\".\n");
    report.puts("    If you did this already, delete the swap file \"");
    report.puts(swap_name);
    report.puts("\"\n    to avoid this message.\n\n");
    report.listing_end();
    main_flags.interrupt_pending = FALSE;
}

// Whether an existing swap file `name` calls for the existing-swap warning.
static int warn_for(Buffer* buf, const char* name) {
    return !main_modes.recovery_mode && buf->name && !buf->is_help && buf->full_name && swap_is_for(buf, name) &&
           !(cur_buffer->flags & BUF_RECOVERED) && !opt_shortmess_has('A');
}

// The swap file of the other naming ('shortname' set or not) in the same
// entry: one left by a run with the other setting, or by an older editor
// that knew only the 8.3 names, is warned about as the file's own.
static void warn_for_other_form(Buffer* buf, const char* entry, const char* accept) {
    char* other = store_editor.swap_name(buf->name, entry, ".swp", !p_shortname);
    if (other && dos_name_taken(other) && !(accept && same_name(other, accept)) && warn_for(buf, other))
        existing_swap_warning(buf, other);
    mem_free(other);
}

char* sw_find_name(Buffer* buf, const char** dirs, const char* accept) {
    char entry[NAME_BUFFER_SIZE];
    list_item_copy(dirs, entry, sizeof entry, ",");
    char* name = sw_make_name(buf, entry);
    if (!name) return nullptr;
    size_t len = strlen(name);
    if (len > 0) warn_for_other_form(buf, entry, accept);
    for (;;) {
        if (len == 0) break;
        // Anything by the name, a link to nowhere too, takes it.
        if (!dos_name_taken(name)) return name;
        if (accept && same_name(name, accept)) return name;
        if (name[len - 1] == 'p' && warn_for(buf, name)) existing_swap_warning(buf, name);
        if (name[len - 1] == 'a') break;
        --name[len - 1];
    }
    mem_free(name);
    return nullptr;
}

// Creates the swap file `name` for buf and writes its header.
static int create_swap(Buffer* buf, const char* name) {
    BlockFile* bf = buf->store.block_file;
    if (bf_open_file(bf, name) == FAIL) return FALSE;
    // Block 0 goes out at once, so that the header can be read.
    if (bf_sync(bf, SYNC_HEADER_ONLY) == OK) return TRUE;
    bf_close_file(buf, FALSE);
    return FALSE;
}

void sw_open_file(Buffer* buf) {
    BlockFile* bf = buf->store.block_file;
    if (!bf || bf->handle >= 0 || !buf->p_swapfile) return;
    const char* dirs = p_directory ? p_directory : "";
    int opened = FALSE;
    // Before the options exist (in a test of the store alone) the swap
    // file is a temporary file.
    char temp[DOS_PATH_MAX];
    // The swap file is created anew, never over an existing name.
    if (!p_directory && dos_temp_name(temp, sizeof temp) && dos_remove(temp) == 0)
        opened = create_swap(buf, temp);
    int error = 0;  // why the last swap file could not be made
    while (*dirs && !opened) {
        char* name = sw_find_name(buf, &dirs, nullptr);
        if (!name) continue;
        opened = create_swap(buf, name);
        if (!opened) error = os_last_error();
        mem_free(name);
    }
    if (!opened) {
        report.prompt_after_message();
        char text[NAME_BUFFER_SIZE + 100];
        snprintf(text, sizeof text, "Unable to open swap file for \"%s\", recovery impossible",
                 buf->name ? buf->name : "No File");
        os_add_reason(text, sizeof text, error);
        report.error(text);
    }
    buf->swap_allowed = FALSE;
}

void sw_open_all() {
    for (Buffer* buf = first_buffer; buf; buf = buf->next)
        if (!buf->p_readonly || buf->changed) sw_open_file(buf);
}

void sw_rename() {
    Buffer* buf = cur_buffer;
    BlockFile* bf = buf->store.block_file;
    if (!bf) return;
    if (bf->handle < 0 || !bf->file_name) {
        if (p_updatecount != 0) sw_open_file(buf);
        return;
    }
    const char* dirs = p_directory ? p_directory : "";
    int renamed = FALSE;
    while (*dirs && !renamed) {
        char* name = sw_find_name(buf, &dirs, bf->file_name);
        if (!name) continue;
        char full[NAME_BUFFER_SIZE];
        os_absolute_name(name, full, sizeof full, FALSE);
        mem_free(name);
        if (same_name(full, bf->file_name)) return;
        if (bf->handle >= 0) {
            dos_close(bf->handle);
            bf->handle = -1;
        }
        if (store_editor.rename(bf->file_name, full) == 0) {
            char* copy = text_save(full);
            if (copy) {
                mem_free(bf->file_name);
                bf->file_name = copy;
                bf_set_full_name(bf);
            }
            renamed = TRUE;
        }
    }
    if (bf->handle < 0) {
        bf->handle = (int16_t)dos_open(bf->file_name, DOS_O_RDWR | DOS_O_NOFOLLOW | DOS_O_BINARY, 0600);
        bf->position = -1;
        if (bf->handle < 0) report.error("Oops, lost the swap file!!!");
    }
    if (!renamed) report.error("Could not rename swap file");
}
