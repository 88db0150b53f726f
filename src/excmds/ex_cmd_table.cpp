// The Ex command table: every command name in lookup order, its flags and
// its handler.
//
// How to add a handler:
//   1. Write it as `void ex_name(ExCmdArgs* ea)` in the folder of the
//      subsystem whose work the command does; it reads ea->argument, ea->bang, the range
//      (first_line, last_line, address_count) and register_name, and reports
//      its own errors with mp_error().
//   2. Declare it in the list below.
//   3. Put its name in the command's entry.
//   Never reorder the entries or change their flags: the order decides the
//   abbreviations, the flags decide the parsing.
//
// A null handler marks the commands this edition does not have at all
// (their names still parse); they answer "Sorry, this command is not
// implemented".
#include "excmds/ex_dispatch.h"
#include "excmds/help.h"

// The command-line history.
void ex_history(ExCmdArgs* ea);
// Writing the mappings and options as a command file.
void ex_mkexrc(ExCmdArgs* ea);
// Quitting, directory and small commands.
void ex_quit(ExCmdArgs* ea);
// Handler of "qall" (entry 190).
void ex_qall(ExCmdArgs* ea);
// Handler of "close" (entry 40).
void ex_close(ExCmdArgs* ea);
// Handler of "pclose" (entry 168).
void ex_pclose(ExCmdArgs* ea);
// Handler of "only" (entry 161).
void ex_only(ExCmdArgs* ea);
// Handler of "hide" (entry 102).
void ex_hide(ExCmdArgs* ea);
// Shared by "exit", "wq" and "xit" (entries 87, 281, 284), all of which take a range, a bang and
// one file name.
void ex_exit(ExCmdArgs* ea);
// Shared by "wall", "wqall" and "xall" (entries 275, 282, 285); only "wqall" takes an argument.
void ex_wqall(ExCmdArgs* ea);
// Handler of "cquit" (entry 57).
void ex_cquit(ExCmdArgs* ea);
// Shared by "stop" and "suspend" (entries 228, 234).
void ex_stop(ExCmdArgs* ea);
// Shared by "cd" and "chdir" (entries 33, 36). cl_find_context completes directory names for these
// two names only.
void ex_cd(ExCmdArgs* ea);
// Handler of "pwd" (entry 186).
void ex_pwd(ExCmdArgs* ea);
// Handler of "sleep" (entry 218). EXF_NOTADDR makes its range a count, so ex_check_range does not
// hold it to the buffer's length.
void ex_sleep(ExCmdArgs* ea);
// Handler of "winsize" (entry 277), which requires an argument.
void ex_winsize(ExCmdArgs* ea);
// Handler of "winpos" (entry 278).
void ex_winpos(ExCmdArgs* ea);
// Handler of "behave" (entry 17), which requires one argument.
void ex_behave(ExCmdArgs* ea);
// Handler of "redir" (entry 194). Its argument has EXF_XFILE without EXF_ONEFILE, so completion
// takes the last blank-separated word.
void ex_redir(ExCmdArgs* ea);
// Shared by "*" and "@" (entries 291, 295).
void ex_at(ExCmdArgs* ea);
// Handler of "startinsert" (entry 230).
void ex_startinsert(ExCmdArgs* ea);
// Shared by "k" and "mark" (entries 124, 131), which take a range and one argument.
void ex_mark(ExCmdArgs* ea);
// Handler of "fixdel" (entry 92).
void ex_fixdel(ExCmdArgs* ea);
// Handler of "mode" (entry 141).
void ex_mode(ExCmdArgs* ea);
// Handled by the dispatcher's own small handlers.
void ex_put(ExCmdArgs* ea);
// Handler of "=" (entry 293).
void ex_equal(ExCmdArgs* ea);
// Handler of "swapname" (entry 236).
void ex_swapname(ExCmdArgs* ea);
// Shared by "browse" and "confirm" (entries 24, 55). Neither has EXF_BAR, and cl_find_context
// parses what follows "confirm" as a command.
void ex_browse(ExCmdArgs* ea);
// Handler of "emenu", "filetype", "nohlsearch" and "syncbind" (entries 81, 90, 150, 238). These
// names have a handler, so they are accepted rather than reported as not implemented.
void ex_nop(ExCmdArgs* ea);
// Handler of "digraphs" (entry 68).
void ex_digraphs(ExCmdArgs* ea);
void ex_read(ExCmdArgs* ea);
// Handlers in the folders of other subsystems.
// Tags.
void ex_tag(ExCmdArgs* ea);
// Shared by "ptselect", "stselect" and "tselect" (entries 184, 232, 253).
void ex_tselect(ExCmdArgs* ea);
// Shared by "ptjump", "stjump" and "tjump" (entries 179, 231, 247).
void ex_tjump(ExCmdArgs* ea);
// Shared by "pop", "ppop", "ptNext", "ptlast", "ptnext", "ptprevious", "ptrewind", "tNext",
// "tlast", "tnext", "tprevious" and "trewind".
void ex_tag_step(ExCmdArgs* ea);
// Handler of "tags" (entry 242).
void ex_tags(ExCmdArgs* ea);
// Editing files, the argument list and the buffer list.
void ex_edit(ExCmdArgs* ea);
// Handler of "file" (entry 88).
void ex_file(ExCmdArgs* ea);
// Handler of "args" (entry 6). Without EXF_ONEFILE, each blank-separated word completes on its
// own.
void ex_args(ExCmdArgs* ea);
// Shared by "next" and "snext" (entries 142, 221).
void ex_next(ExCmdArgs* ea);
// Shared by "argument", "last", "previous", "rewind", "sNext", "sargument", "slast", "sprevious",
// "srewind" and "Next".
void ex_argument(ExCmdArgs* ea);
// Shared by "wNext", "wnext" and "wprevious" (entries 274, 279, 280).
void ex_wnext(ExCmdArgs* ea);
// Shared by "gui" and "gkez" (entries 97, 98), which have the same flags.
void ex_gui(ExCmdArgs* ea);
// Shared by "buffer" and "sbuffer" (entries 12, 206), which take EXF_BUFNAME.
void ex_buffer(ExCmdArgs* ea);
// Shared by "bNext", "blast", "bmodified", "bnext", "bprevious", "brewind" and their "sb" forms
// (entries 13 to 22 and 207 to 213, apart from 14 to 17).
void ex_bnext(ExCmdArgs* ea);
// Shared by "bdelete" and "bunload" (entries 16, 26).
void ex_bdelete(ExCmdArgs* ea);
// Shared by "buffers", "files" and "ls" (entries 25, 89, 129).
void ex_buffers(ExCmdArgs* ea);
// Handler of "set" (entry 214).
void ex_set(ExCmdArgs* ea);
// Handler of "source" (entry 224), which takes one file name.
void ex_source(ExCmdArgs* ea);
// Handler of "version" (entry 263).
void ex_version(ExCmdArgs* ea);
// Shared by "display" and "registers" (entries 67, 195). EXF_NOCOMMENT lets a double quote be part
// of the argument.
void ex_registers(ExCmdArgs* ea);
// Handler of "marks" (entry 135).
void ex_marks(ExCmdArgs* ea);
// Handler of "jumps" (entry 123).
void ex_jumps(ExCmdArgs* ea);
// Handler of "undo" (entry 255).
void ex_undo(ExCmdArgs* ea);
// Handler of "redo" (entry 193).
void ex_redo(ExCmdArgs* ea);
// Handler of "write" (entry 273). EXF_WHOLE and EXF_RANGE apply to it.
void ex_write(ExCmdArgs* ea);
// Handler of "update" (entry 261).
void ex_update(ExCmdArgs* ea);
// Handler of "preserve" (entry 173).
void ex_preserve(ExCmdArgs* ea);
// Handler of "recover" (entry 192).
void ex_recover(ExCmdArgs* ea);
// Handles every map, noremap, unmap and abbreviation command for each mode, from "abbreviate" to
// "vunmap". All of them carry EXF_CTRLV and EXF_NOCOMMENT, and only "map", "noremap" and "unmap"
// also take a bang.
void ex_map(ExCmdArgs* ea);
// Shared by "abclear", "cabclear", "iabclear" and the "mapclear" commands for every mode. Only
// "mapclear" (entry 134) takes a bang.
void ex_mapclear(ExCmdArgs* ea);
// Handler of "highlight" (entry 101).
void ex_highlight(ExCmdArgs* ea);
// Window commands (buffers/layout_cmds.cpp).
void ex_split(ExCmdArgs* ea);
// Handler of "resize" (entry 196).
void ex_resize(ExCmdArgs* ea);
// Shared by "all" and "sall" (entries 3, 205).
void ex_all(ExCmdArgs* ea);
// Shared by "ball" and "sball" (entries 14, 208).
void ex_ball(ExCmdArgs* ea);
// Shared by "sunhide" and "unhide" (entries 233, 257).
void ex_unhide(ExCmdArgs* ea);
// Handler of "!" (entry 288). It has no EXF_BAR, so a "|" is part of its argument, and completion
// takes its last blank-separated word.
void ex_bang(ExCmdArgs* ea);
// Handler of "messages" (entry 137).
void ex_messages(ExCmdArgs* ea);
// Handler of "intro" (entry 116).
void ex_intro(ExCmdArgs* ea);
// Line-range commands.
void ex_substitute(ExCmdArgs* ea);
// Handler of "smagic" (entry 220).
void ex_smagic(ExCmdArgs* ea);
// Handler of "snomagic" (entry 223).
void ex_snomagic(ExCmdArgs* ea);
// Shared by "global" and "vglobal" (entries 94, 262); neither ends at a "|".
void ex_global(ExCmdArgs* ea);
// Handler of "delete" (entry 64), which takes a register name and a count.
void ex_delete(ExCmdArgs* ea);
// Handler of "yank" (entry 286), with the same flags as "delete".
void ex_yank(ExCmdArgs* ea);
// Handler of "join" (entry 122).
void ex_join(ExCmdArgs* ea);
// Handler of "move" (entry 130).
void ex_move(ExCmdArgs* ea);
// Shared by "copy" and "t" (entries 50, 239).
void ex_copy(ExCmdArgs* ea);
// Handler of ">" (entry 294).
void ex_shift_right(ExCmdArgs* ea);
// Handler of "<" (entry 292).
void ex_shift_left(ExCmdArgs* ea);
// Shared by "print" and "Print" (entries 167, 297).
void ex_print(ExCmdArgs* ea);
// Handler of "list" (entry 125).
void ex_list(ExCmdArgs* ea);
// Shared by "number" and "#" (entries 154, 289).
void ex_number(ExCmdArgs* ea);
// Handler of "z" (entry 287).
void ex_z(ExCmdArgs* ea);
// Handler of "shell" (entry 216).
void ex_shell(ExCmdArgs* ea);
void ex_append(ExCmdArgs* ea);
// Handler of "insert" (entry 104).
void ex_insert(ExCmdArgs* ea);
// Handler of "change" (entry 27).
void ex_change(ExCmdArgs* ea);
// Handler of "ascii" (entry 8).
void ex_ascii(ExCmdArgs* ea);

// Index of the first entry for each first letter "a" to "z"; the 27th for
// any other first character.
const int16_t ex_cmd_first[27] = {0,   12,  27,  64,  75,  88,  94,  99,  104, 122, 124, 125, 130, 142,
                                  157, 167, 189, 191, 202, 239, 255, 262, 273, 284, 286, 287, 288};

// Entries are grouped by first letter, and ex_cmd_first gives each group's start: "b" starts at
// 12, "z" at 287, and 288 begins the non-letter names. cl_find_context reads these flags and
// handlers: EXF_XFILE selects file completion, EXF_ONEFILE makes the whole argument one word,
// EXF_BAR ends a command at "|", and a null handler gives CTX_BAD. ex_check_range limits the last
// line only for EXF_RANGE without EXF_NOTADDR.
const ExCmdEntry ex_cmd_table[EX_CMD_COUNT] = {
    /*   0 */ {"append", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO, ex_append},
    /*   1 */ {"abbreviate", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*   2 */ {"abclear", EXF_BAR, ex_mapclear},
    /*   3 */ {"all", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_all},
    /*   4 */ {"amenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /*   5 */ {"anoremenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /*   6 */ {"args", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_BAR | EXF_PLUSCMD, ex_args},
    /*   7 */ {"argument", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_PLUSCMD, ex_argument},
    /*   8 */ {"ascii", EXF_BAR, ex_ascii},
    /*   9 */ {"autocmd", EXF_BANG | EXF_EXTRA | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /*  10 */ {"augroup", EXF_EXTRA | EXF_ONEFILE | EXF_BAR, nullptr},
    /*  11 */ {"aunmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /*  12 */ {"buffer", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_BUFNAME, ex_buffer},
    /*  13 */ {"bNext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /*  14 */ {"ball", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_ball},
    /*  15 */ {"badd", EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR | EXF_PLUSCMD, ex_edit},
    /*  16 */ {"bdelete", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_BUFNAME, ex_bdelete},
    /*  17 */ {"behave", EXF_EXTRA | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR, ex_behave},
    /*  18 */ {"blast", EXF_RANGE | EXF_BANG | EXF_BAR, ex_bnext},
    /*  19 */ {"bmodified", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /*  20 */ {"bnext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /*  21 */ {"bprevious", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /*  22 */ {"brewind", EXF_RANGE | EXF_BANG | EXF_BAR, ex_bnext},
    /*  23 */ {"break", EXF_BAR, nullptr},
    /*  24 */ {"browse", EXF_EXTRA | EXF_NEEDARG | EXF_NOCOMMENT, ex_browse},
    /*  25 */ {"buffers", EXF_BAR, ex_buffers},
    /*  26 */ {"bunload", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_BUFNAME, ex_bdelete},
    /*  27 */ {"change", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT, ex_change},
    /*  28 */ {"cNext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  29 */ {"cabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*  30 */ {"cabclear", EXF_BAR, ex_mapclear},
    /*  31 */ {"call", EXF_RANGE | EXF_EXTRA | EXF_NEEDARG | EXF_NOCOMMENT, nullptr},
    /*  32 */ {"cc", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  33 */ {"cd", EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_cd},
    /*  34 */ {"center", EXF_RANGE | EXF_EXTRA | EXF_BAR, nullptr},
    /*  35 */ {"cfile", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, nullptr},
    /*  36 */ {"chdir", EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_cd},
    /*  37 */ {"checkpath", EXF_BANG | EXF_BAR, nullptr},
    /*  38 */ {"clist", EXF_BANG | EXF_EXTRA | EXF_BAR, nullptr},
    /*  39 */ {"clast", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  40 */ {"close", EXF_BANG | EXF_BAR, ex_close},
    /*  41 */ {"cmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*  42 */ {"cmapclear", EXF_BAR, ex_mapclear},
    /*  43 */ {"cmenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /*  44 */ {"cnext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  45 */ {"cnewer", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  46 */ {"cnfile", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  47 */ {"cnoremap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*  48 */ {"cnoreabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*  49 */ {"cnoremenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /*  50 */ {"copy", EXF_RANGE | EXF_EXTRA | EXF_BAR, ex_copy},
    /*  51 */ {"colder", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  52 */ {"command", EXF_BANG | EXF_EXTRA | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /*  53 */ {"comclear", EXF_BAR, nullptr},
    /*  54 */ {"continue", EXF_BAR, nullptr},
    /*  55 */ {"confirm", EXF_EXTRA | EXF_NEEDARG | EXF_NOCOMMENT, ex_browse},
    /*  56 */ {"cprevious", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  57 */ {"cquit", EXF_BANG | EXF_BAR, ex_cquit},
    /*  58 */ {"crewind", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  59 */ {"cscope", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /*  60 */ {"cstag", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, nullptr},
    /*  61 */ {"cunmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*  62 */ {"cunabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /*  63 */ {"cunmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /*  64 */ {"delete", EXF_RANGE | EXF_BAR | EXF_REG | EXF_COUNT, ex_delete},
    /*  65 */ {"delcommand", EXF_EXTRA | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR, nullptr},
    /*  66 */ {"delfunction", EXF_EXTRA | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR, nullptr},
    /*  67 */ {"display", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT, ex_registers},
    /*  68 */ {"digraphs", EXF_EXTRA | EXF_BAR, ex_digraphs},
    /*  69 */ {"djump", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /*  70 */ {"dlist", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /*  71 */ {"doautocmd", EXF_EXTRA | EXF_BAR, nullptr},
    /*  72 */ {"doautoall", EXF_EXTRA | EXF_BAR, nullptr},
    /*  73 */ {"dsearch", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /*  74 */ {"dsplit", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /*  75 */ {"edit", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_PLUSCMD, ex_edit},
    /*  76 */ {"echo", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /*  77 */ {"echohl", EXF_EXTRA | EXF_BAR, nullptr},
    /*  78 */ {"echon", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /*  79 */ {"else", EXF_BAR, nullptr},
    /*  80 */ {"elseif", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /*  81 */ {"emenu", EXF_EXTRA | EXF_NEEDARG | EXF_BAR | EXF_NOCOMMENT, ex_nop},
    /*  82 */ {"endif", EXF_BAR, nullptr},
    /*  83 */ {"endfunction", EXF_BAR, nullptr},
    /*  84 */ {"endwhile", EXF_BAR, nullptr},
    /*  85 */ {"ex", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_PLUSCMD, ex_edit},
    /*  86 */ {"execute", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /*  87 */ {"exit", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, ex_exit},
    /*  88 */ {"file", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_file},
    /*  89 */ {"files", EXF_BAR, ex_buffers},
    /*  90 */ {"filetype", EXF_EXTRA | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR, ex_nop},
    /*  91 */ {"find", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_PLUSCMD, ex_edit},
    /*  92 */ {"fixdel", EXF_BAR, ex_fixdel},
    /*  93 */ {"function", EXF_BANG | EXF_EXTRA, nullptr},
    /*  94 */ {"global", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, ex_global},
    /*  95 */ {"goto", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, nullptr},
    /*  96 */ {"grep", EXF_EXTRA | EXF_XFILE | EXF_NEEDARG | EXF_BAR | EXF_NOCOMMENT, nullptr},
    /*  97 */ {"gui", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_BAR | EXF_PLUSCMD, ex_gui},
    /*  98 */ {"gkez", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_BAR | EXF_PLUSCMD, ex_gui},
    /*  99 */ {"help", EXF_EXTRA | EXF_NOCOMMENT, help_command},
    /* 100 */ {"helpfind", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 101 */ {"highlight", EXF_BANG | EXF_EXTRA | EXF_BAR, ex_highlight},
    /* 102 */ {"hide", EXF_BANG | EXF_BAR, ex_hide},
    /* 103 */ {"history", EXF_EXTRA | EXF_BAR, ex_history},
    /* 104 */ {"insert", EXF_RANGE | EXF_BANG | EXF_BAR, ex_insert},
    /* 105 */ {"iabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 106 */ {"iabclear", EXF_BAR, ex_mapclear},
    /* 107 */ {"if", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 108 */ {"ijump", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /* 109 */ {"ilist", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /* 110 */ {"imap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 111 */ {"imapclear", EXF_BAR, ex_mapclear},
    /* 112 */ {"imenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 113 */ {"inoremap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 114 */ {"inoreabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 115 */ {"inoremenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 116 */ {"intro", EXF_BAR, ex_intro},
    /* 117 */ {"isearch", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /* 118 */ {"isplit", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_WHOLE, nullptr},
    /* 119 */ {"iunmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 120 */ {"iunabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 121 */ {"iunmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 122 */ {"join", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT, ex_join},
    /* 123 */ {"jumps", EXF_BAR, ex_jumps},
    /* 124 */ {"k", EXF_RANGE | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_mark},
    /* 125 */ {"list", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_list},
    /* 126 */ {"last", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_PLUSCMD, ex_argument},
    /* 127 */ {"left", EXF_RANGE | EXF_EXTRA | EXF_BAR, nullptr},
    /* 128 */ {"let", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 129 */ {"ls", EXF_BAR, ex_buffers},
    /* 130 */ {"move", EXF_RANGE | EXF_EXTRA | EXF_BAR, ex_move},
    /* 131 */ {"mark", EXF_RANGE | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_mark},
    /* 132 */ {"make", EXF_EXTRA | EXF_XFILE | EXF_BAR | EXF_NOCOMMENT, nullptr},
    /* 133 */ {"map", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 134 */ {"mapclear", EXF_BANG | EXF_BAR, ex_mapclear},
    /* 135 */ {"marks", EXF_EXTRA | EXF_BAR, ex_marks},
    /* 136 */ {"menu", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 137 */ {"messages", EXF_BAR, ex_messages},
    /* 138 */ {"mkexrc", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_mkexrc},
    /* 139 */ {"mksession", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, nullptr},
    /* 140 */ {"mkkezrc", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_mkexrc},
    /* 141 */ {"mode", EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_mode},
    /* 142 */ {"next", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_BAR | EXF_NOTADDR | EXF_PLUSCMD, ex_next},
    /* 143 */ {"new", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_NOTADDR | EXF_PLUSCMD, ex_split},
    /* 144 */ {"nmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 145 */ {"nmapclear", EXF_BAR, ex_mapclear},
    /* 146 */ {"nmenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 147 */ {"nnoremap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 148 */ {"nnoremenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 149 */ {"noremap", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 150 */ {"nohlsearch", EXF_BAR, ex_nop},
    /* 151 */ {"noreabbrev", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 152 */ {"noremenu", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 153 */ {"normal", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_NEEDARG | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 154 */ {"number", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_number},
    /* 155 */ {"nunmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 156 */ {"nunmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 157 */ {"open", EXF_BAR, nullptr},
    /* 158 */ {"omap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 159 */ {"omapclear", EXF_BAR, ex_mapclear},
    /* 160 */ {"omenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 161 */ {"only", EXF_BANG | EXF_BAR, ex_only},
    /* 162 */ {"onoremap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 163 */ {"onoremenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 164 */ {"options", EXF_BAR, nullptr},
    /* 165 */ {"ounmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 166 */ {"ounmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 167 */ {"print", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_print},
    /* 168 */ {"pclose", EXF_BANG | EXF_BAR, ex_pclose},
    /* 169 */ {"perl", EXF_RANGE | EXF_EXTRA | EXF_WHOLE | EXF_NEEDARG, nullptr},
    /* 170 */ {"perldo", EXF_RANGE | EXF_EXTRA | EXF_WHOLE | EXF_NEEDARG, nullptr},
    /* 171 */ {"pop", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 172 */ {"ppop", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_COUNT | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 173 */ {"preserve", EXF_BAR, ex_preserve},
    /* 174 */ {"previous", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_PLUSCMD, ex_argument},
    /* 175 */ {"promptfind", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 176 */ {"promptrepl", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 177 */ {"ptag", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag},
    /* 178 */ {"ptNext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 179 */ {"ptjump", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_tjump},
    /* 180 */ {"ptlast", EXF_BANG | EXF_BAR, ex_tag_step},
    /* 181 */ {"ptnext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 182 */ {"ptprevious", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 183 */ {"ptrewind", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 184 */ {"ptselect", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_tselect},
    /* 185 */ {"put", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_REG | EXF_ZERO, ex_put},
    /* 186 */ {"pwd", EXF_BAR, ex_pwd},
    /* 187 */ {"python", EXF_RANGE | EXF_EXTRA | EXF_NEEDARG, nullptr},
    /* 188 */ {"pyfile", EXF_RANGE | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_NEEDARG, nullptr},
    /* 189 */ {"quit", EXF_BANG | EXF_BAR, ex_quit},
    /* 190 */ {"qall", EXF_BANG | EXF_BAR, ex_qall},
    /* 191 */ {"read", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_ZERO, ex_read},
    /* 192 */ {"recover", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_recover},
    /* 193 */ {"redo", EXF_BAR, ex_redo},
    /* 194 */ {"redir", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_BAR, ex_redir},
    /* 195 */ {"registers", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT, ex_registers},
    /* 196 */ {"resize", EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_resize},
    /* 197 */ {"retab", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, nullptr},
    /* 198 */ {"return", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 199 */ {"rewind", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_PLUSCMD, ex_argument},
    /* 200 */ {"right", EXF_RANGE | EXF_EXTRA | EXF_BAR, nullptr},
    /* 201 */ {"rkezinfo", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, nullptr},
    /* 202 */ {"substitute", EXF_RANGE | EXF_EXTRA, ex_substitute},
    /* 203 */ {"sNext", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_PLUSCMD, ex_argument},
    /* 204 */ {"sargument", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_PLUSCMD, ex_argument},
    /* 205 */ {"sall", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_all},
    /* 206 */ {"sbuffer", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_BUFNAME, ex_buffer},
    /* 207 */ {"sbNext", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /* 208 */ {"sball", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_ball},
    /* 209 */ {"sblast", EXF_BAR, ex_bnext},
    /* 210 */ {"sbmodified", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /* 211 */ {"sbnext", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /* 212 */ {"sbprevious", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_bnext},
    /* 213 */ {"sbrewind", EXF_BAR, ex_bnext},
    /* 214 */ {"set", EXF_EXTRA | EXF_BAR, ex_set},
    /* 215 */ {"sfind", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_NOTADDR | EXF_PLUSCMD, ex_split},
    /* 216 */ {"shell", EXF_BAR, ex_shell},
    /* 217 */ {"simalt", EXF_EXTRA | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR, nullptr},
    /* 218 */ {"sleep", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_sleep},
    /* 219 */ {"slast", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_PLUSCMD, ex_argument},
    /* 220 */ {"smagic", EXF_RANGE | EXF_EXTRA, ex_smagic},
    /* 221 */ {"snext", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_BAR | EXF_NOTADDR | EXF_PLUSCMD, ex_next},
    /* 222 */ {"sniff", EXF_EXTRA | EXF_BAR, nullptr},
    /* 223 */ {"snomagic", EXF_RANGE | EXF_EXTRA, ex_snomagic},
    /* 224 */ {"source", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, ex_source},
    /* 225 */ {"split", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_NOTADDR | EXF_PLUSCMD, ex_split},
    /* 226 */ {"sprevious", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_PLUSCMD, ex_argument},
    /* 227 */ {"srewind", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_PLUSCMD, ex_argument},
    /* 228 */ {"stop", EXF_BANG | EXF_BAR, ex_stop},
    /* 229 */ {"stag", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag},
    /* 230 */ {"startinsert", EXF_BANG | EXF_BAR, ex_startinsert},
    /* 231 */ {"stjump", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_tjump},
    /* 232 */ {"stselect", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_tselect},
    /* 233 */ {"sunhide", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_unhide},
    /* 234 */ {"suspend", EXF_BANG | EXF_BAR, ex_stop},
    /* 235 */ {"sview", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_NEEDARG | EXF_BAR | EXF_PLUSCMD, ex_split},
    /* 236 */ {"swapname", EXF_BAR, ex_swapname},
    /* 237 */ {"syntax", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 238 */ {"syncbind", EXF_BAR, ex_nop},
    /* 239 */ {"t", EXF_RANGE | EXF_EXTRA | EXF_BAR, ex_copy},
    /* 240 */ {"tNext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 241 */ {"tag", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag},
    /* 242 */ {"tags", EXF_BAR, ex_tags},
    /* 243 */ {"tcl", EXF_RANGE | EXF_EXTRA | EXF_NEEDARG, nullptr},
    /* 244 */ {"tcldo", EXF_RANGE | EXF_EXTRA | EXF_WHOLE | EXF_NEEDARG, nullptr},
    /* 245 */ {"tclfile", EXF_RANGE | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_NEEDARG, nullptr},
    /* 246 */ {"tearoff", EXF_EXTRA | EXF_NEEDARG | EXF_BAR | EXF_NOCOMMENT, nullptr},
    /* 247 */ {"tjump", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_tjump},
    /* 248 */ {"tlast", EXF_BANG | EXF_BAR, ex_tag_step},
    /* 249 */ {"tmenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 250 */ {"tnext", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 251 */ {"tprevious", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 252 */ {"trewind", EXF_RANGE | EXF_BANG | EXF_BAR | EXF_ZERO | EXF_NOTADDR, ex_tag_step},
    /* 253 */ {"tselect", EXF_BANG | EXF_EXTRA | EXF_ONEFILE | EXF_BAR, ex_tselect},
    /* 254 */ {"tunmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 255 */ {"undo", EXF_BAR, ex_undo},
    /* 256 */ {"unabbreviate", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 257 */ {"unhide", EXF_RANGE | EXF_BAR | EXF_COUNT | EXF_NOTADDR, ex_unhide},
    /* 258 */ {"unlet", EXF_BANG | EXF_EXTRA | EXF_NEEDARG | EXF_BAR, nullptr},
    /* 259 */ {"unmap", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 260 */ {"unmenu", EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 261 */ {"update", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, ex_update},
    /* 262 */ {"vglobal", EXF_RANGE | EXF_EXTRA | EXF_WHOLE, ex_global},
    /* 263 */ {"version", EXF_EXTRA | EXF_BAR, ex_version},
    /* 264 */ {"visual", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_PLUSCMD, ex_edit},
    /* 265 */ {"view", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_PLUSCMD, ex_edit},
    /* 266 */ {"vmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 267 */ {"vmapclear", EXF_BAR, ex_mapclear},
    /* 268 */ {"vmenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 269 */ {"vnoremap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 270 */ {"vnoremenu", EXF_RANGE | EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_ZERO | EXF_CTRLV | EXF_NOTADDR, nullptr},
    /* 271 */ {"vunmap", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, ex_map},
    /* 272 */ {"vunmenu", EXF_EXTRA | EXF_BAR | EXF_NOCOMMENT | EXF_CTRLV, nullptr},
    /* 273 */ {"write", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, ex_write},
    /* 274 */ {"wNext", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_NOTADDR, ex_wnext},
    /* 275 */ {"wall", EXF_BANG | EXF_BAR, ex_wqall},
    /* 276 */ {"while", EXF_EXTRA | EXF_NOCOMMENT, nullptr},
    /* 277 */ {"winsize", EXF_EXTRA | EXF_NEEDARG | EXF_BAR, ex_winsize},
    /* 278 */ {"winpos", EXF_EXTRA | EXF_BAR, ex_winpos},
    /* 279 */ {"wnext", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_NOTADDR, ex_wnext},
    /* 280 */ {"wprevious", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR | EXF_NOTADDR, ex_wnext},
    /* 281 */ {"wq", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, ex_exit},
    /* 282 */ {"wqall", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, ex_wqall},
    /* 283 */ {"wkezinfo", EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_BAR, nullptr},
    /* 284 */ {"xit", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE | EXF_ONEFILE | EXF_WHOLE | EXF_BAR, ex_exit},
    /* 285 */ {"xall", EXF_BANG | EXF_BAR, ex_wqall},
    /* 286 */ {"yank", EXF_RANGE | EXF_BAR | EXF_REG | EXF_COUNT, ex_yank},
    /* 287 */ {"z", EXF_RANGE | EXF_EXTRA | EXF_BAR, ex_z},
    /* 288 */ {"!", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_XFILE, ex_bang},
    /* 289 */ {"#", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_number},
    /* 290 */ {"&", EXF_RANGE | EXF_EXTRA, ex_substitute},
    /* 291 */ {"*", EXF_RANGE | EXF_EXTRA | EXF_BAR, ex_at},
    /* 292 */ {"<", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_shift_left},
    /* 293 */ {"=", EXF_RANGE | EXF_BAR, ex_equal},
    /* 294 */ {">", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_shift_right},
    /* 295 */ {"@", EXF_RANGE | EXF_EXTRA | EXF_BAR, ex_at},
    /* 296 */ {"Next", EXF_RANGE | EXF_BANG | EXF_EXTRA | EXF_BAR | EXF_COUNT | EXF_NOTADDR | EXF_PLUSCMD, ex_argument},
    /* 297 */ {"Print", EXF_RANGE | EXF_BAR | EXF_COUNT, ex_print},
    /* 298 */ {"X", EXF_BAR, nullptr},
    /* 299 */ {"~", EXF_RANGE | EXF_EXTRA, ex_substitute},
};
