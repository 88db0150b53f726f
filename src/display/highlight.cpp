// The occasion table. Until the highlight groups and 'highlight' are parsed,
// each occasion gets an attribute number of its own, so that every occasion
// is drawn distinguishably.
#include "display/highlight.h"

#include <cstring>

int16_t hlg_occasion_attr[HLG_OCCASION_COUNT] = {
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
};

int hlg_attr(int occasion_letter) {
    if (occasion_letter <= 0 || occasion_letter > 255) return 0;
    const char* p = strchr(HLG_OCCASION_LETTERS, occasion_letter);
    if (p == nullptr) return 0;
    return hlg_occasion_attr[p - HLG_OCCASION_LETTERS];
}
