// The page the browser tests drive: it calls the library's public functions and answers the
// harness (web_harness.js) in text, one function per question. Callbacks and errors are kept as
// lines the harness reads and compares.
#include <tovu/tovu.h>

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Holds one line per report, appended by onError in order. It grows until t_errors takes it or
// t_bad_calls clears it.
std::string errors;
// One line per callback, in the order the callbacks ran, kept until t_events takes them.
std::string events;
// Backs the text most functions here return. The pointer stays good only until the next call that
// writes to it, so the caller must copy one answer before asking for another. That is also why
// results built in local buffers are copied here first.
std::string answer;
// The harness names a window by its index here. A null entry marks a free slot, so the table must
// never keep the pointer of a destroyed window.
TovuWindow* windows[16];

void onError(int code, const char* description) {
    char line[64];
    // The code is padded to eight hex digits, so each line starts with exactly 11 characters: code
    // 1 gives "0x00000001 ". t_bad_calls builds the same prefix to compare, so the two formats
    // must change together. The description is appended outside the buffer and is not cut by its
    // size.
    std::snprintf(line, sizeof(line), "0x%08X ", code);
    errors += line;
    errors += description;
    errors += '\n';
}

// Passing nullptr finds the first free slot, which is how the creating functions pick one. -1
// means the window is not in the table or, for nullptr, that all 16 slots are taken.
int indexOf(TovuWindow* window) {
    for (int i = 0; i < 16; i++)
        if (windows[i] == window) return i;
    return -1;
}

template <typename... Args>
void logEvent(const char* format, Args... args) {
    // A longer line is cut to 159 characters. The newline is added afterwards, so even a cut line
    // stays one line of its own.
    char line[160];
    std::snprintf(line, sizeof(line), format, args...);
    events += line;
    events += '\n';
}

// The lambdas capture nothing because the library takes plain function pointers. Each one
// therefore finds its window's slot through indexOf, which needs the window to be in the table
// before an event arrives.
void setCallbacks(TovuWindow* window) {
    tovuSetKeyCallback(window, [](TovuWindow* w, int key, int scancode, int action, int mods) {
        logEvent("key %d %d %d %d", indexOf(w), key, action, mods);
        (void)scancode;
    });
    tovuSetCharCallback(window, [](TovuWindow* w, unsigned int codepoint) {
        logEvent("char %d %u", indexOf(w), codepoint);
    });
    tovuSetMouseButtonCallback(window, [](TovuWindow* w, int button, int action, int mods) {
        logEvent("button %d %d %d %d", indexOf(w), button, action, mods);
    });
    // Positions are rounded to one decimal, so 12.34 is logged as 12.3, and expected lines have to
    // be written the same way.
    tovuSetCursorPosCallback(window, [](TovuWindow* w, double x, double y) {
        logEvent("cursor %d %.1f %.1f", indexOf(w), x, y);
    });
    tovuSetCursorEnterCallback(
        window, [](TovuWindow* w, int entered) { logEvent("enter %d %d", indexOf(w), entered); });
    tovuSetScrollCallback(window, [](TovuWindow* w, double x, double y) {
        logEvent("scroll %d %.2f %.2f", indexOf(w), x, y);
    });
    tovuSetWindowSizeCallback(window, [](TovuWindow* w, int width, int height) {
        logEvent("size %d %d %d", indexOf(w), width, height);
    });
    tovuSetFramebufferSizeCallback(window, [](TovuWindow* w, int width, int height) {
        logEvent("fbsize %d %d %d", indexOf(w), width, height);
    });
    // The files are read inside the callback, by path, so the log shows that they can be opened at
    // that moment. Two files holding "hi" and nothing give "drop 0 2 /a=hi /b=".
    tovuSetDropCallback(window, [](TovuWindow* w, int count, const char** paths) {
        std::string line = "drop " + std::to_string(indexOf(w)) + " " + std::to_string(count);
        for (int i = 0; i < count; i++) {
            // Zero-filled, and at most 31 bytes are read, so the content always ends in a null. A
            // file that cannot be opened leaves it empty.
            char content[32] = {};
            if (FILE* file = std::fopen(paths[i], "rb")) {
                std::fread(content, 1, sizeof(content) - 1, file);
                std::fclose(file);
            }
            line += std::string(" ") + paths[i] + "=" + content;
        }
        // The line goes in as an argument, not as the format, so a % in a file name is not read as
        // a conversion.
        logEvent("%s", line.c_str());
    });
    tovuSetWindowIconifyCallback(window, [](TovuWindow* w, int iconified) {
        logEvent("iconify %d %d", indexOf(w), iconified);
    });
}

// Reading drains the log: the swap moves the text into the answer, and the clear then drops the
// previous answer that came back in exchange. A second read with nothing new in between gives an
// empty string.
const char* take(std::string& text) {
    answer.swap(text);
    text.clear();
    return answer.c_str();
}

// One argument the library must refuse, and the error it must report.
struct BadCall {
    const char* what;
    int code;
    // Every case gets the window under test, and those that need none ignore it.
    void (*call)(TovuWindow* window);
};

// The cases run in this order on one window, so each has to leave nothing behind that would change
// the error of a later one. Cases that set window hints put the defaults back for that reason.
const BadCall kBadCalls[] = {
    {"window of zero width", TOVU_INVALID_VALUE,
     [](TovuWindow*) { tovuCreateWindow(0, 100, "x", nullptr, nullptr); }},
    {"window of negative height", TOVU_INVALID_VALUE,
     [](TovuWindow*) { tovuCreateWindow(100, -1, "x", nullptr, nullptr); }},
    {"window without title", TOVU_INVALID_VALUE,
     [](TovuWindow*) { tovuCreateWindow(100, 100, nullptr, nullptr, nullptr); }},
    {"unknown window hint", TOVU_INVALID_ENUM, [](TovuWindow*) { tovuWindowHint(0x7fff0000, 1); }},
    {"unknown window attribute", TOVU_INVALID_ENUM,
     [](TovuWindow* w) { tovuGetWindowAttrib(w, 0x7fff0000); }},
    {"window size zero", TOVU_INVALID_VALUE, [](TovuWindow* w) { tovuSetWindowSize(w, 0, 10); }},
    {"null title", TOVU_INVALID_VALUE, [](TovuWindow* w) { tovuSetWindowTitle(w, nullptr); }},
    {"key below the range", TOVU_INVALID_ENUM, [](TovuWindow* w) { tovuGetKey(w, -2); }},
    {"key above the range", TOVU_INVALID_ENUM,
     [](TovuWindow* w) { tovuGetKey(w, TOVU_KEY_LAST + 1); }},
    {"mouse button above the range", TOVU_INVALID_ENUM,
     [](TovuWindow* w) { tovuGetMouseButton(w, TOVU_MOUSE_BUTTON_LAST + 1); }},
    {"unknown input mode", TOVU_INVALID_ENUM,
     [](TovuWindow* w) { tovuSetInputMode(w, 0x7fff0000, 1); }},
    {"unknown cursor mode", TOVU_INVALID_ENUM,
     [](TovuWindow* w) { tovuSetInputMode(w, TOVU_CURSOR, 0x7fff0000); }},
    {"unknown standard cursor", TOVU_INVALID_ENUM,
     [](TovuWindow*) { tovuCreateStandardCursor(0x7fff0000); }},
    {"null cursor image", TOVU_INVALID_VALUE, [](TovuWindow*) { tovuCreateCursor(nullptr, 0, 0); }},
    {"joystick above the range", TOVU_INVALID_ENUM,
     [](TovuWindow*) { tovuJoystickPresent(TOVU_JOYSTICK_LAST + 1); }},
    {"negative time", TOVU_INVALID_VALUE, [](TovuWindow*) { tovuSetTime(-1.0); }},
    {"null clipboard text", TOVU_INVALID_VALUE,
     [](TovuWindow* w) { tovuSetClipboardString(w, nullptr); }},
    {"null function name", TOVU_INVALID_VALUE,
     [](TovuWindow* w) {
         // With a context current, the null name is the one thing left to refuse.
         tovuMakeContextCurrent(w);
         tovuGetProcAddress(nullptr);
     }},
    {"empty extension name", TOVU_INVALID_VALUE,
     [](TovuWindow* w) {
         tovuMakeContextCurrent(w);
         tovuExtensionSupported("");
     }},
    {"swap interval without a context", TOVU_NO_CURRENT_CONTEXT,
     [](TovuWindow*) {
         // The cases before this one made the window's context current, so it has to be released
         // for the missing context to be what is reported.
         tovuMakeContextCurrent(nullptr);
         tovuSwapInterval(1);
     }},
    {"desktop OpenGL", TOVU_API_UNAVAILABLE,
     [](TovuWindow*) {
         tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_API);
         tovuCreateWindow(64, 64, "x", nullptr, nullptr);
         // Hints stay set after a window is made or refused, and without this reset the next case
         // would start from them.
         tovuDefaultWindowHints();
     }},
    {"OpenGL ES 3.1", TOVU_VERSION_UNAVAILABLE,
     [](TovuWindow*) {
         tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
         tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
         tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 1);
         tovuCreateWindow(64, 64, "x", nullptr, nullptr);
         tovuDefaultWindowHints();
     }},
    {"OpenGL ES 1.1", TOVU_VERSION_UNAVAILABLE,
     [](TovuWindow*) {
         tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
         tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 1);
         tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 1);
         tovuCreateWindow(64, 64, "x", nullptr, nullptr);
         tovuDefaultWindowHints();
     }},
    {"shared context", TOVU_FEATURE_UNAVAILABLE,
     [](TovuWindow* w) {
         // The same API and major version that t_create accepts, so that the shared window is the
         // only reason to refuse.
         tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
         tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 2);
         tovuCreateWindow(64, 64, "x", nullptr, w);
         tovuDefaultWindowHints();
     }},
    {"gamma ramp", TOVU_FEATURE_UNAVAILABLE,
     [](TovuWindow*) { tovuGetGammaRamp(tovuGetPrimaryMonitor()); }},
    {"waiting for events", TOVU_FEATURE_UNAVAILABLE, [](TovuWindow*) { tovuWaitEvents(); }},
    {"iconifying", TOVU_FEATURE_UNAVAILABLE, [](TovuWindow* w) { tovuIconifyWindow(w); }},
    {"moving", TOVU_FEATURE_UNAVAILABLE, [](TovuWindow* w) { tovuSetWindowPos(w, 10, 10); }},
    {"maximizing", TOVU_FEATURE_UNAVAILABLE, [](TovuWindow* w) { tovuMaximizeWindow(w); }},
    {"raw mouse motion", TOVU_FEATURE_UNAVAILABLE,
     [](TovuWindow* w) { tovuSetInputMode(w, TOVU_RAW_MOUSE_MOTION, TOVU_TRUE); }},
};

}  // namespace

extern "C" {

// The error callback goes in before tovuInit, so that errors from a failing start are logged too.
// These functions are called from JavaScript only: extern "C" keeps their names plain, and
// EMSCRIPTEN_KEEPALIVE keeps the linker from dropping them.
EMSCRIPTEN_KEEPALIVE int t_init(void) {
    tovuSetErrorCallback(onError);
    return tovuInit();
}

EMSCRIPTEN_KEEPALIVE void t_terminate(void) {
    tovuTerminate();
    // The pointers mean nothing once the library is shut down. Emptying the table frees every slot
    // for a later t_init, while the error and event logs are kept.
    std::memset(windows, 0, sizeof(windows));
}

EMSCRIPTEN_KEEPALIVE const char* t_errors(void) {
    return take(errors);
}
EMSCRIPTEN_KEEPALIVE const char* t_events(void) {
    return take(events);
}
EMSCRIPTEN_KEEPALIVE const char* t_version(void) {
    return tovuGetVersionString();
}

// A window with an OpenGL ES context of the given major version (2 or 3) and callbacks that
// log; its slot, or -1.
EMSCRIPTEN_KEEPALIVE int t_create(int width, int height, int major, const char* title) {
    int slot = indexOf(nullptr);
    if (slot < 0) return -1;
    // The defaults are restored both before and after, so that neither hints set earlier nor these
    // ones reach another window.
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, major);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 0);
    windows[slot] = tovuCreateWindow(width, height, title, nullptr, nullptr);
    tovuDefaultWindowHints();
    // A failed creation has stored null, so the slot is still free.
    if (!windows[slot]) return -1;
    // Set only once the window is in the table, so that indexOf finds its slot. Anything that
    // happens during creation itself is not logged.
    setCallbacks(windows[slot]);
    return slot;
}

// A full-screen window on the primary monitor; its slot, or -1.
EMSCRIPTEN_KEEPALIVE int t_create_fullscreen(void) {
    int slot = indexOf(nullptr);
    tovuDefaultWindowHints();
    tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 2);
    windows[slot] = tovuCreateWindow(320, 240, "full", tovuGetPrimaryMonitor(), nullptr);
    tovuDefaultWindowHints();
    if (!windows[slot]) return -1;
    setCallbacks(windows[slot]);
    return slot;
}

// Answers 1 for a full-screen window and 0 for a windowed one, which has no monitor.
EMSCRIPTEN_KEEPALIVE int t_on_monitor(int slot) {
    return tovuGetWindowMonitor(windows[slot]) != nullptr;
}

EMSCRIPTEN_KEEPALIVE void t_destroy(int slot) {
    tovuDestroyWindow(windows[slot]);
    // Cleared after the destruction, so a callback running during it would still log the right
    // slot. From here on the slot can be given out again.
    windows[slot] = nullptr;
}

// Creates and destroys a window `count` times.
EMSCRIPTEN_KEEPALIVE int t_cycle(int count) {
    // Only one slot is in use at a time, whatever the count. The result is the number of full
    // rounds: if the fifth creation fails, it is 4.
    for (int i = 0; i < count; i++) {
        const int slot = t_create(64, 48, 2, "cycle");
        if (slot < 0) return i;
        t_destroy(slot);
    }
    return count;
}

EMSCRIPTEN_KEEPALIVE const char* t_gl_version(int slot) {
    // glGetString answers for the current context, so the slot's own must be made current first.
    // It stays current afterwards.
    tovuMakeContextCurrent(windows[slot]);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    char line[256];
    std::snprintf(line, sizeof(line), "%d.%d %s",
                  tovuGetWindowAttrib(windows[slot], TOVU_CONTEXT_VERSION_MAJOR),
                  tovuGetWindowAttrib(windows[slot], TOVU_CONTEXT_VERSION_MINOR),
                  version ? version : "(none)");
    answer = line;
    return answer.c_str();
}

// Entry points looked up by name: the pointer to glClear answers the same as the direct call.
EMSCRIPTEN_KEEPALIVE int t_proc_address(int slot, const char* name) {
    tovuMakeContextCurrent(windows[slot]);
    return tovuGetProcAddress(name) != nullptr;
}

EMSCRIPTEN_KEEPALIVE int t_extension(int slot, const char* name) {
    tovuMakeContextCurrent(windows[slot]);
    return tovuExtensionSupported(name);
}

EMSCRIPTEN_KEEPALIVE void t_clear(int slot, float red, float green, float blue) {
    tovuMakeContextCurrent(windows[slot]);
    // Alpha is fixed at 1, so the page behind the canvas cannot blend into the colour.
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    tovuSwapBuffers(windows[slot]);
}

// Window size first, then framebuffer size: a 300x200 window at scale 2 would read "300 200 600
// 400".
EMSCRIPTEN_KEEPALIVE const char* t_sizes(int slot) {
    int width = 0, height = 0, fbWidth = 0, fbHeight = 0;
    tovuGetWindowSize(windows[slot], &width, &height);
    tovuGetFramebufferSize(windows[slot], &fbWidth, &fbHeight);
    char line[64];
    std::snprintf(line, sizeof(line), "%d %d %d %d", width, height, fbWidth, fbHeight);
    answer = line;
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void t_set_size(int slot, int width, int height) {
    tovuSetWindowSize(windows[slot], width, height);
}
EMSCRIPTEN_KEEPALIVE void t_set_title(int slot, const char* title) {
    tovuSetWindowTitle(windows[slot], title);
}
EMSCRIPTEN_KEEPALIVE void t_show(int slot) {
    tovuShowWindow(windows[slot]);
}
EMSCRIPTEN_KEEPALIVE void t_hide(int slot) {
    tovuHideWindow(windows[slot]);
}
EMSCRIPTEN_KEEPALIVE int t_attrib(int slot, int attrib) {
    return tovuGetWindowAttrib(windows[slot], attrib);
}
EMSCRIPTEN_KEEPALIVE int t_key(int slot, int key) {
    return tovuGetKey(windows[slot], key);
}
EMSCRIPTEN_KEEPALIVE void t_poll(void) {
    tovuPollEvents();
}

EMSCRIPTEN_KEEPALIVE int t_standard_cursor(int slot, int shape) {
    TovuCursor* cursor = tovuCreateStandardCursor(shape);
    tovuSetCursor(windows[slot], cursor);
    // Tells whether the cursor was created, not whether setting it worked.
    return cursor != nullptr;
}

EMSCRIPTEN_KEEPALIVE int t_image_cursor(int slot) {
    unsigned char pixels[16 * 16 * 4];
    // Every pixel is opaque red in RGBA order.
    for (int i = 0; i < 16 * 16; i++) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 0;
        pixels[i * 4 + 2] = 0;
        pixels[i * 4 + 3] = 255;
    }
    const TovuImage image{16, 16, pixels};
    // The two coordinates differ, so swapping them would show.
    TovuCursor* cursor = tovuCreateCursor(&image, 3, 5);
    tovuSetCursor(windows[slot], cursor);
    return cursor != nullptr;
}

EMSCRIPTEN_KEEPALIVE void t_cursor_mode(int slot, int mode) {
    tovuSetInputMode(windows[slot], TOVU_CURSOR, mode);
}

EMSCRIPTEN_KEEPALIVE void t_set_clipboard(int slot, const char* text) {
    tovuSetClipboardString(windows[slot], text);
}

EMSCRIPTEN_KEEPALIVE const char* t_get_clipboard(int slot) {
    const char* text = tovuGetClipboardString(windows[slot]);
    // The marker keeps a null result apart from an empty clipboard text.
    answer = text ? text : "(null)";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* t_monitor(void) {
    TovuMonitor* monitor = tovuGetPrimaryMonitor();
    int count = 0;
    const TovuVidMode* modes = tovuGetVideoModes(monitor, &count);
    const TovuVidMode* mode = tovuGetVideoMode(monitor);
    int monitors = 0;
    tovuGetMonitors(&monitors);
    char line[160];
    // Number of monitors, name, number of modes, first listed mode, current mode. A missing mode
    // reads -1x-1.
    std::snprintf(line, sizeof(line), "%d %s %d %dx%d %dx%d", monitors, tovuGetMonitorName(monitor),
                  count, modes ? modes[0].width : -1, modes ? modes[0].height : -1,
                  mode ? mode->width : -1, mode ? mode->height : -1);
    answer = line;
    return answer.c_str();
}

// "present name | axes | buttons" of a joystick slot, or "absent".
EMSCRIPTEN_KEEPALIVE const char* t_joystick(int joy) {
    if (!tovuJoystickPresent(joy)) {
        answer = "absent";
        return answer.c_str();
    }
    int axisCount = 0, buttonCount = 0;
    const float* axes = tovuGetJoystickAxes(joy, &axisCount);
    const unsigned char* buttons = tovuGetJoystickButtons(joy, &buttonCount);
    // A pad with two axes and two buttons, the first one pressed, reads "present Pad | 0.00 -1.00
    // | 1 0". With neither axes nor buttons both bars remain: "present Pad | |".
    answer = std::string("present ") + tovuGetJoystickName(joy) + " |";
    char value[32];
    for (int i = 0; i < axisCount; i++) {
        std::snprintf(value, sizeof(value), " %.2f", axes[i]);
        answer += value;
    }
    answer += " |";
    for (int i = 0; i < buttonCount; i++) answer += buttons[i] ? " 1" : " 0";
    return answer.c_str();
}

// The additions as the web answers them: "platform scaleX scaleY vulkan raw nameOfKeyQ".
EMSCRIPTEN_KEEPALIVE const char* t_additions(int slot) {
    float xscale = 0, yscale = 0;
    tovuGetWindowContentScale(windows[slot], &xscale, &yscale);
    const char* name = tovuGetKeyName(TOVU_KEY_Q, 0);
    char line[128];
    // A seventh field follows the key's name: 1 if Q has a scancode that is not negative,
    // otherwise 0. The scancode itself is not printed.
    std::snprintf(line, sizeof(line), "0x%08X %.1f %.1f %d %d %s %d", tovuGetPlatform(), xscale,
                  yscale, tovuVulkanSupported(), tovuRawMouseMotionSupported(),
                  name ? name : "(null)", tovuGetKeyScancode(TOVU_KEY_Q) >= 0);
    answer = line;
    return answer.c_str();
}

// A window without a context (for Vulkan elsewhere): a canvas alone.
EMSCRIPTEN_KEEPALIVE int t_create_no_api(void) {
    int slot = indexOf(nullptr);
    tovuDefaultWindowHints();
    // No callbacks are set on this window, so it adds nothing to the event log.
    tovuWindowHint(TOVU_CLIENT_API, TOVU_NO_API);
    windows[slot] = tovuCreateWindow(64, 64, "no context", nullptr, nullptr);
    tovuDefaultWindowHints();
    return windows[slot] ? slot : -1;
}

EMSCRIPTEN_KEEPALIVE double t_time(void) {
    return tovuGetTime();
}
EMSCRIPTEN_KEEPALIVE void t_set_time(double time) {
    tovuSetTime(time);
}

// Runs the table of refused arguments against the window in the slot: one line per case that
// did not report exactly its error.
EMSCRIPTEN_KEEPALIVE const char* t_bad_calls(int slot) {
    std::string failures;
    for (const BadCall& bad : kBadCalls) {
        // Starts each case empty, so that only its own reports are judged.
        errors.clear();
        bad.call(windows[slot]);
        char code[16];
        std::snprintf(code, sizeof(code), "0x%08X ", bad.code);
        // Passes only if the log begins with the expected code and its first newline is also its
        // last character, meaning exactly one line. An empty log already fails the prefix test,
        // and a second error puts a newline before the end.
        if (errors.compare(0, std::strlen(code), code) != 0 ||
            errors.find('\n') != errors.size() - 1) {
            failures += bad.what;
            failures += ": ";
            failures += errors.empty() ? "no error\n" : errors;
        }
    }
    // The errors provoked here must not turn up in the next t_errors. Reports not yet read before
    // this call are lost as well, so they have to be fetched first. An empty answer means every
    // case passed.
    errors.clear();
    answer = failures;
    return answer.c_str();
}

}  // extern "C"

// Nothing to run at start: the harness makes all the calls. By default Emscripten keeps the
// runtime alive after main returns, so the exported functions and the globals remain usable.
int main(void) {
    return 0;
}
