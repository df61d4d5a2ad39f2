// Token values of the WGL extensions the context backend uses, from the WGL_ARB_pixel_format,
// WGL_ARB_multisample, WGL_ARB_framebuffer_sRGB, WGL_ARB_create_context(_profile, _robustness),
// WGL_EXT_create_context_es2_profile and WGL_ARB_context_flush_control extensions.
#pragma once

namespace wgl {

// WGL_ARB_pixel_format
constexpr int NUMBER_PIXEL_FORMATS_ARB = 0x2000;
constexpr int DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int ACCELERATION_ARB = 0x2003;
constexpr int SUPPORT_OPENGL_ARB = 0x2010;
constexpr int DOUBLE_BUFFER_ARB = 0x2011;
constexpr int STEREO_ARB = 0x2012;
constexpr int PIXEL_TYPE_ARB = 0x2013;
constexpr int RED_BITS_ARB = 0x2015;
constexpr int GREEN_BITS_ARB = 0x2017;
constexpr int BLUE_BITS_ARB = 0x2019;
constexpr int ALPHA_BITS_ARB = 0x201B;
constexpr int ACCUM_RED_BITS_ARB = 0x201E;
constexpr int ACCUM_GREEN_BITS_ARB = 0x201F;
constexpr int ACCUM_BLUE_BITS_ARB = 0x2020;
constexpr int ACCUM_ALPHA_BITS_ARB = 0x2021;
constexpr int DEPTH_BITS_ARB = 0x2022;
constexpr int STENCIL_BITS_ARB = 0x2023;
constexpr int AUX_BUFFERS_ARB = 0x2024;
constexpr int NO_ACCELERATION_ARB = 0x2025;
constexpr int TYPE_RGBA_ARB = 0x202B;
// WGL_ARB_multisample, WGL_ARB_framebuffer_sRGB
constexpr int SAMPLES_ARB = 0x2042;
constexpr int FRAMEBUFFER_SRGB_CAPABLE_ARB = 0x20A9;

// WGL_ARB_create_context and its companions
constexpr int CONTEXT_MAJOR_VERSION_ARB = 0x2091;
constexpr int CONTEXT_MINOR_VERSION_ARB = 0x2092;
constexpr int CONTEXT_FLAGS_ARB = 0x2094;
constexpr int CONTEXT_PROFILE_MASK_ARB = 0x9126;
constexpr int CONTEXT_DEBUG_BIT_ARB = 0x1;
constexpr int CONTEXT_FORWARD_COMPATIBLE_BIT_ARB = 0x2;
constexpr int CONTEXT_ROBUST_ACCESS_BIT_ARB = 0x4;
constexpr int CONTEXT_CORE_PROFILE_BIT_ARB = 0x1;
constexpr int CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB = 0x2;
constexpr int CONTEXT_ES2_PROFILE_BIT_EXT = 0x4;
constexpr int CONTEXT_RESET_NOTIFICATION_STRATEGY_ARB = 0x8256;
constexpr int LOSE_CONTEXT_ON_RESET_ARB = 0x8252;
constexpr int NO_RESET_NOTIFICATION_ARB = 0x8261;
constexpr int CONTEXT_RELEASE_BEHAVIOR_ARB = 0x2097;
constexpr int CONTEXT_RELEASE_BEHAVIOR_NONE_ARB = 0;
constexpr int CONTEXT_RELEASE_BEHAVIOR_FLUSH_ARB = 0x2098;

// Seven pairs at most (release, major, minor, flags, profile mask, reset strategy, terminator).
constexpr int kMaxContextAttribs = 14;

}  // namespace wgl
