// A swap file read back from its on-disk layout, without the line store's
// code: the tree walked from the root, the lines in order, and every
// inconsistency found on the way.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "read_file.h"

namespace {

// Block n starts at byte n × PAGE; a block of k pages spans k × PAGE bytes.
const int PAGE = 4096;

// Little-endian: bytes 0x34 0x12 at `at` give 0x1234.
inline uint32_t le16(const std::string& f, size_t at) {
    return (uint8_t)f[at] | (uint32_t)(uint8_t)f[at + 1] << 8;
}
inline int32_t le32(const std::string& f, size_t at) {
    return (int32_t)((uint32_t)(uint8_t)f[at] | (uint32_t)(uint8_t)f[at + 1] << 8 |
                     (uint32_t)(uint8_t)f[at + 2] << 16 | (uint32_t)(uint8_t)f[at + 3] << 24);
}

struct DataBlockSeen {
    int32_t number;
    int pages;
    uint32_t free;
    int32_t lines;
    int32_t first_line;      // where its first line is now
    int32_t old_first_line;  // where the parent entry says it was
};

struct SwapImage {
    std::string file;
    std::vector<std::string> lines;
    // One flag per line, from the high bit of its index entry.
    std::vector<bool> marked;
    std::vector<DataBlockSeen> data_blocks;
    int depth = 0;        // pointer levels above the data blocks
    // Entry count of block 1, the root, when it is a pointer block.
    int root_count = 0;
    std::vector<std::string> errors;

    // Depth-first from one block: `expected` is the line count its parent entry claims and `level`
    // is 0 at the root. Entries are visited in order, so lines and data_blocks come out in text
    // order.
    void walk(int32_t number, int pages, int32_t expected, int level, int32_t old_first = 0) {
        size_t at = (size_t)number * PAGE;
        if (number < 0 || at + (size_t)pages * PAGE > file.size()) {
            errors.push_back("block " + std::to_string(number) + " not in the file");
            return;
        }
        uint32_t id = le16(file, at);
        if (id == 0x7074) {
            if (level + 1 > depth) depth = level + 1;
            int count = (int)le16(file, at + 2);
            // Pointer block: count at +2, capacity at +4, then 14-byte entries from +6 holding
            // child number, line count, old first line and page count.
            if (le16(file, at + 4) != 292) errors.push_back("capacity wrong");
            if (number == 1) root_count = count;
            int64_t sum = 0;
            for (int i = 0; i < count; ++i) {
                size_t e = at + 6 + 14 * (size_t)i;
                int32_t child = le32(file, e);
                int32_t lines = le32(file, e + 4);
                int child_pages = (int)le16(file, e + 12);
                walk(child, child_pages, lines, level + 1, le32(file, e + 8));
                sum += lines;
            }
            // For the root, `expected` is the line_count given to read_swap.
            if (sum != expected)
                errors.push_back("pointer block " + std::to_string(number) + " holds " +
                                 std::to_string(sum) + " lines, parent says " +
                                 std::to_string(expected));
        } else if (id == 0x6461) {
            uint32_t free = le16(file, at + 2);
            uint32_t text_start = le16(file, at + 4);
            uint32_t text_end = le16(file, at + 6);
            int32_t count = le32(file, at + 8);
            // first_line is the lines read so far plus one, the 1-based number the block's first
            // line now has.
            data_blocks.push_back({number, pages, free, count, (int32_t)lines.size() + 1, old_first});
            if (text_end != (uint32_t)pages * PAGE) errors.push_back("text_end wrong");
            if (count != expected) errors.push_back("data block line count wrong");
            // 3 lines with text_start 4000 must report 4000 − 12 − 6 = 3982 free bytes.
            if (free != text_start - 12 - 2 * (uint32_t)count) errors.push_back("free wrong");
            uint32_t end = text_end;
            // Texts are packed from the block's end downward: each line runs from its offset up to
            // the previous line's offset, or text_end for the first.
            for (int32_t i = 0; i < count; ++i) {
                uint32_t entry = le16(file, at + 12 + 2 * (size_t)i);
                uint32_t start = entry & 0x7FFF;
                if (start < 12 + 2 * (uint32_t)count || start >= end) {
                    errors.push_back("line offset wrong");
                    // A bad offset stops this block: its remaining lines and the text_start check
                    // are skipped.
                    return;
                }
                std::string text = file.substr(at + start, end - start);
                if (text.back() != 0 || strlen(text.c_str()) != text.size() - 1)
                    errors.push_back("line text not one NUL-terminated string");
                lines.push_back(text.c_str());
                marked.push_back((entry & 0x8000) != 0);
                end = start;
            }
            if (end != text_start) errors.push_back("text_start wrong");
        } else {
            errors.push_back("block " + std::to_string(number) + " has no known id");
        }
    }
};

inline SwapImage read_swap(const std::string& host_name, int32_t line_count) {
    SwapImage img;
    img.file = read_file(host_name);
    // At least three pages, starting with 'b' '0'; the walk then starts at the root, block 1, one
    // page long.
    if (img.file.size() < 3 * (size_t)PAGE || img.file[0] != 'b' || img.file[1] != '0') {
        img.errors.push_back("no header");
        return img;
    }
    img.walk(1, 1, line_count, 0);
    return img;
}

}  // namespace
