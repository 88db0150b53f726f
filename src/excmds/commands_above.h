// What the command line asks of the floors above it.
//
// The Ex commands stand below the GUI and the start of the editor. The
// quitting commands end the editor and ":version" reports it; they reach
// the start through this table, which the editor ties together at its
// start (startup/floor_links.cpp). The GUI's window position (":winpos")
// and cursor are reached through gui_calls (display/gui_link.h).
#pragma once

struct CommandsAboveCalls {
    void (*exit)(int status);               // ends the editor; does not return
    void (*version)(const char* argument);  // ":version"
};
extern const CommandsAboveCalls commands_above;
