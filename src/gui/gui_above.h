// What the GUI asks of the start of the editor above it.
//
// Closing the window, the end of the Windows session and the GUI's startup
// files reach the start and the end of the editor (startup/) through this
// table, which the editor ties together (startup/floor_links.cpp); the GUI
// includes nothing of the start.
#pragma once

struct GuiAboveCalls {
    void (*close_request)();   // the window's close box: quit as ":qa" would
    void (*end_session)();     // the session ends: preserve and exit; does not return
    // Runs the command lines of the environment variable `name` (FAIL: it
    // is not set); is_kezrc: it stands for a startup file.
    int (*source_env)(const char* name, int is_kezrc);
};
extern const GuiAboveCalls gui_above;
