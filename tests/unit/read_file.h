// Whole files as bytes, for tests that make and check files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "file_bytes.h"

// Makes the file hold exactly `data`.
inline void write_file(const std::string& path, const std::string& data) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}
