// Tags: searching the tags files of 'tags', the tag commands, the per-window
// tag stack and the jump to a tag's definition.
#pragma once

#include "core/types.h"

#define TK_TAG 1
#define TK_POP 2
#define TK_NEXT 3
#define TK_PREV 4
#define TK_FIRST 5
#define TK_LAST 6
#define TK_SELECT 7
#define TK_HELP 8
#define TK_JUMP 9

#define TF_HELP 0x01
#define TF_NAMES 0x02        // entries are the name, a NUL and a six-digit help rank
#define TF_REGEXP 0x04
#define TF_EXACT_CASE 0x08
#define TF_VERBOSE 0x20

#define TAG_NO_FILE 99

// The parse of one match entry: pointers into the entry.
struct TagFields {
    char* name;
    char* name_end;
    char* file;
    char* file_end;
    char* command;
    char* command_end;   // start of the field separator, or null
    char* kind;
    char* kind_end;
    char* tags_file;
};

#define TAG_NESTING_MAX 10

struct TagState {
    // The pending split height of the "s" forms (-1: default height; 0:
    // none) and the preview-tag height of the "p" forms (0: none).
    int32_t pending_split;
    int32_t preview_height;
    // How many tag commands are running inside each other (a tag's command
    // may jump to another tag); beyond TAG_NESTING_MAX a tag command is refused.
    int16_t command_depth;
    char* missing_file;           // the file of the last match whose file did not exist (owned), or null
};

extern TagState tag_state;

int tag_do(int kind, int count, int force, int verbose, const char* name);
// Finds the matches of pattern; *matches is an owned array of owned entries.
int tag_find(int flags, int min_count, const char* pattern, int* match_count, char*** matches);
int tag_jump(char* match, int force);
int tag_next_file(int first, char* buffer);
int tag_parse_match(char* match, TagFields* fields);
int tag_is_static(TagFields* fields);
char* tag_file_name(const char* file, const char* tags_file, int expand);
void tag_list_stack();
void tag_prepare_preview();
void tag_free_matches(int count, char** matches);
// The tag state as the editor starts: no matches held, no pending split or
// preview height (the unit tests start from it).
void tag_reset();
