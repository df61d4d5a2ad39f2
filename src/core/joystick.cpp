// Joysticks, polled by index.
#include "internal.h"

namespace {

// Answers joystick queries by checking that the library is initialised, then that the index lies
// between 0 and TOVU_JOYSTICK_LAST, and only then asking the backend; a bad index is reported as
// an error and gives 0 or null.
bool validJoystick(int joy) {
    if (joy >= 0 && joy <= TOVU_JOYSTICK_LAST) return true;
    _tovuInputError(TOVU_INVALID_ENUM, "Invalid joystick");
    return false;
}

}  // namespace

extern "C" TOVUAPI int tovuJoystickPresent(int joy) {
    _TOVU_REQUIRE_INIT_OR_RETURN(0);
    if (!validJoystick(joy)) return 0;
    return _tovuPlatformJoystickPresent(joy);
}

extern "C" TOVUAPI const float* tovuGetJoystickAxes(int joy, int* count) {
    // The backends write the count unconditionally; a null one is read into a local.
    int ignored = 0;
    if (!count) count = &ignored;
    *count = 0;
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!validJoystick(joy)) return nullptr;
    return _tovuPlatformGetJoystickAxes(joy, count);
}

extern "C" TOVUAPI const unsigned char* tovuGetJoystickButtons(int joy, int* count) {
    int ignored = 0;
    if (!count) count = &ignored;
    *count = 0;
    // The count is already 0 here, so a call refused by either check returns null together with an
    // empty count.
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!validJoystick(joy)) return nullptr;
    return _tovuPlatformGetJoystickButtons(joy, count);
}

// An absent joystick is not sorted out here: any index in range goes to the backend, whose answer
// is returned as it is.
extern "C" TOVUAPI const char* tovuGetJoystickName(int joy) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!validJoystick(joy)) return nullptr;
    return _tovuPlatformGetJoystickName(joy);
}
