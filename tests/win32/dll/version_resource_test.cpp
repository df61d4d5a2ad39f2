// The DLL's version resource as Windows shows it: read back from the loaded DLL's file with
// GetFileVersionInfoW, the fixed part and the strings of its U.S. English, Unicode block.
#include <windows.h>

#include <tovu/tovu.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kDllName[] = L"" TOVU_TEST_DLL_NAME ".dll";

#define WIDE_TEXT_OF(x) L## #x
#define WIDE_NUMBER_TEXT(x) WIDE_TEXT_OF(x)
// "3.1.1", from the header's version macros.
constexpr const wchar_t* kVersionText = WIDE_NUMBER_TEXT(TOVU_VERSION_MAJOR) L"." WIDE_NUMBER_TEXT(
    TOVU_VERSION_MINOR) L"." WIDE_NUMBER_TEXT(TOVU_VERSION_REVISION);

std::wstring widen(const char* text) {
    return std::wstring(text, text + strlen(text));
}

class VersionResource : public ::testing::Test {
protected:
    std::vector<unsigned char> block;

    void SetUp() override {
        // The import library loaded the DLL before main; its path is the file to read.
        HMODULE module = GetModuleHandleW(kDllName);
        ASSERT_NE(module, nullptr);
        wchar_t path[MAX_PATH] = {};
        ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path, &handle);
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
    }

    std::wstring stringValue(const wchar_t* name) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || !value) return L"?";
        return std::wstring(static_cast<const wchar_t*>(value));
    }
};

}  // namespace

TEST_F(VersionResource, FixedPartNamesTheVersionOfADll) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // The file version is the package release (the API version and the release's fourth
    // number); the product version is the API version.
    constexpr DWORD kHigh = TOVU_VERSION_MAJOR << 16 | TOVU_VERSION_MINOR;
    constexpr DWORD kLow = TOVU_VERSION_REVISION << 16;
    EXPECT_EQ(info->dwFileVersionMS, kHigh);
    EXPECT_EQ(info->dwFileVersionLS, kLow | TOVU_TEST_PACKAGE_RELEASE);
    EXPECT_EQ(info->dwProductVersionMS, kHigh);
    EXPECT_EQ(info->dwProductVersionLS, kLow);
    EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(info->dwFileFlags & info->dwFileFlagsMask, 0u);

    // The resource and the run-time version agree.
    int major = 0, minor = 0, rev = 0;
    tovuGetVersion(&major, &minor, &rev);
    EXPECT_EQ(info->dwFileVersionMS, static_cast<DWORD>(major << 16 | minor));
    EXPECT_EQ(info->dwProductVersionLS, static_cast<DWORD>(rev << 16));
}

TEST_F(VersionResource, StringsNameTheProductAndTheFile) {
    struct Case {
        const wchar_t* name;
        std::wstring expected;
    };
    const Case kCases[] = {
        {L"ProductName", L"tovu"},       {L"ProductVersion", kVersionText},
        {L"FileVersion", kVersionText},  {L"FileDescription", L"tovu windowing library"},
        {L"OriginalFilename", kDllName}, {L"InternalName", widen(TOVU_TEST_DLL_NAME)},
    };
    for (const Case& c : kCases) EXPECT_EQ(stringValue(c.name), c.expected) << c.name;

    // The language block the strings sit in is the one the translation table announces.
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}
