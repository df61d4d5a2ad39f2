// The C++ side of the consumer: the same checks through the header compiled as C++, with the
// library's objects held by owners that release them in order.
#include <tovu/tovu.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Ties initialisation to scope. The destructor terminates only when tovuInit returned TOVU_TRUE,
// so a failed start is not followed by tovuTerminate.
struct Library {
    bool ok = tovuInit() == TOVU_TRUE;
    ~Library() {
        if (ok) tovuTerminate();
    }
};

struct WindowDeleter {
    void operator()(TovuWindow* window) const { tovuDestroyWindow(window); }
};

}  // namespace

int main() {
    int major = -1, minor = -1, revision = -1;
    tovuGetVersion(&major, &minor, &revision);
    // The trailing space closes the last number: "1.2.3 " is no prefix of "1.2.30 ...", which
    // "1.2.3" would be.
    const std::string number =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision) + " ";
    const std::string header = std::to_string(TOVU_VERSION_MAJOR) + "." +
                               std::to_string(TOVU_VERSION_MINOR) + "." +
                               std::to_string(TOVU_VERSION_REVISION) + " ";
    const char* version = tovuGetVersionString();
    // rfind with position 0 can match only at the start, making it a prefix test. The null check
    // precedes it because std::string cannot be built from a null pointer.
    if (number != header || !version || std::string(version).rfind(number, 0) != 0) {
        std::fprintf(stderr, "header %s, library %s, string \"%s\"\n", header.c_str(),
                     number.c_str(), version ? version : "(null)");
        return 1;
    }

    // Set before Library is constructed, so errors during tovuInit are printed too.
    tovuSetErrorCallback([](int code, const char* description) {
        std::fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
    });
    // Must be declared before the window: locals are destroyed in reverse order, so every return
    // below destroys the window first and terminates afterwards.
    Library library;
    if (!library.ok) return 1;
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    std::unique_ptr<TovuWindow, WindowDeleter> window(
        tovuCreateWindow(64, 48, "consumer", nullptr, nullptr));
    if (!window) return 1;
    tovuMakeContextCurrent(window.get());
    if (tovuGetCurrentContext() != window.get() || !tovuGetProcAddress("glClear")) {
        std::fprintf(stderr, "no current context or no glClear\n");
        return 1;
    }
    std::printf("%s\n", version);
    return 0;
}
