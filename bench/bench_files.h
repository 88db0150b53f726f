// What the benchmarks share: the clock, the generated test files and the
// peak resident size.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "../tests/unit/file_bytes.h"   // read_file: a whole file as bytes

inline double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// A generated file: its name, size and the range of its line lengths.
struct FileShape {
    const char* name;
    long megabytes;
    int min_len, max_len;
};

// Makes the file when it is missing or too small; the same content every time.
inline void generate(const std::string& path, const FileShape& shape) {
    struct stat st;
    long want = shape.megabytes * 1024 * 1024;
    if (stat(path.c_str(), &st) == 0 && st.st_size >= want) return;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        exit(1);
    }
    uint64_t x = 88172645463325252ull;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz      ,.;(){}0123456789";
    std::string line;
    long written = 0;
    while (written < want) {
        int len = shape.min_len + (int)(next() % (uint64_t)(shape.max_len - shape.min_len + 1));
        line.resize((size_t)len);
        for (auto& c : line) c = letters[next() % (sizeof letters - 1)];
        line += '\n';
        fwrite(line.data(), 1, line.size(), f);
        written += (long)line.size();
    }
    fclose(f);
}

// The peak resident size of this process so far, in KB.
inline long peak_rss_kb() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}
