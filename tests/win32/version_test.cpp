// The Windows version string names the version, the window system, the context API, the
// toolchain that built the library and the library kind: five tokens, fixed at build time.
#include "core/internal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(Win32Version, FiveTokensWithTheToolchainFourth) {
    const char* version = _tovuPlatformGetVersionString();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version, _tovuPlatformGetVersionString());

    std::vector<std::string> tokens;
    std::istringstream words(version);
    for (std::string word; words >> word;) tokens.push_back(word);
    ASSERT_EQ(tokens.size(), 5u) << version;
    EXPECT_EQ(tokens[0], _TOVU_VERSION_NUMBER);
    EXPECT_EQ(tokens[1], "Win32");
    EXPECT_EQ(tokens[2], "WGL");
    // MinGW-w64 for the 32-bit DLL, MinGW-w64-x86_64 for the 64-bit one.
    EXPECT_EQ(tokens[3], TOVU_TEST_TOOLCHAIN);
    EXPECT_EQ(tokens[4], "DLL");
    // Single spaces only.
    EXPECT_EQ(std::string(version), _TOVU_VERSION_NUMBER " Win32 WGL " TOVU_TEST_TOOLCHAIN " DLL");
}
