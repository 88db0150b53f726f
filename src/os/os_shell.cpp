// Running external commands through the Windows program loader, and the
// case tables of the Windows character set.
#include <cstdio>
#include <cstring>

#include "core/option_vars.h"
#include "core/report.h"
#include "os/os_services.h"
#include "platform/win16/win16.h"
#include "util/chars.h"
#include "util/memory.h"

void os_init_case_tables() {
    char upper[256], lower[256];
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = (char)i;
    // Byte 0 would end the text for the conversion: convert 1..255.
    AnsiUpperBuff(upper + 1, 255);
    AnsiLowerBuff(lower + 1, 255);
    for (int i = 0; i < 256; ++i) {
        upper_table[i] = (uint8_t)upper[i];
        lower_table[i] = (uint8_t)lower[i];
    }
}

int os_system(const char* cmd, int options) {
    HINSTANCE task = WinExec(cmd, (options & OS_SHELL_MINIMISED) ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    if ((uintptr_t)task < 32) return -(int)(uintptr_t)task;
    // Window messages are taken while the program runs, so that the editor
    // keeps repainting; a quit message ends the waiting and is posted again.
    while (GetModuleUsage(task) > 0) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.hwnd == nullptr && (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)) {
            // Typed before the window exists: keep it for the key reader.
            char c = (char)msg.wParam;
            os_editor.add_input(&c, 1);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The program's real exit status, so that a failing command is reported.
    int32_t status = kernel_task_exit_status(task);
    return status < 0 ? 0 : (int)status;
}

int os_run_command(const char* cmd, int options) {
    report.flush_output();
    // An interrupt typed while the command runs is the command's, not the
    // editor's: the program loader keeps it from the editor while a command
    // of the DOS shell runs.
    if (options & OS_SHELL_COOKED) os_editor.terminal_cooked(TRUE);

    // What the command writes stays in view until a key is typed, unless
    // its output goes to a file (the hit-return prompt follows then).
    kernel_keep_command_output(!(options & OS_SHELL_SILENT));
    int result;
    if (!cmd) {
        result = os_system(p_shell, options);
    } else if (strncmp(cmd, "start ", 6) == 0) {
        HINSTANCE task = WinExec(cmd + 6, SW_SHOWNORMAL);
        result = (uintptr_t)task < 32 ? -1 : 0;
    } else {
        size_t n = strlen(p_shell) + strlen(p_shellcmdflag) + strlen(cmd) + 4;
        char* line = (char*)mem_alloc_report((int32_t)n);
        if (!line) {
            result = -1;
        } else {
            snprintf(line, n, "%s%s %s %s", "", p_shell, p_shellcmdflag, cmd);
            result = os_system(line, options);
            mem_free(line);
        }
    }

    kernel_keep_command_output(FALSE);
    os_editor.terminal_cooked(FALSE);
    if (result != 0 && !(options & OS_SHELL_SILENT)) {
        char text[40];
        snprintf(text, sizeof text, "%d returned", result);
        snprintf(text + strlen(text), sizeof text - strlen(text), "\n");
        report.puts(text);
    }
    return result;
}

int os_suspend() { return os_editor.suspend(); }
