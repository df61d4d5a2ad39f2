// What the data device, the clipboard and drops share (data_device.cpp, clipboard.cpp,
// drop.cpp): the types the library reads and offers, the offers the compositor introduced, and
// the pipes through which data goes to and comes from other clients.
#pragma once

#include "linux/transfer_limits.h"
#include "wayland/wayland_internal.h"

// The types of data the library knows, one bit each in TovuOfferWayland::types. The text types
// come in order of preference for reading; the library offers all of them, with the same bytes.
enum : unsigned {
    kTypeUtf8Text = 1u << 0,
    kTypeUtf8String = 1u << 1,
    kTypePlainText = 1u << 2,
    kTypeText = 1u << 3,
    kTypeString = 1u << 4,
    kTypeUriList = 1u << 5,
};
struct DataType {
    const char* name;
    unsigned bit;
};
constexpr DataType kTextTypes[] = {
    {"text/plain;charset=utf-8", kTypeUtf8Text},
    {"UTF8_STRING", kTypeUtf8String},
    {"text/plain", kTypePlainText},
    {"TEXT", kTypeText},
    {"STRING", kTypeString},
};
inline constexpr const char* kUriListType = "text/uri-list";
// Every type is sent in requests (offer, receive, accept) of one string and at most one more word.
constexpr bool typeFitsARequest(const char* name) {
    size_t length = 0;
    while (name[length]) length++;
    return length <= kTovuWaylandMaxString - 4;
}
constexpr bool typesFitARequest() {
    for (const DataType& type : kTextTypes)
        if (!typeFitsARequest(type.name)) return false;
    return typeFitsARequest(kUriListType);
}
static_assert(typesFitARequest(), "a type name longer than a request carries");

// The types of an offer the compositor introduced; 0 for one not tracked.
unsigned _tovuWaylandOfferTypes(wl_data_offer* offer);
// Destroys an offer and forgets it; null does nothing.
void _tovuWaylandReleaseOffer(wl_data_offer* offer);

// Makes a pipe whose write end is handed to another client with `receive`, and starts taking
// in from its read end (non-blocking); false after reporting an error.
bool _tovuWaylandOpenIncoming(TovuIncomingWayland* incoming, int* writeEnd);
// What one step of taking in from a pipe came to.
enum class IncomingState { More, Complete, Failed };
// Takes in what the pipe holds now: Complete at its end, Failed past a bound (size or time).
IncomingState _tovuWaylandReadIncoming(TovuIncomingWayland* incoming);
void _tovuWaylandCloseIncoming(TovuIncomingWayland* incoming);

// Starts writing the text to a pipe another client asked for; the pipe is the library's now.
void _tovuWaylandServeText(int fd, TovuOfferedTextWayland* text);
// Continues the writes under way (and the drop's read) while the library waits for an answer
// of its own; it fills at most `max` entries of fds.
int _tovuWaylandOutgoingPollFds(struct pollfd* fds, int max);
void _tovuWaylandContinueOutgoing(void);
void _tovuWaylandReleaseText(TovuOfferedTextWayland* text);

// ---- the data device's events, by concern ----
void _tovuWaylandSelectionChanged(wl_data_offer* offer);  // clipboard.cpp
void _tovuWaylandTerminateClipboard(void);
void _tovuWaylandDragEnter(uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                           wl_data_offer* offer);  // drop.cpp
void _tovuWaylandDragLeave(void);
void _tovuWaylandDragMotion(wl_fixed_t x, wl_fixed_t y);
void _tovuWaylandDragDrop(void);
// Takes in the drop's data as far as its pipe allows; ends it past its bounds.
void _tovuWaylandContinueDrop(void);
void _tovuWaylandTerminateDrop(void);
