// The option table, the lookup of option names and the location of values.
#include <cstring>

#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "options/option_internal.h"
#include "options/options_above.h"
#include "util/memory.h"

// Stores a number in a char* default slot; opt_default_number casts it back through intptr_t, so
// NUM(-1) for 'ttimeoutlen' reads back as -1.
#define NUM(n) ((char*)(intptr_t)(n))
// String defaults are literals cast to char*; they are not owned, so opt_free_value leaves them
// alone until opt_store_string has put a copy in their place.
#define STR(s) ((char*)(s))
// Stores a local option index where an address would go; the entries that use it also carry
// OPT_INDIRECT, and opt_value_loc reads the index back through OPT_LOCAL_INDEX instead of using
// the pointer.
#define LOCAL(i) ((void*)(intptr_t)(i))
// The limits of a number option (see NumberLimit).
#define AT_LEAST(min, below_min) NumberLimit{TRUE, (min), (below_min), 0}
// The first field tells whether a lower bound is given; AT_MOST leaves it FALSE with min and
// below_min at zero, as 'columns' and 'lines' use it with SCREEN_SIZE_MAX.
#define AT_MOST(max) NumberLimit{FALSE, 0, 0, (max)}
// Both bounds are set, as 'cmdheight' does with 1, 1 and SCREEN_SIZE_MAX - 1.
#define BETWEEN(min, below_min, max) NumberLimit{TRUE, (min), (below_min), (max)}

int16_t keep_help_options;

// Options of features this edition lacks have no value location: ":set"
// accepts and ignores them and the listings leave them out. Options whose
// defaults are equal in both modes carry OPT_ULO_DEF.
const OptionDef option_table[] = {
    {"aleph", "al", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"allowrevins", "ari", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"altkeymap", "akm", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"autoindent", "ai", OPT_BOOL | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_AUTOINDENT), {NUM(0), NUM(0)}},
    {"autoprint", "ap", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"autowrite", "aw", OPT_BOOL | OPT_ULO_DEF, &p_autowrite, {NUM(0), NUM(0)}},
    {"background", "bg", OPT_STRING | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_background, {STR("light"), STR("light")}},
    {"backspace", "bs", OPT_STRING | OPT_KEZ | OPT_COMMA | OPT_ULO_DEF, &p_backspace, {STR(""), STR("")}},
    {"backup", "bk", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_backup, {NUM(0), NUM(0)}},
    {"backupdir", "bdir", OPT_STRING | OPT_COMMA | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_backupdir, {STR(".,~/tmp,/var/tmp,/tmp"), STR(".,~/tmp,/var/tmp,/tmp")}},
    {"backupext", "bex", OPT_STRING | OPT_ULO_DEF, &p_backupext, {STR("~"), STR("~")}},
    {"beautify", "bf", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"binary", "bin", OPT_BOOL | OPT_REDRAW_STATUS | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_BINARY), {NUM(0), NUM(0)}},
    {"bioskey", "biosk", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"breakat", "brk", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"browsedir", "bsdir", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"cindent", "cin", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"cinkeys", "cink", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"cinoptions", "cino", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"cinwords", "cinw", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"clipboard", "cb", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_clipboard, {STR(""), STR("")}},
    {"cmdheight", "ch", OPT_NUMBER | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_cmdheight, {NUM(1), NUM(1)}, BETWEEN(1, 1, SCREEN_SIZE_MAX - 1)},
    {"columns", "co", OPT_NUMBER | OPT_NO_MKRC | OPT_NO_DEFAULT | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_columns, {NUM(80), NUM(80)}, AT_MOST(SCREEN_SIZE_MAX)},
    {"comments", "com", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"compatible", "cp", OPT_BOOL | OPT_REDRAW_ALL, &p_compatible, {NUM(1), NUM(0)}},
    {"complete", "cpt", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"confirm", "cf", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"conskey", "consk", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"cpoptions", "cpo", OPT_STRING | OPT_KEZ | OPT_REDRAW_ALL, &p_cpoptions, {STR("aAbBcCdeEfFjJkKlLmoOprsStuwWxy$!%*<"), STR("aABceFs")}},
    {"cscopeprg", "csprg", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"cscopetag", "cst", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"cscopetagorder", "csto", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"cscopeverbose", "csverb", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"define", "def", OPT_STRING | OPT_ULO_DEF, &p_define, {STR("^#\\s*define"), STR("^#\\s*define")}},
    {"dictionary", "dict", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"digraph", "dg", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"directory", "dir", OPT_STRING | OPT_COMMA | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_directory, {STR(".,~/tmp,/var/tmp,/tmp"), STR(".,~/tmp,/var/tmp,/tmp")}},
    {"display", "dy", OPT_STRING | OPT_COMMA | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_display, {STR(""), STR("")}},
    {"edcompatible", "ed", OPT_BOOL | OPT_ULO_DEF, &p_edcompatible, {NUM(0), NUM(0)}},
    {"encoding", "enc", OPT_STRING | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_encoding, {STR("latin1"), STR("latin1")}},
    {"endofline", "eol", OPT_BOOL | OPT_NO_MKRC | OPT_REDRAW_STATUS | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_ENDOFLINE), {NUM(1), NUM(1)}},
    {"equalalways", "ea", OPT_BOOL | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_equalalways, {NUM(1), NUM(1)}},
    {"equalprg", "ep", OPT_STRING | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_equalprg, {STR(""), STR("")}},
    {"errorbells", "eb", OPT_BOOL | OPT_ULO_DEF, &p_errorbells, {NUM(0), NUM(0)}},
    {"errorfile", "ef", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"errorformat", "efm", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"esckeys", "ek", OPT_BOOL | OPT_KEZ, &p_esckeys, {NUM(0), NUM(1)}},
    {"eventignore", "ei", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"expandtab", "et", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_EXPANDTAB), {NUM(0), NUM(0)}},
    {"exrc", "ex", OPT_BOOL | OPT_ULO_DEF | OPT_NOT_IN_MODELINE, &p_exrc, {NUM(0), NUM(0)}},
    {"fileencoding", "fe", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"fileformat", "ff", OPT_STRING | OPT_NO_MKRC | OPT_REDRAW_STATUS | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_FILEFORMAT), {STR("unix"), STR("unix")}},
    {"fileformats", "ffs", OPT_STRING | OPT_KEZ | OPT_COMMA, &p_fileformats, {STR("unix,dos"), STR("unix,dos")}},
    {"filetype", "ft", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"fkmap", "fk", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"flash", "fl", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"formatoptions", "fo", OPT_STRING | OPT_KEZ | OPT_INDIRECT, LOCAL(LOCAL_FORMATOPTIONS), {STR("vt"), STR("tcq")}},
    {"formatprg", "fp", OPT_STRING | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_formatprg, {STR(""), STR("")}},
    {"gdefault", "gd", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_gdefault, {NUM(0), NUM(0)}},
    {"graphic", "gr", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"grepformat", "gfm", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"grepprg", "gp", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"guicursor", "gcr", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_guicursor, {STR("n-v-c:block-Cursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor,r-cr:hor20-Cursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175"), STR("n-v-c:block-Cursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor,r-cr:hor20-Cursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175")}},
    {"guifont", "gfn", OPT_STRING | OPT_COMMA | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_guifont, {STR(""), STR("")}},
    {"guifontset", "gfs", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"guiheadroom", "ghr", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"guioptions", "go", OPT_STRING | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_guioptions, {STR("gmrt"), STR("gmrt")}},
    {"guipty", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_guipty, {NUM(1), NUM(1)}},
    {"hardtabs", "ht", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"helpfile", "hf", OPT_STRING | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_helpfile, {STR("$KEZRUNTIME/doc/help.txt"), STR("$KEZRUNTIME/doc/help.txt")}},
    {"helpheight", "hh", OPT_NUMBER | OPT_ULO_DEF, &p_helpheight, {NUM(20), NUM(20)}, AT_LEAST(0, 0)},
    {"hidden", "hid", OPT_BOOL | OPT_ULO_DEF, &p_hidden, {NUM(0), NUM(0)}},
    {"highlight", "hl", OPT_STRING | OPT_COMMA | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_highlight, {STR("8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu"), STR("8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu")}},
    {"history", "hi", OPT_NUMBER | OPT_KEZ, &p_history, {NUM(0), NUM(20)}},
    {"hkmap", "hk", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"hkmapp", "hkp", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"hlsearch", "hls", OPT_BOOL | OPT_KEZ | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_hlsearch, {NUM(0), NUM(0)}},
    {"icon", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"iconstring", nullptr, OPT_STRING, nullptr, {nullptr, nullptr}},
    {"ignorecase", "ic", OPT_BOOL | OPT_ULO_DEF, &p_ignorecase, {NUM(0), NUM(0)}},
    {"include", "inc", OPT_STRING | OPT_ULO_DEF, &p_include, {STR("^#\\s*include"), STR("^#\\s*include")}},
    {"incsearch", "is", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_incsearch, {NUM(0), NUM(0)}},
    {"infercase", "inf", OPT_BOOL | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_INFERCASE), {NUM(0), NUM(0)}},
    {"insertmode", "im", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_insertmode, {NUM(0), NUM(0)}},
    {"isfname", "isf", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_isfname, {STR("@,48-57,/,.,-,_,+,,,#,$,%,~,="), STR("@,48-57,/,.,-,_,+,,,#,$,%,~,=")}},
    {"isident", "isi", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_isident, {STR("@,48-57,_,128-167,224-235"), STR("@,48-57,_,128-167,224-235")}},
    {"iskeyword", "isk", OPT_STRING | OPT_KEZ | OPT_COMMA | OPT_INDIRECT, LOCAL(LOCAL_ISKEYWORD), {STR("@,48-57,_"), STR("@,48-57,_,128-167,224-235")}},
    {"isprint", "isp", OPT_STRING | OPT_COMMA | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_isprint, {STR("@,~-255"), STR("@,~-255")}},
    {"joinspaces", "js", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_joinspaces, {NUM(1), NUM(1)}},
    {"key", nullptr, OPT_STRING, nullptr, {nullptr, nullptr}},
    {"keymodel", "km", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_keymodel, {STR(""), STR("")}},
    {"keywordprg", "kp", OPT_STRING | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_keywordprg, {STR(""), STR("")}},
    {"langmap", "lmap", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"laststatus", "ls", OPT_NUMBER | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_laststatus, {NUM(1), NUM(1)}},
    {"lazyredraw", "lz", OPT_BOOL | OPT_ULO_DEF, &p_lazyredraw, {NUM(0), NUM(0)}},
    {"linebreak", "lbr", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"lines", nullptr, OPT_NUMBER | OPT_NO_MKRC | OPT_NO_DEFAULT | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_lines, {NUM(24), NUM(24)}, AT_MOST(SCREEN_SIZE_MAX)},
    {"lisp", nullptr, OPT_BOOL | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_LISP), {NUM(0), NUM(0)}},
    {"list", nullptr, OPT_BOOL | OPT_REDRAW_BUFWIN | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_LIST), {NUM(0), NUM(0)}},
    {"listchars", "lcs", OPT_STRING | OPT_COMMA | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_listchars, {STR("eol:$"), STR("eol:$")}},
    {"magic", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_magic, {NUM(1), NUM(1)}},
    {"makeef", "mef", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"makeprg", "mp", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"matchpairs", "mps", OPT_STRING | OPT_COMMA | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_MATCHPAIRS), {STR("(:),{:},[:]"), STR("(:),{:},[:]")}},
    {"matchtime", "mat", OPT_NUMBER | OPT_ULO_DEF, &p_matchtime, {NUM(5), NUM(5)}},
    {"maxfuncdepth", "mfd", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"maxmapdepth", "mmd", OPT_NUMBER | OPT_ULO_DEF, &p_maxmapdepth, {NUM(1000), NUM(1000)}},
    {"maxmem", "mm", OPT_NUMBER | OPT_ULO_DEF, &p_maxmem, {NUM(256), NUM(256)}},
    {"maxmemtot", "mmt", OPT_NUMBER | OPT_ULO_DEF, &p_maxmemtot, {NUM(5120), NUM(5120)}},
    {"mesg", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"modeline", "ml", OPT_BOOL | OPT_KEZ | OPT_INDIRECT, LOCAL(LOCAL_MODELINE), {NUM(0), NUM(1)}},
    {"modelines", "mls", OPT_NUMBER | OPT_ULO_DEF, &p_modelines, {NUM(5), NUM(5)}},
    {"modified", "mod", OPT_BOOL | OPT_NO_MKRC | OPT_REDRAW_STATUS | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_MODIFIED), {NUM(0), NUM(0)}},
    {"more", nullptr, OPT_BOOL | OPT_KEZ, &p_more, {NUM(0), NUM(1)}},
    {"mouse", nullptr, OPT_STRING | OPT_ULO_DEF, &p_mouse, {STR(""), STR("")}},
    {"mousefocus", "mousef", OPT_BOOL | OPT_ULO_DEF, &p_mousefocus, {NUM(0), NUM(0)}},
    {"mousehide", "mh", OPT_BOOL | OPT_ULO_DEF, &p_mousehide, {NUM(0), NUM(0)}},
    {"mousemodel", "mousem", OPT_STRING | OPT_ULO_DEF, &p_mousemodel, {STR("popup"), STR("popup")}},
    {"mousetime", "mouset", OPT_NUMBER | OPT_ULO_DEF, &p_mousetime, {NUM(500), NUM(500)}},
    {"novice", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"nrformats", "nf", OPT_STRING | OPT_COMMA | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_NRFORMATS), {STR("octal,hex"), STR("octal,hex")}},
    {"number", "nu", OPT_BOOL | OPT_REDRAW_BUFWIN | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_NUMBER), {NUM(0), NUM(0)}},
    {"open", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"optimize", "opt", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"osfiletype", "oft", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"paragraphs", "para", OPT_STRING | OPT_ULO_DEF, &p_paragraphs, {STR("IPLPPPQPP LIpplpipbp"), STR("IPLPPPQPP LIpplpipbp")}},
    {"paste", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_paste, {NUM(0), NUM(0)}},
    {"pastetoggle", "pt", OPT_STRING | OPT_ULO_DEF, &p_pastetoggle, {STR(""), STR("")}},
    {"patchmode", "pm", OPT_STRING | OPT_ULO_DEF, &p_patchmode, {STR(""), STR("")}},
    {"path", "pa", OPT_STRING | OPT_COMMA | OPT_EXPAND | OPT_ULO_DEF, &p_path, {STR(".,,"), STR(".,,")}},
    {"previewheight", "pvh", OPT_NUMBER | OPT_ULO_DEF, &p_previewheight, {NUM(12), NUM(12)}},
    {"prompt", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"readonly", "ro", OPT_BOOL | OPT_REDRAW_STATUS | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_READONLY), {NUM(0), NUM(0)}},
    {"redraw", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"remap", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_remap, {NUM(1), NUM(1)}},
    {"report", nullptr, OPT_NUMBER | OPT_ULO_DEF, &p_report, {NUM(2), NUM(2)}, AT_LEAST(0, 1)},
    {"restorescreen", "rs", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"revins", "ri", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"rightleft", "rl", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"ruler", "ru", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"rulerformat", "ruf", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"scroll", "scr", OPT_NUMBER | OPT_NO_MKRC | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_SCROLL), {NUM(12), NUM(12)}},
    {"scrollbind", "scb", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"scrolljump", "sj", OPT_NUMBER | OPT_KEZ | OPT_ULO_DEF, &p_scrolljump, {NUM(1), NUM(1)}},
    {"scrolloff", "so", OPT_NUMBER | OPT_KEZ | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_scrolloff, {NUM(0), NUM(0)}},
    {"scrollopt", "sbo", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"sections", "sect", OPT_STRING | OPT_ULO_DEF, &p_sections, {STR("SHNHH HUnhsh"), STR("SHNHH HUnhsh")}},
    {"secure", nullptr, OPT_BOOL | OPT_ULO_DEF | OPT_NOT_IN_MODELINE, &p_secure, {NUM(0), NUM(0)}},
    {"selection", "sel", OPT_STRING | OPT_ULO_DEF, &p_selection, {STR("inclusive"), STR("inclusive")}},
    {"selectmode", "slm", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_selectmode, {STR(""), STR("")}},
    {"sessionoptions", "ssop", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"shell", "sh", OPT_STRING | OPT_EXPAND | OPT_ULO_DEF | OPT_SECURE, &p_shell, {STR("/bin/sh"), STR("/bin/sh")}},
    {"shellcmdflag", "shcf", OPT_STRING | OPT_ULO_DEF | OPT_SECURE, &p_shellcmdflag, {STR("-c"), STR("-c")}},
    {"shellpipe", "sp", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"shellquote", "shq", OPT_STRING | OPT_ULO_DEF | OPT_SECURE, &p_shellquote, {STR(""), STR("")}},
    {"shellredir", "srr", OPT_STRING | OPT_ULO_DEF | OPT_SECURE, &p_shellredir, {STR(">%s 2>&1"), STR(">%s 2>&1")}},
    {"shellslash", "ssl", OPT_BOOL | OPT_ULO_DEF, &p_shellslash, {NUM(0), NUM(0)}},
    {"shelltype", "st", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"shellxquote", "sxq", OPT_STRING | OPT_ULO_DEF | OPT_SECURE, &p_shellxquote, {STR(""), STR("")}},
    {"shiftround", "sr", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_shiftround, {NUM(0), NUM(0)}},
    {"shiftwidth", "sw", OPT_NUMBER | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_SHIFTWIDTH), {NUM(8), NUM(8)}},
    {"shortmess", "shm", OPT_STRING | OPT_KEZ, &p_shortmess, {STR(""), STR("filnxtToO")}},
    {"shortname", "sn", OPT_BOOL | OPT_ULO_DEF, &p_shortname, {NUM(0), NUM(0)}},
    {"showbreak", "sbr", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"showcmd", "sc", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"showfulltag", "sft", OPT_BOOL | OPT_ULO_DEF, &p_showfulltag, {NUM(0), NUM(0)}},
    {"showmatch", "sm", OPT_BOOL | OPT_ULO_DEF, &p_showmatch, {NUM(0), NUM(0)}},
    {"showmode", "smd", OPT_BOOL | OPT_KEZ, &p_showmode, {NUM(0), NUM(1)}},
    {"sidescroll", "ss", OPT_NUMBER | OPT_ULO_DEF, &p_sidescroll, {NUM(0), NUM(0)}, AT_LEAST(0, 0)},
    {"slowopen", "slow", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"smartcase", "scs", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_smartcase, {NUM(0), NUM(0)}},
    {"smartindent", "si", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"smarttab", "sta", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_smarttab, {NUM(0), NUM(0)}},
    {"softtabstop", "sts", OPT_NUMBER | OPT_KEZ | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_SOFTTABSTOP), {NUM(0), NUM(0)}, AT_LEAST(0, 0)},
    {"sourceany", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"splitbelow", "sb", OPT_BOOL | OPT_ULO_DEF, &p_splitbelow, {NUM(0), NUM(0)}},
    {"startofline", "sol", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_startofline, {NUM(1), NUM(1)}},
    {"statusline", "stl", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"suffixes", "su", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_suffixes, {STR(".bak,~,.o,.h,.info,.swp,.obj"), STR(".bak,~,.o,.h,.info,.swp,.obj")}},
    {"swapfile", "swf", OPT_BOOL | OPT_REDRAW_STATUS | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_SWAPFILE), {NUM(1), NUM(1)}},
    {"swapsync", "sws", OPT_STRING | OPT_ULO_DEF, &p_swapsync, {STR("fsync"), STR("fsync")}},
    {"switchbuf", "swb", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_switchbuf, {STR(""), STR("")}},
    {"syntax", "syn", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"tabstop", "ts", OPT_NUMBER | OPT_REDRAW_BUFWIN | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_TABSTOP), {NUM(8), NUM(8)}, AT_LEAST(1, 8)},
    {"tagbsearch", "tbs", OPT_BOOL | OPT_ULO_DEF, &p_tagbsearch, {NUM(1), NUM(1)}},
    {"taglength", "tl", OPT_NUMBER | OPT_ULO_DEF, &p_taglength, {NUM(0), NUM(0)}},
    {"tagrelative", "tr", OPT_BOOL | OPT_KEZ, &p_tagrelative, {NUM(0), NUM(1)}},
    {"tags", "tag", OPT_STRING | OPT_COMMA | OPT_EXPAND | OPT_ULO_DEF, &p_tags, {STR("./tags,tags"), STR("./tags,tags")}},
    {"tagstack", "tgst", OPT_BOOL | OPT_ULO_DEF, &p_tagstack, {NUM(1), NUM(1)}},
    {"term", nullptr, OPT_STRING | OPT_EXPAND | OPT_NO_DEFAULT | OPT_NO_MKRC | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_term, {STR(""), STR("")}},
    {"terse", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_terse, {NUM(0), NUM(0)}},
    {"textauto", "ta", OPT_BOOL | OPT_KEZ, &p_textauto, {NUM(1), NUM(1)}},
    {"textmode", "tx", OPT_BOOL | OPT_NO_MKRC | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_TEXTMODE), {NUM(0), NUM(0)}},
    {"textwidth", "tw", OPT_NUMBER | OPT_KEZ | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_TEXTWIDTH), {NUM(0), NUM(0)}, AT_LEAST(0, 0)},
    {"tildeop", "top", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_tildeop, {NUM(0), NUM(0)}},
    {"timeout", "to", OPT_BOOL | OPT_ULO_DEF, &p_timeout, {NUM(1), NUM(1)}},
    {"timeoutlen", "tm", OPT_NUMBER | OPT_ULO_DEF, &p_timeoutlen, {NUM(1000), NUM(1000)}, AT_LEAST(0, 0)},
    {"title", nullptr, OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"titlelen", nullptr, OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"titleold", nullptr, OPT_STRING, nullptr, {nullptr, nullptr}},
    {"titlestring", nullptr, OPT_STRING, nullptr, {nullptr, nullptr}},
    {"ttimeout", nullptr, OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_ttimeout, {NUM(0), NUM(0)}},
    {"ttimeoutlen", "ttm", OPT_NUMBER | OPT_ULO_DEF, &p_ttimeoutlen, {NUM(-1), NUM(-1)}},
    {"ttybuiltin", "tbi", OPT_BOOL | OPT_ULO_DEF, &p_ttybuiltin, {NUM(1), NUM(1)}},
    {"ttyfast", "tf", OPT_BOOL | OPT_NO_MKRC | OPT_ULO_DEF, &p_ttyfast, {NUM(0), NUM(0)}},
    {"ttymouse", "ttym", OPT_STRING | OPT_NO_DEFAULT | OPT_NO_MKRC | OPT_ULO_DEF, &p_ttymouse, {STR(""), STR("")}},
    {"ttyscroll", "tsl", OPT_NUMBER | OPT_ULO_DEF, &p_ttyscroll, {NUM(999), NUM(999)}},
    {"ttytype", "tty", OPT_STRING | OPT_EXPAND | OPT_NO_DEFAULT | OPT_NO_MKRC | OPT_REDRAW_ALL | OPT_ULO_DEF, &p_term, {STR(""), STR("")}},
    {"undolevels", "ul", OPT_NUMBER | OPT_ULO_DEF, &p_undolevels, {NUM(100), NUM(100)}},
    {"updatecount", "uc", OPT_NUMBER | OPT_ULO_DEF, &p_updatecount, {NUM(200), NUM(200)}, AT_LEAST(0, 100)},
    {"updatetime", "ut", OPT_NUMBER | OPT_ULO_DEF, &p_updatetime, {NUM(4000), NUM(4000)}, AT_LEAST(0, 2000)},
    {"verbose", "vbs", OPT_NUMBER | OPT_ULO_DEF, &p_verbose, {NUM(0), NUM(0)}},
    {"kezinfo", "ulo", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"visualbell", "vb", OPT_BOOL | OPT_ULO_DEF, &p_visualbell, {NUM(0), NUM(0)}},
    {"w300", nullptr, OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"w1200", nullptr, OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"w9600", nullptr, OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"warn", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_warn, {NUM(1), NUM(1)}},
    {"weirdinvert", "wiv", OPT_BOOL | OPT_REDRAW_CLEAR | OPT_ULO_DEF, &p_weirdinvert, {NUM(0), NUM(0)}},
    {"whichwrap", "ww", OPT_STRING | OPT_KEZ | OPT_COMMA, &p_whichwrap, {STR(""), STR("b,s")}},
    {"wildchar", "wc", OPT_NUMBER | OPT_KEZ, &p_wildchar, {NUM(5), NUM(9)}},
    {"wildcharm", "wcm", OPT_NUMBER | OPT_ULO_DEF, &p_wildcharm, {NUM(0), NUM(0)}},
    {"wildignore", "wig", OPT_STRING, nullptr, {nullptr, nullptr}},
    {"wildmenu", "wmnu", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},
    {"wildmode", "wim", OPT_STRING | OPT_COMMA | OPT_ULO_DEF, &p_wildmode, {STR("full"), STR("full")}},
    {"winaltkeys", "wak", OPT_STRING | OPT_ULO_DEF, &p_winaltkeys, {STR("menu"), STR("menu")}},
    {"window", "wi", OPT_NUMBER, nullptr, {NUM(0), NUM(0)}},
    {"winheight", "wh", OPT_NUMBER | OPT_ULO_DEF, &p_winheight, {NUM(1), NUM(1)}, AT_LEAST(1, 1)},
    {"winminheight", "wmh", OPT_NUMBER | OPT_ULO_DEF, &p_winminheight, {NUM(1), NUM(1)}, AT_LEAST(0, 0)},
    {"wrap", nullptr, OPT_BOOL | OPT_REDRAW_BUFWIN | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_WRAP), {NUM(1), NUM(1)}},
    {"wrapmargin", "wm", OPT_NUMBER | OPT_ULO_DEF | OPT_INDIRECT, LOCAL(LOCAL_WRAPMARGIN), {NUM(0), NUM(0)}},
    {"wrapscan", "ws", OPT_BOOL | OPT_ULO_DEF, &p_wrapscan, {NUM(1), NUM(1)}},
    {"write", nullptr, OPT_BOOL | OPT_ULO_DEF, &p_write, {NUM(1), NUM(1)}},
    {"writeany", "wa", OPT_BOOL | OPT_ULO_DEF, &p_writeany, {NUM(0), NUM(0)}},
    {"writebackup", "wb", OPT_BOOL | OPT_KEZ | OPT_ULO_DEF, &p_writebackup, {NUM(1), NUM(1)}},
    {"writedelay", "wd", OPT_NUMBER | OPT_ULO_DEF, &p_writedelay, {NUM(0), NUM(0)}},
    {"t_AB", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_AB], {STR(""), STR("")}},
    {"t_AF", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_AF], {STR(""), STR("")}},
    {"t_AL", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_AL], {STR(""), STR("")}},
    {"t_al", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_al], {STR(""), STR("")}},
    {"t_bc", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_bc], {STR(""), STR("")}},
    {"t_cd", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_cd], {STR(""), STR("")}},
    {"t_ce", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ce], {STR(""), STR("")}},
    {"t_cl", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_cl], {STR(""), STR("")}},
    {"t_cm", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_cm], {STR(""), STR("")}},
    {"t_Co", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_Co], {STR(""), STR("")}},
    {"t_CS", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_CS], {STR(""), STR("")}},
    {"t_cs", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_cs], {STR(""), STR("")}},
    {"t_da", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_da], {STR(""), STR("")}},
    {"t_db", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_db], {STR(""), STR("")}},
    {"t_DL", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_DL], {STR(""), STR("")}},
    {"t_dl", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_dl], {STR(""), STR("")}},
    {"t_fs", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_fs], {STR(""), STR("")}},
    {"t_IE", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_IE], {STR(""), STR("")}},
    {"t_IS", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_IS], {STR(""), STR("")}},
    {"t_ke", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ke], {STR(""), STR("")}},
    {"t_ks", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ks], {STR(""), STR("")}},
    {"t_le", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_le], {STR(""), STR("")}},
    {"t_mb", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_mb], {STR(""), STR("")}},
    {"t_md", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_md], {STR(""), STR("")}},
    {"t_me", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_me], {STR(""), STR("")}},
    {"t_mr", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_mr], {STR(""), STR("")}},
    {"t_ms", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ms], {STR(""), STR("")}},
    {"t_nd", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_nd], {STR(""), STR("")}},
    {"t_op", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_op], {STR(""), STR("")}},
    {"t_RI", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_RI], {STR(""), STR("")}},
    {"t_RV", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_RV], {STR(""), STR("")}},
    {"t_Sb", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_Sb], {STR(""), STR("")}},
    {"t_Sf", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_Sf], {STR(""), STR("")}},
    {"t_se", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_se], {STR(""), STR("")}},
    {"t_so", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_so], {STR(""), STR("")}},
    {"t_sr", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_sr], {STR(""), STR("")}},
    {"t_ts", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ts], {STR(""), STR("")}},
    {"t_te", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_te], {STR(""), STR("")}},
    {"t_ti", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ti], {STR(""), STR("")}},
    {"t_ue", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ue], {STR(""), STR("")}},
    {"t_us", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_us], {STR(""), STR("")}},
    {"t_vb", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_vb], {STR(""), STR("")}},
    {"t_ve", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ve], {STR(""), STR("")}},
    {"t_vi", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_hide_cursor], {STR(""), STR("")}},
    {"t_vs", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_vs], {STR(""), STR("")}},
    {"t_WP", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_WP], {STR(""), STR("")}},
    {"t_WS", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_WS], {STR(""), STR("")}},
    {"t_xs", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_xs], {STR(""), STR("")}},
    {"t_ZH", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ZH], {STR(""), STR("")}},
    {"t_ZR", nullptr, OPT_STRING | OPT_ULO_DEF | OPT_REDRAW_ALL, &term_codes[TC_ZR], {STR(""), STR("")}},
    {nullptr, nullptr, 0, nullptr, {nullptr, nullptr}},
};

// The table ends with an entry whose names are null; option_count leaves it out, and the loops run
// on this count rather than stopping at that entry.
const int option_count = (int)(sizeof option_table / sizeof option_table[0]) - 1;

// State kept per option alongside option_table and indexed the same way, with one extra slot for
// the closing entry; it holds the OPT_ALLOCED and OPT_DEF_REPLACED flags and the start_default
// that replaces slot 0.
OptionState option_state[sizeof option_table / sizeof option_table[0]];

// For each lower-case letter the index of the first option starting with it
// (or of the next letter's first option); slot 26 is the first "t_" option,
// slot 27 the end of the table.
static int16_t first_by_letter[28];
// Set by build_lookup; the table is constant, so the slots filled by the first lookup serve all
// later ones.
static int16_t lookup_built;

// Fills first_by_letter with one forward walk over the ordinary options. For each letter it moves
// past names that start with an earlier letter: for 'b' it passes "aleph" to "autowrite" and stops
// at "background". A letter without options gets the next letter's index, so 'q' shares the index
// of "readonly".
static void build_lookup() {
    int index = 0;
    for (int letter = 0; letter < 26; ++letter) {
        // The walk never passes the first terminal code, so 'x', 'y' and 'z', which have no
        // options, get that index and terminal codes stay out of every letter's range.
        while (index < option_count && !opt_is_term_code(index) &&
               option_table[index].full_name[0] < 'a' + letter)
            ++index;
        first_by_letter[letter] = (int16_t)index;
    }
    // A separate walk from the start finds the first terminal code; with none, slot 26 is
    // option_count.
    int t = 0;
    while (t < option_count && !opt_is_term_code(t)) ++t;
    first_by_letter[26] = (int16_t)t;
    first_by_letter[27] = (int16_t)option_count;
    lookup_built = TRUE;
}

// Gives the index of the option whose full or short name equals name exactly, or -1. A null name,
// or one not starting with a lower-case letter, gives -1 at once.
int opt_find(const char* name) {
    if (!name || name[0] < 'a' || name[0] > 'z') return -1;
    if (!lookup_built) build_lookup();
    // "t" followed by "_" picks slot 26, so "t_AB" skips every ordinary 't' option, while "ts" or
    // "tw" start at "tabstop".
    int start = (name[0] == 't' && name[1] == '_') ? first_by_letter[26]
                                                    : first_by_letter[name[0] - 'a'];
    // A few names stand out of alphabetical order, so the search runs on to
    // the end of the table rather than stopping at the next letter.
    for (int i = start; i < option_count; ++i) {
        const OptionDef& def = option_table[i];
        // Each entry's full name is tried before its short name, and the first entry in table
        // order that matches wins. "ulo" starts at the 'u' slot, passes "undolevels" to "verbose"
        // and is found as the short name of "kezinfo", which lies among the 'v' names.
        if (!strcmp(name, def.full_name)) return i;
        // Entries such as "guipty" have no short name; the check keeps strcmp away from the null
        // pointer.
        if (def.short_name && !strcmp(name, def.short_name)) return i;
    }
    // An unknown name has been compared with every entry from its start slot to the end of the
    // table, terminal codes included.
    return -1;
}

// Gives the table default for the current mode: slot 0 while 'compatible' is set, slot 1
// otherwise, and null for an unknown name. 'history' gives NUM(0) or NUM(20). The table is read
// directly, so a start_default in option_state is not seen, and for number and boolean options the
// pointer holds a NUM-encoded number, not text.
const char* opt_default_of(const char* name) {
    int index = opt_find(name);
    return index >= 0 ? option_table[index].defaults[p_compatible ? 0 : 1] : nullptr;
}

// Gives the current string of the terminal code called name; null for an unknown name, for a name
// that is not a terminal code or when there is no value location.
const char* opt_term_code_value(const char* name) {
    int index = opt_find(name);
    if (index < 0 || !opt_is_term_code(index)) return nullptr;
    char** loc = (char**)opt_value_loc(index);
    // The stored pointer is returned as it is, so it may itself be null.
    return loc ? *loc : nullptr;
}

// Gives the address of an option's current value: null for an index outside 0 to option_count - 1,
// the table's value_loc for a direct option, and a field of the current window or buffer for an
// OPT_INDIRECT option.
void* opt_value_loc(int index) {
    if (index < 0 || index >= option_count) return nullptr;
    const OptionDef& def = option_table[index];
    // The stored pointer is returned as it is; it is null for the options without a value.
    if (!(def.flags & OPT_INDIRECT)) return def.value_loc;
    Buffer* b = cur_buffer;
    Window* w = cur_window;
    int local = OPT_LOCAL_INDEX(def);
    // Local indexes up to LOCAL_WRAP are the window options; one this switch does not name goes on
    // to the buffer switch below.
    if (local <= LOCAL_WRAP) {
        // With no current window a window option has no location, and callers then treat it like
        // an option without a value.
        if (!w) return nullptr;
        switch (local) {
        case LOCAL_LIST: return &w->p_list;
        case LOCAL_NUMBER: return &w->p_number;
        case LOCAL_SCROLL: return &w->p_scroll;
        case LOCAL_WRAP: return &w->p_wrap;
        }
    }
    // In the same way, buffer options have no location while there is no current buffer.
    if (!b) return nullptr;
    switch (local) {
    case LOCAL_AUTOINDENT: return &b->p_autoindent;
    case LOCAL_BINARY: return &b->p_binary;
    case LOCAL_ENDOFLINE: return &b->p_endofline;
    case LOCAL_EXPANDTAB: return &b->p_expandtab;
    case LOCAL_FILEFORMAT: return &b->p_fileformat;
    case LOCAL_FORMATOPTIONS: return &b->p_formatoptions;
    case LOCAL_INFERCASE: return &b->p_infercase;
    case LOCAL_ISKEYWORD: return &b->p_iskeyword;
    case LOCAL_LISP: return &b->p_lisp;
    case LOCAL_MODELINE: return &b->p_modeline;
    case LOCAL_MATCHPAIRS: return &b->p_matchpairs;
    // 'modified' is the buffer's changed flag itself: one state.
    case LOCAL_MODIFIED: return &b->changed;
    case LOCAL_NRFORMATS: return &b->p_nrformats;
    case LOCAL_READONLY: return &b->p_readonly;
    case LOCAL_SOFTTABSTOP: return &b->p_softtabstop;
    case LOCAL_SWAPFILE: return &b->p_swapfile;
    case LOCAL_SHIFTWIDTH: return &b->p_shiftwidth;
    case LOCAL_TABSTOP: return &b->p_tabstop;
    case LOCAL_TEXTWIDTH: return &b->p_textwidth;
    case LOCAL_TEXTMODE: return &b->p_textmode;
    case LOCAL_WRAPMARGIN: return &b->p_wrapmargin;
    }
    // An index naming no local option: report it, but give the caller a
    // valid place.
    mp_error("get_varp ERROR");
    return &b->p_wrapmargin;
}

// Gives the default for the current mode. Without 'compatible', an option lacking OPT_ULO_DEF
// takes slot 1; otherwise slot 0 is used, or option_state's start_default when OPT_DEF_REPLACED is
// set. 'history' (0 and 20, no OPT_ULO_DEF) gives 20 without 'compatible' and 0, or its
// replacement, with it; 'tabstop' has OPT_ULO_DEF and gives 8, or its replacement, in both modes.
char* opt_default_value(int index) {
    const OptionDef& def = option_table[index];
    if (!(def.flags & OPT_ULO_DEF) && !p_compatible) return def.defaults[1];
    const OptionState& state = option_state[index];
    return (state.flags & OPT_DEF_REPLACED) ? state.start_default : def.defaults[0];
}

// Reverses NUM: the pointer is cast to intptr_t and then to int32_t, so NUM(-1) gives -1 and
// NUM(1000) gives 1000.
int32_t opt_default_number(int index) { return (int32_t)(intptr_t)opt_default_value(index); }

// 'ttytype' has the value of 'term': the first entry with the same location
// keeps the ownership flag for both.
static int flag_owner(int index) {
    const OptionDef& def = option_table[index];
    // An indirect option is its own owner, since its value_loc holds a local index rather than an
    // address to compare.
    if (def.flags & OPT_INDIRECT) return index;
    // The first earlier entry with the same location wins, found by a walk linear in index; with
    // none, the option owns its flag itself.
    for (int i = 0; i < index; ++i)
        if (option_table[i].value_loc == def.value_loc) return i;
    return index;
}

int opt_value_owned(int index) {
    int owner = flag_owner(index);
    // Values of indirect options always count as owned; a direct option's value counts only once
    // OPT_ALLOCED is set on its owner, so literal table defaults are never freed.
    return (option_table[owner].flags & OPT_INDIRECT) || (option_state[owner].flags & OPT_ALLOCED);
}

// Sets the flag on the owner, so two entries that share a location agree on ownership.
void opt_mark_owned(int index) { option_state[flag_owner(index)].flags |= OPT_ALLOCED; }

// A zeroed one-byte string, stored when copying a value fails; opt_free_value never frees it, even
// for an option marked owned.
char opt_empty_string[1];

void opt_free_value(int index, char* value) {
    // Frees only owned values, and never a null pointer or opt_empty_string.
    if (value && value != opt_empty_string && opt_value_owned(index)) mem_free(value);
}

// Replaces the string at loc with a copy of value, a null value being stored as empty. The copy is
// made before the old value is freed, so value may point at the old string itself.
void opt_store_string(int index, char** loc, const char* value) {
    char* copy = text_save(value ? value : "");
    opt_free_value(index, *loc);
    if (copy) {
        *loc = copy;
        // Only a successful copy marks the value owned; on failure loc holds opt_empty_string, and
        // the old value has already been freed.
        opt_mark_owned(index);
    } else {
        *loc = opt_empty_string;
    }
}

// Gives 1 or 0 for a boolean option stored as int16_t, and FALSE when it has no location.
int opt_bool_value(int index) {
    int16_t* loc = (int16_t*)opt_value_loc(index);
    if (!loc) return FALSE;
    // Only 'modified' maps to the buffer's changed field; it is read through buffer_is_changed, so
    // listings and comparisons see that result rather than the raw field.
    if (cur_buffer && loc == &cur_buffer->changed) return buffer_is_changed(cur_buffer) != 0;
    return *loc != 0;
}

// Tells whether the current value differs from the mode's default from opt_default_value; an
// option without a location never differs, so kind 0 listings and opt_write_all pass it over.
int opt_differs_from_default(int index) {
    const OptionDef& def = option_table[index];
    void* loc = opt_value_loc(index);
    if (!loc) return FALSE;
    // Booleans compare 0 or 1 with the default number cut to int16_t.
    if (def.flags & OPT_BOOL) return opt_bool_value(index) != (int16_t)opt_default_number(index);
    if (def.flags & OPT_NUMBER) return *(int32_t*)loc != opt_default_number(index);
    const char* value = *(char**)loc;
    const char* dflt = opt_default_value(index);
    // A null string on either side counts as empty, so a null value against the default "" of
    // 'backspace' is no difference.
    return strcmp(value ? value : "", dflt ? dflt : "") != 0;
}
