// The command-line histories: adding (a repeated line moves to the newest
// place, the searches of one mapping leave one entry) and resizing (the
// newest entries survive, in order).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/option_vars.h"
#include "excmds/history.h"
#include "input/typeahead.h"

namespace {

// The texts of a list from the oldest to the newest, with their numbers.
std::vector<std::string> entries(int type) {
    std::vector<std::string> out;
    if (hist_state.newest[type] < 0) return out;
    int i = hist_state.newest[type];
    for (int n = 0; n < hist_state.size; ++n) {
        i = i + 1 == hist_state.size ? 0 : i + 1;
        if (hist_state.lists[type][i].text)
            out.push_back(std::to_string(hist_state.lists[type][i].number) + ":" + hist_state.lists[type][i].text);
    }
    return out;
}

class History : public ::testing::Test {
  protected:
    void SetUp() override {
        hist_clear_all();
        saved = p_history;
    }
    void TearDown() override {
        p_history = saved;
        hist_clear_all();
    }
    int32_t saved = 0;
};

TEST_F(History, RepeatedLineMovesToTheNewestPlaceWithANewNumber) {
    p_history = 4;
    hist_resize();
    for (const char* t : {"a", "b", "c", "a"}) hist_add(HISTORY_CMD, t, FALSE);
    EXPECT_EQ(entries(HISTORY_CMD), (std::vector<std::string>{"2:b", "3:c", "4:a"}));
    // Full ring: the oldest entry goes.
    for (const char* t : {"d", "e"}) hist_add(HISTORY_CMD, t, FALSE);
    EXPECT_EQ(entries(HISTORY_CMD), (std::vector<std::string>{"3:c", "4:a", "5:d", "6:e"}));
}

TEST_F(History, SearchesOfOneMappingLeaveOneEntry) {
    p_history = 5;
    hist_resize();
    hist_add(HISTORY_SEARCH, "one", TRUE);
    hist_add(HISTORY_SEARCH, "two", TRUE);   // no key typed in between
    EXPECT_EQ(entries(HISTORY_SEARCH), (std::vector<std::string>{"1:two"}));
    ++input_state.typed_key_count;
    hist_add(HISTORY_SEARCH, "three", TRUE);
    EXPECT_EQ(entries(HISTORY_SEARCH), (std::vector<std::string>{"1:two", "2:three"}));
}

TEST_F(History, ResizingKeepsTheNewestInOrder) {
    p_history = 3;
    hist_resize();
    for (const char* t : {"a", "b", "c", "d"}) hist_add(HISTORY_CMD, t, FALSE);   // wrapped
    p_history = 6;
    hist_resize();
    EXPECT_EQ(entries(HISTORY_CMD), (std::vector<std::string>{"2:b", "3:c", "4:d"}));
    hist_add(HISTORY_CMD, "e", FALSE);
    p_history = 2;
    hist_resize();
    EXPECT_EQ(entries(HISTORY_CMD), (std::vector<std::string>{"4:d", "5:e"}));
    hist_add(HISTORY_CMD, "f", FALSE);
    EXPECT_EQ(entries(HISTORY_CMD), (std::vector<std::string>{"5:e", "6:f"}));
    p_history = 0;
    hist_resize();
    hist_add(HISTORY_CMD, "g", FALSE);
    EXPECT_TRUE(entries(HISTORY_CMD).empty());
}

}  // namespace
