// What the event processor and the cursor code of the X11 backend share (events*.cpp, cursor.cpp).
#pragma once

#include "x11/x11_internal.h"

// ---- event processing (events.cpp) ----
// Handles one X event taken out of the queue with XNextEvent.
void dispatchXEvent(XEvent* event);

// ---- event families (events_input.cpp, events_window.cpp) ----
void handleKeyPress(TovuWindow* window, XEvent* event);
void handleKeyRelease(TovuWindow* window, const XKeyEvent* event);
void handleButton(TovuWindow* window, const XButtonEvent* event);
// Pointer motion in window coordinates; serial is the event's request serial.
void handlePointerMotion(TovuWindow* window, double x, double y, unsigned long serial);
void handleGenericEvent(XEvent* event);
void handleFocusChange(TovuWindow* window, const XFocusChangeEvent* event);
void handleConfigure(TovuWindow* window, const XConfigureEvent* event);
void handleReparent(TovuWindow* window, const XReparentEvent* event);
void handlePropertyChange(TovuWindow* window, const XPropertyEvent* event);
void handleClientMessage(TovuWindow* window, XClientMessageEvent* event);

// Characters of one key press through the input context: XwcLookupString into a fixed buffer of
// this many wide characters, handed to the lookup as its capacity.
inline constexpr int kTextBufferLength = 64;

// ---- cursor modes (cursor.cpp) ----
void applyHiddenCursor(TovuWindow* window);
void grabDisabledCursor(TovuWindow* window);
void releaseCursorGrab(TovuWindow* window);
// The X cursor-font glyph of a standard shape token; 0 for any other value.
unsigned int cursorFontShape(int shape);
// A double position as the 32-bit integer a warp goes to: truncated toward zero, NaN as 0 and
// values beyond the int range clamped (a plain conversion of those is undefined behaviour).
int warpCoordinate(double value);
