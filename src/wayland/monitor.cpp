// Monitors from the compositor's outputs (wl_output, with xdg-output's names and logical
// positions where offered). Wayland has no video-mode switching and no gamma ramps: the current
// mode is the one mode, and gamma behaves as on an X server without a gamma facility.
#include <stdio.h>
#include <string.h>

#include "wayland/wayland_internal.h"

namespace {

constexpr int kOutputSlots =
    static_cast<int>(sizeof(_tovu.wl.outputs) / sizeof(_tovu.wl.outputs[0]));

// The listeners carry the registry name, not a pointer: the slots move when an output goes.
void* keyOf(uint32_t name) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(name));
}

TovuOutputWayland* findOutput(void* key) {
    const auto name = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
    for (int i = 0; i < _tovu.wl.outputCount; i++)
        if (_tovu.wl.outputs[i].name == name) return &_tovu.wl.outputs[i];
    return nullptr;
}

TovuOutputWayland* findOutputOf(const TovuMonitor* monitor) {
    for (int i = 0; i < _tovu.wl.outputCount; i++)
        if (_tovu.wl.outputs[i].output == monitor->wl.output) return &_tovu.wl.outputs[i];
    return nullptr;
}

void setLabel(TovuOutputWayland* output, const char* label) {
    snprintf(output->label, sizeof(output->label), "%s", label ? label : "");
}

void handleGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t widthMM, int32_t heightMM,
                    int32_t, const char* make, const char* model, int32_t) {
    TovuOutputWayland* output = findOutput(data);
    if (!output) return;
    // xdg-output's logical position, where it comes, is the one that places windows.
    if (!output->xdgOutput) {
        output->x = x;
        output->y = y;
    }
    output->widthMM = widthMM;
    output->heightMM = heightMM;
    if (!output->label[0] || !output->xdgOutput) {
        char label[128];
        snprintf(label, sizeof(label), "%s %s", make ? make : "", model ? model : "");
        setLabel(output, label);
    }
}

void handleMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                int32_t refresh) {
    TovuOutputWayland* output = findOutput(data);
    if (!output || !(flags & WL_OUTPUT_MODE_CURRENT)) return;
    output->modeWidth = width;
    output->modeHeight = height;
    output->refreshRate = refresh / 1000;  // mHz, truncated as the video mode's rate is
}

// An output is a monitor once both its descriptions are complete: xdg-output's name and
// logical position come after wl_output's first done. An output announced after start-up is
// then a monitor connected; later descriptions of a known one change nothing in the list.
void listIfComplete(TovuOutputWayland* output) {
    if (output->listed || !output->done || (output->xdgOutput && !output->xdgDone)) return;
    output->listed = true;
    if (_tovu.wl.ready) _tovuInputMonitorChange();
}

void handleDone(void* data, wl_output*) {
    TovuOutputWayland* output = findOutput(data);
    if (!output) return;
    output->done = true;
    listIfComplete(output);
    // A new scale reaches the windows on the output once its description is complete.
    _tovuWaylandRefreshScales();
}

void handleScale(void* data, wl_output*, int32_t factor) {
    TovuOutputWayland* output = findOutput(data);
    if (output) output->scale = factor;
}

void handleName(void* data, wl_output*, const char* name) {
    TovuOutputWayland* output = findOutput(data);
    if (output && !output->xdgOutput) setLabel(output, name);
}

void handleDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {handleGeometry, handleMode, handleDone,
                                            handleScale,    handleName, handleDescription};

void handleLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    TovuOutputWayland* output = findOutput(data);
    if (!output) return;
    output->x = x;
    output->y = y;
}

void handleLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void handleXdgDone(void* data, zxdg_output_v1*) {
    TovuOutputWayland* output = findOutput(data);
    if (!output) return;
    output->xdgDone = true;
    listIfComplete(output);
}

void handleXdgName(void* data, zxdg_output_v1*, const char* name) {
    TovuOutputWayland* output = findOutput(data);
    if (output) setLabel(output, name);
}

void handleXdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {
    handleLogicalPosition, handleLogicalSize, handleXdgDone, handleXdgName, handleXdgDescription};

void destroyOutput(TovuOutputWayland* output) {
    if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
    if (output->output) {
        if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(output->output);
        else
            wl_output_destroy(output->output);
    }
}

}  // namespace

void _tovuWaylandAddOutput(uint32_t name, uint32_t version) {
    TovuLibraryWayland& wl = _tovu.wl;
    if (wl.outputCount == kOutputSlots) return;  // more monitors than the library follows
    TovuOutputWayland* output = &wl.outputs[wl.outputCount++];
    *output = TovuOutputWayland{};
    output->name = name;
    output->scale = 1;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(wl.registry, name, &wl_output_interface, version < 4 ? version : 4));
    wl_output_add_listener(output->output, &kOutputListener, keyOf(name));
    if (wl.xdgOutputManager) _tovuWaylandWatchXdgOutput(output);
}

void _tovuWaylandWatchXdgOutput(TovuOutputWayland* output) {
    if (output->xdgOutput) return;
    output->xdgOutput =
        zxdg_output_manager_v1_get_xdg_output(_tovu.wl.xdgOutputManager, output->output);
    zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, keyOf(output->name));
}

bool _tovuWaylandRemoveOutput(uint32_t name) {
    TovuLibraryWayland& wl = _tovu.wl;
    for (int i = 0; i < wl.outputCount; i++) {
        if (wl.outputs[i].name != name) continue;
        _tovuWaylandForgetOutput(wl.outputs[i].output);
        _tovuWaylandReleaseLeavingOutput();
        wl.leavingOutput = wl.outputs[i];
        for (int j = i + 1; j < wl.outputCount; j++) wl.outputs[j - 1] = wl.outputs[j];
        wl.outputs[--wl.outputCount] = TovuOutputWayland{};
        return true;
    }
    return false;
}

void _tovuWaylandReleaseLeavingOutput(void) {
    destroyOutput(&_tovu.wl.leavingOutput);
    _tovu.wl.leavingOutput = TovuOutputWayland{};
}

void _tovuWaylandDestroyOutputs(void) {
    TovuLibraryWayland& wl = _tovu.wl;
    _tovuWaylandReleaseLeavingOutput();
    for (int i = wl.outputCount - 1; i >= 0; i--) destroyOutput(&wl.outputs[i]);
    wl.outputCount = 0;
}

TovuMonitor** _tovuWaylandGetMonitors(int* count) {
    *count = 0;
    TovuLibraryWayland& wl = _tovu.wl;
    int described = 0;
    for (int i = 0; i < wl.outputCount; i++)
        if (wl.outputs[i].listed) described++;
    if (described == 0) return nullptr;
    auto** monitors =
        static_cast<TovuMonitor**>(_tovuCalloc(static_cast<size_t>(described), sizeof(void*)));
    // In announcement order: the first output is the primary monitor.
    for (int i = 0; i < wl.outputCount; i++) {
        const TovuOutputWayland& output = wl.outputs[i];
        if (!output.listed) continue;
        TovuMonitor* monitor = _tovuAllocMonitor(output.label, output.widthMM, output.heightMM);
        monitor->wl.output = output.output;
        monitors[(*count)++] = monitor;
    }
    return monitors;
}

bool _tovuWaylandIsSameMonitor(TovuMonitor* first, TovuMonitor* second) {
    return first->wl.output == second->wl.output;
}

void _tovuWaylandGetMonitorPos(TovuMonitor* monitor, int* xpos, int* ypos) {
    const TovuOutputWayland* output = findOutputOf(monitor);
    if (!output) return;
    if (xpos) *xpos = output->x;
    if (ypos) *ypos = output->y;
}

void _tovuWaylandGetVideoMode(TovuMonitor* monitor, TovuVidMode* mode) {
    *mode = TovuVidMode{};
    const TovuOutputWayland* output = findOutputOf(monitor);
    if (!output) return;
    mode->width = output->modeWidth;
    mode->height = output->modeHeight;
    // Wayland does not tell the depth; its buffers are eight bits per channel.
    mode->redBits = mode->greenBits = mode->blueBits = 8;
    mode->refreshRate = output->refreshRate;
}

TovuVidMode* _tovuWaylandGetVideoModes(TovuMonitor* monitor, int* count) {
    auto* modes = static_cast<TovuVidMode*>(_tovuCalloc(1, sizeof(TovuVidMode)));
    _tovuWaylandGetVideoMode(monitor, modes);
    *count = 1;
    return modes;
}

void _tovuWaylandGetGammaRamp(TovuMonitor*, TovuGammaRamp*) {}

void _tovuWaylandSetGammaRamp(TovuMonitor*, const TovuGammaRamp*) {}

extern "C" TOVUAPI wl_output* tovuGetWaylandMonitor(TovuMonitor* monitor) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    _TOVU_REQUIRE_WAYLAND_OR_RETURN(nullptr);
    return monitor->wl.output;
}

void _tovuWaylandGetMonitorContentScale(TovuMonitor* monitor, float* xscale, float* yscale) {
    // An output has only an integer scale; fractional ones are told to each surface.
    const TovuOutputWayland* output = findOutputOf(monitor);
    const float scale = output && output->scale > 0 ? static_cast<float>(output->scale) : 1.f;
    if (xscale) *xscale = scale;
    if (yscale) *yscale = scale;
}
