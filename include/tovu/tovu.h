/* tovu: windows, OpenGL contexts, input, monitors, clipboard, joysticks and time, on X11 and
 * Wayland (Linux) and on Windows. The one public header. Valid C99 and C++11. */
#ifndef TOVU_TOVU_H
#define TOVU_TOVU_H

/** @file tovu.h
 * @brief The whole public API of tovu: one flat set of C functions, types and tokens.
 *
 * The library runs on Linux, with an X11 (GLX) and a Wayland (EGL) backend of which tovuInit()
 * chooses one, and on Windows (Win32, WGL). Where a description names only X11 and Windows,
 * Wayland behaves as X11 unless the Wayland guide (@ref wayland_guide) says otherwise.
 *
 * The rules that hold for every function unless its own description says otherwise:
 *
 * - **Initialisation.** Every function except tovuInit(), tovuTerminate(), tovuGetVersion(),
 *   tovuGetVersionString(), tovuSetErrorCallback(), tovuInitHint() and tovuPlatformSupported()
 *   needs an initialised library. Called before
 *   tovuInit() (or after tovuTerminate()) it reports @ref TOVU_NOT_INITIALIZED and returns its
 *   failure value: `NULL`, 0, @ref TOVU_FALSE, @ref TOVU_RELEASE or 0.0, or does nothing.
 * - **Errors** reach the application only through the callback set with tovuSetErrorCallback(),
 *   synchronously, on the thread that called the failing function, before that function returns.
 *   The library never prints.
 * - **Output parameters** (`int*`, `double*`) may be `NULL` where a function writes several
 *   values; each non-null one is set to 0 first, so it holds 0 after any failure.
 * - **Objects** (@ref TovuWindow, @ref TovuMonitor, @ref TovuCursor) are owned by the library. A
 *   `TovuWindow*` or `TovuCursor*` argument must be a live object: the library does not check it,
 *   and `NULL` is accepted only where a description says so.
 * - **Threads.** The library creates no threads and takes no locks. Call it from one thread, the
 *   one that initialised it and owns the windows (the main thread below), except for
 *   tovuPostEmptyEvent(), the context functions (tovuMakeContextCurrent(),
 *   tovuGetCurrentContext(), tovuSwapBuffers(), tovuSwapInterval(), tovuExtensionSupported(),
 *   tovuGetProcAddress()), tovuGetVersion() and tovuGetVersionString(). See @ref threads.
 * - **Callbacks** run inside tovuPollEvents() and tovuWaitEvents() (on Windows also inside window
 *   calls that make the system send messages, such as creating, showing or resizing a window), on
 *   the calling thread. A callback may destroy the window it is called for.
 * - **Text** is UTF-8 in both directions.
 * - **Coordinates** are screen coordinates: pixels on X11 and Windows; on Wayland the
 *   compositor's logical units (video modes and framebuffers stay in pixels). Window and cursor
 *   positions are described at each function. See @ref getting_started.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One export macro: the library is built with hidden visibility, so only what carries it is
 * exported. Applications see plain declarations (or dllimport on Windows). */
#if defined(_WIN32)
#  if defined(TOVU_BUILD_DLL)
#    define TOVUAPI __declspec(dllexport)
#  else
#    define TOVUAPI __declspec(dllimport)
#  endif
#elif defined(TOVU_BUILD_DLL)
#  define TOVUAPI __attribute__((visibility("default")))
#else
/** Marks the exported functions: `dllimport` for Windows applications, `dllexport` and default
 * visibility while the library itself is built, nothing for Linux applications. */
#  define TOVUAPI
#endif

/** @defgroup version Version
 * The version of the header. The library's own version is given by tovuGetVersion() and
 * tovuGetVersionString(); a program may compare the two.
 * @{ */
#define TOVU_VERSION_MAJOR    3 /**< Major version: changes break the API or ABI. */
#define TOVU_VERSION_MINOR    1 /**< Minor version: additions that keep compatibility. */
#define TOVU_VERSION_REVISION 1 /**< Revision: corrections only. */
/** @} */

/** @defgroup booleans Booleans
 * The values of every boolean argument and result. Arguments treat any non-zero value as
 * true unless the function says otherwise.
 * @{ */
#define TOVU_TRUE  1 /**< True. */
#define TOVU_FALSE 0 /**< False. */
/** @} */

/** @defgroup actions Key and button actions
 * The action argument of the key and mouse-button callbacks, and the state tovuGetKey() and
 * tovuGetMouseButton() answer (which never answer @ref TOVU_REPEAT).
 * @{ */
/* Actions */
#define TOVU_RELEASE 0 /**< The key or button was released, or is up. */
#define TOVU_PRESS   1 /**< The key or button was pressed, or is down. */
#define TOVU_REPEAT  2 /**< The key is held and the system repeated its press. */
/** @} */

/** @defgroup keys Keys
 * Key tokens name physical key positions, not characters: @ref TOVU_KEY_A is the key that
 * carries A on a US keyboard, whatever the layout in use prints on it. Use the character
 * callbacks for text. Printable keys use the ASCII code of that US character (letters in
 * upper case); the others count from 256. The tokens are not contiguous: valid values for
 * tovuGetKey() lie in 0 to @ref TOVU_KEY_LAST, and only the listed ones are ever reported.
 * The `KP_` tokens are the keypad's keys. The key between the left Shift key and Z on ISO
 * keyboards is @ref TOVU_KEY_NON_US_1 on X11 and @ref TOVU_KEY_NON_US_2 on Windows;
 * @ref TOVU_KEY_F25 and @ref TOVU_KEY_KP_EQUAL come only from X11.
 * @{ */
/* Keys: physical positions, named after the unshifted US character where there is one */
/** A key the library has no token for; the key callback still gets its scancode. */
#define TOVU_KEY_UNKNOWN             -1
#define TOVU_KEY_SPACE               32 /**< Space bar. */
#define TOVU_KEY_APOSTROPHE          39 /**< Apostrophe ('). */
#define TOVU_KEY_COMMA               44 /**< Comma (,). */
#define TOVU_KEY_MINUS               45 /**< Minus (-). */
#define TOVU_KEY_PERIOD              46 /**< Period (.). */
#define TOVU_KEY_SLASH               47 /**< Slash (/). */
#define TOVU_KEY_0                   48 /**< 0. */
#define TOVU_KEY_1                   49 /**< 1. */
#define TOVU_KEY_2                   50 /**< 2. */
#define TOVU_KEY_3                   51 /**< 3. */
#define TOVU_KEY_4                   52 /**< 4. */
#define TOVU_KEY_5                   53 /**< 5. */
#define TOVU_KEY_6                   54 /**< 6. */
#define TOVU_KEY_7                   55 /**< 7. */
#define TOVU_KEY_8                   56 /**< 8. */
#define TOVU_KEY_9                   57 /**< 9. */
#define TOVU_KEY_SEMICOLON           59 /**< Semicolon (;). */
#define TOVU_KEY_EQUAL               61 /**< Equal sign (=). */
#define TOVU_KEY_A                   65 /**< A. */
#define TOVU_KEY_B                   66 /**< B. */
#define TOVU_KEY_C                   67 /**< C. */
#define TOVU_KEY_D                   68 /**< D. */
#define TOVU_KEY_E                   69 /**< E. */
#define TOVU_KEY_F                   70 /**< F. */
#define TOVU_KEY_G                   71 /**< G. */
#define TOVU_KEY_H                   72 /**< H. */
#define TOVU_KEY_I                   73 /**< I. */
#define TOVU_KEY_J                   74 /**< J. */
#define TOVU_KEY_K                   75 /**< K. */
#define TOVU_KEY_L                   76 /**< L. */
#define TOVU_KEY_M                   77 /**< M. */
#define TOVU_KEY_N                   78 /**< N. */
#define TOVU_KEY_O                   79 /**< O. */
#define TOVU_KEY_P                   80 /**< P. */
#define TOVU_KEY_Q                   81 /**< Q. */
#define TOVU_KEY_R                   82 /**< R. */
#define TOVU_KEY_S                   83 /**< S. */
#define TOVU_KEY_T                   84 /**< T. */
#define TOVU_KEY_U                   85 /**< U. */
#define TOVU_KEY_V                   86 /**< V. */
#define TOVU_KEY_W                   87 /**< W. */
#define TOVU_KEY_X                   88 /**< X. */
#define TOVU_KEY_Y                   89 /**< Y. */
#define TOVU_KEY_Z                   90 /**< Z. */
#define TOVU_KEY_LEFT_BRACKET        91 /**< Left bracket ([). */
#define TOVU_KEY_BACKSLASH           92 /**< Backslash. */
#define TOVU_KEY_RIGHT_BRACKET       93 /**< Right bracket (]). */
#define TOVU_KEY_GRAVE               96 /**< Grave accent. */
/** On X11: the extra key of ISO keyboards between the left Shift key and Z. */
#define TOVU_KEY_NON_US_1            161
/** On Windows: the extra key of ISO keyboards between the left Shift key and Z (scan code 0x56). */
#define TOVU_KEY_NON_US_2            162
#define TOVU_KEY_ESCAPE              256 /**< Escape. */
#define TOVU_KEY_ENTER               257 /**< Enter. */
#define TOVU_KEY_TAB                 258 /**< Tab. */
#define TOVU_KEY_BACKSPACE           259 /**< Backspace. */
#define TOVU_KEY_INSERT              260 /**< Insert. */
#define TOVU_KEY_DELETE              261 /**< Delete. */
#define TOVU_KEY_RIGHT               262 /**< Right. */
#define TOVU_KEY_LEFT                263 /**< Left. */
#define TOVU_KEY_DOWN                264 /**< Down. */
#define TOVU_KEY_UP                  265 /**< Up. */
#define TOVU_KEY_PAGE_UP             266 /**< Page Up. */
#define TOVU_KEY_PAGE_DOWN           267 /**< Page Down. */
#define TOVU_KEY_HOME                268 /**< Home. */
#define TOVU_KEY_END                 269 /**< End. */
#define TOVU_KEY_CAPS_LOCK           280 /**< Caps Lock. */
#define TOVU_KEY_SCROLL_LOCK         281 /**< Scroll Lock. */
#define TOVU_KEY_NUM_LOCK            282 /**< Num Lock. */
#define TOVU_KEY_PRINT_SCREEN        283 /**< Print Screen. */
#define TOVU_KEY_PAUSE               284 /**< Pause. */
#define TOVU_KEY_F1                  290 /**< F1. */
#define TOVU_KEY_F2                  291 /**< F2. */
#define TOVU_KEY_F3                  292 /**< F3. */
#define TOVU_KEY_F4                  293 /**< F4. */
#define TOVU_KEY_F5                  294 /**< F5. */
#define TOVU_KEY_F6                  295 /**< F6. */
#define TOVU_KEY_F7                  296 /**< F7. */
#define TOVU_KEY_F8                  297 /**< F8. */
#define TOVU_KEY_F9                  298 /**< F9. */
#define TOVU_KEY_F10                 299 /**< F10. */
#define TOVU_KEY_F11                 300 /**< F11. */
#define TOVU_KEY_F12                 301 /**< F12. */
#define TOVU_KEY_F13                 302 /**< F13. */
#define TOVU_KEY_F14                 303 /**< F14. */
#define TOVU_KEY_F15                 304 /**< F15. */
#define TOVU_KEY_F16                 305 /**< F16. */
#define TOVU_KEY_F17                 306 /**< F17. */
#define TOVU_KEY_F18                 307 /**< F18. */
#define TOVU_KEY_F19                 308 /**< F19. */
#define TOVU_KEY_F20                 309 /**< F20. */
#define TOVU_KEY_F21                 310 /**< F21. */
#define TOVU_KEY_F22                 311 /**< F22. */
#define TOVU_KEY_F23                 312 /**< F23. */
#define TOVU_KEY_F24                 313 /**< F24. */
#define TOVU_KEY_F25                 314 /**< F25. */
#define TOVU_KEY_KP_0                320 /**< Keypad 0. */
#define TOVU_KEY_KP_1                321 /**< Keypad 1. */
#define TOVU_KEY_KP_2                322 /**< Keypad 2. */
#define TOVU_KEY_KP_3                323 /**< Keypad 3. */
#define TOVU_KEY_KP_4                324 /**< Keypad 4. */
#define TOVU_KEY_KP_5                325 /**< Keypad 5. */
#define TOVU_KEY_KP_6                326 /**< Keypad 6. */
#define TOVU_KEY_KP_7                327 /**< Keypad 7. */
#define TOVU_KEY_KP_8                328 /**< Keypad 8. */
#define TOVU_KEY_KP_9                329 /**< Keypad 9. */
#define TOVU_KEY_KP_DECIMAL          330 /**< Keypad decimal point. */
#define TOVU_KEY_KP_DIVIDE           331 /**< Keypad /. */
#define TOVU_KEY_KP_MULTIPLY         332 /**< Keypad *. */
#define TOVU_KEY_KP_SUBTRACT         333 /**< Keypad -. */
#define TOVU_KEY_KP_ADD              334 /**< Keypad +. */
#define TOVU_KEY_KP_ENTER            335 /**< Keypad Enter. */
#define TOVU_KEY_KP_EQUAL            336 /**< Keypad =. */
#define TOVU_KEY_LEFT_SHIFT          340 /**< Left Shift. */
#define TOVU_KEY_LEFT_CONTROL        341 /**< Left Control. */
#define TOVU_KEY_LEFT_ALT            342 /**< Left Alt. */
#define TOVU_KEY_LEFT_SUPER          343 /**< Left Super. */
#define TOVU_KEY_RIGHT_SHIFT         344 /**< Right Shift. */
#define TOVU_KEY_RIGHT_CONTROL       345 /**< Right Control. */
#define TOVU_KEY_RIGHT_ALT           346 /**< Right Alt. */
#define TOVU_KEY_RIGHT_SUPER         347 /**< Right Super. */
#define TOVU_KEY_MENU                348 /**< Menu (context menu key). */
#define TOVU_KEY_LAST                TOVU_KEY_MENU /**< The highest key token. */
/** @} */

/** @defgroup mods Modifier bits
 * The `mods` argument of the key, mouse-button and character-with-modifiers callbacks: the
 * modifier keys held when the event happened, as a bit field (either side's key sets the
 * bit). When a modifier key itself is pressed its own bit may or may not be set yet,
 * depending on the platform.
 * @{ */
/* Modifier bits */
#define TOVU_MOD_SHIFT   0x0001 /**< A Shift key was held. */
#define TOVU_MOD_CONTROL 0x0002 /**< A Control key was held. */
#define TOVU_MOD_ALT     0x0004 /**< An Alt key was held. */
#define TOVU_MOD_SUPER   0x0008 /**< A Super (Windows, logo) key was held. */
/** Caps Lock was on. Set only for windows with @ref TOVU_LOCK_KEY_MODS on. */
#define TOVU_MOD_CAPS_LOCK 0x0010
/** Num Lock was on. Set only for windows with @ref TOVU_LOCK_KEY_MODS on. */
#define TOVU_MOD_NUM_LOCK  0x0020
/** @} */

/** @defgroup buttons Mouse buttons
 * Mouse-button indices, 0 to @ref TOVU_MOUSE_BUTTON_LAST. On X11, X buttons 1, 2 and 3 are
 * left, middle and right, buttons 4 to 7 are the wheel (reported through the scroll callback,
 * never as buttons) and buttons 8 to 12 are indices 3 to 7. On Windows the X buttons 1 and 2
 * are indices 3 and 4.
 * @{ */
#define TOVU_MOUSE_BUTTON_1      0 /**< Button 1 (left). */
#define TOVU_MOUSE_BUTTON_2      1 /**< Button 2 (right). */
#define TOVU_MOUSE_BUTTON_3      2 /**< Button 3 (middle). */
#define TOVU_MOUSE_BUTTON_4      3 /**< Button 4. */
#define TOVU_MOUSE_BUTTON_5      4 /**< Button 5. */
#define TOVU_MOUSE_BUTTON_6      5 /**< Button 6. */
#define TOVU_MOUSE_BUTTON_7      6 /**< Button 7. */
#define TOVU_MOUSE_BUTTON_8      7 /**< Button 8. */
#define TOVU_MOUSE_BUTTON_LAST   TOVU_MOUSE_BUTTON_8 /**< The highest button index. */
#define TOVU_MOUSE_BUTTON_LEFT   TOVU_MOUSE_BUTTON_1 /**< The left (primary) button. */
#define TOVU_MOUSE_BUTTON_RIGHT  TOVU_MOUSE_BUTTON_2 /**< The right (secondary) button. */
#define TOVU_MOUSE_BUTTON_MIDDLE TOVU_MOUSE_BUTTON_3 /**< The middle button (pressing the wheel). */
/** @} */

/** @defgroup joystick_ids Joysticks
 * The 16 joystick slots, 0 to @ref TOVU_JOYSTICK_LAST. A joystick keeps its slot while it is
 * connected; a new one takes the lowest free slot. See @ref joysticks.
 * @{ */
/* Joysticks */
#define TOVU_JOYSTICK_1    0 /**< Joystick slot 1. */
#define TOVU_JOYSTICK_2    1 /**< Joystick slot 2. */
#define TOVU_JOYSTICK_3    2 /**< Joystick slot 3. */
#define TOVU_JOYSTICK_4    3 /**< Joystick slot 4. */
#define TOVU_JOYSTICK_5    4 /**< Joystick slot 5. */
#define TOVU_JOYSTICK_6    5 /**< Joystick slot 6. */
#define TOVU_JOYSTICK_7    6 /**< Joystick slot 7. */
#define TOVU_JOYSTICK_8    7 /**< Joystick slot 8. */
#define TOVU_JOYSTICK_9    8 /**< Joystick slot 9. */
#define TOVU_JOYSTICK_10   9 /**< Joystick slot 10. */
#define TOVU_JOYSTICK_11   10 /**< Joystick slot 11. */
#define TOVU_JOYSTICK_12   11 /**< Joystick slot 12. */
#define TOVU_JOYSTICK_13   12 /**< Joystick slot 13. */
#define TOVU_JOYSTICK_14   13 /**< Joystick slot 14. */
#define TOVU_JOYSTICK_15   14 /**< Joystick slot 15. */
#define TOVU_JOYSTICK_16   15 /**< Joystick slot 16. */
#define TOVU_JOYSTICK_LAST TOVU_JOYSTICK_16 /**< The highest joystick slot. */
/** @} */

/** @defgroup errors Error codes
 * The first argument of the error callback (tovuSetErrorCallback()). The second argument
 * says more: a description of the particular failure, which for errors found by the window
 * system backend starts with its name (`X11:`, `GLX:`, `Linux:`, `POSIX:`, `Win32:`,
 * `WGL:`, `Web:`), or, where the library has nothing to add, the code's general text given
 * below.
 * @{ */
/** A function that needs the library was called before tovuInit() or after tovuTerminate() ("The
 * TOVU library is not initialized"). */
#define TOVU_NOT_INITIALIZED     0x00010001
/** A function that works on the calling thread's current context was called without one ("There is
 * no current context"). */
#define TOVU_NO_CURRENT_CONTEXT  0x00010002
/** A token argument is not one the function accepts ("Invalid argument for enum parameter"). */
#define TOVU_INVALID_ENUM        0x00010003
/** A value argument is out of range, or a required pointer is null ("Invalid value for parameter").
 */
#define TOVU_INVALID_VALUE       0x00010004
/** An allocation in the window system's library failed ("Out of memory"). */
#define TOVU_OUT_OF_MEMORY       0x00010005
/** The requested client API (OpenGL or OpenGL ES), or any OpenGL at all, is not offered by the
 * system ("The requested client API is unavailable"). */
#define TOVU_API_UNAVAILABLE     0x00010006
/** The system cannot create a context of the requested version, profile or forward compatibility,
 * or created a lower version than requested ("The requested client API version is unavailable"). */
#define TOVU_VERSION_UNAVAILABLE 0x00010007
/** The window system refused or failed a request, or answered something the library cannot use ("A
 * platform-specific error occurred"). */
#define TOVU_PLATFORM_ERROR      0x00010008
/** The clipboard holds no text the library can convert ("The requested format is unavailable"). */
#define TOVU_FORMAT_UNAVAILABLE  0x00010009
/** Addition (@ref additions): the platform chosen with tovuInitHint() and @ref TOVU_PLATFORM is
 * not built into this library, or its libraries cannot be loaded ("The requested platform is not
 * available"). */
#define TOVU_PLATFORM_UNAVAILABLE 0x0001000A
/** Addition (@ref additions): the window system lacks what a function of an addition asks for,
 * such as maximising without an EWMH window manager on X11 ("The requested feature is not
 * provided by the platform"). The function then leaves everything as it was. */
#define TOVU_FEATURE_UNAVAILABLE  0x0001000B
/** The system has no image for the requested standard cursor shape ("The requested standard
 * cursor is not available"). tovuCreateStandardCursor() then answers `NULL`. */
#define TOVU_CURSOR_UNAVAILABLE  0x0001000D
/** @} */

/** @defgroup window_hints Window hints and attributes
 * Tokens for tovuWindowHint() (set before tovuCreateWindow()) and tovuGetWindowAttrib()
 * (read from a window). Defaults are those tovuDefaultWindowHints() sets. Full-screen windows
 * (created with a monitor) are always created resizable, visible and focused, whatever the
 * hints say.
 * @{ */
/** Hint: raise and focus the new window when it is shown (default true; when false it is shown
 * without being raised or activated). Attribute: the window has the input focus (on X11 asked of
 * the server). */
#define TOVU_FOCUSED      0x00020001
/** Attribute only: the window is iconified (minimised). Not a hint. On Wayland, which never tells
 * a client, it is what the library saw: true from when the compositor has handled
 * tovuIconifyWindow() until it draws the window again or the window is hidden. */
#define TOVU_ICONIFIED    0x00020002
/** Hint and attribute: the user can resize the window (default true). On X11 a non-resizable window
 * gets equal minimum and maximum size hints. */
#define TOVU_RESIZABLE    0x00020003
/** Hint: show the window when it is created (default true). Attribute: the window is shown (on X11:
 * mapped and viewable). */
#define TOVU_VISIBLE      0x00020004
/** Hint and attribute: the window has a title bar and border from the system (default true). On
 * Wayland they come from the compositor where it offers to draw them, and are drawn by the library
 * otherwise. */
#define TOVU_DECORATED    0x00020005
/** Hint and attribute: a full-screen window iconifies itself and gives back the video mode when it
 * loses the focus, and takes the mode again when it regains it (default true). Acted on by the
 * Windows build only. Changed with tovuSetWindowAttrib(). */
#define TOVU_AUTO_ICONIFY 0x00020006
/** Hint and attribute: the window stays above other windows (default false; not applied to
 * full-screen windows; on X11 through the window manager's EWMH above state). */
#define TOVU_FLOATING     0x00020007
/** @} */

/** @addtogroup window_hints
 * @{ */
/** Hint and attribute: tovuShowWindow() gives the window the input focus and raises it (default
 * true); when false it shows the window without activating it (X11: with an EWMH user time of
 * 0, which asks the window manager not to focus it). Changed with tovuSetWindowAttrib(). */
#define TOVU_FOCUS_ON_SHOW           0x0002000A
/** Hint and attribute: the framebuffer's alpha channel is the window's transparency (default
 * false). X11: a 32-bit ARGB visual, only while a compositing manager owns `_NET_WM_CM_S<screen>`
 * when the window is created; Wayland: an EGL config with alpha and no opaque region; Windows:
 * DWM blur-behind with an alpha pixel format. Where that is not possible the window is opaque
 * and the attribute is false. */
#define TOVU_TRANSPARENT_FRAMEBUFFER 0x0002000B
/** Attribute only: the cursor is over the window's client area (X11: as the enter and leave
 * events last said, checked with one pointer query; Wayland: the pointer focus; Windows: the
 * cursor's window and position). */
#define TOVU_HOVERED                 0x0002000C
/** @} */

/** @defgroup framebuffer_hints Framebuffer hints
 * Hints for tovuWindowHint() that describe the default framebuffer the new window's context
 * should have. The system's configuration closest to them is chosen (see @ref contexts); they
 * are preferences, not demands, except @ref TOVU_STEREO and @ref TOVU_DOUBLEBUFFER. Each bit
 * count may be @ref TOVU_DONT_CARE. tovuGetWindowAttrib() does not accept these tokens: read
 * the real values through the client API.
 * @{ */
/** Bits of the red channel (default 8). For a full-screen window also the video mode's red bits. */
#define TOVU_RED_BITS         0x00021001
/** Bits of the green channel (default 8). For a full-screen window also the video mode's green
 * bits. */
#define TOVU_GREEN_BITS       0x00021002
/** Bits of the blue channel (default 8). For a full-screen window also the video mode's blue bits.
 */
#define TOVU_BLUE_BITS        0x00021003
#define TOVU_ALPHA_BITS       0x00021004 /**< Bits of the alpha channel (default 8). */
#define TOVU_DEPTH_BITS       0x00021005 /**< Bits of the depth buffer (default 24). */
#define TOVU_STENCIL_BITS     0x00021006 /**< Bits of the stencil buffer (default 8). */
/** Bits of the accumulation buffer's red channel (default 0). */
#define TOVU_ACCUM_RED_BITS   0x00021007
/** Bits of the accumulation buffer's green channel (default 0). */
#define TOVU_ACCUM_GREEN_BITS 0x00021008
/** Bits of the accumulation buffer's blue channel (default 0). */
#define TOVU_ACCUM_BLUE_BITS  0x00021009
/** Bits of the accumulation buffer's alpha channel (default 0). */
#define TOVU_ACCUM_ALPHA_BITS 0x0002100A
#define TOVU_AUX_BUFFERS      0x0002100B /**< Number of auxiliary buffers (default 0). */
/** Stereoscopic rendering (default false); a hard constraint when true. */
#define TOVU_STEREO           0x0002100C
/** Samples per pixel for multisampling; 0 turns it off (default 0). */
#define TOVU_SAMPLES          0x0002100D
#define TOVU_SRGB_CAPABLE     0x0002100E /**< An sRGB-capable framebuffer (default false). */
/** Refresh rate in Hz of a full-screen window's video mode (default @ref TOVU_DONT_CARE, which
 * takes the highest rate of the closest mode). Ignored for other windows. */
#define TOVU_REFRESH_RATE     0x0002100F
/** Double buffering (default true); always a hard constraint. */
#define TOVU_DOUBLEBUFFER     0x00021010
/** @} */

/** @defgroup context_hints Context hints and attributes
 * Tokens for tovuWindowHint() (the context requested) and tovuGetWindowAttrib() (the context
 * obtained, read back from the context itself when the window was created). See
 * @ref contexts.
 * @{ */
/** @ref TOVU_OPENGL_API (default), @ref TOVU_OPENGL_ES_API or @ref TOVU_NO_API (a window without
 * a context, for Vulkan). */
#define TOVU_CLIENT_API               0x00022001
/** Hint: lowest acceptable major version (default 1). Attribute: the context's major version. */
#define TOVU_CONTEXT_VERSION_MAJOR    0x00022002
/** Hint: lowest acceptable minor version (default 0). Attribute: the context's minor version. */
#define TOVU_CONTEXT_VERSION_MINOR    0x00022003
/** Attribute only: the revision in the context's version string (0 when it has none). */
#define TOVU_CONTEXT_REVISION         0x00022004
/** @ref TOVU_NO_ROBUSTNESS (default), @ref TOVU_NO_RESET_NOTIFICATION or @ref
 * TOVU_LOSE_CONTEXT_ON_RESET. */
#define TOVU_CONTEXT_ROBUSTNESS       0x00022005
/** OpenGL 3.0 and later: a forward-compatible context, without deprecated features (default false).
 */
#define TOVU_OPENGL_FORWARD_COMPAT    0x00022006
#define TOVU_OPENGL_DEBUG_CONTEXT     0x00022007 /**< A debug context (default false). */
/** OpenGL 3.2 and later: @ref TOVU_OPENGL_ANY_PROFILE (default), @ref TOVU_OPENGL_CORE_PROFILE or
 * @ref TOVU_OPENGL_COMPAT_PROFILE. */
#define TOVU_OPENGL_PROFILE           0x00022008
/** @ref TOVU_ANY_RELEASE_BEHAVIOR (default), @ref TOVU_RELEASE_BEHAVIOR_FLUSH or @ref
 * TOVU_RELEASE_BEHAVIOR_NONE. */
#define TOVU_CONTEXT_RELEASE_BEHAVIOR 0x00022009
/** @} */

/** @defgroup context_values Client APIs, profiles, robustness and release behaviour
 * Values of the context hints and attributes.
 * @{ */
/* Client APIs, profiles, robustness and release behaviour */
#define TOVU_OPENGL_API             0x00030001 /**< OpenGL. */
#define TOVU_OPENGL_ES_API          0x00030002 /**< OpenGL ES. */
/** No robust buffer access requested or obtained. */
#define TOVU_NO_ROBUSTNESS          0
#define TOVU_NO_RESET_NOTIFICATION  0x00031001 /**< Robust access; a reset is not reported. */
/** Robust access; the context is lost on a reset. */
#define TOVU_LOSE_CONTEXT_ON_RESET  0x00031002
/** No profile requested (and the value read back for versions below 3.2). */
#define TOVU_OPENGL_ANY_PROFILE     0
#define TOVU_OPENGL_CORE_PROFILE    0x00032001 /**< The core profile. */
#define TOVU_OPENGL_COMPAT_PROFILE  0x00032002 /**< The compatibility profile. */
/** The system's default behaviour when the context stops being current. */
#define TOVU_ANY_RELEASE_BEHAVIOR   0
/** The pipeline is flushed when the context stops being current. */
#define TOVU_RELEASE_BEHAVIOR_FLUSH 0x00035001
/** Nothing is flushed when the context stops being current. */
#define TOVU_RELEASE_BEHAVIOR_NONE  0x00035002
/** @} */

/** @defgroup input_modes Input modes and cursor modes
 * The modes of tovuGetInputMode() and tovuSetInputMode(), and the values of @ref TOVU_CURSOR.
 * @{ */
/* Input modes and cursor modes */
/** The cursor mode: @ref TOVU_CURSOR_NORMAL (default), @ref TOVU_CURSOR_HIDDEN or @ref
 * TOVU_CURSOR_DISABLED. */
#define TOVU_CURSOR               0x00033001
/** Sticky keys (default false): a key pressed and released between two tovuGetKey() calls reads
 * @ref TOVU_PRESS once. */
#define TOVU_STICKY_KEYS          0x00033002
/** Sticky mouse buttons (default false), the same for tovuGetMouseButton(). */
#define TOVU_STICKY_MOUSE_BUTTONS 0x00033003
/** Lock-key modifiers (default false): while on, the key, character-with-modifiers and
 * mouse-button callbacks of the window also carry @ref TOVU_MOD_CAPS_LOCK and
 * @ref TOVU_MOD_NUM_LOCK. While off those bits are never set. */
#define TOVU_LOCK_KEY_MODS        0x00033005
/** Raw mouse motion (default false): while the cursor is disabled (@ref TOVU_CURSOR_DISABLED)
 * and the window has the focus, the virtual cursor position moves by the pointing device's own
 * motion, before the desktop's acceleration and scaling. See tovuRawMouseMotionSupported();
 * setting it where that answers false reports @ref TOVU_FEATURE_UNAVAILABLE and leaves it
 * false. */
#define TOVU_RAW_MOUSE_MOTION     0x00033004
#define TOVU_CURSOR_NORMAL        0x00034001 /**< The cursor is shown and moves freely. */
/** The cursor is invisible over the window's client area and still moves freely. */
#define TOVU_CURSOR_HIDDEN        0x00034002
/** The cursor is hidden and held in the window; the reported position is virtual and unbounded, for
 * camera controls. */
#define TOVU_CURSOR_DISABLED      0x00034003
/** @} */

/** @defgroup cursor_shapes Standard cursor shapes
 * Shapes for tovuCreateStandardCursor(), taken from the system's own cursors.
 * @{ */
/* Standard cursor shapes */
#define TOVU_ARROW_CURSOR     0x00036001 /**< The ordinary arrow. */
#define TOVU_IBEAM_CURSOR     0x00036002 /**< The text-input I-beam. */
#define TOVU_CROSSHAIR_CURSOR 0x00036003 /**< A crosshair. */
#define TOVU_HAND_CURSOR      0x00036004 /**< A pointing hand. */
#define TOVU_HRESIZE_CURSOR   0x00036005 /**< A horizontal resize arrow. */
#define TOVU_VRESIZE_CURSOR   0x00036006 /**< A vertical resize arrow. */
/** A diagonal resize arrow from the top-left to the bottom-right corner. */
#define TOVU_RESIZE_NWSE_CURSOR 0x00036007
/** A diagonal resize arrow from the top-right to the bottom-left corner. */
#define TOVU_RESIZE_NESW_CURSOR 0x00036008
#define TOVU_RESIZE_ALL_CURSOR  0x00036009 /**< A move or resize-in-all-directions arrow. */
#define TOVU_NOT_ALLOWED_CURSOR 0x0003600A /**< The action is not allowed. */
/** @} */

/** @defgroup monitor_events Monitor events
 * The event argument of the monitor callback (tovuSetMonitorCallback()).
 * @{ */
/* Monitor events */
#define TOVU_CONNECTED    0x00040001 /**< The monitor was connected. */
#define TOVU_DISCONNECTED 0x00040002 /**< The monitor was disconnected. */
/** @} */

/** @ingroup framebuffer_hints
 * "No preference": accepted by the framebuffer bit-count hints, @ref TOVU_SAMPLES and
 * @ref TOVU_REFRESH_RATE, where the channel is then left out of the comparison. */
#define TOVU_DONT_CARE -1

/** @defgroup types Objects and records
 * @{ */
/* Objects owned by the library; applications hold pointers only. */
/** A window with its OpenGL or OpenGL ES context. Made by tovuCreateWindow(), owned by the
 * library, valid until tovuDestroyWindow() or tovuTerminate(). Opaque. */
typedef struct TovuWindow TovuWindow;
/** A monitor. Owned by the library; valid while the monitor stays connected and the library
 * initialised (see tovuGetMonitors()). Opaque. */
typedef struct TovuMonitor TovuMonitor;
/** A cursor image. Made by tovuCreateCursor() or tovuCreateStandardCursor(), owned by the
 * library, valid until tovuDestroyCursor() or tovuTerminate(). Opaque. */
typedef struct TovuCursor TovuCursor;

/** A client API function as tovuGetProcAddress() answers it: cast it to the function's real
 * type (with its calling convention, `APIENTRY` on Windows) before calling it. */
typedef void (*TovuGLProc)(void);

/** A video mode of a monitor. */
typedef struct TovuVidMode {
    int width;       /**< Width in screen coordinates. */
    int height;      /**< Height in screen coordinates. */
    int redBits;     /**< Bits of the red channel. */
    int greenBits;   /**< Bits of the green channel. */
    int blueBits;    /**< Bits of the blue channel. */
    /** Refresh rate in Hz, truncated (59.94 reads 59); 0 when the system does not report one. */
    int refreshRate;
} TovuVidMode;

/** A gamma ramp: three arrays of `size` 16-bit values, for red, green and blue, from the
 * darkest input level to the brightest. */
typedef struct TovuGammaRamp {
    unsigned short* red;   /**< The red channel's values. */
    unsigned short* green; /**< The green channel's values. */
    unsigned short* blue;  /**< The blue channel's values. */
    unsigned int size;     /**< Entries in each array. */
} TovuGammaRamp;

/** An image for tovuCreateCursor(): 8-bit RGBA pixels, four bytes per pixel in the order red,
 * green, blue, alpha, not premultiplied, packed in rows from the top row down, each row from
 * left to right. */
typedef struct TovuImage {
    int width;             /**< Width in pixels. */
    int height;            /**< Height in pixels. */
    unsigned char* pixels; /**< width × height × 4 bytes. */
} TovuImage;
/** @} */

/** @defgroup callback_types Callback types
 * The signatures of the application's callbacks. Each setter stores one function per window
 * (or one for the library) and answers the one it replaces; `NULL` removes it. Unless said
 * otherwise, callbacks run inside tovuPollEvents() or tovuWaitEvents() on the calling thread,
 * and may call any library function, including destroying the window they were called for.
 * @{ */
/** Error callback (tovuSetErrorCallback()). Called with an @ref errors code and a UTF-8
 * description; the description is valid only until the callback returns. It runs on the
 * thread where the error happened, inside the failing call, before that call returns. */
typedef void (*TovuErrorFun)(int code, const char* description);
/** Window-position callback: the window was moved; `x` and `y` are its new position in screen
 * coordinates, the upper-left corner of the client area, on X11 and Windows and whether or not
 * a window manager put a frame around the window (the same point tovuGetWindowPos() answers).
 * Never called on Wayland, which tells no client where its windows are. */
typedef void (*TovuWindowPosFun)(TovuWindow* window, int x, int y);
/** Window-size callback: the client area's new size in screen coordinates. On X11 it follows
 * the framebuffer-size callback of the same change. */
typedef void (*TovuWindowSizeFun)(TovuWindow* window, int width, int height);
/** Window-close callback: the user asked to close the window (the close button, Alt+F4, the
 * window manager's WM_DELETE_WINDOW). The window's close flag is already set when it runs;
 * clear it with tovuSetWindowShouldClose() to refuse. The window is not destroyed. */
typedef void (*TovuWindowCloseFun)(TovuWindow* window);
/** Window-refresh callback: part of the client area must be drawn again (X11 Expose, Windows
 * WM_PAINT). */
typedef void (*TovuWindowRefreshFun)(TovuWindow* window);
/** Window-focus callback: `focused` is @ref TOVU_TRUE when the window gained the input focus,
 * @ref TOVU_FALSE when it lost it. After a loss the library reports a release (key callback
 * with scancode 0 and no modifiers, mouse-button callback with no modifiers) for every key and
 * button the window still saw as pressed. */
typedef void (*TovuWindowFocusFun)(TovuWindow* window, int focused);
/** Window-iconify callback: `iconified` is @ref TOVU_TRUE when the window was iconified,
 * @ref TOVU_FALSE when it was restored (on X11: from the ICCCM WM_STATE the window manager
 * sets; on Wayland: when the compositor has handled tovuIconifyWindow(), and when it draws the
 * window again or the window is shown after being hidden while iconified). */
typedef void (*TovuWindowIconifyFun)(TovuWindow* window, int iconified);
/** Framebuffer-size callback: the framebuffer's new size in pixels, for `glViewport`. */
typedef void (*TovuFramebufferSizeFun)(TovuWindow* window, int width, int height);
/** Mouse-button callback: `button` is a @ref buttons index, `action` @ref TOVU_PRESS or
 * @ref TOVU_RELEASE, `mods` the @ref mods held. */
typedef void (*TovuMouseButtonFun)(TovuWindow* window, int button, int action, int mods);
/** Cursor-position callback: the cursor moved over the client area. `x` and `y` are relative
 * to the client area's upper-left corner, in screen coordinates (whole numbers on both
 * platforms). With @ref TOVU_CURSOR_DISABLED they are the virtual position, which changes by
 * the motion's deltas and has no bounds. On X11 it also follows the pointer while something
 * is dragged over the window, except with @ref TOVU_CURSOR_DISABLED (a drag gives positions,
 * not deltas). The motion caused by the library's own warp of the pointer is not reported. */
typedef void (*TovuCursorPosFun)(TovuWindow* window, double x, double y);
/** Cursor-enter callback: `entered` is @ref TOVU_TRUE when the cursor entered the client area,
 * @ref TOVU_FALSE when it left. */
typedef void (*TovuCursorEnterFun)(TovuWindow* window, int entered);
/** Scroll callback: one step of a wheel or scroll device. `yoffset` is positive away from the
 * user (wheel up), `xoffset` positive to the left. A notch of a wheel is 1.0; on Windows
 * finer devices give fractions. */
typedef void (*TovuScrollFun)(TovuWindow* window, double xoffset, double yoffset);
/** Key callback: `key` is a @ref keys token (or @ref TOVU_KEY_UNKNOWN), `scancode` the
 * system's code of the physical key (the X key code on X11; on Windows the scan code, with
 * 0x100 added for extended keys; stable on one machine, not across systems), `action`
 * @ref TOVU_PRESS, @ref TOVU_RELEASE or @ref TOVU_REPEAT, `mods` the @ref mods held. A press
 * of a key already down arrives as @ref TOVU_REPEAT; a release of a key already up is not
 * reported. On Windows, Print Screen arrives as a press and a release together when it is
 * released, and Windows reports only the last release of two held Shift keys, so both are
 * released then. */
typedef void (*TovuKeyFun)(TovuWindow* window, int key, int scancode, int action, int mods);
/** Character callback: a Unicode code point of text the user typed, after the keyboard layout
 * and any input method or dead key. Not called for characters typed as shortcuts (with Control
 * or Alt held on X11; system characters, typed with Alt, on Windows; AltGr characters are text
 * on both), nor for control characters (below 32, and 127 to 159). */
typedef void (*TovuCharFun)(TovuWindow* window, unsigned int codepoint);
/** Character-with-modifiers callback: like @ref TovuCharFun, and also called with Control or
 * Alt held; `mods` gives the @ref mods. It runs before the plain character callback of the
 * same character. Control characters are left out here too. */
typedef void (*TovuCharModsFun)(TovuWindow* window, unsigned int codepoint, int mods);
/** Drop callback: files were dropped on the window. `paths` holds `count` UTF-8 paths, owned
 * by the library and valid only until the callback returns (copy what you keep). On X11 and
 * Wayland a `file://` URI of this machine (no host, `localhost` or the machine's own name)
 * arrives as its path with `%XX` escapes decoded, another machine's file is left out, and a drop
 * that names nothing calls nothing; other lines of the dropped text arrive as they are. */
typedef void (*TovuDropFun)(TovuWindow* window, int count, const char** paths);
/** Monitor callback: `monitor` was connected (@ref TOVU_CONNECTED) or disconnected
 * (@ref TOVU_DISCONNECTED). When it runs, tovuGetMonitors() already answers the new list; a
 * disconnected monitor's pointer is valid until the callback returns, and full-screen windows
 * on it no longer name it (tovuGetWindowMonitor() answers `NULL`). */
typedef void (*TovuMonitorFun)(TovuMonitor* monitor, int event);
/** @} */

/** @defgroup init Library
 * Initialisation, termination, version and errors. See @ref getting_started.
 * @{ */
/* Library */
/** Initialises the library: connects to the window system, finds the monitors, sets up the
 * context API, joysticks and the timer, and sets the window hints to their defaults.
 *
 * Calling it while the library is initialised does nothing and answers @ref TOVU_TRUE. After a
 * failure everything it set up is released again, and it may be called again.
 *
 * On Linux it first chooses the backend: the one the @ref TOVU_PLATFORM init hint names
 * (tovuInitHint()); else the one the environment variable `TOVU_PLATFORM` names (`x11` or
 * `wayland`); else X11 when `DISPLAY` is set; else Wayland when
 * `WAYLAND_DISPLAY` is set and the compositor it names answers; else X11, whose failure is then
 * reported. Either backend sets the character-type locale from the environment when the
 * program still has the "C" locale (for text input). X11 switches Xlib to its thread-safe mode
 * and opens the display named by `DISPLAY`. Wayland loads libwayland-client, -egl, -cursor,
 * libxkbcommon and libEGL (the library does not link them), connects to the compositor and
 * initialises EGL on it. See @ref wayland_guide.
 *
 * @return @ref TOVU_TRUE on success, @ref TOVU_FALSE on failure.
 * @par Errors
 * - @ref TOVU_PLATFORM_UNAVAILABLE — the @ref TOVU_PLATFORM init hint names a backend that
 *   tovuPlatformSupported() does not support ("The requested platform is not available");
 *   nothing is started.
 * - @ref TOVU_PLATFORM_ERROR — the `TOVU_PLATFORM` environment variable names neither backend; the wake-up pipe, the
 *   thread-local context slot or the joystick watch (inotify) cannot be created; no monitor is
 *   found ("No monitors found"); X11: the X display cannot be opened, the RandR version query
 *   fails; Wayland: a library cannot be loaded or lacks a function ("Wayland: Failed to load
 *   ..."), the compositor cannot be reached or does not answer, offers no `wl_compositor` or
 *   no `xdg_wm_base`, the xkbcommon context cannot be created; Windows: winmm cannot be
 *   loaded, the window class cannot be registered, `opengl32.dll` cannot be loaded.
 * - @ref TOVU_API_UNAVAILABLE — X11: GLX is missing or older than 1.3; Wayland: no EGL display
 *   can be had for the compositor, or EGL cannot be initialised on it.
 * - Reported without failing: "RandR gamma ramp support seems broken" (gamma then goes through
 *   XF86VidMode or does nothing), and a `/dev/input` that cannot be watched or read (no
 *   joysticks, or none plugged in later).
 * @par Thread
 * The main thread; it becomes the thread that owns the windows.
 */
TOVUAPI int tovuInit(void);
/** Destroys every window and cursor, gives back the video modes the library changed, puts
 * back the gamma ramps in force before the library first changed them, and closes the
 * connection to the window system.
 *
 * Every pointer the library handed out becomes invalid. The error callback stays set. The
 * library can be initialised again afterwards. Does nothing, and reports nothing, when the
 * library is not initialised. Must not be called from a callback.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuTerminate(void);
/** Answers the version of the library itself (which may differ from the header's
 * @ref TOVU_VERSION_MAJOR and friends the program was compiled with).
 * @param major Where to write the major version, or `NULL`.
 * @param minor Where to write the minor version, or `NULL`.
 * @param rev Where to write the revision, or `NULL`.
 * @par Thread
 * Any thread, also before tovuInit().
 */
TOVUAPI void tovuGetVersion(int* major, int* minor, int* rev);
/** Answers a text that names the version and how the library was built, such as
 * `"3.1.1 X11 GLX glXGetProcAddress clock_gettime /dev/js shared"`,
 * `"3.1.1 Win32 WGL MinGW-w64 DLL"` (tovu-32.dll) or `"3.1.1 Win32 WGL MinGW-w64-x86_64 DLL"`
 * (tovu-64.dll). Meant for logs and bug reports, not for parsing.
 * @return A static string, valid for the whole run of the program.
 * @par Thread
 * Any thread, also before tovuInit().
 */
TOVUAPI const char* tovuGetVersionString(void);
/** Sets the function every error is reported to, and answers the one it replaces.
 *
 * The callback is kept outside the library's state, so it may be set before tovuInit() (to
 * hear why initialisation fails) and survives tovuTerminate(). Without a callback errors are
 * dropped silently.
 * @param callback The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL`.
 * @par Thread
 * The main thread. The callback runs on whichever thread hits an error.
 */
TOVUAPI TovuErrorFun tovuSetErrorCallback(TovuErrorFun callback);
/** @} */

/** @defgroup monitors Monitors, video modes and gamma
 * See @ref monitors_guide.
 * @{ */
/* Monitors, video modes and gamma */
/** Answers the connected monitors, the primary one first.
 *
 * On X11 they are the connected RandR outputs that drive a CRTC (without usable RandR: one
 * monitor named "Display" covering the X screen). The list is read at initialisation and
 * again during event processing when the system reports a change: on X11 once after a batch
 * of RandR output or CRTC notifications, on Windows when display devices change. A monitor
 * still present then keeps its pointer (on X11: the same output on the same CRTC).
 * @param count Where to write the number of monitors, or `NULL`.
 * @return An array of `*count` monitors, owned by the library, or `NULL` when not
 * initialised. The array is valid until the list changes (see tovuSetMonitorCallback()) or
 * the library terminates; each monitor pointer is valid while that monitor stays connected.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuMonitor** tovuGetMonitors(int* count);
/** Answers the primary monitor: the first of tovuGetMonitors() (on X11 the RandR primary
 * output, or the first connected one when none is primary).
 * @return The monitor, or `NULL` when there is none or the library is not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuMonitor* tovuGetPrimaryMonitor(void);
/** Answers the position of the monitor's upper-left corner on the virtual desktop, in screen
 * coordinates (on X11 the position of its CRTC in the X screen; 0, 0 without RandR).
 * @param monitor The monitor.
 * @param xpos Where to write the x position, or `NULL`.
 * @param ypos Where to write the y position, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos);
/** Answers the monitor's physical size in millimetres, as the system reports it when the
 * monitor was found (on X11 swapped for a CRTC turned by a quarter). Many systems, virtual
 * servers among them, report 0.
 * @param monitor The monitor.
 * @param widthMM Where to write the width, or `NULL`.
 * @param heightMM Where to write the height, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetMonitorPhysicalSize(TovuMonitor* monitor, int* widthMM, int* heightMM);
/** Answers the monitor's name in UTF-8 (on X11 the RandR output name, such as `"DP-1"`; on
 * Windows the display's description). Names need not be unique.
 * @param monitor The monitor.
 * @return The name, owned by the library and valid while the monitor stays connected, or
 * `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI const char* tovuGetMonitorName(TovuMonitor* monitor);
/** Sets the function called when a monitor is connected or disconnected, and answers the one
 * it replaces. It is called during event processing, when the list is read again (see
 * tovuGetMonitors()), once for each monitor that went and then each that came. On X11 a
 * full-screen window whose monitor went leaves full screen after the callbacks.
 * tovuTerminate() removes the callback.
 * @param callback The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuMonitorFun tovuSetMonitorCallback(TovuMonitorFun callback);
/** Answers the video modes the monitor offers, sorted by rising colour depth (the sum of the
 * channel bits), then rising area (width × height), then rising refresh rate.
 *
 * The list is asked of the system once per monitor and kept. On X11 interlaced modes and
 * duplicates are left out; a mode has the X screen's depth; without RandR the one mode is the
 * X screen's size.
 * @param monitor The monitor.
 * @param count Where to write the number of modes, or `NULL`.
 * @return An array of `*count` modes, owned by the library and valid while the monitor stays
 * connected, or `NULL` on an error (a later call tries again).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_PLATFORM_ERROR when the system cannot be asked for
 * the monitor's configuration.
 * @par Thread
 * The main thread.
 */
TOVUAPI const TovuVidMode* tovuGetVideoModes(TovuMonitor* monitor, int* count);
/** Answers the monitor's current video mode, asked of the system at each call. On X11 a CRTC
 * that is switched off answers width, height and refresh rate 0.
 * @param monitor The monitor.
 * @return The mode, in a record owned by the library that the next call for the same monitor
 * overwrites; valid while the monitor stays connected. `NULL` when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI const TovuVidMode* tovuGetVideoMode(TovuMonitor* monitor);
/** Sets a gamma ramp of 256 entries computed from an exponent: entry `i` is
 * `(i / 255)^(1 / gamma) × 65535`, rounded; 1.0 gives the identity ramp. Then as
 * tovuSetGammaRamp(), with its errors: on a monitor whose ramp does not have 256 entries it
 * fails with @ref TOVU_PLATFORM_ERROR.
 * @param monitor The monitor.
 * @param gamma The exponent, greater than 0 and finite.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid gamma value") for a value
 * that is not positive and finite (not-a-number included); those of tovuSetGammaRamp().
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetGamma(TovuMonitor* monitor, float gamma);
/** Answers the monitor's current gamma ramp, asked of the system at each call (on X11 the
 * CRTC's ramp through RandR, else the X screen's through XF86VidMode).
 * @param monitor The monitor.
 * @return The ramp, in a record owned by the library whose arrays the next call for the same
 * monitor frees; valid while the monitor stays connected. Where the system offers no ramp,
 * the record has size 0 and `NULL` arrays. `NULL` only when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; Windows: @ref TOVU_PLATFORM_ERROR when the ramp cannot be read;
 * web: @ref TOVU_FEATURE_UNAVAILABLE (a page has no access to the display's gamma).
 * @par Thread
 * The main thread.
 */
TOVUAPI const TovuGammaRamp* tovuGetGammaRamp(TovuMonitor* monitor);
/** Sets the monitor's gamma ramp. The arrays are copied; the caller keeps them.
 *
 * Before the first change on a monitor the library keeps the ramp then in force, and
 * tovuTerminate() puts it back. The new ramp is sent at once. Where the system offers no
 * ramp (on X11 neither RandR gamma nor XF86VidMode) nothing happens.
 * @param monitor The monitor.
 * @param ramp The ramp: three arrays of `size` entries, `size` at least 1 and equal to the
 * size of the monitor's own ramp (tovuGetGammaRamp()), 256 on Windows.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE when `ramp` is `NULL`, its size is 0 or
 * an array is `NULL`; @ref TOVU_PLATFORM_ERROR when the size differs from the monitor's
 * ("X11: Gamma ramp size ... does not match", "Win32: Gamma ramp size must be 256") or the
 * system refuses the ramp; web: @ref TOVU_FEATURE_UNAVAILABLE.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetGammaRamp(TovuMonitor* monitor, const TovuGammaRamp* ramp);
/** @} */

/** @defgroup content_scale Content scale
 * How large an application should draw its interface: the ratio between the DPI of a window or
 * monitor and the platform's default DPI (96 on X11 and Windows, one buffer pixel per logical
 * unit on Wayland). An interface designed at scale 1 is multiplied by it: at 2.0 a 10-pixel
 * margin becomes 20 pixels. Part of the additions to the 3.1.1 API; present when
 * @ref TOVU_HAS_CONTENT_SCALE is defined.
 *
 * Where the scale comes from:
 * - **X11**: the desktop's `Xft.dpi` resource in the root window's `RESOURCE_MANAGER`
 *   property (what `xrdb` sets), divided by 96; 1.0 when the resource is missing or is not a
 *   positive number. X has one such setting for the whole desktop, so every monitor and every
 *   window have the same scale. A change of the property while the library runs reaches each
 *   window's content-scale callback once, when the value changed.
 * - **Wayland**: the scale the library renders the window's buffer at: the compositor's
 *   preferred fractional scale (`wp_fractional_scale_v1`) where it offers one, otherwise the
 *   largest integer scale of the outputs the window is on. A monitor's scale is its output's
 *   integer scale (`wl_output.scale`). The callback runs when the window moves to outputs of
 *   another scale or the compositor changes its preferred scale.
 * - **Windows**: the DPI of the monitor the window is on, divided by 96. The library makes the
 *   process per-monitor DPI aware (with the newest call the system offers), follows
 *   `WM_DPICHANGED`, and reads a monitor's DPI with `GetDpiForMonitor` where the system has it
 *   (the display's `LOGPIXELSX` otherwise). A window moved to a monitor of another DPI keeps
 *   its client area's size in pixels (its frame follows the new DPI) unless it has
 *   @ref TOVU_SCALE_TO_MONITOR.
 *
 * Window sizes stay in screen coordinates: pixels on X11 and Windows, logical units on Wayland
 * (where the framebuffer is larger than the window by the scale, see tovuGetFramebufferSize()).
 * @{ */
/** Defined when the library has the content-scale functions of @ref content_scale. */
#define TOVU_HAS_CONTENT_SCALE 1
/** Window hint only (default false): where the window system sizes windows in pixels (X11,
 * Windows), the size given to tovuCreateWindow() is multiplied by the content scale the window
 * gets, and the window is resized by the ratio of the scales whenever its scale changes
 * (on Windows to the rectangle the system suggests with `WM_DPICHANGED`). On Wayland, where
 * window sizes are already in logical units, it changes nothing. Not applied to full-screen
 * windows, whose size is a video mode. tovuGetWindowAttrib() does not accept it. */
#define TOVU_SCALE_TO_MONITOR 0x00020008
/** Content-scale callback (tovuSetWindowContentScaleCallback()): the window's content scale
 * changed; `xscale` and `yscale` are the new values, the ones tovuGetWindowContentScale()
 * answers from then on. */
typedef void (*TovuWindowContentScaleFun)(TovuWindow* window, float xscale, float yscale);
/** Answers the window's content scale: the ratio between its current DPI and the platform's
 * default, which the application multiplies its interface sizes by (see @ref content_scale for
 * where each platform takes it from). Both values are above 0 for a live window; they are equal
 * on every supported platform.
 * @param window The window.
 * @param xscale Where to write the horizontal scale, or `NULL`.
 * @param yscale Where to write the vertical scale, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED (the outputs are then 0).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetWindowContentScale(TovuWindow* window, float* xscale, float* yscale);
/** Answers the monitor's content scale: the ratio between its DPI and the platform's default
 * (on X11 the desktop's one setting, the same for every monitor; on Wayland the output's integer
 * scale; on Windows the monitor's DPI divided by 96).
 * @param monitor The monitor.
 * @param xscale Where to write the horizontal scale, or `NULL`.
 * @param yscale Where to write the vertical scale, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED (the outputs are then 0).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetMonitorContentScale(TovuMonitor* monitor, float* xscale, float* yscale);
/** Sets the window's content-scale callback (@ref TovuWindowContentScaleFun), called during
 * event processing when the window's content scale changes: on X11 when the desktop's `Xft.dpi`
 * changes to another value, once per window; on Wayland when the window's buffer scale changes;
 * on Windows with `WM_DPICHANGED`. It is not called for the scale a window starts with, and not
 * for a change that leaves the value as it was.
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 * @par Lifetime
 * The callback belongs to the window and goes with it; tovuDestroyWindow() removes it.
 */
TOVUAPI TovuWindowContentScaleFun tovuSetWindowContentScaleCallback(TovuWindow* window,
                                                                    TovuWindowContentScaleFun cb);
/** @} */

/** @defgroup windows Windows
 * Windows with their contexts, their properties and the event loop. See @ref getting_started
 * and @ref contexts.
 * @{ */
/* Windows */
/** Sets every hint to its default (listed with each token in @ref window_hints,
 * @ref framebuffer_hints and @ref context_hints). tovuInit() does this too.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuDefaultWindowHints(void);
/** Sets one hint for the windows created after it. Hints stay until they are set again,
 * tovuDefaultWindowHints() is called, or the library terminates. Values are not checked
 * here: an unusable combination fails in tovuCreateWindow().
 * @param hint A token of @ref window_hints (not @ref TOVU_ICONIFIED),
 * @ref framebuffer_hints or @ref context_hints (not @ref TOVU_CONTEXT_REVISION), or
 * @ref TOVU_MAXIMIZED.
 * @param value The value.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid window hint") for any other
 * token.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuWindowHint(int hint, int value);
/** Creates a window with an OpenGL or OpenGL ES context as the current hints describe.
 *
 * The library checks the context request, creates the window and its context, makes the
 * context current for a moment to read back what it really is (version, profile, flags: see
 * tovuGetWindowAttrib()) and to clear and swap the first frame, then makes the previously
 * current context current again. The new context is therefore *not* current when this
 * returns: call tovuMakeContextCurrent().
 *
 * With a monitor the window is full screen on it: the library switches the monitor to the
 * video mode closest to `width` × `height` with the hints' channel bits and
 * @ref TOVU_REFRESH_RATE (colour depth first, then size, then rate), and puts the cursor at
 * the centre of the window. Without one the window is placed by the system and shown when
 * @ref TOVU_VISIBLE is set.
 *
 * With @ref TOVU_CLIENT_API set to @ref TOVU_NO_API the window gets no context, the other
 * context and framebuffer hints are ignored, and nothing is drawn into it (see @ref vulkan).
 * @param width The client area's width in screen coordinates, greater than 0 and at most
 * 32767.
 * @param height The client area's height in screen coordinates, greater than 0 and at most
 * 32767; `width` × `height` at most 2^29 (a four-byte pixel buffer below 2 GiB).
 * @param title The title in UTF-8; not `NULL` (may be empty). A title longer than the system
 * carries is cut at a character boundary (see tovuSetWindowTitle()).
 * @param monitor The monitor for a full-screen window, or `NULL`.
 * @param share A window whose context shares its objects (textures, buffers, ...) with the
 * new one, or `NULL`.
 * @return The window, owned by the library and valid until tovuDestroyWindow() or
 * tovuTerminate(), or `NULL` on an error.
 * @par Errors
 * - @ref TOVU_NOT_INITIALIZED.
 * - @ref TOVU_INVALID_VALUE — a size not above 0 or beyond the limits above ("Invalid window
 *   size"); a `NULL` title
 *   ("Invalid window title"); a version that does not exist ("Invalid OpenGL version 3.4",
 *   "Invalid OpenGL ES version 2.1"); a profile below OpenGL 3.2; forward compatibility below
 *   OpenGL 3.0.
 * - @ref TOVU_INVALID_ENUM — an unknown client API, OpenGL profile, robustness mode or release
 *   behaviour.
 * - @ref TOVU_API_UNAVAILABLE — OpenGL ES requested where the context API cannot create it (GLX
 *   or WGL without the ES profile extension); no framebuffer configuration at all.
 * - @ref TOVU_VERSION_UNAVAILABLE — a forward-compatible or profile context requested without the
 *   extension that creates it; the system refused the context ("GLX: Failed to create context:"
 *   with the X error's text; "WGL: Failed to create OpenGL context"); the context created has a
 *   lower version than requested.
 * - @ref TOVU_PLATFORM_ERROR — no configuration meets the framebuffer's hard constraints ("GLX:
 *   Failed to find a suitable GLXFBConfig", "WGL: Failed to find a suitable pixel format"); the
 *   window cannot be created; the context's version string cannot be read; a full-screen
 *   window's video mode cannot be set (on Windows creation then fails; on X11 it is reported
 *   and the window is still created, in the mode the monitor had).
 * - @ref TOVU_OUT_OF_MEMORY — Xlib cannot allocate the window's hints.
 * - @ref TOVU_NO_WINDOW_CONTEXT — `share` is a window without a context ("The window to share
 *   with has no context").
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindow* tovuCreateWindow(int width, int height, const char* title,
                                     TovuMonitor* monitor, TovuWindow* share);
/** Destroys the window and its context. Its callbacks are removed first, so none runs during
 * the destruction. If its context is current on the calling thread it is released. A
 * full-screen window gives its monitor's video mode back. On X11, when the window owns the
 * clipboard, its text is first handed to the clipboard manager if there is one (a bounded
 * wait of at most 2 seconds).
 * @param window The window, or `NULL` (then nothing happens). The pointer is invalid
 * afterwards.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread; also from a callback, including one of this window.
 */
TOVUAPI void tovuDestroyWindow(TovuWindow* window);
/** Answers the window's close flag: set when the user asks to close the window (see
 * @ref TovuWindowCloseFun) or by tovuSetWindowShouldClose().
 * @param window The window.
 * @return The flag; 0 when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuWindowShouldClose(TovuWindow* window);
/** Sets or clears the window's close flag. Only the flag changes; the window stays.
 * @param window The window.
 * @param value @ref TOVU_TRUE or @ref TOVU_FALSE (the flag is kept in one byte).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowShouldClose(TovuWindow* window, int value);
/** Sets the window's title (on X11 also its icon name). A longer title is cut, at a UTF-8
 * character boundary, to what the system carries: on X11 a quarter of the largest request the
 * server takes (4 MiB with BIG-REQUESTS), on Wayland 4,083 bytes (one protocol message less its
 * header), on Windows 32 KiB.
 * @param window The window.
 * @param title The title in UTF-8, copied by the system; not `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid window title") for `NULL`;
 * Windows: @ref TOVU_PLATFORM_ERROR when the title is not valid UTF-8.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowTitle(TovuWindow* window, const char* title);
/** Answers the window's position in screen coordinates: the upper-left corner of its client
 * area, on X11 and Windows and with or without a window manager's frame around it. It is the
 * point tovuSetWindowPos() places and the position callback reports. On Wayland, which tells no
 * client where its windows are, it is always (0, 0).
 * @param window The window.
 * @param xpos Where to write the x position, or `NULL`.
 * @param ypos Where to write the y position, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetWindowPos(TovuWindow* window, int* xpos, int* ypos);
/** Moves the window (see tovuGetWindowPos() for the point that is placed). The window
 * manager may place it elsewhere; the position callback reports where it went. On Wayland it
 * does nothing: only the compositor places windows.
 * @param window The window; not a full-screen one.
 * @param xpos The new x position in screen coordinates.
 * @param ypos The new y position in screen coordinates.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Full screen windows cannot be moved");
 * web: @ref TOVU_FEATURE_UNAVAILABLE (a canvas is always at 0,0).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowPos(TovuWindow* window, int xpos, int ypos);
/** Answers the size of the window's client area in screen coordinates, asked of the system.
 * @param window The window.
 * @param width Where to write the width, or `NULL`.
 * @param height Where to write the height, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetWindowSize(TovuWindow* window, int* width, int* height);
/** Resizes the window's client area. For a full-screen window it picks the closest video mode
 * for the new size instead, and switches the monitor to it. A window that is not resizable
 * gets new fixed size hints. The system or window manager may refuse or change the size; the
 * size callbacks report what happened.
 * @param window The window.
 * @param width The new width in screen coordinates, greater than 0.
 * @param height The new height in screen coordinates, greater than 0.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid window size") for a size not
 * above 0 or beyond the limits of tovuCreateWindow(); @ref TOVU_PLATFORM_ERROR when a
 * full-screen window's video mode cannot be set.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowSize(TovuWindow* window, int width, int height);
/** Answers the size of the window's framebuffer in pixels, the size to give `glViewport`.
 * On X11 and Windows it equals the client area's size. On Wayland it is the client area's
 * size (in the compositor's logical units) times the window's scale, so on a scaled output it
 * is larger; the framebuffer-size callback reports each change.
 * @param window The window.
 * @param width Where to write the width, or `NULL`.
 * @param height Where to write the height, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetFramebufferSize(TovuWindow* window, int* width, int* height);
/** Answers the size of each edge of the frame the system or window manager draws around the
 * client area, title bar included, in screen coordinates.
 *
 * On X11 it reads the window manager's EWMH `_NET_FRAME_EXTENTS`; for a window not shown yet
 * it first asks the window manager for them (`_NET_REQUEST_FRAME_EXTENTS`) and waits at most
 * half a second. Without such a window manager every edge is 0. On Wayland it is what the
 * library draws itself where the compositor draws no decorations (title bar and borders); 0 on
 * every edge where the compositor draws them, and for undecorated and full-screen windows.
 * @param window The window.
 * @param left Where to write the left edge, or `NULL`.
 * @param top Where to write the top edge, or `NULL`.
 * @param right Where to write the right edge, or `NULL`.
 * @param bottom Where to write the bottom edge, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; X11: @ref TOVU_PLATFORM_ERROR when the window manager does not
 * answer the request in time (the edges then stay 0).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetWindowFrameSize(TovuWindow* window, int* left, int* top, int* right,
                                    int* bottom);
/** Iconifies (minimises) the window. The iconify callback reports when it happened.
 *
 * On Wayland the window is iconified only by this call (the compositor never says that the
 * user minimised it), and tovuSwapBuffers() presents nothing while it is iconified: the
 * compositor asks for no frames then, and a swap that waited for one would never return.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; X11: @ref TOVU_PLATFORM_ERROR for a full-screen window when no
 * EWMH window manager runs ("Iconification of full screen windows requires a WM that supports
 * EWMH"); web: @ref TOVU_FEATURE_UNAVAILABLE (a page cannot hide itself; iconified there means
 * the page is hidden).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuIconifyWindow(TovuWindow* window);
/** Restores an iconified window (on X11 by mapping it again). The iconify callback reports when
 * it happened. On Wayland it does nothing for an iconified window: only the compositor brings a
 * minimised window back (the iconify callback then reports it), or hiding and showing the
 * window does.
 *
 * A maximised window (@ref maximize) is given back its earlier size and position, on every
 * backend; the maximize callback reports when it happened. On Windows an iconified window that
 * was maximised comes back maximised.
 * @param window The window.
 * @par Errors
 * As tovuIconifyWindow().
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuRestoreWindow(TovuWindow* window);
/** Shows a hidden window, raised above the others. Does nothing for a full-screen window.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuShowWindow(TovuWindow* window);
/** Hides the window. Does nothing for a full-screen window.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuHideWindow(TovuWindow* window);
/** Answers the monitor a full-screen window is on.
 * @param window The window.
 * @return The monitor, or `NULL` for a window that is not full screen, whose monitor was
 * disconnected, or when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuMonitor* tovuGetWindowMonitor(TovuWindow* window);

/** Defined when tovuSetWindowMonitor() is declared: full screen switched at run time. */
#define TOVU_HAS_WINDOW_MONITOR 1
/** Makes the window full screen on a monitor, moves it to another monitor, or makes it a
 * windowed window again, without destroying it. The window keeps its context (with everything
 * made in it), its callbacks, its user pointer and its input state; the size, framebuffer-size
 * and position callbacks report the change as they report any other.
 *
 * With a monitor the window becomes what tovuCreateWindow() makes full screen there: it covers
 * the monitor, above the other windows and without decorations, and the monitor is switched to
 * the video mode closest to `width` × `height` at `refreshRate`, chosen among those
 * tovuGetVideoModes() lists with the colour depth the window asked for when it first became
 * full screen (else that of the hints in force); the screen saver is held off while it lasts.
 * Naming the monitor it is already on only chooses a new video mode.
 * Without a monitor (`NULL`) the window becomes a windowed one whose client area is at `xpos`,
 * `ypos` and `width` × `height`, with the decorations it was created with; the monitor it left
 * gets its video mode back, and the screen saver comes back when no full-screen window is left,
 * as when a full-screen window is destroyed (gamma ramps set with tovuSetGammaRamp() stay as
 * they are until tovuTerminate()). Moving from one monitor straight to another gives the first
 * its mode back before the second is switched.
 *
 * - **X11**: through the window manager's full-screen state (EWMH `_NET_WM_STATE_FULLSCREEN`,
 *   with `_NET_WM_FULLSCREEN_MONITORS` where offered); without an EWMH window manager the window
 *   is made override-redirect and placed over the monitor itself (and given back to window
 *   management when it leaves full screen). The video mode is switched through RandR.
 * - **Wayland**: `xdg_toplevel.set_fullscreen` on the monitor's output and `unset_fullscreen`;
 *   no video mode is switched (the compositor scales), the window takes the size the compositor
 *   gives it, and `xpos` and `ypos` are ignored: clients cannot place their windows.
 * - **Windows**: the window's style changes between a popup and its windowed style, and the
 *   display mode is switched with `ChangeDisplaySettingsExW` (temporarily, never stored).
 *
 * @param window The window.
 * @param monitor The monitor to go full screen on, one that tovuGetMonitors() answers now; or
 * `NULL` for a windowed window.
 * @param xpos The windowed client area's x position in screen coordinates; ignored with a
 * monitor.
 * @param ypos The windowed client area's y position in screen coordinates; ignored with a
 * monitor.
 * @param width The desired video mode's width with a monitor, else the client area's width; in
 * screen coordinates, greater than 0 and within the limits of tovuCreateWindow().
 * @param height The same for the height.
 * @param refreshRate The desired video mode's refresh rate in Hz, or @ref TOVU_DONT_CARE for the
 * highest the monitor offers at that size; ignored without a monitor.
 * @par Errors
 * - @ref TOVU_NOT_INITIALIZED.
 * - @ref TOVU_INVALID_VALUE — a size not above 0 or beyond the limits of tovuCreateWindow()
 *   ("Invalid window size"); a refresh rate that is neither positive nor @ref TOVU_DONT_CARE
 *   ("Invalid refresh rate -2"). Nothing changes then.
 * - @ref TOVU_PLATFORM_ERROR — the monitor's video mode cannot be set (the window is still full
 *   screen, over the mode the monitor has).
 * @par Thread
 * The main thread.
 * @par Lifetime
 * The window, its context and its `TovuWindow*` stay the same; tovuGetWindowMonitor() answers
 * `monitor` from the call on, including in the callbacks the change runs (and `NULL` once that
 * monitor is disconnected). A callback run meanwhile may destroy the window; the call then
 * returns without touching it.
 */
TOVUAPI void tovuSetWindowMonitor(TovuWindow* window, TovuMonitor* monitor, int xpos, int ypos,
                                  int width, int height, int refreshRate);
/** Answers a property of the window or of its context.
 *
 * @ref TOVU_FOCUSED, @ref TOVU_ICONIFIED and @ref TOVU_VISIBLE are asked of the system at each
 * call, and so is @ref TOVU_HOVERED; @ref TOVU_MAXIMIZED is the state the window manager or
 * compositor last reported (false for a full-screen window). @ref TOVU_RESIZABLE,
 * @ref TOVU_DECORATED, @ref TOVU_FLOATING, @ref TOVU_AUTO_ICONIFY and @ref TOVU_FOCUS_ON_SHOW are
 * the values the window was created with or last given by tovuSetWindowAttrib();
 * @ref TOVU_TRANSPARENT_FRAMEBUFFER is whether the window got a transparent framebuffer. The
 * context attributes were read from the context itself when the window was created: the
 * version, profile and flags obtained, which may exceed the request.
 * @param window The window.
 * @param attrib A token of @ref window_hints or of @ref context_hints, or @ref TOVU_MAXIMIZED.
 * @return The value; 0 on an error.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid window attribute") for any other
 * token, the framebuffer hints included.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetWindowAttrib(TovuWindow* window, int attrib);
/** Stores a pointer of the application's own with the window; the library never reads it.
 * @param window The window.
 * @param pointer The pointer (initially `NULL`).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowUserPointer(TovuWindow* window, void* pointer);
/** Answers the pointer stored with tovuSetWindowUserPointer().
 * @param window The window.
 * @return The pointer; `NULL` when none was stored or not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void* tovuGetWindowUserPointer(TovuWindow* window);
/** Sets the window's position callback (@ref TovuWindowPosFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindowPosFun tovuSetWindowPosCallback(TovuWindow* window, TovuWindowPosFun cb);
/** Sets the window's size callback (@ref TovuWindowSizeFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindowSizeFun tovuSetWindowSizeCallback(TovuWindow* window, TovuWindowSizeFun cb);
/** Sets the window's close callback (@ref TovuWindowCloseFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindowCloseFun tovuSetWindowCloseCallback(TovuWindow* window, TovuWindowCloseFun cb);
/** Sets the window's refresh callback (@ref TovuWindowRefreshFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindowRefreshFun tovuSetWindowRefreshCallback(TovuWindow* window,
                                                          TovuWindowRefreshFun cb);
/** Sets the window's focus callback (@ref TovuWindowFocusFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindowFocusFun tovuSetWindowFocusCallback(TovuWindow* window, TovuWindowFocusFun cb);
/** Sets the window's iconify callback (@ref TovuWindowIconifyFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuWindowIconifyFun tovuSetWindowIconifyCallback(TovuWindow* window,
                                                          TovuWindowIconifyFun cb);
/** Sets the window's framebuffer-size callback (@ref TovuFramebufferSizeFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuFramebufferSizeFun tovuSetFramebufferSizeCallback(TovuWindow* window,
                                                              TovuFramebufferSizeFun cb);
/** Processes the events already waiting and returns; the callbacks run inside it. Events
 * that the callbacks themselves cause wait for the next call, so it always returns. With a
 * disabled cursor the cursor is put back at the centre of the focused window afterwards.
 * Call it regularly (every frame) also when no callback is set: on X11 the library answers
 * other clients here (clipboard requests, window-manager pings, drops).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread; not from a callback.
 */
TOVUAPI void tovuPollEvents(void);
/** Sleeps until at least one event arrives, or tovuPostEmptyEvent() is called, then processes
 * the events as tovuPollEvents() does. Returns at once when no window exists, since no event
 * could then end the wait.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_FEATURE_UNAVAILABLE in the web build, where a page's
 * script cannot block: it then only polls (run frames from `emscripten_set_main_loop`).
 * @par Thread
 * The main thread; not from a callback.
 */
TOVUAPI void tovuWaitEvents(void);
/** Wakes a tovuWaitEvents() that is sleeping, or the next one, without any callback. Several
 * posts before a wake-up may wake it only once. Does nothing when no window exists.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * Any thread: this is the one function meant for other threads. See @ref threads.
 */
TOVUAPI void tovuPostEmptyEvent(void);
/** @} */

/** @defgroup input Input
 * Keyboard, text, mouse, cursor and drops. See @ref input_guide.
 * @{ */
/* Input */
/** Answers an input mode of the window.
 * @param window The window.
 * @param mode @ref TOVU_CURSOR, @ref TOVU_STICKY_KEYS, @ref TOVU_STICKY_MOUSE_BUTTONS,
 * @ref TOVU_LOCK_KEY_MODS, @ref TOVU_RAW_MOUSE_MOTION or @ref TOVU_TEXT_INPUT.
 * @return The cursor mode token, or @ref TOVU_TRUE / @ref TOVU_FALSE for the other modes; 0
 * on an error.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid input mode").
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetInputMode(TovuWindow* window, int mode);
/** Sets an input mode of the window.
 *
 * Cursor modes: entering @ref TOVU_CURSOR_DISABLED keeps the cursor position, hides the
 * cursor, holds it in the window (on X11 a pointer grab) and moves it to the centre;
 * tovuGetCursorPos() and the cursor-position callback then give a virtual position that starts
 * at the kept one. Leaving the disabled mode puts the cursor back at the kept position. For a
 * window without the focus the new mode is applied when it gains the focus.
 *
 * Sticky modes: turning one off forgets the presses not read yet.
 *
 * Lock-key modifiers: the next event carries the lock keys' state as it is then.
 * @param window The window.
 * @param mode @ref TOVU_CURSOR, @ref TOVU_STICKY_KEYS, @ref TOVU_STICKY_MOUSE_BUTTONS,
 * @ref TOVU_LOCK_KEY_MODS or @ref TOVU_RAW_MOUSE_MOTION.
 * @param value For @ref TOVU_CURSOR one of @ref TOVU_CURSOR_NORMAL, @ref TOVU_CURSOR_HIDDEN
 * and @ref TOVU_CURSOR_DISABLED; for the other modes any non-zero value turns it on.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid input mode", "Invalid cursor
 * mode"); @ref TOVU_FEATURE_UNAVAILABLE ("Raw mouse motion is not supported") for
 * @ref TOVU_RAW_MOUSE_MOTION where tovuRawMouseMotionSupported() is false.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetInputMode(TovuWindow* window, int mode, int value);
/** @defgroup modern_input Key names, lock keys, raw motion, event times and more cursor shapes
 * Additions for input that the 3.1.1 API lacks; @ref TOVU_HAS_MODERN_INPUT tells that the
 * header has them. The functions (key names, raw motion, event
 * timestamps) are in ELF version node `TOVU_MODERN_INPUT`; the lock-key modifiers (@ref TOVU_LOCK_KEY_MODS) and the cursor shapes
 * from @ref TOVU_RESIZE_NWSE_CURSOR on are tokens of their groups.
 * @{ */
/** Defined (to 1) where the header declares the functions of this group. */
#define TOVU_HAS_MODERN_INPUT 1
/** Answers the name a key has in the keyboard layout in use: the character it types without
 * modifiers, for showing key bindings ("press Z to jump" names the key that a French keyboard
 * has there: W).
 *
 * For a printable key token (@ref TOVU_KEY_APOSTROPHE to @ref TOVU_KEY_GRAVE, the two non-US
 * keys and the keypad's digits and operators) the scancode is ignored; for
 * @ref TOVU_KEY_UNKNOWN the key is the one with that scancode, as the key callback reported
 * it. Letters are named in lower case; a dead key by the accent it adds (the grave key of a
 * French layout is "^"), without starting a composition. On X11 the keyboard's current Xkb
 * group is followed (`setxkbmap` and group switches while running are seen); on Wayland the
 * keymap and layout the compositor gave last; on Windows the thread's keyboard layout.
 * @param key A @ref keys token or @ref TOVU_KEY_UNKNOWN.
 * @param scancode The platform scancode, used only with @ref TOVU_KEY_UNKNOWN.
 * @return The name as UTF-8, or `NULL` for keys that type nothing (Space, Enter, function keys,
 * modifiers) or nothing in this layout. The text is the library's, valid until the next call
 * or tovuTerminate().
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid key N") for a token outside the
 * range; @ref TOVU_INVALID_VALUE ("Invalid scancode N", or the backend's "X11: Invalid
 * scancode N" for one the platform has no key for).
 * @par Thread
 * The main thread.
 */
TOVUAPI const char* tovuGetKeyName(int key, int scancode);
/** Answers the platform scancode of a key token: what the key callback reports for that key
 * (an X or Xkb key code on X11 and Wayland, the scan code with the extended-key flag in bit 8
 * on Windows).
 * @param key A @ref keys token, @ref TOVU_KEY_SPACE to @ref TOVU_KEY_LAST.
 * @return The scancode, or -1 when the keyboard has no such key, or on an error.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid key N").
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetKeyScancode(int key);
/** Answers whether the platform can report raw (unaccelerated) mouse motion, for the input
 * mode @ref TOVU_RAW_MOUSE_MOTION. On X11 it comes from the XInput 2 raw motion events, on
 * Wayland from the relative pointer protocol's unaccelerated deltas, on Windows from raw input
 * (registered only while a window needs it).
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE (also on an error).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuRawMouseMotionSupported(void);
/** Answers when the window system stamped the input event whose callback is running, on the
 * clock of tovuGetTime(): compared with tovuGetTime() it gives the delay until dispatch.
 *
 * It has a value inside the key, character, mouse-button, cursor-position, cursor-enter, scroll
 * and drop callbacks. Stamps come from the X server (milliseconds), the compositor
 * (milliseconds; microseconds for relative motion) or the message queue (Windows: the tick
 * count, milliseconds, with its coarse resolution of 10 to 16 ms). When the stamps' clock is
 * one of this machine's (X servers and compositors stamp with `CLOCK_MONOTONIC` or, as weston's
 * X11 backend does, `CLOCK_REALTIME`) the time is exact to the millisecond; otherwise it is
 * placed by an offset measured from the events themselves (the least delay seen, measured again
 * every 10 seconds). An X server reached over the network has an unrelated clock: its events
 * have their dispatch time. Crossings and drops on Wayland and the repeats the library makes
 * have their dispatch time too. The stamps' 32-bit wrap is followed. A time is never later than
 * the dispatch and never earlier than the stamp before it; tovuSetTime() starts the mapping
 * anew.
 * @return The event's time in seconds, or 0 outside such a callback and on an error.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI double tovuGetEventTime(void);
/** @} */

/** Answers the last state the window saw for a key, as its key events left it. With
 * @ref TOVU_STICKY_KEYS a key pressed and released since the last call reads
 * @ref TOVU_PRESS once.
 * @param window The window.
 * @param key A @ref keys token, 0 to @ref TOVU_KEY_LAST (not @ref TOVU_KEY_UNKNOWN).
 * @return @ref TOVU_PRESS or @ref TOVU_RELEASE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid key") outside that range.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetKey(TovuWindow* window, int key);
/** Answers the last state the window saw for a mouse button, with
 * @ref TOVU_STICKY_MOUSE_BUTTONS as tovuGetKey() with sticky keys.
 * @param window The window.
 * @param button A @ref buttons index, 0 to @ref TOVU_MOUSE_BUTTON_LAST.
 * @return @ref TOVU_PRESS or @ref TOVU_RELEASE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid mouse button") outside that
 * range.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetMouseButton(TovuWindow* window, int button);
/** Answers the cursor position relative to the upper-left corner of the window's client area,
 * in screen coordinates, asked of the system (whole numbers; negative or beyond the size when
 * the cursor is outside). With @ref TOVU_CURSOR_DISABLED it answers the virtual position.
 * @param window The window.
 * @param xpos Where to write the x position, or `NULL`.
 * @param ypos Where to write the y position, or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuGetCursorPos(TovuWindow* window, double* xpos, double* ypos);
/** Moves the cursor to a position relative to the client area's upper-left corner (truncated
 * to whole screen coordinates), only while the window has the input focus; otherwise nothing
 * happens. With @ref TOVU_CURSOR_DISABLED it sets the virtual position and the real cursor
 * stays where it is. The library's own move is not reported as cursor motion.
 * @param window The window.
 * @param xpos The new x position.
 * @param ypos The new y position.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetCursorPos(TovuWindow* window, double xpos, double ypos);
/** Creates a cursor from an image. The pixels are copied; the caller keeps the image.
 * @param image The image (see @ref TovuImage).
 * @param xhot The hot spot's x position in pixels from the image's left edge, inside the
 * image.
 * @param yhot The hot spot's y position in pixels from the image's top edge, inside the image.
 * @return The cursor, owned by the library and valid until tovuDestroyCursor() or
 * tovuTerminate(); `NULL` on an error, and on Windows also, without an error report, when the
 * system refuses the image.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE for a `NULL` image or pixel pointer
 * ("Invalid image"), a width or height not above 0 ("Invalid image dimensions"), or a hot
 * spot outside the image ("Invalid cursor hotspot"); X11: @ref TOVU_PLATFORM_ERROR when the
 * image is refused ("X11: Failed to create cursor image" for more than 32767 pixels a side,
 * "X11: Failed to create cursor: " with the X error's text when the server refuses it).
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuCursor* tovuCreateCursor(const TovuImage* image, int xhot, int yhot);
/** Creates a cursor with one of the system's standard shapes.
 *
 * On X11 and Wayland the shape comes from the cursor theme (`XCURSOR_THEME`, or the X
 * resource `Xcursor.theme`, else the default theme) by its freedesktop name and then older
 * names; on X11 the core cursor font is the fallback for the shapes it has (all but the two
 * diagonal resize arrows and @ref TOVU_NOT_ALLOWED_CURSOR). On Windows every shape is a
 * system cursor.
 * @param shape A token of @ref cursor_shapes.
 * @return The cursor, owned by the library and valid until tovuDestroyCursor() or
 * tovuTerminate(), or `NULL` on an error.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid standard cursor");
 * @ref TOVU_CURSOR_UNAVAILABLE when neither the theme nor a fallback has the shape;
 * @ref TOVU_PLATFORM_ERROR when the system cannot make it.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuCursor* tovuCreateStandardCursor(int shape);
/** Destroys a cursor. Windows that use it go back to the default cursor first.
 * @param cursor The cursor, or `NULL` (then nothing happens). The pointer is invalid
 * afterwards.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuDestroyCursor(TovuCursor* cursor);
/** Sets the cursor shown while the cursor is over the window's client area. In the hidden
 * and disabled cursor modes it is only kept, and shown when the mode becomes normal again.
 * @param window The window.
 * @param cursor The cursor, or `NULL` for the default arrow.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetCursor(TovuWindow* window, TovuCursor* cursor);
/** Sets the window's key callback (@ref TovuKeyFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuKeyFun tovuSetKeyCallback(TovuWindow* window, TovuKeyFun cb);
/** Sets the window's character callback (@ref TovuCharFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuCharFun tovuSetCharCallback(TovuWindow* window, TovuCharFun cb);
/** Sets the window's character-with-modifiers callback (@ref TovuCharModsFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuCharModsFun tovuSetCharModsCallback(TovuWindow* window, TovuCharModsFun cb);
/** Sets the window's mouse-button callback (@ref TovuMouseButtonFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuMouseButtonFun tovuSetMouseButtonCallback(TovuWindow* window, TovuMouseButtonFun cb);
/** Sets the window's cursor-position callback (@ref TovuCursorPosFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuCursorPosFun tovuSetCursorPosCallback(TovuWindow* window, TovuCursorPosFun cb);
/** Sets the window's cursor-enter callback (@ref TovuCursorEnterFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuCursorEnterFun tovuSetCursorEnterCallback(TovuWindow* window, TovuCursorEnterFun cb);
/** Sets the window's scroll callback (@ref TovuScrollFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuScrollFun tovuSetScrollCallback(TovuWindow* window, TovuScrollFun cb);
/** Sets the window's drop callback (@ref TovuDropFun). On X11 the window accepts XDND drops
 * from the start, whether a callback is set or not (see @ref clipboard_guide).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuDropFun tovuSetDropCallback(TovuWindow* window, TovuDropFun cb);
/** @} */

/** @defgroup joysticks_api Joysticks
 * Joysticks polled by slot. See @ref joysticks.
 * @{ */
/* Joysticks, clipboard and time */
/** Answers whether a joystick is connected in the slot. On Linux each joystick query first
 * takes in newly plugged devices and notices unplugged ones.
 * @param joy A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick") for another value.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuJoystickPresent(int joy);
/** Answers the positions of the joystick's axes, each from -1.0 to 1.0.
 * @param joy A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @param count Where to write the number of axes, or `NULL`; 0 on an error or when no
 * joystick is in the slot.
 * @return An array of `*count` values owned by the library, or `NULL` when no joystick is in
 * the slot or on an error. Valid until the next joystick query of any slot (which may find
 * the device gone and free it) or termination; copy what you keep.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI const float* tovuGetJoystickAxes(int joy, int* count);
/** Answers the states of the joystick's buttons, each @ref TOVU_PRESS or @ref TOVU_RELEASE. On
 * Windows a four-way hat adds four buttons after the others: up, right, down, left.
 * @param joy A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @param count Where to write the number of buttons, or `NULL`; 0 on an error or when no
 * joystick is in the slot.
 * @return An array of `*count` states owned by the library, or `NULL` when no joystick is in
 * the slot or on an error. Valid as the array of tovuGetJoystickAxes().
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI const unsigned char* tovuGetJoystickButtons(int joy, int* count);
/** Answers the joystick's name in UTF-8, as its driver gives it (on Linux `"Unknown"` when it
 * gives none).
 * @param joy A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @return The name owned by the library, or `NULL` when no joystick is in the slot or on an
 * error. Valid until the next joystick query of any slot or termination.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI const char* tovuGetJoystickName(int joy);
/** @} */

/** @defgroup clipboard Clipboard
 * The system clipboard as UTF-8 text. See @ref clipboard_guide.
 * @{ */
/** Puts text on the system clipboard. The string is copied.
 *
 * On X11 the window becomes the owner of the `CLIPBOARD` selection and the library answers
 * other clients' requests for the text while events are processed: keep calling
 * tovuPollEvents() or tovuWaitEvents(). When the window is destroyed the text is handed to a
 * clipboard manager if one runs. On Windows the text is copied to the system.
 * @param window The window that owns the text on X11 (any of the application's windows).
 * @param string The text in UTF-8; not `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid clipboard string") for
 * `NULL`; @ref TOVU_PLATFORM_ERROR when the window cannot take the selection (X11) or the
 * clipboard cannot be opened or filled (Windows).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetClipboardString(TovuWindow* window, const char* string);
/** Answers the text on the system clipboard.
 *
 * On X11, when another client owns the clipboard the library asks it for UTF-8 text (then
 * other text formats) and waits for the answer, at most 1.5 seconds for a first answer and
 * for each piece of a large transfer, and 5 seconds and 64 MiB for a large transfer as a
 * whole (a text beyond either is not available); other events stay queued meanwhile. When one of the
 * application's windows owns it, the library's own copy is answered.
 * @param window The window that receives the transfer on X11 (any of the application's
 * windows).
 * @return The text in UTF-8, owned by the library, or `NULL` on an error. Valid until the next
 * call of tovuGetClipboardString() or tovuSetClipboardString(), or termination; on X11 the
 * library's own copy also goes when another client takes the clipboard over during event
 * processing.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_FORMAT_UNAVAILABLE when the clipboard is empty, holds
 * no text, or the owner does not answer in time; Windows: @ref TOVU_PLATFORM_ERROR when the
 * clipboard cannot be opened or its text converted.
 * @par Thread
 * The main thread.
 */
TOVUAPI const char* tovuGetClipboardString(TovuWindow* window);
/** @} */

/** @defgroup time Time
 * @{ */
/** Answers the time in seconds since initialisation or since the last tovuSetTime(), from
 * a monotonic clock where there is one (Linux `CLOCK_MONOTONIC`, nanoseconds; Windows the
 * performance counter) and otherwise the wall clock (`gettimeofday`) or winmm's millisecond
 * clock.
 * @return The time; 0.0 when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * Any thread (but not while another thread calls tovuSetTime()).
 */
TOVUAPI double tovuGetTime(void);
/** Sets the current time: tovuGetTime() continues from this value.
 * @param time The new time in seconds, from 0 to 18446744073 (the largest number of whole
 * seconds whose nanoseconds fit 64 bits).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid time") outside that range or
 * for not-a-number.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetTime(double time);
/** @} */

/** @defgroup context Contexts
 * The current context, buffer swaps, extensions and entry points. Each thread has its own
 * current context. See @ref contexts and @ref threads.
 * @{ */
/* Contexts */
/** Makes the window's context current on the calling thread, or releases the calling thread's
 * current context. A context must not be current on two threads at once; the library does
 * not check this.
 * @param window The window, or `NULL` to release.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_NO_WINDOW_CONTEXT for a window without a context
 * (nothing changes).
 * @par Thread
 * Any thread.
 */
TOVUAPI void tovuMakeContextCurrent(TovuWindow* window);
/** Answers the window whose context is current on the calling thread.
 * @return The window, or `NULL` when none is (or not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * Any thread.
 */
TOVUAPI TovuWindow* tovuGetCurrentContext(void);
/** Shows the window's back buffer (swaps front and back buffers). The context need not be
 * current on the calling thread.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_NO_WINDOW_CONTEXT for a window without a context.
 * @par Thread
 * Any thread, typically the one rendering to the window.
 */
TOVUAPI void tovuSwapBuffers(TovuWindow* window);
/** Sets how many screen refreshes tovuSwapBuffers() waits for on the calling thread's current
 * context: 0 swaps at once, 1 synchronises with every refresh. On GLX it uses
 * `GLX_EXT_swap_control`, else `GLX_MESA_swap_control`, else `GLX_SGI_swap_control` (which
 * cannot set 0); on WGL `WGL_EXT_swap_control`. Without any of them nothing happens.
 * @param interval The number of refreshes.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_NO_CURRENT_CONTEXT.
 * @par Thread
 * Any thread with a current context.
 */
TOVUAPI void tovuSwapInterval(int interval);
/** Answers whether the calling thread's current context supports an extension: first the
 * client API's own list (through `glGetStringi` for versions 3.0 and later), then the context
 * API's list (GLX or WGL extensions).
 * @param extension The extension's name, such as `"GL_ARB_debug_output"`.
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_NO_CURRENT_CONTEXT; @ref TOVU_INVALID_VALUE for a
 * `NULL` or empty name; @ref TOVU_PLATFORM_ERROR when the context's extension list cannot be
 * read.
 * @par Thread
 * Any thread with a current context.
 */
TOVUAPI int tovuExtensionSupported(const char* extension);
/** Answers the address of a client API function for the calling thread's current context
 * (`glXGetProcAddressARB` on GLX; `wglGetProcAddress`, then `opengl32.dll`'s exports, on
 * WGL). On GLX the answer is not `NULL` for names the driver does not know: check the
 * context's version or tovuExtensionSupported() before calling a function.
 * @param procname The function's name, such as `"glGenBuffers"`.
 * @return The address, or `NULL`. It may differ between contexts on Windows.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_NO_CURRENT_CONTEXT; @ref TOVU_INVALID_VALUE ("Null
 * function name").
 * @par Thread
 * Any thread with a current context.
 */
TOVUAPI TovuGLProc tovuGetProcAddress(const char* procname);
/** @} */

/** @defgroup vulkan Vulkan
 * Windows for a Vulkan renderer: a window created with the @ref TOVU_CLIENT_API hint set to
 * @ref TOVU_NO_API has no context, and tovuCreateWindowSurface() makes a `VkSurfaceKHR` for it.
 *
 * The library is not linked with Vulkan and builds without its headers: the loader
 * (`libvulkan.so.1` on Linux, `vulkan-1.dll` on Windows) is loaded when one of these functions
 * first needs it, never by tovuInit(), and released by tovuTerminate(). The functions whose
 * arguments have Vulkan types (tovuGetInstanceProcAddress(),
 * tovuGetPhysicalDevicePresentationSupport(), tovuCreateWindowSurface()) are declared by an
 * inclusion of tovu.h that follows `<vulkan/vulkan.h>` (or `<vulkan/vulkan_core.h>`): include
 * the Vulkan header first, or include tovu.h again after it. The others need no Vulkan
 * header.
 *
 * What each backend uses:
 * | Backend | Instance extensions | Surface | Presentation support |
 * |---|---|---|---|
 * | X11 | `VK_KHR_surface`, `VK_KHR_xcb_surface` where the loader offers it and `libX11-xcb.so.1` loads, else `VK_KHR_xlib_surface` | `vkCreateXcbSurfaceKHR` on the display's XCB connection, or `vkCreateXlibSurfaceKHR` | `vkGetPhysicalDeviceXcbPresentationSupportKHR` or `...XlibPresentationSupportKHR` with the screen's default visual (the visual of every window without a context) |
 * | Wayland | `VK_KHR_surface`, `VK_KHR_wayland_surface` | `vkCreateWaylandSurfaceKHR` on the window's `wl_surface` | `vkGetPhysicalDeviceWaylandPresentationSupportKHR` |
 * | Windows | `VK_KHR_surface`, `VK_KHR_win32_surface` | `vkCreateWin32SurfaceKHR` | `vkGetPhysicalDeviceWin32PresentationSupportKHR` |
 *
 * A window without a context is created, resized, iconified and made full screen as any
 * other; its framebuffer size (tovuGetFramebufferSize()) is the extent its swapchain must
 * have, and a framebuffer size callback is the sign to recreate the swapchain. The library
 * makes no GLX, EGL or WGL call for it and never draws into it. Of the context functions,
 * tovuMakeContextCurrent() and tovuSwapBuffers() report @ref TOVU_NO_WINDOW_CONTEXT for it
 * and change nothing; those working on the current context (tovuSwapInterval(),
 * tovuExtensionSupported(), tovuGetProcAddress()) cannot be reached through it, as it never
 * becomes current; tovuGetWindowAttrib() answers @ref TOVU_NO_API for @ref TOVU_CLIENT_API and
 * 0 for the version, robustness, profile and release attributes. The native context accessors
 * (tovuGetGLXContext(), tovuGetEGLContext(), tovuGetEGLSurface(), tovuGetWGLContext()) answer
 * `NULL` for it.
 * @{ */
/** Defined when the header declares the Vulkan functions and @ref TOVU_NO_API. */
#define TOVU_HAS_VULKAN 1
/** Value of the @ref TOVU_CLIENT_API hint: the window gets no context (for Vulkan). Also the
 * attribute's value for such a window. */
#define TOVU_NO_API 0
/** A context function was given a window without a context (created with @ref TOVU_NO_API)
 * ("The specified window has no context").
 * @ingroup errors */
#define TOVU_NO_WINDOW_CONTEXT 0x0001000C

/** A Vulkan function as tovuGetInstanceProcAddress() answers it: cast it to the function's
 * `PFN_vk...` type before calling it. */
typedef void (*TovuVKProc)(void);

/** Answers whether Vulkan can be used with the library's windows: a loader was found and it
 * offers the instance extensions the backend needs (see tovuGetRequiredInstanceExtensions()).
 * The first call of one of the Vulkan functions after tovuInit() loads the loader and asks
 * it for its instance extensions; the answer holds until tovuTerminate().
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuVulkanSupported(void);
/** Answers the instance extensions a `VkInstance` needs for the library's surfaces:
 * `VK_KHR_surface` and the backend's platform surface extension (see @ref vulkan). Pass them
 * in `VkInstanceCreateInfo::ppEnabledExtensionNames`, with any others the application needs.
 * @param count Where the number of names is written (0 on failure). Must not be `NULL`.
 * @return An array of `*count` UTF-8 names, owned by the library and valid until
 * tovuTerminate(), or `NULL`.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE for a `NULL` count; @ref
 * TOVU_API_UNAVAILABLE ("Vulkan: ...") when no loader was found or it lacks one of the
 * extensions.
 * @par Thread
 * The main thread.
 */
TOVUAPI const char** tovuGetRequiredInstanceExtensions(uint32_t* count);
/** @} */

/** @defgroup additions Additions to API 3.1.1
 * The API version stays 3.1.1 (tovuGetVersion(), the version macros and the version strings);
 * later releases add functions and tokens to it in groups, as a graphics driver adds extensions
 * to the version it reports.
 *
 * - Each group has a feature macro `TOVU_HAS_<GROUP>`, defined to 1 next to its declarations,
 *   so code can test for it with `#ifdef`.
 * - On Linux the functions of API 3.1.1 carry the symbol version node `TOVU_3.1.1`, each group's
 *   functions the node `TOVU_<GROUP>`. A program using a function of a group, run against a
 *   library without it, is refused when it is loaded, the loader naming the node (`version
 *   'TOVU_MAXIMIZE' not found`); Debian's packages list the nodes in their symbols file, so such
 *   a program depends on a package release that has it. Programs linked against a library
 *   without version nodes keep working.
 * - The package release (CMake package version, `.deb` version, pkg-config version, the DLL's
 *   file version, the name of the `.so` file) is the API version with a fourth number counting
 *   the releases that added to it: 3.1.1.1 is the first.
 *
 * The groups, each with its macro `TOVU_HAS_<GROUP>` and node `TOVU_<GROUP>`, all of release
 * 3.1.1.1:
 * - `PLATFORM_SELECTION`: tovuGetPlatform(), tovuPlatformSupported(), tovuInitHint() with
 *   @ref TOVU_PLATFORM; @ref TOVU_PLATFORM_UNAVAILABLE.
 * - `MAXIMIZE`: tovuMaximizeWindow(), tovuSetWindowMaximizeCallback(), the hint and attribute
 *   @ref TOVU_MAXIMIZED; tovuRestoreWindow() also restores a maximised window.
 * - `CONTENT_SCALE`: tovuGetWindowContentScale(), tovuGetMonitorContentScale(),
 *   tovuSetWindowContentScaleCallback(), the hint @ref TOVU_SCALE_TO_MONITOR.
 * - `WINDOW_MONITOR`: tovuSetWindowMonitor().
 * - `VULKAN`: tovuVulkanSupported(), tovuGetRequiredInstanceExtensions(),
 *   tovuGetInstanceProcAddress(), tovuGetPhysicalDevicePresentationSupport(),
 *   tovuCreateWindowSurface(), @ref TOVU_NO_API, @ref TOVU_NO_WINDOW_CONTEXT.
 * - `MODERN_INPUT`: tovuGetKeyName(), tovuGetKeyScancode(), tovuRawMouseMotionSupported(),
 *   tovuGetEventTime(), the input modes @ref TOVU_RAW_MOUSE_MOTION and @ref TOVU_LOCK_KEY_MODS,
 *   four more standard cursor shapes and @ref TOVU_CURSOR_UNAVAILABLE.
 *
 * Every function of an addition is checked like those of API 3.1.1 (@ref TOVU_NOT_INITIALIZED,
 * @ref TOVU_INVALID_ENUM, @ref TOVU_INVALID_VALUE) before the window system is asked; where a
 * window system lacks what it asks for it reports @ref TOVU_FEATURE_UNAVAILABLE.
 * @{ */
/** @} */

/** @defgroup platform_selection Which backend runs (addition PLATFORM_SELECTION)
 * The Linux library holds an X11 and a Wayland backend and chooses one in tovuInit(); the
 * Windows DLLs hold the Win32 backend alone. These functions tell which one runs, which ones
 * could, and choose one in code. See @ref additions.
 * @{ */
/** Defined when the header declares the functions and tokens of this group. */
#define TOVU_HAS_PLATFORM_SELECTION 1

/** Init hint (tovuInitHint()): the backend tovuInit() starts. One of @ref TOVU_ANY_PLATFORM
 * (the default), @ref TOVU_PLATFORM_X11, @ref TOVU_PLATFORM_WAYLAND, @ref TOVU_PLATFORM_WIN32,
 * @ref TOVU_PLATFORM_WEB. Wins over the `TOVU_PLATFORM` environment variable. */
#define TOVU_PLATFORM 0x00050001
/** Let the library choose: on Linux the `TOVU_PLATFORM` environment variable (`x11` or
 * `wayland`), else X11 where `DISPLAY` is set, else Wayland where a compositor answers on
 * `WAYLAND_DISPLAY`, else X11. */
#define TOVU_ANY_PLATFORM 0x00060000
/** The X11 backend (with GLX). */
#define TOVU_PLATFORM_X11 0x00060001
/** The native Wayland backend (with EGL). */
#define TOVU_PLATFORM_WAYLAND 0x00060002
/** The Win32 backend (with WGL). */
#define TOVU_PLATFORM_WIN32 0x00060003
/** The web backend (WebGL in a browser); not built into the Linux or Windows libraries. */
#define TOVU_PLATFORM_WEB 0x00060004

/** Answers the backend the library runs on.
 * @return @ref TOVU_PLATFORM_X11, @ref TOVU_PLATFORM_WAYLAND or @ref TOVU_PLATFORM_WIN32; 0 when
 * the library is not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetPlatform(void);
/** Answers whether tovuInit() could start a backend: it is built into this library and the
 * libraries it needs can be loaded (for Wayland libwayland-client, -egl, -cursor, libxkbcommon
 * and libEGL, loaded to check and let go again). Whether a server answers is not asked: a
 * supported backend whose server cannot be reached still fails in tovuInit() with
 * @ref TOVU_PLATFORM_ERROR.
 *
 * Callable before tovuInit().
 * @param platform @ref TOVU_PLATFORM_X11, @ref TOVU_PLATFORM_WAYLAND, @ref TOVU_PLATFORM_WIN32
 * or @ref TOVU_PLATFORM_WEB.
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE. The Linux library answers true for X11 and (when
 * its libraries load) Wayland, the Windows DLLs for Win32 alone.
 * @par Errors
 * @ref TOVU_INVALID_ENUM ("Invalid platform 0x...") for any other value,
 * @ref TOVU_ANY_PLATFORM included.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuPlatformSupported(int platform);
/** Sets an init hint for the following tovuInit() calls.
 *
 * Init hints are kept outside the library's state: they may be set before tovuInit(), keep their
 * value across tovuInit() and tovuTerminate(), and a change while the library is initialised
 * takes effect at the next tovuInit().
 *
 * With @ref TOVU_PLATFORM set to a platform, tovuInit() starts that backend whatever the
 * `TOVU_PLATFORM` environment variable says; when tovuPlatformSupported() answers false for it,
 * tovuInit() fails with @ref TOVU_PLATFORM_UNAVAILABLE ("The requested platform is not
 * available") before anything is started. A supported backend whose server cannot be reached
 * fails as without the hint (@ref TOVU_PLATFORM_ERROR with the backend's message).
 * @param hint @ref TOVU_PLATFORM.
 * @param value For @ref TOVU_PLATFORM, @ref TOVU_ANY_PLATFORM or one of the platforms.
 * @par Errors
 * @ref TOVU_INVALID_ENUM ("Invalid init hint 0x...", "Invalid platform 0x...") for any other
 * hint or value; the hint then keeps its value.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuInitHint(int hint, int value);
/** @} */

/** @defgroup maximize Maximising windows (addition MAXIMIZE)
 * A maximised window fills the work area of its monitor (the monitor without panels and docks)
 * and keeps its frame; tovuRestoreWindow() gives it back its earlier size and position. The
 * window manager or compositor decides: the library asks, and reports what it did through the
 * maximize callback and the attribute @ref TOVU_MAXIMIZED. See @ref additions.
 *
 * - X11: through the EWMH window manager's `_NET_WM_STATE_MAXIMIZED_VERT` and `_HORZ` states
 *   (both set is maximised). Without such a window manager nothing can maximise a window: the
 *   window is left as it is, the attribute stays false and @ref TOVU_FEATURE_UNAVAILABLE is
 *   reported.
 * - Wayland: the xdg-shell `set_maximized` and `unset_maximized` requests and the `maximized`
 *   state of the compositor's configure events.
 * - Windows: `ShowWindow` with `SW_MAXIMIZE` and `SW_RESTORE`; `WM_SIZE` with `SIZE_MAXIMIZED`.
 *
 * Full-screen windows are not maximised: for them these functions do nothing.
 * @{ */
/** Defined when the header declares the functions and tokens of this group. */
#define TOVU_HAS_MAXIMIZE 1

/** Hint and attribute (@ref window_hints): maximise the window when it is shown first (default
 * false; ignored for full-screen windows). Attribute: the window manager or compositor has the
 * window maximised (as last reported by it). */
#define TOVU_MAXIMIZED 0x00020009

/** Maximize callback: `maximized` is @ref TOVU_TRUE when the window manager or compositor
 * maximised the window, @ref TOVU_FALSE when it gave it back its earlier size; called for changes
 * the application asked for and for those the user made (the title bar's button, a double
 * click). On X11 it follows the window manager's `_NET_WM_STATE`, on Wayland the configure
 * states, on Windows `WM_SIZE`. */
typedef void (*TovuWindowMaximizeFun)(TovuWindow* window, int maximized);

/** Maximises the window: it fills the work area of its monitor. The maximize callback reports
 * when it happened; a hidden window is maximised when it is shown. Does nothing for a
 * full-screen window or one already maximised.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; X11: @ref TOVU_FEATURE_UNAVAILABLE when no EWMH window manager
 * that offers the maximised states runs (the window is left as it is).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuMaximizeWindow(TovuWindow* window);
/** Sets the window's maximize callback (@ref TovuWindowMaximizeFun).
 * @param window The window.
 * @param cb The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 * @par Lifetime
 * The callback stays set until replaced or the window is destroyed.
 */
TOVUAPI TovuWindowMaximizeFun tovuSetWindowMaximizeCallback(TovuWindow* window,
                                                            TovuWindowMaximizeFun cb);
/** @} */

/** @defgroup gamepad Gamepads
 * Joystick identities, hats, connection events, the standard gamepad layout, mappings in the
 * community's text format, and rumble. See @ref gamepads.
 * @{ */
/** Defined when the header declares the gamepad functions below. */
#define TOVU_HAS_GAMEPAD 1

/* Hat directions: bits, the diagonals their sums */
#define TOVU_HAT_CENTERED   0 /**< The hat is in its resting position. */
#define TOVU_HAT_UP         1 /**< Up. */
#define TOVU_HAT_RIGHT      2 /**< Right. */
#define TOVU_HAT_DOWN       4 /**< Down. */
#define TOVU_HAT_LEFT       8 /**< Left. */
#define TOVU_HAT_RIGHT_UP   (TOVU_HAT_RIGHT | TOVU_HAT_UP)   /**< Right and up. */
#define TOVU_HAT_RIGHT_DOWN (TOVU_HAT_RIGHT | TOVU_HAT_DOWN) /**< Right and down. */
#define TOVU_HAT_LEFT_UP    (TOVU_HAT_LEFT | TOVU_HAT_UP)    /**< Left and up. */
#define TOVU_HAT_LEFT_DOWN  (TOVU_HAT_LEFT | TOVU_HAT_DOWN)  /**< Left and down. */

/* The standard layout's buttons, indices into TovuGamepadState::buttons */
#define TOVU_GAMEPAD_BUTTON_A            0  /**< The bottom face button (Xbox A). */
#define TOVU_GAMEPAD_BUTTON_B            1  /**< The right face button (Xbox B). */
#define TOVU_GAMEPAD_BUTTON_X            2  /**< The left face button (Xbox X). */
#define TOVU_GAMEPAD_BUTTON_Y            3  /**< The top face button (Xbox Y). */
#define TOVU_GAMEPAD_BUTTON_LEFT_BUMPER  4  /**< The left shoulder button. */
#define TOVU_GAMEPAD_BUTTON_RIGHT_BUMPER 5  /**< The right shoulder button. */
#define TOVU_GAMEPAD_BUTTON_BACK         6  /**< Back (select, view, share). */
#define TOVU_GAMEPAD_BUTTON_START        7  /**< Start (menu, options). */
#define TOVU_GAMEPAD_BUTTON_GUIDE        8  /**< The guide (home, logo) button. */
#define TOVU_GAMEPAD_BUTTON_LEFT_THUMB   9  /**< Pressing the left stick. */
#define TOVU_GAMEPAD_BUTTON_RIGHT_THUMB  10 /**< Pressing the right stick. */
#define TOVU_GAMEPAD_BUTTON_DPAD_UP      11 /**< The directional pad's up. */
#define TOVU_GAMEPAD_BUTTON_DPAD_RIGHT   12 /**< The directional pad's right. */
#define TOVU_GAMEPAD_BUTTON_DPAD_DOWN    13 /**< The directional pad's down. */
#define TOVU_GAMEPAD_BUTTON_DPAD_LEFT    14 /**< The directional pad's left. */
#define TOVU_GAMEPAD_BUTTON_LAST         TOVU_GAMEPAD_BUTTON_DPAD_LEFT /**< The highest index. */
#define TOVU_GAMEPAD_BUTTON_CROSS        TOVU_GAMEPAD_BUTTON_A /**< PlayStation name of A. */
#define TOVU_GAMEPAD_BUTTON_CIRCLE       TOVU_GAMEPAD_BUTTON_B /**< PlayStation name of B. */
#define TOVU_GAMEPAD_BUTTON_SQUARE       TOVU_GAMEPAD_BUTTON_X /**< PlayStation name of X. */
#define TOVU_GAMEPAD_BUTTON_TRIANGLE     TOVU_GAMEPAD_BUTTON_Y /**< PlayStation name of Y. */

/* The standard layout's axes, indices into TovuGamepadState::axes */
#define TOVU_GAMEPAD_AXIS_LEFT_X        0 /**< The left stick, -1 left to 1 right. */
#define TOVU_GAMEPAD_AXIS_LEFT_Y        1 /**< The left stick, -1 up to 1 down. */
#define TOVU_GAMEPAD_AXIS_RIGHT_X       2 /**< The right stick, -1 left to 1 right. */
#define TOVU_GAMEPAD_AXIS_RIGHT_Y       3 /**< The right stick, -1 up to 1 down. */
#define TOVU_GAMEPAD_AXIS_LEFT_TRIGGER  4 /**< The left trigger, -1 released to 1 pressed. */
#define TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER 5 /**< The right trigger, -1 released to 1 pressed. */
#define TOVU_GAMEPAD_AXIS_LAST          TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER /**< The highest index. */

/** Joystick callback (tovuSetJoystickCallback()): the joystick in slot `jid` was connected
 * (@ref TOVU_CONNECTED) or disconnected (@ref TOVU_DISCONNECTED). When a connection is reported
 * the joystick functions already answer for the device; when a disconnection is, the slot may
 * already hold nothing (or, after a quick replug, the next device, reported connected after). */
typedef void (*TovuJoystickFun)(int jid, int event);

/** A gamepad's state in the standard layout (tovuGetGamepadState()). */
typedef struct TovuGamepadState {
    /** @ref TOVU_PRESS or @ref TOVU_RELEASE, by TOVU_GAMEPAD_BUTTON_* index. */
    unsigned char buttons[15];
    /** By TOVU_GAMEPAD_AXIS_* index: sticks from -1 to 1 (+Y down), triggers from -1
     * (released) to 1 (pressed). */
    float axes[6];
} TovuGamepadState;

/** Answers the joystick's identity: 32 lower-case hexadecimal digits built as the community
 * gamepad database builds them, so that its lines for the device apply unchanged.
 *
 * On Linux: the bus type, vendor, product and version from
 * `/sys/class/input/jsN/device/id/`, each as a little-endian 16-bit number followed by 16
 * zero bits; without those ids, the bus type 0 and the first twelve bytes of the name. On
 * Windows: an XInput controller reads `78696e707574` ("xinput"), then its subtype as two
 * digits, then zeros; any other device `03000000`, its vendor (`wMid`) as a little-endian
 * 16-bit number, `0000`, its product (`wPid`) likewise, then zeros.
 * @param jid A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @return The identity owned by the library, or `NULL` when no joystick is in the slot or on
 * an error. Valid as the name of tovuGetJoystickName().
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI const char* tovuGetJoystickGUID(int jid);
/** Answers the directions of the joystick's hats, each a sum of @ref TOVU_HAT_UP,
 * @ref TOVU_HAT_RIGHT, @ref TOVU_HAT_DOWN and @ref TOVU_HAT_LEFT (@ref TOVU_HAT_CENTERED
 * when at rest).
 *
 * On Linux the axes whose code in the driver's axis map (`JSIOCGAXMAP`) is `ABS_HAT0X` to
 * `ABS_HAT3Y` become hats, a pair each, and leave the axis array (set the environment
 * variable `TOVU_JOYSTICK_HAT_AXES` to 1 before tovuInit() to keep them there as well). On
 * Windows the point-of-view control of `joyGetPosEx` is one hat (and still adds its four
 * buttons), and an XInput controller's directional pad is one.
 * @param jid A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @param count Where to write the number of hats, or `NULL`; 0 on an error or when no
 * joystick is in the slot.
 * @return An array of `*count` directions owned by the library, or `NULL` when no joystick is
 * in the slot or on an error. Valid as the array of tovuGetJoystickAxes().
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI const unsigned char* tovuGetJoystickHats(int jid, int* count);
/** Sets the joystick callback, called from tovuPollEvents() and tovuWaitEvents() when a
 * joystick is connected or disconnected (a wait wakes for it). Joysticks present at
 * tovuInit() are not reported. On Linux connections come from the inotify watch of
 * `/dev/input` and disconnections from the device's read failing; on Windows the event
 * functions ask the drivers.
 * @param callback The new callback, or `NULL` to remove it.
 * @return The callback it replaces, or `NULL` (also on an error).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuJoystickFun tovuSetJoystickCallback(TovuJoystickFun callback);
/** Answers whether the joystick has the standard gamepad layout: a mapping line for its
 * identity was given to tovuUpdateGamepadMappings(), or, without one, its driver reports a
 * layout the library knows (on Linux the kernel's gamepad codes: `BTN_SOUTH` in
 * `JSIOCGBTNMAP` and `ABS_X`, `ABS_Y` in `JSIOCGAXMAP`; on Windows an XInput controller).
 * @param jid A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE (also when the slot is empty).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuJoystickIsGamepad(int jid);
/** Answers the gamepad's name: the name of its mapping line, or the joystick's own name when
 * its driver's layout is used.
 * @param jid A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @return The name in UTF-8, owned by the library, or `NULL` when the slot holds no gamepad or
 * on an error. Valid until the next joystick or mapping call, or termination.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick").
 * @par Thread
 * The main thread.
 */
TOVUAPI const char* tovuGetGamepadName(int jid);
/** Reads the gamepad's state in the standard layout through its mapping. A button from an
 * axis is pressed past the middle of the axis's (half) range; an axis from a button or hat is
 * -1 released and 1 pressed (0 and 1 for a half axis). A stick the mapping does not name reads
 * 0, a trigger -1, a button released; so does a source beyond the device's counts.
 * @param jid A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @param state Where to write the state; not `NULL`. Zeroed (triggers -1) when the slot holds
 * no gamepad or on an error.
 * @return @ref TOVU_TRUE when the state was read, else @ref TOVU_FALSE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick");
 * @ref TOVU_INVALID_VALUE ("Invalid gamepad state") for a `NULL` state.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetGamepadState(int jid, TovuGamepadState* state);
/** Adds mapping lines in the community gamepad database's text format, one a line:
 * `GUID,name,field:source,...`, where a field is `a`, `b`, `x`, `y`, `back`, `start`,
 * `guide`, `leftshoulder`, `rightshoulder`, `leftstick`, `rightstick`, `dpup`, `dpright`,
 * `dpdown`, `dpleft`, `leftx`, `lefty`, `rightx`, `righty`, `lefttrigger` or `righttrigger`
 * (an axis field may carry `+` or `-` for the half it fills), and a source is `bN` (button
 * N), `aN` (axis N, with `+` or `-` before it for its half and `~` after it to invert it) or
 * `hN.M` (hat N, direction bits M). Other fields are skipped, a `platform:NAME` field other
 * than this system's (`Linux`, `Windows`) makes the line be ignored, and so do blank lines
 * and lines starting with `#`.
 *
 * The text may be of any size; it is read in one pass, with nothing allocated but the kept
 * mappings. A line replaces an earlier mapping of the same GUID. At most 1024 mappings are
 * kept: a new GUID beyond that replaces the one added longest ago. A name longer than 127
 * bytes is cut at a character boundary. A malformed line is skipped, with an error naming its
 * line number; the lines around it still apply. The mappings last until tovuTerminate(). The
 * library ships no database: see @ref gamepads for where to get one.
 * @param text The lines in UTF-8; not `NULL`.
 * @return @ref TOVU_TRUE when every line was read, @ref TOVU_FALSE when one was malformed or
 * on an error.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid gamepad mappings") for
 * `NULL`; @ref TOVU_INVALID_VALUE ("Invalid gamepad mapping on line N: ...") once for each
 * malformed line; @ref TOVU_OUT_OF_MEMORY when the mapping table cannot be allocated.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuUpdateGamepadMappings(const char* text);
/** Sets the joystick's rumble motors; 0 and 0 stops them.
 *
 * On Linux through the device's event node, found through sysfs
 * (`/sys/class/input/jsN/device/eventM`), which needs force feedback with `FF_RUMBLE` and
 * write access: the effect is uploaded (`EVIOCSFF`) and played until changed or stopped, and
 * it stops when the device is disconnected or the library terminated. On Windows an XInput
 * controller's motors (`XInputSetState`); winmm devices have none.
 * @param jid A slot, @ref TOVU_JOYSTICK_1 to @ref TOVU_JOYSTICK_LAST.
 * @param low The low-frequency (strong, left) motor, 0 to 1.
 * @param high The high-frequency (weak, right) motor, 0 to 1.
 * @return @ref TOVU_TRUE when the motors were set, else @ref TOVU_FALSE (also for an empty
 * slot).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid joystick");
 * @ref TOVU_INVALID_VALUE ("Invalid rumble strength") outside 0 to 1 or for not-a-number;
 * @ref TOVU_FEATURE_UNAVAILABLE when the device has no rumble the library can reach;
 * @ref TOVU_PLATFORM_ERROR when the device refuses the effect.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuSetJoystickRumble(int jid, float low, float high);
/** @} */

/** @defgroup window_management Window management
 * Size limits, aspect ratio, icon, attention, focus, opacity and attributes changed after
 * creation. Present when @ref TOVU_HAS_WINDOW_MANAGEMENT is defined.
 *
 * | Function | X11 | Wayland | Windows |
 * |---|---|---|---|
 * | tovuSetWindowSizeLimits() | `WM_NORMAL_HINTS` minimum and maximum | `xdg_toplevel.set_min_size` / `set_max_size` (logical units) | `WM_GETMINMAXINFO`, frame included |
 * | tovuSetWindowAspectRatio() | `WM_NORMAL_HINTS` aspect | kept by the library: the size it acknowledges in a configure | `WM_SIZING` |
 * | tovuSetWindowIcon() | `_NET_WM_ICON`, every size | @ref TOVU_FEATURE_UNAVAILABLE | `WM_SETICON`, the sizes closest to `SM_CXICON` / `SM_CXSMICON` |
 * | tovuRequestWindowAttention() | `_NET_WM_STATE_DEMANDS_ATTENTION`; the ICCCM urgency hint without an EWMH window manager | an xdg-activation token without an input serial, where the compositor offers `xdg_activation_v1`; else @ref TOVU_FEATURE_UNAVAILABLE (weston 10) | `FlashWindowEx` |
 * | tovuFocusWindow() | `_NET_ACTIVE_WINDOW`; `XSetInputFocus` and `XRaiseWindow` without a window manager | an xdg-activation token with the newest input event's serial, where offered; else @ref TOVU_FEATURE_UNAVAILABLE (weston 10) | `SetForegroundWindow` (may be refused, see there) |
 * | tovuSetWindowOpacity() | `_NET_WM_WINDOW_OPACITY` (shown by a compositing manager) | @ref TOVU_FEATURE_UNAVAILABLE, stays 1 | a layered window |
 * | tovuSetWindowAttrib() | Motif hints, `WM_NORMAL_HINTS`, `_NET_WM_STATE_ABOVE` | the compositor's decorations, the library's or none; resizable as size limits; floating: @ref TOVU_FEATURE_UNAVAILABLE | window styles, `HWND_TOPMOST` |
 * | @ref TOVU_TRANSPARENT_FRAMEBUFFER | a 32-bit ARGB visual under a compositing manager | an EGL config with alpha; other windows opaque | DWM blur-behind while composition is on |
 * | @ref TOVU_HOVERED | enter and leave, checked with `XQueryPointer` | the pointer focus | `WindowFromPoint` and the client area |
 * @{ */
/** Defined when the functions of @ref window_management are declared. */
#define TOVU_HAS_WINDOW_MANAGEMENT 1

/** Sets the smallest and largest size the user may give the window's client area, in screen
 * coordinates. Each may be @ref TOVU_DONT_CARE (no limit). The window manager or compositor
 * enforces them (on Wayland the library also fits the sizes it acknowledges into them; on
 * Windows the system applies them to every resize). A full-screen window keeps the
 * limits and obeys them once it is windowed again. A window that is not resizable keeps its
 * fixed size until it is made resizable.
 * @param window The window.
 * @param minwidth The smallest width, or @ref TOVU_DONT_CARE.
 * @param minheight The smallest height, or @ref TOVU_DONT_CARE.
 * @param maxwidth The largest width, or @ref TOVU_DONT_CARE.
 * @param maxheight The largest height, or @ref TOVU_DONT_CARE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid window size limits") for a negative
 * size other than @ref TOVU_DONT_CARE, a size beyond 32767, a maximum of 0, or a maximum below its
 * minimum; nothing changes then.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowSizeLimits(TovuWindow* window, int minwidth, int minheight,
                                     int maxwidth, int maxheight);
/** Makes the user's resizes keep the client area's width to height at `numer`:`denom`, or
 * removes that rule when both are @ref TOVU_DONT_CARE. The current size is not changed. On
 * Wayland, which has no protocol for it, the library answers each of the compositor's proposed
 * sizes with the largest size of the ratio that fits in it.
 * @param window The window.
 * @param numer The width part, greater than 0, or @ref TOVU_DONT_CARE.
 * @param denom The height part, greater than 0, or @ref TOVU_DONT_CARE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid window aspect ratio") for zero, a
 * negative number, or only one of the two @ref TOVU_DONT_CARE.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowAspectRatio(TovuWindow* window, int numer, int denom);
/** Sets the window's icon from one or more sizes of one picture, in the format of
 * @ref TovuImage; the window system picks the size it shows. The pixels are copied. A count of
 * 0 gives the window the default icon back.
 *
 * X11: all sizes in `_NET_WM_ICON`, as long as they fit in one request (sizes beyond are left
 * out; @ref TOVU_PLATFORM_ERROR "X11: The icon images are too large" when none fits). Windows: the sizes closest to the system's big and small icon sizes. Wayland: no
 * icon protocol is used; the call reports @ref TOVU_FEATURE_UNAVAILABLE.
 * @param window The window.
 * @param count The number of images, 0 or more.
 * @param images The images, or `NULL` when `count` is 0.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE for a negative count or a `NULL` array
 * ("Invalid icon image count"), a `NULL` pixel pointer ("Invalid image"), a width or height not
 * above 0 or one whose pixels take more than 2^31 - 1 bytes ("Invalid image dimensions");
 * @ref TOVU_FEATURE_UNAVAILABLE (Wayland); @ref TOVU_PLATFORM_ERROR when the system refuses the
 * icon (Windows).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowIcon(TovuWindow* window, int count, const TovuImage* images);
/** Asks the user's attention for the window without taking the focus (a blinking task bar
 * entry, say). The request ends when the user activates the window.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_FEATURE_UNAVAILABLE (Wayland without `xdg_activation_v1`).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuRequestWindowAttention(TovuWindow* window);
/** Raises a visible window and gives it the input focus. The focus callback reports when it
 * got it. Window systems guard the focus against programs that steal it: an EWMH window manager
 * may only mark the window as demanding attention; Windows gives the foreground only to a
 * process that has the foreground or received the last input event, and otherwise flashes the
 * task bar entry.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_FEATURE_UNAVAILABLE (Wayland without
 * `xdg_activation_v1`; where it is offered, compositors may give the focus only while the user
 * works with one of the application's windows); X11 without a window
 * manager: @ref TOVU_PLATFORM_ERROR ("X11: Failed to set the input focus") when the server
 * refuses. A window that is not shown does not get the focus there.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuFocusWindow(TovuWindow* window);
/** Sets how opaque the whole window is, frame included: from 0 (invisible) to 1 (opaque).
 * X11: the `_NET_WM_WINDOW_OPACITY` property, which a compositing manager shows (without one
 * nothing is seen to change). Windows: a layered window. Wayland has no protocol for it: the
 * call reports @ref TOVU_FEATURE_UNAVAILABLE and the opacity stays 1.
 * @param window The window.
 * @param opacity The opacity, from 0 to 1.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid window opacity") outside 0 to 1
 * or NaN; @ref TOVU_FEATURE_UNAVAILABLE (Wayland).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowOpacity(TovuWindow* window, float opacity);
/** Answers the opacity last set with tovuSetWindowOpacity() (1 initially).
 * @param window The window.
 * @return The opacity, from 0 to 1; 0 when not initialised.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI float tovuGetWindowOpacity(TovuWindow* window);
/** Changes an attribute of an existing window as the hint would have set it at creation:
 * @ref TOVU_DECORATED, @ref TOVU_RESIZABLE, @ref TOVU_FLOATING, @ref TOVU_AUTO_ICONIFY or
 * @ref TOVU_FOCUS_ON_SHOW. Setting the value it has does nothing. On Wayland decorations
 * switch between the compositor's (or the library's drawn ones) and none.
 * @param window The window.
 * @param attrib One of the five tokens.
 * @param value @ref TOVU_TRUE or @ref TOVU_FALSE (any other value counts as true).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_ENUM ("Invalid window attribute") for any other
 * token; @ref TOVU_FEATURE_UNAVAILABLE for @ref TOVU_FLOATING on Wayland (the attribute still
 * reads what was set).
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetWindowAttrib(TovuWindow* window, int attrib, int value);
/** @} */

/** @defgroup ime Input-method composition
 * The composition ("preedit") an input method builds before it commits text, the place of its
 * candidate window, and text input switched off for game controls. Committed text always
 * arrives through the character callbacks. See @ref input_guide.
 * @{ */
/* Input-method composition */
/** Defined when this header declares tovuSetPreeditCallback(), tovuSetPreeditCursorRectangle(),
 * tovuResetPreedit() and the @ref TOVU_TEXT_INPUT input mode. */
#define TOVU_HAS_IME 1
/** Input mode: text input (default true). Off, the window's keys reach only the key callback:
 * no input method sees them (X11 the input context unfocused, Windows the input context
 * detached), no character callback runs and a composition under way ends with its empty
 * preedit call. On again restores it. */
#define TOVU_TEXT_INPUT 0x00033006
/** The longest composition text handed to the preedit callback, in bytes of UTF-8 without the
 * terminating zero: a longer one from the input method is cut at the last character boundary
 * before it. */
#define TOVU_PREEDIT_MAX_BYTES 1024
/** Preedit callback: the input method's composition changed.
 * @param window The window.
 * @param text The composition, valid UTF-8 of at most @ref TOVU_PREEDIT_MAX_BYTES bytes
 * (malformed sequences from the input method arrive as U+FFFD); an empty string when the
 * composition ends, whether committed or cancelled. Valid until the callback returns.
 * @param caret The caret, in characters (code points) from the start, 0 to the text's length.
 * @param selectionStart The first character of the segment being converted (highlighted).
 * @param selectionLength The segment's length in characters, 0 when there is none; the segment
 * always lies within the text.
 */
typedef void (*TovuPreeditFun)(TovuWindow* window, const char* text, int caret,
                               int selectionStart, int selectionLength);
/** Sets the window's preedit callback (@ref TovuPreeditFun). With a callback the window's input
 * is on-the-spot where the input method offers it: the application draws the composition and
 * the input method draws none. Without one the input method draws it itself (over the spot,
 * at the rectangle of tovuSetPreeditCursorRectangle(), where it can). Committed text arrives
 * through the character callbacks, after the composition's final empty call.
 *
 * X11: through XIM, on-the-spot where the input method offers preedit callbacks. Windows:
 * through IMM32. Wayland: the callback is kept but never runs (the compositor's keys are
 * composed with xkbcommon's compose tables).
 * @param window The window.
 * @param callback The new callback, or `NULL` to remove it.
 * @return The previous callback, or `NULL` (also when not initialised).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED.
 * @par Thread
 * The main thread.
 */
TOVUAPI TovuPreeditFun tovuSetPreeditCallback(TovuWindow* window, TovuPreeditFun callback);
/** Tells the input method where the text cursor is, so that its candidate window (and an
 * over-the-spot composition) opens next to it: X11 the spot location at the rectangle's
 * bottom left, Windows the composition and candidate window positions. Kept for the window
 * and given again to every input context it gets later.
 * @param window The window.
 * @param x The rectangle's left edge, in window coordinates.
 * @param y The rectangle's top edge, in window coordinates.
 * @param width The rectangle's width, 0 or more.
 * @param height The rectangle's height, 0 or more.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Invalid preedit cursor rectangle")
 * for a negative width or height; @ref TOVU_FEATURE_UNAVAILABLE on Wayland.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuSetPreeditCursorRectangle(TovuWindow* window, int x, int y, int width,
                                           int height);
/** Cancels the composition under way (the application moved to another text field): the input
 * method drops it and the preedit callback, when set and a composition was shown, is called
 * once with the empty string. Nothing is committed. Without a composition it does nothing.
 * @param window The window.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_FEATURE_UNAVAILABLE on Wayland.
 * @par Thread
 * The main thread.
 */
TOVUAPI void tovuResetPreedit(TovuWindow* window);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* TOVU_TOVU_H */

/* The Vulkan functions with Vulkan types, declared once a Vulkan header has been included
 * (before this inclusion of tovu.h). */
#if defined(VK_VERSION_1_0) && !defined(TOVU_VULKAN_DECLARED)
/** Defined once tovu.h has declared the Vulkan functions with Vulkan types (see @ref vulkan). */
#define TOVU_VULKAN_DECLARED

#ifdef __cplusplus
extern "C" {
#endif

/** @addtogroup vulkan
 * @{ */
/** Answers the address of a Vulkan function through the loader's `vkGetInstanceProcAddr`.
 * @param instance The instance, or `NULL` for the global functions (such as
 * `vkCreateInstance` and `vkEnumerateInstanceExtensionProperties`).
 * @param procname The function's name, such as `"vkCreateDevice"`.
 * @return The address, or `NULL` when the loader does not know the name for that instance.
 * Valid until tovuTerminate() releases the loader (while the instance lives).
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE ("Null function name"); @ref
 * TOVU_API_UNAVAILABLE when no loader was found.
 * @par Thread
 * Any thread, once the main thread has called one of the Vulkan functions.
 */
TOVUAPI TovuVKProc tovuGetInstanceProcAddress(VkInstance instance, const char* procname);
/** Answers whether a queue family of a physical device can present to the library's windows.
 * @param instance The instance the device belongs to, created with the extensions of
 * tovuGetRequiredInstanceExtensions().
 * @param device The physical device.
 * @param queuefamily The queue family's index.
 * @return @ref TOVU_TRUE or @ref TOVU_FALSE.
 * @par Errors
 * @ref TOVU_NOT_INITIALIZED; @ref TOVU_INVALID_VALUE for a `NULL` instance or device; @ref
 * TOVU_API_UNAVAILABLE when Vulkan is not supported (tovuVulkanSupported()) or the instance
 * lacks the platform surface extension.
 * @par Thread
 * The main thread.
 */
TOVUAPI int tovuGetPhysicalDevicePresentationSupport(VkInstance instance, VkPhysicalDevice device,
                                                     uint32_t queuefamily);
/** Creates a Vulkan surface for a window without a context. Destroy it with
 * `vkDestroySurfaceKHR` before the window.
 * @param instance The instance, created with the extensions of
 * tovuGetRequiredInstanceExtensions().
 * @param window A window created with @ref TOVU_CLIENT_API set to @ref TOVU_NO_API.
 * @param allocator The allocation callbacks handed to Vulkan, or `NULL`.
 * @param surface Where the surface is written; `VK_NULL_HANDLE` on every failure. Must not be
 * `NULL`.
 * @return `VK_SUCCESS`, or:
 * - `VK_ERROR_INITIALIZATION_FAILED`: not initialised (@ref TOVU_NOT_INITIALIZED), a `NULL`
 *   instance, window or surface (@ref TOVU_INVALID_VALUE), or no Vulkan support (@ref
 *   TOVU_API_UNAVAILABLE, "Vulkan: ...");
 * - `VK_ERROR_NATIVE_WINDOW_IN_USE_KHR`: the window has a context (@ref TOVU_INVALID_VALUE);
 * - `VK_ERROR_EXTENSION_NOT_PRESENT`: the instance was created without the platform surface
 *   extension (@ref TOVU_API_UNAVAILABLE);
 * - any other failure of the driver's surface call (@ref TOVU_PLATFORM_ERROR).
 * @par Thread
 * The main thread.
 */
TOVUAPI VkResult tovuCreateWindowSurface(VkInstance instance, TovuWindow* window,
                                         const VkAllocationCallbacks* allocator,
                                         VkSurfaceKHR* surface);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* VK_VERSION_1_0 */
