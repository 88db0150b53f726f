// A global a test changes that the editor's reset before every test leaves
// alone (the screen's size, tables built once): a fixture member that keeps
// its value when the fixture is made and puts it back when it goes.
#pragma once

#include <cstring>

template <typename T>
struct Kept {
    T& place;
    T value;
    explicit Kept(T& p) : place(p) { memcpy(&value, &p, sizeof value); }
    ~Kept() { memcpy(&place, &value, sizeof value); }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
};
