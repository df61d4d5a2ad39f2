// Key names and scancodes: what the core checks and answers itself, and what it asks the
// backend (the fake names scancodes by their number and gives printable keys token + 1000).
#include "core/core_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Runs the key name functions against a recording fake and compares its whole call log, so the
// kind, order and number of backend calls count as much as the result. Name lookup takes two
// steps, key to scancode and then scancode to name, and the tables show where it stops early. The
// last test calls the UTF-8 encoder directly and needs no backend answer.
class KeyNameTest : public CoreTest {};

TEST_F(KeyNameTest, PrintableKeysAreNamedThroughTheirScancode) {
    struct Case {
        // The scancode counts only when the key is TOVU_KEY_UNKNOWN. The first row passes 7 with
        // TOVU_KEY_A, yet the name asked for is that of 65 + 1000 = 1065.
        int key, scancode;
        const char* name;  // null: no name
        Calls calls;
    };
    const Case cases[] = {
        {TOVU_KEY_A, 7, "1065", {"GetKeyScancode:65", "GetScancodeName:1065"}},
        {TOVU_KEY_APOSTROPHE, 0, "1039", {"GetKeyScancode:39", "GetScancodeName:1039"}},
        {TOVU_KEY_GRAVE, 0, "1096", {"GetKeyScancode:96", "GetScancodeName:1096"}},
        {TOVU_KEY_KP_7, 0, "1327", {"GetKeyScancode:327", "GetScancodeName:1327"}},
        {TOVU_KEY_KP_EQUAL, 0, "1336", {"GetKeyScancode:336", "GetScancodeName:1336"}},
        // A printable token the keyboard has no key for.
        {TOVU_KEY_NON_US_2, 0, nullptr, {"GetKeyScancode:162"}},
        // Keys that type nothing never reach the backend.
        {TOVU_KEY_SPACE, 0, nullptr, {}},
        {TOVU_KEY_F1, 0, nullptr, {}},
        {TOVU_KEY_LEFT_SHIFT, 0, nullptr, {}},
        {TOVU_KEY_KP_ENTER, 0, nullptr, {}},
        {TOVU_KEY_ESCAPE, 0, nullptr, {}},
        // An unknown key is named by its scancode.
        {TOVU_KEY_UNKNOWN, 94, "94", {"GetScancodeName:94"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The log grows with each call, so it must be emptied before a comparison with one row's
        // calls.
        fake.calls.clear();
        const char* name = tovuGetKeyName(c.key, c.scancode);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr);
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_TRUE(reportedNothing());
    }
}

TEST_F(KeyNameTest, BadKeysAndScancodesAreReportedBeforeTheBackend) {
    struct Case {
        int key, scancode, code;
        const char* description;
    };
    const Case cases[] = {
        {-2, 0, TOVU_INVALID_ENUM, "Invalid key -2"},
        {TOVU_KEY_LAST + 1, 0, TOVU_INVALID_ENUM, "Invalid key 349"},
        {TOVU_KEY_UNKNOWN, -1, TOVU_INVALID_VALUE, "Invalid scancode -1"},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        EXPECT_EQ(tovuGetKeyName(c.key, c.scancode), nullptr);
        EXPECT_TRUE(reportedOnly(c.code, c.description)) << c.description;
        EXPECT_TRUE(fake.calls.empty());
    }
    // TOVU_KEY_UNKNOWN is refused here though tovuGetKeyName accepts it, because this function has
    // no scancode argument to fall back on.
    for (int key : {TOVU_KEY_UNKNOWN, 0, TOVU_KEY_SPACE - 1, TOVU_KEY_LAST + 1}) {
        EXPECT_EQ(tovuGetKeyScancode(key), -1);
        EXPECT_TRUE(
            reportedOnly(TOVU_INVALID_ENUM, ("Invalid key " + std::to_string(key)).c_str()));
    }
    fake.calls.clear();
    // F1 has no name in the table above but still has a scancode: 290 + 1000 = 1290.
    EXPECT_EQ(tovuGetKeyScancode(TOVU_KEY_F1), TOVU_KEY_F1 + 1000);
    EXPECT_EQ(fake.calls, Calls{"GetKeyScancode:290"});
}

TEST_F(KeyNameTest, Utf8EncodingOfNames) {
    struct Case {
        unsigned int codepoint;
        const char* utf8;
    };
    // The rows cover each sequence length from one to four bytes; 0x20AC, for example, splits into
    // 0010, 000010 and 101100, giving E2 82 AC.
    const Case cases[] = {{'a', "a"},
                          {0xE9, "\xC3\xA9"},
                          {0x44F, "\xD1\x8F"},
                          {0x20AC, "\xE2\x82\xAC"},
                          {0x1F600, "\xF0\x9F\x98\x80"},
                          {0xD800, ""},
                          {0x110000, ""}};
    for (const Case& c : cases) {
        // Four bytes for the longest sequence plus the terminator. The non-zero fill makes a
        // forgotten terminator show up as stray bytes after the text.
        char out[5] = {1, 1, 1, 1, 1};
        _tovuEncodeNameUtf8(c.codepoint, out);
        EXPECT_STREQ(out, c.utf8) << c.codepoint;
    }
}

}  // namespace
