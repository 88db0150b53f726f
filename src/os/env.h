// Environment variables and the home directory in file names.
#pragma once

#include "core/types.h"

struct Buffer;

void env_expand(const char* src, char* dst, int dstlen);
// The value of a variable, or null. *must_free tells the caller to free it.
const char* env_get(const char* name, int* must_free);
char* env_version_dir(const char* dir);
void env_set(const char* name, const char* value);
// Removes a variable from the environment (name shorter than 63 bytes).
void env_unset(const char* name);
void env_shorten_home(Buffer* buf, const char* name, char* dst, int dstlen, int one_name);
void env_find_home();

// Set when the editor itself put KEZ or KEZRUNTIME into the environment.
extern int16_t env_kez_set_by_editor;
extern int16_t env_kezruntime_set_by_editor;
