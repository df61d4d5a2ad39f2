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

// True when the CRTC's rotation turns the picture by a quarter, swapping width and height.
bool _tovuX11IsQuarterTurn(Rotation rotation);

// True for modes the library offers: interlaced modes are left out.
bool _tovuX11IsUsableMode(const XRRModeInfo* mode);

// Refresh rate in whole hertz, truncated (59.94 Hz reads 59); 0 when the mode has no timings.
int _tovuX11ModeRefreshRate(const XRRModeInfo* mode);

// The description of a mode id among the screen resources, or null.
const XRRModeInfo* _tovuX11LookupModeInfo(const XRRScreenResources* resources, RRMode id);

// The video mode a RandR mode gives on the CRTC (whose rotation may swap width and height).
TovuVidMode _tovuX11ToVidMode(const XRRModeInfo* mode, const XRRCrtcInfo* crtc);
