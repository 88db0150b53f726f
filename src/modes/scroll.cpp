// Scrolling the current window: by lines, half windows and pages, putting
// the cursor line at the top, middle or bottom, and moving the cursor so
// that the margin of 'scrolloff' lines holds. Everything is counted in
// screen rows: with 'wrap' a line may take several.
#include "modes/scroll.h"

#include <cstdint>

#include "core/option_vars.h"
#include "core/records.h"
#include "display/message.h"
#include "display/screen.h"
#include "modes/cursor_moves.h"
#include "modes/lines.h"

// When nonzero, scroll_margin uses this value less one in place of 'scrolloff'.
int16_t mouse_drag_margin;

// Never less than 1, so a missing or empty buffer counts as one line.
static LineNr line_count() {
    LineNr n = cur_buffer ? cur_buffer->store.line_count : 1;
    return n < 1 ? 1 : n;
}

// For example, mouse_drag_margin 3 gives a margin of 2; otherwise 'scrolloff' is used, and a
// negative value counts as 0.
int scroll_margin() { return mouse_drag_margin ? mouse_drag_margin - 1 : p_scrolloff > 0 ? (int)p_scrolloff : 0; }

int scroll_line_rows(LineNr lnum) {
    // A line outside the buffer reports 0x7FFF rows, so any sum of rows in scroll_page_overlap
    // exceeds the window and the overlap becomes 0.
    if (lnum < 1 || lnum > line_count()) return 0x7FFF;
    return ln_screen_rows(lnum);
}

// What is cached about the cursor's line is stale.
static void cursor_line_moved(Window* w) {
    w->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL | CACHED_LINE_HEIGHT | CACHED_LINE_ROW);
}

// The top line moved: the rows of the cursor and the bottom line are stale.
static void top_line_moved(Window* w) {
    w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW | CACHED_BOTTOM | CACHED_BOTTOM_EST);
}

// ---------------------------------------------------------------------------
// By lines

void scroll_down(int32_t count) {
    Window* w = cur_window;
    scr_ensure_cursor();
    int done = 0;
    while (count-- > 0 && w->top_line > 1) {
        --w->top_line;
        done += ln_screen_rows(w->top_line);
        // An estimate: the exact bottom line is computed when needed.
        --w->bottom_line;
        w->valid &= ~CACHED_BOTTOM;
    }
    // The cursor's rows move down with the text; they stay valid.
    w->cursor_row = (int16_t)(w->cursor_row + done);
    w->cursor_line_row = (int16_t)(w->cursor_line_row + done);

    // The row of the cursor line's last row must be inside the window.
    int row = w->cursor_row;
    // With 'wrap', row is moved to the cursor line's last screen row: the line's height less one,
    // less the rows before the cursor's own row. For example, a 3-row line with virtual_col 100 in
    // 80 columns puts the cursor on row 1 of the line, so row grows by 1.
    if (w->p_wrap && scr_grid.columns > 0) {
        scr_ensure_cursor_line_height();
        scr_ensure_virtual_col(w);
        row += w->cursor_line_height - 1 - w->virtual_col / scr_grid.columns;
    }
    int moved = FALSE;
    while (row >= w->height && w->cursor.lnum > 1) {
        row -= ln_screen_rows(w->cursor.lnum);
        --w->cursor.lnum;
        cursor_line_moved(w);
        moved = TRUE;
    }
    if (moved) ln_to_screen_col(w->wanted_col);
}

void scroll_up(int32_t count) {
    Window* w = cur_window;
    w->top_line += count;
    w->bottom_line += count;   // an estimate
    // The top is clamped to the last line, and the cursor is pulled down to the new top when it
    // would be left above the window.
    if (w->top_line > line_count()) w->top_line = line_count();
    w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW | CACHED_BOTTOM);
    if (w->cursor.lnum < w->top_line) {
        w->cursor.lnum = w->top_line;
        cursor_line_moved(w);
        ln_to_screen_col(w->wanted_col);
    }
}

void scroll_down_one_clamped() {
    Window* w = cur_window;
    if (w->top_line <= 1) return;
    scr_ensure_cursor();
    // End is the screen row of the cursor line's last row after one more line shows above. The
    // scroll happens only when that row stays above the 'scrolloff' margin. For example, with
    // height 20, 'scrolloff' 5, cursor_row 12 and a 2-row line above, end is 14 < 15, so the
    // window scrolls.
    int end = w->cursor_row + ln_screen_rows(w->top_line - 1);
    if (w->p_wrap && scr_grid.columns > 0) {
        scr_ensure_cursor_line_height();
        scr_ensure_virtual_col(w);
        end += w->cursor_line_height - 1 - w->virtual_col / scr_grid.columns;
    }
    if (end < w->height - (int64_t)p_scrolloff) {
        --w->top_line;
        --w->bottom_line;
        w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW | CACHED_BOTTOM);
    }
}

void scroll_up_one_clamped() {
    Window* w = cur_window;
    if (w->top_line >= line_count()) return;
    scr_ensure_cursor();
    // Start is the cursor's row once the top line has left. With 'wrap', the rows before the
    // cursor's row within its line are subtracted, giving the line's first row, which must keep
    // 'scrolloff' rows above it.
    int start = w->cursor_row - ln_screen_rows(w->top_line);
    if (w->p_wrap && scr_grid.columns > 0) {
        scr_ensure_virtual_col(w);
        start -= w->virtual_col / scr_grid.columns;
    }
    if (start >= p_scrolloff) {
        ++w->top_line;
        ++w->bottom_line;
        w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW | CACHED_BOTTOM);
    }
}

// ---------------------------------------------------------------------------
// The cursor line at the top, the bottom or in the middle

void scroll_cursor_to_top(int32_t min_scroll, int always) {
    Window* w = cur_window;
    int margin = scroll_margin();
    LineNr c = w->cursor.lnum;
    LineNr count = line_count();
    scr_ensure_cursor_line_height();
    int used = w->cursor_line_height;
    int32_t scrolled = 0;
    int extra = 0;
    LineNr i = 1;
    // Walks up from the cursor line, adding each line above. While those rows are within the
    // margin, the line as far below is added too, so the context below also fits.
    for (; i < c; ++i) {
        int h = ln_screen_rows(c - i);
        used += h;
        extra += h;
        // Room for the margin below the cursor.
        if (extra <= margin && c + i < count) used += ln_screen_rows(c + i);
        if (used > w->height) break;
        if (c - i < w->top_line) scrolled += h;
        // Enough has been gathered once the margin is exceeded and either the line reached is
        // inside the old window or min_scroll rows have scrolled in.
        if ((c - i + 1 >= w->top_line || scrolled >= min_scroll) && extra > margin) break;
    }
    // The cursor line and its margin do not fit with the cursor at the top, so the window is
    // centred on it instead.
    if (used > w->height) {
        scroll_cursor_to_middle(FALSE);
        return;
    }
    LineNr top = c - i + 1;
    LineNr old_top = w->top_line;
    // The top only moves up, unless `always` is set, and it never goes past the cursor line.
    if (top < w->top_line || always) w->top_line = top;
    if (w->top_line > c) w->top_line = c;
    if (w->top_line != old_top) top_line_moved(w);
}

void scroll_cursor_to_bottom(int32_t min_scroll, int set_top_bottom) {
    Window* w = cur_window;
    int margin = scroll_margin();
    LineNr old_top = w->top_line;
    LineNr old_bottom = w->bottom_line;
    int16_t old_empty = w->empty_rows;
    int16_t old_valid = w->valid;
    LineNr c = w->cursor.lnum;
    LineNr count = line_count();

    if (set_top_bottom) {
        // The top line that puts line c last in the window.
        int used = 0;
        // bottom_line is the first line below the window. The top climbs while the rows fit,
        // giving the window that ends exactly at line c; what is left over becomes empty_rows.
        w->bottom_line = c + 1;
        for (w->top_line = w->bottom_line; w->top_line > 1; --w->top_line) {
            int h = ln_screen_rows(w->top_line - 1);
            if (used + h > w->height) break;
            used += h;
        }
        w->empty_rows = (int16_t)(w->height - used);
        w->valid |= CACHED_BOTTOM | CACHED_BOTTOM_EST;
        if (w->top_line != old_top) w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW);
    } else {
        scr_ensure_bottom_line();
    }

    scr_ensure_cursor_line_height();
    int used = w->cursor_line_height;
    int32_t scrolled = 0;
    int extra = 0;
    // A cursor at or below the bottom line must scroll its own rows in. When it is exactly the
    // bottom line, the empty rows at the window's end absorb part of them.
    if (w->bottom_line <= c) {
        scrolled = used;
        if (w->bottom_line == c) scrolled -= w->empty_rows;
    }
    // Adds lines above the cursor (which must stay visible) and below it (for the margin). Rows of
    // lines at or beyond the bottom line count as rows that must scroll in.
    for (LineNr i = 1; i < c; ++i) {
        // Stops once the margin is met and enough has scrolled, or the buffer's end is passed, but
        // only when the line above already lies inside the window.
        if ((((scrolled <= 0 || scrolled >= min_scroll) && extra >= margin) || c + i > count) &&
            c - i < w->bottom_line)
            break;
        int h = ln_screen_rows(c - i);
        used += h;
        if (used > w->height) break;
        if (c - i >= w->bottom_line) {
            scrolled += h;
            if (c - i == w->bottom_line) scrolled -= w->empty_rows;
        }
        if (c + i <= count) {
            h = ln_screen_rows(c + i);
            used += h;
            if (used > w->height) break;
            if (extra < margin || scrolled < min_scroll) {
                extra += h;
                if (c + i >= w->bottom_line) {
                    scrolled += h;
                    if (c + i == w->bottom_line) scrolled -= w->empty_rows;
                }
            }
        }
    }

    int32_t lines;
    if (scrolled <= 0) {
        lines = 0;
    } else if (used > w->height) {
        // When the rows needed exceed the window, `used` itself is taken as the line count, which
        // sends the cursor to the middle below.
        lines = used;
    } else {
        // The fewest lines from the top whose rows make up what must go.
        int32_t rows = 0;
        lines = 0;
        for (LineNr l = w->top_line; rows < scrolled && l < w->bottom_line; ++l) {
            rows += ln_screen_rows(l);
            ++lines;
        }
        // 9999 marks that the visible lines cannot supply the rows to scroll, which forces
        // centring.
        if (rows < scrolled) lines = 9999;
    }
    // A jump of a window or more is shown centred rather than scrolled.
    if (lines >= w->height && lines > min_scroll)
        scroll_cursor_to_middle(FALSE);
    else
        scroll_up(lines);

    // The window set up above was only hypothetical; when the top did not move, the old bottom,
    // empty rows and cache flags are put back.
    if (set_top_bottom && w->top_line == old_top) {
        w->bottom_line = old_bottom;
        w->empty_rows = old_empty;
        w->valid = old_valid;
    }
}

void scroll_cursor_to_middle(int at_end) {
    Window* w = cur_window;
    LineNr count = line_count();
    int above = 0, below = 0;
    LineNr top = w->cursor.lnum;
    LineNr bottom = w->cursor.lnum;
    int used = ln_screen_rows(top);
    // Grows a range around the cursor, adding below while below <= above and above while below >
    // above, so the cursor ends near the middle. Filler rows past the buffer's end keep the
    // balance but fill the window only when `at_end`.
    while (top > 1) {
        if (below <= above) {
            if (bottom < count) {
                int h = ln_screen_rows(bottom + 1);
                used += h;
                if (used > w->height) break;
                below += h;
                ++bottom;
            } else {
                // A filler row below the end of the buffer.
                ++below;
                if (at_end) ++used;
            }
        }
        if (below > above) {
            int h = ln_screen_rows(top - 1);
            used += h;
            if (used > w->height) break;
            above += h;
            --top;
        }
    }
    if (w->top_line != top) {
        w->top_line = top;
        top_line_moved(w);
    }
}

// ---------------------------------------------------------------------------
// Keeping the margin

void scroll_keep_margin() {
    Window* w = cur_window;
    int above_wanted = scroll_margin();
    int below_wanted = above_wanted;
    // At the buffer's start no context above is needed, and the context below is capped at half
    // the window; at the end the rule is the reverse.
    if (w->top_line == 1) {
        above_wanted = 0;
        if (below_wanted > w->height / 2) below_wanted = w->height / 2;
    }
    scr_ensure_bottom_line();
    LineNr count = line_count();
    if (w->bottom_line == count + 1) {
        below_wanted = 0;
        if (above_wanted > (w->height - 1) / 2) above_wanted = (w->height - 1) / 2;
    }
    LineNr c = w->cursor.lnum;
    // The cursor already has its context on both sides.
    if (c >= w->top_line + above_wanted && c < w->bottom_line - below_wanted) return;

    // Take lines from the top and the bottom until the context is found or
    // the two meet.
    LineNr top = w->top_line;
    LineNr bot = w->bottom_line - 1;
    int above = 0, below = 0;
    // Takes rows alternately from the bottom and the top of the window until both margins are
    // collected or the two ends meet.
    while ((above < above_wanted || below < below_wanted) && top < bot) {
        if (below < below_wanted && (below <= above || above >= above_wanted)) {
            below += ln_screen_rows(bot);
            --bot;
        }
        if (above < above_wanted && (above < below || below >= below_wanted)) {
            above += ln_screen_rows(top);
            ++top;
        }
    }
    LineNr to = c;
    if (top == bot || bot == 0)
        to = top;
    else if (top > bot)
        to = bot;
    else if (c < top && w->top_line > 1)
        to = top;
    else if (c > bot && w->bottom_line <= count)
        to = bot;
    if (to != c) {
        w->cursor.lnum = to;
        cursor_line_moved(w);
    }
}

// ---------------------------------------------------------------------------
// Pages

int scroll_page_overlap(LineNr lnum, int direction) {
    // The number of lines, 0 to 2, that one page keeps from the last. For example, a 20-row window
    // allows 18 rows: 1-row lines give 2, while 10-row lines give 0, since h1 + h2 = 20 > 18.
    int min = cur_window->height - 2;
    int h1 = scroll_line_rows(lnum);
    if (h1 > min) return 0;
    int h2 = scroll_line_rows(lnum + direction);
    if (h1 + h2 > min) return 0;
    int h3 = scroll_line_rows(lnum + 2 * direction);
    if (h2 + h3 > min) return 0;
    int h4 = scroll_line_rows(lnum + 3 * direction);
    if (h2 + h3 + h4 > min || h1 + h2 + h3 > min) return 1;
    return 2;
}

int scroll_page(int direction, int32_t count) {
    Window* w = cur_window;
    LineNr lines = line_count();
    if (lines == 1) {
        mp_beep();
        return FAIL;
    }
    int result = OK;
    for (; count > 0; --count) {
        scr_ensure_bottom_line();
        if (direction == FORWARD ? w->top_line >= lines - (int64_t)p_scrolloff && w->bottom_line > lines
                                 : w->top_line == 1) {
            mp_beep();
            result = FAIL;
            break;
        }
        if (direction == FORWARD) {
            if (w->bottom_line > lines) {
                w->top_line = lines;
                top_line_moved(w);
            } else {
                // The new page starts a line or two above the old bottom.
                w->top_line = w->bottom_line - scroll_page_overlap(w->bottom_line, BACKWARD);
                w->cursor.lnum = w->top_line;
                top_line_moved(w);
                cursor_line_moved(w);
            }
        } else {
            // The cursor goes to the line above the old top plus the overlap. Rows are then
            // counted upward from there; the loop ends once they exceed the window, so l + 2 is
            // the first line that fits.
            LineNr l = w->top_line - 1 + scroll_page_overlap(w->top_line - 1, FORWARD);
            if (l > lines) l = lines;
            w->cursor.lnum = l;
            cursor_line_moved(w);
            int n = 0;
            while (n <= w->height && l >= 1) {
                n += ln_screen_rows(l);
                --l;
            }
            // The loop ran out of lines before the rows overflowed.
            if (n <= w->height) {
                // The start of the buffer fits.
                w->top_line = 1;
                top_line_moved(w);
            } else if (l >= w->top_line - 2) {
                // Very long lines: one line at a time.
                --w->top_line;
                top_line_moved(w);
                scr_ensure_bottom_line();
                w->cursor.lnum = w->bottom_line - 1;
                cursor_line_moved(w);
            } else {
                w->top_line = l + 2;
                top_line_moved(w);
            }
        }
    }
    // After paging, the margin is restored and the cursor goes to the start of its line. A forward
    // page then scrolls the cursor clear of the top margin.
    scroll_keep_margin();
    ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
    w->valid &= ~(CACHED_ROW | CACHED_COL | CACHED_VIRTUAL_COL);
    if (direction == FORWARD && w->cursor.lnum < w->top_line + (int64_t)p_scrolloff) scroll_cursor_to_top(1, FALSE);
    scr_request_redraw(REDRAW_VALID);
    return result;
}

void scroll_half_page(int down, int32_t count) {
    Window* w = cur_window;
    LineNr lines = line_count();
    // A count sets 'scroll', capped at the window height; 0 keeps the previous value.
    if (count) w->p_scroll = count > w->height ? w->height : count;
    int32_t n = w->p_scroll <= w->height ? w->p_scroll : w->height;
    scr_ensure_bottom_line();
    int room = w->empty_rows;
    int32_t scrolled = 0;
    if (down) {
        // Each step scrolls one top line and subtracts its rows from n. Overshooting stops the
        // loop only after something has scrolled, so a line taller than n still scrolls.
        while (n > 0 && w->bottom_line <= lines) {
            int h = ln_screen_rows(w->top_line);
            n -= h;
            if (n < 0 && scrolled) break;
            ++w->top_line;
            scrolled += h;
            room += h;
            // The bottom line follows over the lines that now fit.
            while (w->bottom_line <= lines) {
                int b = ln_screen_rows(w->bottom_line);
                if (b > room) break;
                ++w->bottom_line;
                room -= b;
            }
            // The cursor moves one line for each line scrolled, but not past the last line.
            if (w->cursor.lnum < lines) {
                ++w->cursor.lnum;
                cursor_line_moved(w);
            }
        }
        w->empty_rows = (int16_t)room;
        w->valid &= ~(CACHED_ROW | CACHED_LINE_ROW);
        // At the buffer's end the rows still owed move the cursor instead, clamped to the last
        // line.
        if (n > 0) {
            w->cursor.lnum = n >= lines - w->cursor.lnum ? lines : w->cursor.lnum + n;
            cursor_line_moved(w);
        }
    } else {
        // The upward half page mirrors the downward one, with the cursor following each line
        // uncovered above.
        while (n > 0 && w->top_line > 1) {
            int h = ln_screen_rows(w->top_line - 1);
            n -= h;
            if (n < 0 && scrolled) break;
            scrolled += h;
            --w->top_line;
            top_line_moved(w);
            if (w->cursor.lnum > 1) {
                --w->cursor.lnum;
                cursor_line_moved(w);
            }
        }
        if (n > 0) {
            w->cursor.lnum = w->cursor.lnum <= n ? 1 : w->cursor.lnum - n;
            cursor_line_moved(w);
        }
    }
    scroll_keep_margin();
    ln_begin_line(BOL_IF_SOL | BOL_NOT_NUL);
    scr_request_redraw(REDRAW_VALID);
}
