// The swap-file reader used by recovery, on damaged and hostile swap
// files. An even first byte patches a real swap file (the rest of the input
// is a list of 3-byte patches: a 16-bit offset and a byte); an odd one
// makes the rest of the input the whole swap file.
#include <cstring>
#include <string>

#include "core/records.h"
#include "fuzz_editor.h"
#include "storage/block_file.h"

namespace {

std::string real_swap;
bool made;

// A swap file of a small buffer with a few changes, preserved.
void make_real_swap() {
    made = true;
    fuzz_start();
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + " of the recovered file\n";
    fuzz_write_file("orig.txt", (const uint8_t*)text.data(), text.size());
    fuzz_ex("edit! orig.txt\n3delete\n$put ='added'\n10,20s/of/OF/\npreserve");
    if (cur_buffer->store.block_file && cur_buffer->store.block_file->file_name) {
        std::string name = cur_buffer->store.block_file->file_name;
        size_t slash = name.rfind('/');
        real_swap = fuzz_read_file(name.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!made) make_real_swap();
    if (size < 1 || size > 65536) return 0;
    std::string image;
    if (data[0] & 1) {
        image.assign((const char*)data + 1, size - 1);
    } else {
        image = real_swap;
        for (size_t i = 1; i + 3 <= size && !image.empty(); i += 3) {
            size_t at = ((size_t)data[i] | (size_t)data[i + 1] << 8) % image.size();
            image[at] = (char)data[i + 2];
        }
    }
    fuzz_reset();
    fuzz_write_file("orig.txt", (const uint8_t*)"a line\n", 7);
    fuzz_write_file("hostile.swp", (const uint8_t*)image.data(), image.size());
    fuzz_ex("edit! hostile.swp\nrecover\nwrite! recovered.out");
    return 0;
}
