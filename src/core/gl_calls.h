// The client-API calls the core makes itself (reading back a new context, clearing it once).
// Only core files include this: backends include the system's GL headers instead.
#pragma once

// Client-API values the core uses itself.
#define TOVU_GL_VERSION 0x1F02
#define TOVU_GL_EXTENSIONS 0x1F03
#define TOVU_GL_NUM_EXTENSIONS 0x821D
#define TOVU_GL_CONTEXT_FLAGS 0x821E
#define TOVU_GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT 0x1
#define TOVU_GL_CONTEXT_FLAG_DEBUG_BIT 0x2
#define TOVU_GL_CONTEXT_PROFILE_MASK 0x9126
#define TOVU_GL_CONTEXT_CORE_PROFILE_BIT 0x1
#define TOVU_GL_CONTEXT_COMPATIBILITY_PROFILE_BIT 0x2
#define TOVU_GL_RESET_NOTIFICATION_STRATEGY_ARB 0x8256
#define TOVU_GL_LOSE_CONTEXT_ON_RESET_ARB 0x8252
#define TOVU_GL_NO_RESET_NOTIFICATION_ARB 0x8261
#define TOVU_GL_CONTEXT_RELEASE_BEHAVIOR 0x82FB
#define TOVU_GL_NONE 0
#define TOVU_GL_CONTEXT_RELEASE_BEHAVIOR_FLUSH 0x82FC
#define TOVU_GL_COLOR_BUFFER_BIT 0x00004000

// The three client-API functions the core calls directly. The shipped libraries bind them to the
// system's GL library; the core's tests answer them from the fake backend.
extern "C" {
const unsigned char* TOVU_GL_CALL glGetString(unsigned int name);
void TOVU_GL_CALL glGetIntegerv(unsigned int pname, int* data);
void TOVU_GL_CALL glClear(unsigned int mask);
}
