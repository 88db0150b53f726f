// The share of one buffer line in a block region: which bytes lie between
// the block's screen columns and how many cells of a character cut by an
// edge must be made up with spaces.
//
// A character that sticks out over an edge belongs to the block when
// deleting (the cells outside the block are kept as spaces, pad_before on
// the left and pad_after on the right) and is left out when yanking (the
// cells inside the block are yanked as spaces).
#include "display/cells.h"
#include "modes/normal.h"
#include "modes/operators.h"

#include <cstring>

#include "core/records.h"
#include "storage/line_store.h"
#include "util/chars.h"
#include "util/mbchar.h"

BlockLine opr_block_line(LineNr lnum, int is_delete, OperatorArgs* oap) {
    BlockLine bl;
    memset(&bl, 0, sizeof bl);
    char* line = ml_get_line(lnum);
    int left = oap->block_left;
    int right = oap->block_right;   // the last column inside the block

    // Find the first character that ends right of the left edge.
    int i = 0;
    int vcol = 0;
    int w = 0;
    while (line[i]) {
        w = scr_win_char_cells(cur_window, line + i, vcol);
        if (vcol + w > left) break;
        vcol += w;
        i += mb_len(line + i);
    }
    if (!line[i]) {
        // The line ends before the block.
        bl.inner_col = (ColNr)i;
        bl.inner_ptr = line + i;
        bl.block_left = bl.block_right = (int16_t)vcol;
        return bl;
    }
    int start = i;
    int start_vcol = vcol;
    bl.edge_char_width = (int16_t)w;

    if (vcol < left) {
        // The character at i starts left of the block.
        if (is_delete) {
            bl.pad_before = (int16_t)(left - vcol);
        } else {
            int inside = vcol + w - left;
            if (vcol + w > right + 1) inside = right + 1 - left;
            bl.pad_before = (int16_t)inside;
            start_vcol = vcol + w;
            start = i + mb_len(line + i);
        }
        if (vcol + w > right + 1) {
            // One character covers the whole block.
            if (is_delete) {
                bl.pad_after = (int16_t)(vcol + w - right - 1);
                bl.inner_len = (int16_t)mb_len(line + i);
            }
            bl.inner_col = (ColNr)(is_delete ? i : i + mb_len(line + i));
            bl.inner_ptr = line + bl.inner_col;
            bl.block_left = (int16_t)(is_delete ? vcol : vcol + w);
            bl.block_right = (int16_t)(is_delete ? vcol + w : vcol + w);
            return bl;
        }
        vcol += w;
        i += mb_len(line + i);
    }

    // The characters that start inside the block.
    while (line[i] && vcol <= right) {
        w = scr_win_char_cells(cur_window, line + i, vcol);
        if (vcol + w > right + 1) {
            // Cut by the right edge.
            if (is_delete) {
                bl.pad_after = (int16_t)(vcol + w - right - 1);
                vcol += w;
                i += mb_len(line + i);
            } else {
                bl.pad_after = (int16_t)(right + 1 - vcol);
            }
            break;
        }
        vcol += w;
        i += mb_len(line + i);
    }
    bl.inner_col = (ColNr)start;
    bl.inner_ptr = line + start;
    bl.inner_len = (int16_t)(i - start);
    bl.block_left = (int16_t)start_vcol;
    bl.block_right = (int16_t)vcol;
    return bl;
}
