// Input-method composition through IMM32, loaded at run time.
#include "win32/win32_internal.h"

void _tovuPlatformUpdatePreeditStyle(TovuWindow*) {}
void _tovuPlatformSetPreeditCursorRectangle(TovuWindow*) {}
void _tovuPlatformResetPreedit(TovuWindow*) {}
void _tovuPlatformSetTextInput(TovuWindow*, bool) {}
