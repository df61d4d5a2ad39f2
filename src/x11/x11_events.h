// What the event processor and the cursor code of the X11 backend share (events*.cpp, cursor.cpp).
#pragma once

#include "x11/x11_internal.h"

// ---- event families (events_input.cpp, events_window.cpp) ----
void _tovuX11HandleKeyPress(TovuWindow* window, XEvent* event);
void _tovuX11HandleKeyRelease(TovuWindow* window, const XKeyEvent* event);
void _tovuX11HandleButton(TovuWindow* window, const XButtonEvent* event);
// Pointer motion in window coordinates; serial is the event's request serial.
void _tovuX11HandlePointerMotion(TovuWindow* window, double x, double y, unsigned long serial);
void _tovuX11HandleGenericEvent(XEvent* event);
void _tovuX11HandleFocusChange(TovuWindow* window, const XFocusChangeEvent* event);
void _tovuX11HandleConfigure(TovuWindow* window, const XConfigureEvent* event);
void _tovuX11HandleReparent(TovuWindow* window, const XReparentEvent* event);
void _tovuX11HandlePropertyChange(TovuWindow* window, const XPropertyEvent* event);
void _tovuX11HandleClientMessage(TovuWindow* window, XClientMessageEvent* event);

// Characters of one key press through the input context: XwcLookupString into a fixed buffer of
// this many wide characters, handed to the lookup as its capacity.
inline constexpr int kTextBufferLength = 64;

// ---- cursor modes (cursor.cpp) ----
void _tovuX11ApplyHiddenCursor(TovuWindow* window);
void _tovuX11GrabDisabledCursor(TovuWindow* window);
void _tovuX11ReleaseCursorGrab(TovuWindow* window);
// The X cursor-font glyph of a standard shape token; 0 for any other value.
unsigned int _tovuX11CursorFontShape(int shape);
// A double position as the 32-bit integer a warp goes to: truncated toward zero, NaN as 0 and
// values beyond the int range clamped (a plain conversion of those is undefined behaviour).
int _tovuX11WarpCoordinate(double value);
