// Runs a piece of editor code and gives the messages it produced, taken
// from the message history, each followed by a newline.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/message.h"

template <typename F>
std::string messages_of(F f) {
    mp_history_clear();
    testing::internal::CaptureStderr();
    f();
    testing::internal::GetCapturedStderr();
    std::string r;
    for (MessageHistoryEntry* e = mp_state.history; e; e = e->next) r += std::string(e->text) + "\n";
    return r;
}
