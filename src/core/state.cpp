// The editor's mode and the state of the Normal-mode command cycle.
#include "core/state.h"

int16_t edit_state = MODE_NORMAL;

int16_t op_pending_at_start;
int32_t operator_count;
int16_t resume_insert;
int16_t visual_mapping_len;
int16_t select_resume;

int16_t vis_active;
int16_t vis_select;
int16_t vis_kind;
Pos vis_anchor;
int16_t vis_reselect;

int16_t last_visual_mode;
int32_t last_visual_lines;
int16_t last_visual_cols;

int16_t repeat_visual_mode;
int32_t repeat_visual_lines;
int16_t repeat_visual_cols;
int32_t repeat_visual_count;
int16_t repeat_visual_busy;
