// The page side of the web backend: canvases, the DOM's listeners that fill the event queue,
// cursors as CSS and the clipboard text. Each function runs in the page's script; the state they
// share lives in Module.tovuWeb. Listeners only write into the queue (no callback of the
// application runs inside a DOM event), and nothing here throws into the page. The C
// preprocessor reads the script first, so it spells no === or !== (which would come out split in
// two) and holds no comment; clang-format leaves it alone for the same reason.
#include "web/web_internal.h"

#include <emscripten/emscripten.h>

// clang-format off

EM_JS(int, _tovuWebInstallScript, (TovuWebQueue * queue), {
    if (typeof document == "undefined") return 0;
    var T = {queue : queue, windows : {}, cursors : {}, clip : null, focus : 0, listeners : []};
    Module["tovuWeb"] = T;
    T.push = function(type, id, a, b, c, x, y, code) {
        // HEAP32 is indexed in 4-byte words, hence the shift. The header's four words are head,
        // tail, dropped count and size, in that order.
        var q = T.queue >> 2;
        var head = HEAP32[q];
        var next = (head + 1) % HEAP32[q + 3];
        // One slot always stays empty, so that head equal to tail can only mean an empty queue.
        // With size 4, head 3 and tail 0, next is 0: the new event is counted as dropped and the
        // queued ones stay.
        if (next == HEAP32[q + 1]) {
            HEAP32[q + 2]++;
            return;
        }
        // Events follow the 16-byte header at 64 bytes each, so slot 2 starts at byte 144. These
        // offsets must match TovuWebEvent as the C++ side reads it.
        var p = T.queue + 16 + head * 64;
        var i = p >> 2;
        HEAP32[i] = type;
        HEAP32[i + 1] = id;
        // Many callers leave out the trailing arguments; the | 0 here and the || 0 below turn
        // undefined into zero.
        HEAP32[i + 2] = a | 0;
        HEAP32[i + 3] = b | 0;
        HEAP32[i + 4] = c | 0;
        HEAP32[i + 5] = 0;
        HEAPF64[(p + 24) >> 3] = x || 0;
        HEAPF64[(p + 32) >> 3] = y || 0;
        var n = 0;
        // The code field runs from byte 40 to 63: at most 23 characters and the closing zero, so a
        // longer code is cut rather than running into the next slot.
        if (code)
            for (; n < code.length && n < 23; n++) HEAPU8[p + 40 + n] = code.charCodeAt(n) & 127;
        HEAPU8[p + 40 + n] = 0;
        // Head moves only after the slot is filled, because the reader takes every slot before
        // head as complete.
        HEAP32[q] = next;
    };
    T.mods = function(e) {
        var m = 0;
        if (e.shiftKey) m |= 1;
        if (e.ctrlKey) m |= 2;
        if (e.altKey) m |= 4;
        if (e.metaKey) m |= 8;
        if (e.getModifierState && e.getModifierState("CapsLock")) m |= 16;
        if (e.getModifierState && e.getModifierState("NumLock")) m |= 32;
        return m;
    };
    T.oldest = function() {
        // Integer-like keys are listed in ascending order, so this is the lowest live id, turned
        // back from a string into a number; 0 means no window.
        var ids = Object.keys(T.windows);
        return ids.length ? +ids[0] : 0;
    };
    T.target = function() {
        // Keys go to the canvas last focused, even after its blur, and to the lowest id if that
        // window is gone or none was focused yet.
        return T.windows[T.focus] ? T.focus : T.oldest();
    };
    T.listen = function(target, type, fn, options) {
        target.addEventListener(type, fn, options);
        // Removal needs the same target, function and options again, so they are kept for
        // _tovuWebUninstall.
        T.listeners.push([ target, type, fn, options ]);
    };
    var key = function(e, down) {
        var active = document.activeElement;
        var editing = active && (active.tagName == "INPUT" || active.tagName == "TEXTAREA" ||
                                 active.isContentEditable);
        // Typing in the page's own text fields stays with the page: no event is queued and the
        // default action still runs.
        if (editing) return;
        var id = T.target();
        if (!id) return;
        var mods = T.mods(e);
        T.push(1, id, down ? (e.repeat ? 2 : 1) : 0, 0, mods, 0, 0, e.code);
        if (down && !e.ctrlKey && !e.metaKey && e.key) {
            var cp = e.key.codePointAt(0);
            // e.key holds either the typed text or a key's name, and only a single code point is
            // text. "a" passes; "Enter" has length 5 where 1 is expected and is skipped; a
            // character above 0xFFFF takes two UTF-16 units.
            if (e.key.length == (cp > 0xFFFF ? 2 : 1)) T.push(2, id, cp, 0, mods);
        }
        // Stops the browser's own reaction, such as scrolling on Space, but leaves Ctrl and Meta
        // shortcuts alone, among them the one that fires the paste event.
        if (!e.ctrlKey && !e.metaKey) e.preventDefault();
    };
    T.listen(window, "keydown", function(e) { key(e, true); });
    T.listen(window, "keyup", function(e) { key(e, false); });
    T.listen(document, "visibilitychange", function() {
        for (var id in T.windows) T.push(8, +id, document.hidden ? 1 : 0);
    });
    T.ratio = window.devicePixelRatio || 1;
    T.layout = null;
    try {
        // The layout map arrives later through a promise. Until then, or if it is refused,
        // T.layout stays null and _tovuWebLayoutKey returns 0.
        if (navigator.keyboard && navigator.keyboard.getLayoutMap)
            navigator.keyboard.getLayoutMap()
                .then(function(m) { T.layout = m; })
                .catch(function() {});
    } catch (e) {
    }
    T.dropCount = 0;
    T.drops = {};
    T.listen(window, "paste", function(e) {
        var text = e.clipboardData && e.clipboardData.getData("text/plain");
        if (text) T.clip = text;
    });
    return 1;
});

// Removes the listeners on the window and document only. Canvases must be destroyed before this,
// since _tovuWebDestroyCanvas finds their listeners through the state deleted here.
EM_JS(void, _tovuWebUninstall, (void), {
    var T = Module["tovuWeb"];
    if (!T) return;
    T.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    delete Module["tovuWeb"];
});

EM_JS(int, _tovuWebCreateCanvas, (int id, int width, int height, char* selector, int size), {
    var T = Module["tovuWeb"];
    if (!T) return 0;
    var named = null;
    try {
        // An invalid selector throws, which counts as no canvas found. A canvas that already
        // serves another window is refused below, so a second window gets an element of its own.
        named = document.querySelector(Module["tovuCanvasSelector"] || "#canvas");
    } catch (e) {
    }
    for (var k in T.windows)
        if (T.windows[k].canvas == named) named = null;
    var canvas = named;
    var owns = !(canvas instanceof HTMLCanvasElement);
    if (owns) {
        canvas = document.createElement("canvas");
        (document.body || document.documentElement).appendChild(canvas);
    }
    if (!canvas.id) canvas.id = "tovu-canvas-" + id;
    var W = {
        canvas : canvas,
        owns : owns,
        display : canvas.style.display == "none" ? "" : canvas.style.display,
        w : width,
        h : height,
        buttons : 0,
        cursor : "",
        listeners : []
    };
    if (!canvas.hasAttribute("tabindex")) canvas.setAttribute("tabindex", "-1");
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    var on = function(target, type, fn, options) {
        target.addEventListener(type, fn, options);
        W.listeners.push([ target, type, fn, options ]);
    };
    on(canvas, "mousedown", function(e) {
        // One bit per held button: button 2 sets bit value 4.
        W.buttons |= 1 << e.button;
        T.focus = id;
        T.push(3, id, e.button, 1, T.mods(e));
        e.preventDefault();
        // preventDefault above also cancels the focusing a click would bring, so it is done by
        // hand; the tabindex set earlier makes the canvas focusable.
        canvas.focus();
    });
    on(window, "mouseup", function(e) {
        // The listener sits on the window to catch a release outside the canvas, so it must ignore
        // buttons that were not pressed on this one.
        if (!(W.buttons & (1 << e.button))) return;
        W.buttons &= ~(1 << e.button);
        T.push(3, id, e.button, 0, T.mods(e));
    });
    on(canvas, "mousemove", function(e) {
        if (document.pointerLockElement == canvas) {
            // The 1 marks relative movement under pointer lock; the 0 below marks a position
            // within the canvas, which deliver treats differently.
            T.push(4, id, 1, 0, 0, e.movementX, e.movementY);
            return;
        }
        var r = canvas.getBoundingClientRect();
        T.push(4, id, 0, 0, 0, e.clientX - r.left, e.clientY - r.top);
    });
    on(canvas, "mouseenter", function() { T.push(5, id, 1); });
    on(canvas, "mouseleave", function() { T.push(5, id, 0); });
    on(canvas, "wheel",
       function(e) {
           T.push(6, id, e.deltaMode, 0, 0, e.deltaX, e.deltaY);
           // This works only because the listener is registered as not passive; otherwise the page
           // would scroll along.
           e.preventDefault();
       },
       {passive : false});
    on(canvas, "contextmenu", function(e) { e.preventDefault(); });
    on(canvas, "focus", function() {
        T.focus = id;
        T.push(9, id, 1);
    });
    on(canvas, "blur", function() { T.push(9, id, 0); });
    on(canvas, "dragover", function(e) { e.preventDefault(); });
    on(canvas, "drop", function(e) {
        e.preventDefault();
        var files = e.dataTransfer ? Array.prototype.slice.call(e.dataTransfer.files) : [];
        if (!files.length) return;
        var r = canvas.getBoundingClientRect();
        // The position is taken now, because the event is queued only after the files have been
        // read.
        var x = e.clientX - r.left;
        var y = e.clientY - r.top;
        // The number names both the entry in T.drops and the directory, so drops with equal file
        // names do not overwrite each other.
        var drop = ++T.dropCount;
        Promise.all(files.map(function(f) { return f.arrayBuffer(); })).then(function(buffers) {
            // Null stays if the program has no file system; _tovuWebDropCount reports it as -1,
            // apart from an unknown drop's 0.
            var paths = null;
            if (typeof FS != "undefined") {
                var dir = "/tmp/tovu-drop-" + drop;
                try {
                    // mkdir throws if the directory exists already, which is the expected case.
                    FS.mkdir("/tmp");
                } catch (e) {
                }
                FS.mkdir(dir);
                paths = files.map(function(f, k) {
                    var path = dir + "/" + f.name.split("/").join("_");
                    FS.writeFile(path, new Uint8Array(buffers[k]));
                    return path;
                });
            }
            // Stored before the event is queued, since deliverDrop looks the paths up by this
            // number.
            T.drops[drop] = paths;
            T.push(11, id, drop, 0, 0, x, y);
        }).catch(function() {});
    });
    on(document, "fullscreenchange", function() {
        var full = document.fullscreenElement == canvas;
        // The document fires this for any element, so only a change of this canvas's own state is
        // queued. W.fullscreen starts undefined, hence the !!.
        if (full != !!W.fullscreen) T.push(10, id, full ? 1 : 0);
        W.fullscreen = full;
    });
    if (typeof ResizeObserver != "undefined") {
        // The event carries no size; deliverResize reads the current one through
        // _tovuWebSyncCanvas.
        W.observer = new ResizeObserver(function() { T.push(7, id); });
        try {
            // This box also reports changes in device pixels that leave the CSS size alone.
            // Browsers that do not know it throw, and the default box is observed instead.
            W.observer.observe(canvas, {box : "device-pixel-content-box"});
        } catch (e) {
            W.observer.observe(canvas);
        }
    }
    T.windows[id] = W;
    stringToUTF8("#" + CSS.escape(canvas.id), selector, size);
    return 1;
});

EM_JS(void, _tovuWebDestroyCanvas, (int id), {
    var T = Module["tovuWeb"];
    var W = T && T.windows[id];
    if (!W) return;
    W.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    if (W.observer) W.observer.disconnect();
    if (document.pointerLockElement == W.canvas) document.exitPointerLock();
    if (W.owns) {
        W.canvas.remove();
    } else {
        // A canvas keeps the type of its first context for good, so the page's own element is
        // replaced by an unused copy. The copy keeps the id, and so the selector still finds it.
        var fresh = W.canvas.cloneNode(false);
        fresh.style.cursor = "";
        fresh.style.display = W.display;
        W.canvas.replaceWith(fresh);
    }
    delete T.windows[id];
    if (T.focus == id) T.focus = 0;
});

EM_JS(void, _tovuWebSyncCanvas, (int id, int* sizes), {
    var T = Module["tovuWeb"];
    var W = T && T.windows[id];
    if (!W) return;
    var c = W.canvas;
    var ratio = window.devicePixelRatio || 1;
    if (c.getClientRects().length) {
        // A canvas that is not displayed has no client rectangles and would measure 0, so the last
        // known size is kept for it.
        W.w = c.clientWidth;
        W.h = c.clientHeight;
    }
    var fw = Math.round(W.w * ratio);
    var fh = Math.round(W.h * ratio);
    if (c.width != fw) c.width = fw;
    if (c.height != fh) c.height = fh;
    HEAP32[sizes >> 2] = W.w;
    HEAP32[(sizes >> 2) + 1] = W.h;
    HEAP32[(sizes >> 2) + 2] = fw;
    HEAP32[(sizes >> 2) + 3] = fh;
});

EM_JS(void, _tovuWebSetCanvasSize, (int id, int width, int height), {
    var W = Module["tovuWeb"].windows[id];
    W.canvas.style.width = width + "px";
    W.canvas.style.height = height + "px";
    W.w = width;
    W.h = height;
});

// A page has a single title, so only the window with the lowest id sets it.
EM_JS(void, _tovuWebSetTitle, (int id, const char* title), {
    if (Module["tovuWeb"].oldest() == id) document.title = UTF8ToString(title);
});

// Display is restored before focusing, because a hidden element cannot take the focus.
EM_JS(void, _tovuWebSetDisplayed, (int id, int displayed, int focus), {
    var W = Module["tovuWeb"].windows[id];
    W.canvas.style.display = displayed ? W.display : "none";
    if (focus) W.canvas.focus();
});

EM_JS(int, _tovuWebIsDisplayed, (int id),
      { return Module["tovuWeb"].windows[id].canvas.style.display != "none" ? 1 : 0; });

// activeElement stays set while the browser window itself is inactive, so hasFocus is needed too.
EM_JS(int, _tovuWebIsFocused, (int id), {
    var W = Module["tovuWeb"].windows[id];
    return document.activeElement == W.canvas && document.hasFocus() ? 1 : 0;
});

EM_JS(int, _tovuWebPageHidden, (void), { return document.hidden ? 1 : 0; });

// Bytes counts each path's closing zero: "/tmp/tovu-drop-1/a.txt" adds 23. The caller sizes its
// block from it before _tovuWebDropCopy.
EM_JS(int, _tovuWebDropCount, (int drop, int* bytes), {
    var paths = Module["tovuWeb"].drops[drop];
    if (!paths) return paths === null ? -1 : 0;
    var total = 0;
    paths.forEach(function(p) { total += lengthBytesUTF8(p) + 1; });
    HEAP32[bytes >> 2] = total;
    return paths.length;
});

EM_JS(void, _tovuWebDropCopy, (int drop, char* out), {
    Module["tovuWeb"].drops[drop].forEach(function(p) {
        var size = lengthBytesUTF8(p) + 1;
        stringToUTF8(p, out, size);
        out += size;
    });
});

EM_JS(void, _tovuWebDropForget, (int drop), { delete Module["tovuWeb"].drops[drop]; });

// A 1 means the request was made, not granted: a later refusal is swallowed, and success shows as
// the fullscreenchange event.
EM_JS(int, _tovuWebRequestFullscreen, (int id), {
    var c = Module["tovuWeb"].windows[id].canvas;
    var active = navigator.userActivation ? navigator.userActivation.isActive : true;
    if (!active || !c.requestFullscreen || !document.fullscreenEnabled) return 0;
    try {
        var request = c.requestFullscreen();
        if (request && request.catch) request.catch(function() {});
    } catch (e) {
        return 0;
    }
    return 1;
});

// Device pixels come first and CSS pixels second, the reverse of _tovuWebSyncCanvas.
EM_JS(void, _tovuWebScreenSize, (int* sizes), {
    var ratio = window.devicePixelRatio || 1;
    HEAP32[sizes >> 2] = Math.round(screen.width * ratio);
    HEAP32[(sizes >> 2) + 1] = Math.round(screen.height * ratio);
    HEAP32[(sizes >> 2) + 2] = screen.width;
    HEAP32[(sizes >> 2) + 3] = screen.height;
});

// Runs at each poll and queues a resize for every window when the ratio changed, as page zoom can
// do without altering the CSS size.
EM_JS(void, _tovuWebCheckRatio, (void), {
    var T = Module["tovuWeb"];
    var ratio = window.devicePixelRatio || 1;
    if (!T || ratio == T.ratio) return;
    T.ratio = ratio;
    for (var id in T.windows) T.push(7, +id);
});

EM_JS(int, _tovuWebCreateStandardCursor, (int id, const char* css), {
    Module["tovuWeb"].cursors[id] = UTF8ToString(css);
    return 1;
});

// Pixels are tightly packed RGBA rows, so 32 by 32 reads 4096 bytes. The image becomes a PNG data
// URL with its hot spot, and auto is the fallback.
EM_JS(int, _tovuWebCreateImageCursor,
      (int id, const unsigned char* pixels, int width, int height, int xhot, int yhot), {
          var canvas = document.createElement("canvas");
          canvas.width = width;
          canvas.height = height;
          var context = canvas.getContext("2d");
          if (!context) return 0;
          var image = context.createImageData(width, height);
          image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
          context.putImageData(image, 0, 0);
          Module["tovuWeb"].cursors[id] =
              "url(" + canvas.toDataURL("image/png") + ") " + xhot + " " + yhot + ", auto";
          return 1;
      });

EM_JS(void, _tovuWebDestroyCursor, (int id), { delete Module["tovuWeb"].cursors[id]; });

// Mode 0 shows the cursor, any other hides it, and 2 also asks for pointer lock. Repeated calls do
// no harm, as the lock is compared first.
EM_JS(void, _tovuWebApplyCursor, (int id, int cursor, int mode), {
    var T = Module["tovuWeb"];
    var c = T.windows[id].canvas;
    c.style.cursor = mode == 0 ? (T.cursors[cursor] || "") : "none";
    var locked = document.pointerLockElement == c;
    if (mode == 2 && !locked) {
        try {
            var request = c.requestPointerLock();
            if (request && request.catch) request.catch(function(){});
        } catch (e) {
        }
    } else if (mode != 2 && locked) {
        document.exitPointerLock();
    }
});

// The text is kept in T.clip at once, so reading it back works even if the browser refuses the
// system clipboard.
EM_JS(void, _tovuWebSetClipboard, (const char* text), {
    var T = Module["tovuWeb"];
    T.clip = UTF8ToString(text);
    try {
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(T.clip).catch(function(){});
    } catch (e) {
    }
});

// 0 means no text at all; an empty text gives 1 for its closing zero.
EM_JS(int, _tovuWebClipboardSize, (void), {
    var T = Module["tovuWeb"];
    return T.clip == null ? 0 : lengthBytesUTF8(T.clip) + 1;
});

EM_JS(void, _tovuWebCopyClipboard, (char* buffer, int size),
      { stringToUTF8(Module["tovuWeb"].clip, buffer, size); });

// Emscripten caches the GL strings it returns; emptying the caches makes the next query ask the
// current context.
EM_JS(void, _tovuWebForgetGLStrings, (void), {
    if (typeof GL == "undefined") return;
    GL.stringCache = {};
    GL.stringiCache = {};
});

EM_JS(int, _tovuWebGamepadPresent, (int index), {
    try {
        var pads = navigator.getGamepads ? navigator.getGamepads() : [];
        var pad = pads[index];
        return pad && pad.connected ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// Reads the pad unchecked, as the button and name functions do, so _tovuWebGamepadPresent must
// have returned 1 for this index.
EM_JS(int, _tovuWebGamepadAxes, (int index, float* axes, int size), {
    var pad = navigator.getGamepads()[index];
    var count = Math.min(pad.axes.length, size);
    for (var i = 0; i < count; i++) HEAPF32[(axes >> 2) + i] = pad.axes[i];
    return count;
});

EM_JS(int, _tovuWebGamepadButtons, (int index, unsigned char* buttons, int size), {
    var pad = navigator.getGamepads()[index];
    var count = Math.min(pad.buttons.length, size);
    for (var i = 0; i < count; i++) {
        var b = pad.buttons[i];
        // Some browsers give a plain number instead of a button object; above 0.5 it counts as
        // pressed.
        HEAPU8[buttons + i] = (typeof b == "object" ? b.pressed : b > 0.5) ? 1 : 0;
    }
    return count;
});

EM_JS(void, _tovuWebGamepadName, (int index, char* name, int size),
      { stringToUTF8(String(navigator.getGamepads()[index].id), name, size); });

// Leaves full screen alone when another element of the page holds it.
EM_JS(void, _tovuWebExitFullscreen, (int id), {
    var c = Module["tovuWeb"].windows[id].canvas;
    if (document.fullscreenElement == c) document.exitFullscreen().catch(function() {});
});

EM_JS(int, _tovuWebLayoutKey, (const char* code, char* name, int size), {
    var layout = Module["tovuWeb"].layout;
    var text = layout ? layout.get(UTF8ToString(code)) : null;
    if (!text) return 0;
    stringToUTF8(text, name, size);
    return 1;
});

EM_JS(double, _tovuWebDevicePixelRatio, (void), { return window.devicePixelRatio || 1; });

// clang-format on

// A function of this file's own, called at initialisation: the page-side functions above are
// imports of the program, which alone would not make the linker take this file from the
// static library, and their script would be missing.
bool _tovuWebInstall(TovuWebQueue* queue) {
    // False where there is no document, as in a worker.
    return _tovuWebInstallScript(queue) != 0;
}
