/*
 * Checks that a Pos built from two values keeps the line first, then the column.
 */
#include <gtest/gtest.h>

#include "core/records.h"

TEST(Records, PosHoldsLineThenColumn) {
    Pos p{3, 4};
    EXPECT_EQ(p.lnum, 3);
    EXPECT_EQ(p.col, 4);
}
