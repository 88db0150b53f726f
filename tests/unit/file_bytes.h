// A whole file as bytes, for the tests and the fuzz targets that check
// what the editor wrote.
#pragma once

#include <cstdio>
#include <string>

// The file's bytes ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}
