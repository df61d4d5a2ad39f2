// RandR helpers shared by the monitor and gamma code: an owner for RandR replies and the
// conversion of RandR modes into video modes.
#pragma once

#include "x11/x11_internal.h"

// Owns one RandR reply and frees it with the matching RandR function when it goes out of scope.
template <typename T, void (*Free)(T*)>
using RandRReply = XOwner<T, Free>;

using ScreenResourcesReply = RandRReply<XRRScreenResources, XRRFreeScreenResources>;
using OutputInfoReply = RandRReply<XRROutputInfo, XRRFreeOutputInfo>;
using CrtcInfoReply = RandRReply<XRRCrtcInfo, XRRFreeCrtcInfo>;
using CrtcGammaReply = RandRReply<XRRCrtcGamma, XRRFreeGamma>;

// True when RandR may be used for monitors: present in version 1.3 or later and not found
// broken by the enumeration.
bool randrUsable(void);

// True when the CRTC's rotation turns the picture by a quarter, swapping width and height.
bool isQuarterTurn(Rotation rotation);

// True for modes the library offers: interlaced modes are left out.
bool isUsableMode(const XRRModeInfo* mode);

// Refresh rate in whole hertz, truncated (59.94 Hz reads 59); 0 when the mode has no timings.
int modeRefreshRate(const XRRModeInfo* mode);

// The description of a mode id among the screen resources, or null.
const XRRModeInfo* lookupModeInfo(const XRRScreenResources* resources, RRMode id);

// The video mode a RandR mode gives on the CRTC (whose rotation may swap width and height).
TovuVidMode toVidMode(const XRRModeInfo* mode, const XRRCrtcInfo* crtc);
