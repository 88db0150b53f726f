// The version report.
#pragma once

#include "core/types.h"

const char* version_long_line();
void version_command(const char* arg);
void version_list();
void version_word(const char* text);
int version_highest_patch();
// Patch numbers, descending, ending with 0: the ranges as the report prints
// them ("1, 3-5, 7").
void version_format_patches(const int16_t* patches, char* out, int len);
