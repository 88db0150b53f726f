// Telling the user: errors, messages, listings and questions, from any floor.
//
// The allocator, the operating-system services and the stores stand below
// the screen; they report through these calls and know nothing of how a
// message is shown, kept in the history, scrolled or followed by the
// hit-return prompt. The display defines them over its message area
// (display/message_report.cpp).
#pragma once

#include "core/types.h"

struct ReportCalls {
    // --- Errors and messages --------------------------------------------------
    int (*error)(const char* text);                      // an error message
    int (*error_num)(const char* fmt, int32_t n);        // one with a number ("%ld")
    int (*error_str)(const char* fmt, const char* str);  // one with a text ("%s")
    int (*show)(const char* text);                       // a message
    int (*show_as_error)(const char* text);  // a message in the error colour, kept in the history
    void (*puts)(const char* text);          // text of a listing, "\n" starts a row
    void (*report_lines)(int32_t n);         // "N more lines" / "N fewer lines"
    void (*beep)();
    void (*flush_output)();                  // what was drawn goes out now
    // A message (a text that lives as long as the program) shown when the
    // screen has been drawn again.
    void (*keep_message)(const char* text);

    // --- Listings and prompts -----------------------------------------------
    // A listing the user must read (the existing-swap warning): while it is
    // written no hit-return prompt comes; after it the prompt waits below
    // it.
    void (*listing_begin)();
    void (*listing_end)();
    // The listing written stays above the command line (the hit-return
    // prompt goes below it).
    void (*listing_stays)();
    // The hit-return request: the next message ends with the hit-return
    // prompt.
    void (*prompt_after_message)();
    // "y" or "n" (another key: the default `direct` says); the key typed.
    int (*yes_no)(const char* question, int direct);
};
extern const ReportCalls report;
