// The terminal host's reading of what terminals send, its colours, and the
// conversions between the Windows character set and UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/charset.h"
#include "platform/host/tty/tty.h"
#include "platform/win16/w16types.h"

namespace {

constexpr int16_t S = HOST_MOD_SHIFT, C = HOST_MOD_CTRL, A = HOST_MOD_ALT;

// One decoded event as text: "key VK mods ch", "char CH", "down/up/move
// BUTTON X,Y mods", "focus N", or "-" for a sequence that gives nothing.
std::string decode(const std::string& bytes, int timed_out, int* used) {
    HostEvent ev;
    int produced;
    *used = tty_decode_input(bytes.data(), (int)bytes.size(), timed_out, &ev, &produced);
    if (*used == 0) return "more";
    if (!produced) return "-";
    char buf[96];
    switch (ev.kind) {
        case HOST_EVENT_KEY_PRESS: snprintf(buf, sizeof buf, "key %d %d %d", ev.vk, ev.mods, ev.ch); break;
        case HOST_EVENT_CHAR: snprintf(buf, sizeof buf, "char %d", (uint8_t)ev.ch); break;
        case HOST_EVENT_BUTTON_DOWN:
        case HOST_EVENT_BUTTON_UP:
        case HOST_EVENT_MOTION:
            snprintf(buf, sizeof buf, "%s %d %d,%d %d",
                     ev.kind == HOST_EVENT_BUTTON_DOWN ? "down" : ev.kind == HOST_EVENT_BUTTON_UP ? "up" : "move",
                     ev.button, ev.x, ev.y, ev.mods);
            break;
        case HOST_EVENT_WHEEL: snprintf(buf, sizeof buf, "wheel %d %d,%d %d", ev.button, ev.x, ev.y, ev.mods); break;
        case HOST_EVENT_FOCUS: snprintf(buf, sizeof buf, "focus %d", ev.focus); break;
        default: snprintf(buf, sizeof buf, "kind %d", ev.kind);
    }
    return buf;
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == 0x1B) out += "ESC";
        else if ((uint8_t)c < 0x20 || (uint8_t)c >= 0x7F) out += "\\x" + std::to_string((uint8_t)c);
        else out += c;
    }
    return out;
}

std::string key(int vk, int mods, int ch = -1) {
    return "key " + std::to_string(vk) + " " + std::to_string(mods) + " " + std::to_string(ch);
}

TEST(TtyInput, SequencesBecomeTheKeysWindowsWouldReport) {
    struct Case {
        std::string bytes;
        std::string want;
    } cases[] = {
        {"a", key('A', 0, 'a')},
        {"A", key('A', S, 'A')},
        {"?", key(VK_OEM_2, S, '?')},
        {"\x01", key('A', C, 'a')},
        {"\x1e", key('6', C, '6')},
        {"\x1f", key(VK_OEM_MINUS, C, '-')},
        {std::string(1, '\0'), key(VK_SPACE, C, ' ')},
        {"\r", key(VK_RETURN, 0, '\r')},
        {"\x7f", key(VK_BACK, 0, '\b')},
        {"\x1b[A", key(VK_UP, 0)},
        {"\x1b[1;5D", key(VK_LEFT, C)},
        {"\x1b[1;2H", key(VK_HOME, S)},
        {"\x1b[4~", key(VK_END, 0)},
        {"\x1b[2~", key(VK_INSERT, 0)},
        {"\x1b[3;3~", key(VK_DELETE, A)},
        {"\x1b[6~", key(VK_NEXT, 0)},
        {"\x1bOP", key(VK_F1, 0)},
        {"\x1b[1;6S", key(VK_F1 + 3, S | C)},
        {"\x1b[[E", key(VK_F1 + 4, 0)},
        {"\x1b[15;2~", key(VK_F1 + 4, S)},
        {"\x1b[24~", key(VK_F1 + 11, 0)},
        {"\x1b[Z", key(VK_TAB, S, '\t')},
        {"\x1bO2Q", key(VK_F1 + 1, S)},
        {"\x1b[27;5;105~", key('I', C, 'i')},
        {"\x1b[27;3;106~", key('J', A, 'j')},
        {"\x1b[97;4u", key('A', S | A, 'A')},
        {"\x1b[106;3u", key('J', A, 'j')},
        {"\x1b[27u", key(VK_ESCAPE, 0, 0x1B)},
        {"\xc3\xa9", "char 233"},
        {"\xe2\x82\xac", "char 128"},
        {"\xe4\xb8\x80", "-"},  // not in the Windows set
        {"\x1b[<0;5;3M", "down 0 4,2 0"},
        {"\x1b[<18;1;1m", "up 2 0,0 2"},  // Ctrl held
        {"\x1b[<35;10;4M", "move 0 9,3 0"},
        {"\x1b[<64;10;4M", "wheel 0 9,3 0"},  // a step away from the user
        {"\x1b[<69;10;4M", "wheel 1 9,3 " + std::to_string(S)},  // towards, Shift held
        {"\x1b[<64;10;4m", "-"},
        {"\x1b[<66;10;4M", "-"},  // sideways
        {"\x1b[I", "focus 1"},
        {"\x1b[O", "focus 0"},
        // The terminal's answers to the host's questions are not typed.
        {"\x1b[?1u", "-"},
        {"\x1b[?62;22c", "-"},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", "-"},
        {"\x1b]10;rgb:ff/ff/ff\a", "-"},
    };
    for (const Case& c : cases) {
        int used;
        EXPECT_EQ(decode(c.bytes, 0, &used), c.want) << "bytes " << printable(c.bytes);
        EXPECT_EQ(used, (int)c.bytes.size()) << "bytes " << printable(c.bytes);
    }
}

// Every event in the bytes, decoded one after the other with the wait for
// the rest of a sequence over.
std::string all_events(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size();) {
        int used;
        std::string one = decode(bytes.substr(at), 1, &used);
        if (used <= 0) return out + "| stuck";
        out += (out.empty() ? "" : " | ") + one;
        at += (size_t)used;
    }
    return out;
}

TEST(TtyInput, UnfinishedSequencesWaitAndAreThenTheKeysTyped) {
    std::string esc = key(VK_ESCAPE, 0, 0x1B);
    struct Case {
        std::string bytes;
        std::string keys;  // after the wait
    } cases[] = {
        {"\x1b", esc},
        {"\x1b[", esc + " | " + key(VK_OEM_4, 0, '[')},
        {"\x1b[1;5", esc + " | " + key(VK_OEM_4, 0, '[') + " | " + key('1', 0, '1') + " | " +
                         key(VK_OEM_1, 0, ';') + " | " + key('5', 0, '5')},
        {"\x1bO", esc + " | " + key('O', S, 'O')},
        {"\x1b[[", esc + " | " + key(VK_OEM_4, 0, '[') + " | " + key(VK_OEM_4, 0, '[')},
        {"\xc3", "char 195"},
    };
    for (const Case& c : cases) {
        int used;
        EXPECT_EQ(decode(c.bytes, 0, &used), "more") << printable(c.bytes);
        EXPECT_EQ(all_events(c.bytes), c.keys) << printable(c.bytes);
    }
}

// ESC before anything but a complete sequence known here is the Escape key
// at once, and the bytes after it are the keys typed after it: "Esc j"
// typed fast is never Alt+j.
TEST(TtyInput, EscapeBeforeAKeyIsTheEscapeKey) {
    std::string esc = key(VK_ESCAPE, 0, 0x1B);
    struct Case {
        std::string bytes;
        std::string keys;
    } cases[] = {
        {"\x1bj", esc + " | " + key('J', 0, 'j')},
        {"\x1b:", esc + " | " + key(VK_OEM_1, S, ':')},
        {"\x1b\x7f", esc + " | " + key(VK_BACK, 0, '\b')},
        {"\x1b\x1b[A", esc + " | " + key(VK_UP, 0)},
        {"\x1b\xc3\xa9", esc + " | char 233"},
        {"\x1b[x", esc + " | " + key(VK_OEM_4, 0, '[') + " | " + key('X', 0, 'x')},  // no such sequence
        {"\x1bOz", esc + " | " + key('O', S, 'O') + " | " + key('Z', 0, 'z')},
        // The cursor keys and the keypad never use SS3: "Esc O A" typed
        // fast opens a line and types "A".
        {"\x1bOA", esc + " | " + key('O', S, 'O') + " | " + key('A', S, 'A')},
        {"\x1bOp", esc + " | " + key('O', S, 'O') + " | " + key('P', 0, 'p')},
        {"\x1b[200~", esc + " | " + key(VK_OEM_4, 0, '[') + " | " + key('2', 0, '2') + " | " + key('0', 0, '0') +
                          " | " + key('0', 0, '0') + " | " + key(VK_OEM_3, S, '~')},
    };
    for (const Case& c : cases) {
        int used;
        EXPECT_EQ(decode(c.bytes, 0, &used), esc) << printable(c.bytes);
        EXPECT_EQ(used, 1) << printable(c.bytes);
        EXPECT_EQ(all_events(c.bytes), c.keys) << printable(c.bytes);
    }
}

TEST(TtyColours, NearestOfThe256) {
    EXPECT_EQ(tty_colour_256(0x000000), 16);
    EXPECT_EQ(tty_colour_256(0xFFFFFF), 231);
    EXPECT_EQ(tty_colour_256(0x0000FF), 196);       // red (0x00BBGGRR)
    EXPECT_EQ(tty_colour_256(0xFF0000), 21);        // blue
    EXPECT_EQ(tty_colour_256(0x808080), 244);       // a grey of the ramp
    EXPECT_EQ(tty_colour_256(0xC0C0C0), 250);
    EXPECT_EQ(tty_colour_256(0x005FD7), 16 + 36 * 4 + 6 * 1);  // on the cube
}

TEST(Charset, EveryByteGoesToUtf8AndBack) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += (char)c;
    int32_t utf8_len, back_len;
    char* utf8 = host_cp1252_to_utf8(all.data(), (int32_t)all.size(), &utf8_len);
    ASSERT_NE(utf8, nullptr);
    char* back = host_utf8_to_cp1252(utf8, utf8_len, &back_len);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back, (size_t)back_len), all);
    free(utf8);
    free(back);
}

TEST(Charset, CharactersOutsideTheSetAndBrokenUtf8) {
    EXPECT_EQ(host_cp1252_to_unicode(0x80), 0x20ACu);
    EXPECT_EQ(host_cp1252_to_unicode(0x9F), 0x178u);
    EXPECT_EQ(host_unicode_to_cp1252(0x2014), 0x97);
    EXPECT_EQ(host_unicode_to_cp1252(0x4E00), -1);
    struct Case {
        const char* utf8;
        const char* want;
    } cases[] = {
        {"\xe4\xb8\x80x", "?x"},       // a character the set lacks
        {"\xc3(", "\xc3("},            // a broken sequence: the bytes as they are
        {"\xed\xa0\x80", "\xed\xa0\x80"},  // a surrogate is no character
        {"\xe2\x80\x9cq\xe2\x80\x9d", "\x93q\x94"},
    };
    for (const Case& c : cases) {
        int32_t n;
        char* got = host_utf8_to_cp1252(c.utf8, (int32_t)strlen(c.utf8), &n);
        EXPECT_EQ(std::string(got, (size_t)n), c.want) << c.utf8;
        free(got);
    }
    uint32_t u;
    EXPECT_EQ(host_utf8_decode("\xf0\x9f\x98", 3, &u), 0);  // ends inside
    EXPECT_EQ(host_utf8_decode("\xc0\x80", 2, &u), -1);     // overlong
}

// Where the terminal sends Escape as "CSI 27 u", SS3 is never a key: "Esc
// O P" typed fast is Escape, "O", "P" and not F1.
TEST(TtyInput, UnambiguousEscapeMakesNoSs3Key) {
    std::string esc = key(VK_ESCAPE, 0, 0x1B);
    tty_set_unambiguous_keys(1);
    std::string got = all_events("\x1bOP");
    std::string csi_escape = all_events("\x1b[27u");
    tty_set_unambiguous_keys(0);
    EXPECT_EQ(got, esc + " | " + key('O', S, 'O') + " | " + key('P', S, 'P'));
    EXPECT_EQ(csi_escape, esc);
    EXPECT_EQ(all_events("\x1bOP"), key(VK_F1, 0));
}

TEST(TtyInput, AnswersOfTheTerminal) {
    struct Case {
        std::string bytes;
        int used, kind;
        uint32_t colour;
    } cases[] = {
        {"\x1b]11;rgb:1e1e/2020/3030\x1b\\", 25, TTY_REPORT_BACKGROUND, 0x30201E},
        {"\x1b]10;rgb:f/8/0\a", 15, TTY_REPORT_FOREGROUND, 0x0088FF},
        {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\x", 25, TTY_REPORT_BACKGROUND, 0xFFFFFF},
        {"\x1b]11;?\x1b\\", 8, TTY_REPORT_NONE, 0},     // no colour in it
        {"\x1b[?1u", 5, TTY_REPORT_KEYBOARD, 0},
        {"\x1b[?0u", 5, TTY_REPORT_NONE, 0},  // known, but not in use
        {"\x1b[?1;2c", 7, TTY_REPORT_ATTRIBUTES, 0},
        {"\x1b]11;rgb:1e1e/20", 0, TTY_REPORT_NONE, 0},  // more to come
        {"\x1b[?6", 0, TTY_REPORT_NONE, 0},
        {"\x1b[A", -1, TTY_REPORT_NONE, 0},
        {"x", -1, TTY_REPORT_NONE, 0},
    };
    for (const Case& c : cases) {
        TtyReport r;
        EXPECT_EQ(tty_decode_report(c.bytes.data(), (int)c.bytes.size(), &r), c.used) << printable(c.bytes);
        if (c.used > 0) {
            EXPECT_EQ(r.kind, c.kind) << printable(c.bytes);
            EXPECT_EQ(r.colour, c.colour) << printable(c.bytes);
        }
    }
}

TEST(TtyInput, BracketedPastes) {
    struct Case {
        std::string bytes;
        int timed_out, used, text_len;
    } cases[] = {
        {"\x1b[200~ab\rc\x1b[201~x", 0, 16, 4},
        {"\x1b[200~\x1b[201~", 0, 12, 0},
        {"\x1b[200~a\x1b" "b\x1b[201~", 0, 15, 3},  // an ESC inside is text
        {"\x1b[200~abc", 0, 0, 0},                 // the end has not come
        {"\x1b[200~abc", 1, 9, 3},                 // and never comes
        {"\x1b[20", 0, 0, 0},
        {"\x1b[20", 1, -1, 0},
        {"\x1b[A", 0, -1, 0},
    };
    for (const Case& c : cases) {
        int text_len = 0;
        EXPECT_EQ(tty_decode_paste(c.bytes.data(), (int)c.bytes.size(), c.timed_out, &text_len), c.used)
            << printable(c.bytes);
        if (c.used > 0) {
            EXPECT_EQ(text_len, c.text_len) << printable(c.bytes);
        }
    }
}

// Other programs get "\n" line ends and UTF-8; what they give becomes the
// Windows clipboard's CR LF, whatever line ends it had.
TEST(Charset, TextExchangedWithOtherPrograms) {
    int32_t n;
    char* out = host_text_to_outside("a\r\nb\x80\r\nc\r", 9, &n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out, (size_t)n), "a\nb\xe2\x82\xac\nc\r");
    free(out);
    const char from[] = "a\nb\rc\r\nd\xe2\x82\xac\n";
    char* in = host_text_from_outside(from, (int32_t)sizeof from - 1, &n);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::string(in, (size_t)n), "a\r\nb\r\nc\r\nd\x80\r\n");
    free(in);
}

}  // namespace
