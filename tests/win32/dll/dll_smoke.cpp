// An application's view of tovu-32.dll or tovu-64.dll: linked with the import library only,
// it opens a window
// with a context, renders and reads the frame back, through exported functions alone.
#include <tovu/tovu.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Keeps the text of the latest error so that a failed assertion can print it.
std::string lastError;
void onError(int, const char* description) {
    lastError = description;
}

#define TEXT_OF(x) #x
// The extra level expands the argument first; TEXT_OF alone would yield the macro's name instead
// of its number.
#define NUMBER_TEXT(x) TEXT_OF(x)
// Built from the header's macros, so a DLL of another version or build kind fails the first check.
constexpr const char* kVersionString =
    NUMBER_TEXT(TOVU_VERSION_MAJOR) "." NUMBER_TEXT(TOVU_VERSION_MINOR) "." NUMBER_TEXT(
        TOVU_VERSION_REVISION) " Win32 WGL " TOVU_TEST_TOOLCHAIN " DLL";

// OpenGL entry points use the stdcall convention on 32-bit Windows, and a mismatch there would
// corrupt the stack.
typedef void(__stdcall* ClearColorFun)(float, float, float, float);
typedef void(__stdcall* ClearFun)(unsigned int);
typedef void(__stdcall* ReadPixelsFun)(int, int, int, int, unsigned int, unsigned int, void*);

}  // namespace

TEST(Dll, OpensAWindowAndRendersThroughTheExportedApi) {
    EXPECT_STREQ(tovuGetVersionString(), kVersionString);
    tovuSetErrorCallback(onError);
    ASSERT_TRUE(tovuInit()) << lastError;

    int count = 0;
    ASSERT_NE(tovuGetMonitors(&count), nullptr);
    EXPECT_GE(count, 1);

    TovuWindow* window = tovuCreateWindow(64, 48, TOVU_TEST_DLL_NAME, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << lastError;
    tovuMakeContextCurrent(window);
    EXPECT_EQ(tovuGetWindowAttrib(window, TOVU_CLIENT_API), TOVU_OPENGL_API);

    // Fetched only after the context is current, which WGL needs to look up functions.
    auto clearColor = reinterpret_cast<ClearColorFun>(tovuGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFun>(tovuGetProcAddress("glClear"));
    auto readPixels = reinterpret_cast<ReadPixelsFun>(tovuGetProcAddress("glReadPixels"));
    ASSERT_TRUE(clearColor && clear && readPixels);
    clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    clear(0x00004000);
    unsigned char pixel[4] = {};
    // Read before the swap, since the back buffer's contents are not guaranteed afterwards.
    readPixels(10, 10, 1, 1, 0x1908 /* RGBA */, 0x1401 /* UNSIGNED_BYTE */, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    tovuSwapBuffers(window);

    tovuDestroyWindow(window);
    tovuTerminate();
    tovuSetErrorCallback(nullptr);
}
