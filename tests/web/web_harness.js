// Runs the web build's test page in headless Chromium: serves the page from 127.0.0.1, drives
// the browser through its DevTools protocol (input events, device metrics, screenshots) and
// calls the page's test functions (web_test.cpp). Prints one line per case and a closing
// "N passed, N failed"; exits non-zero when a case fails.
//
//   node web_harness.js <page folder> <tovu.h> [chromium]
"use strict";
const fs = require("fs");
const path = require("path");
const {Browser, Page, serveFolder} = require("./cdp.js");
const {decodePng} = require("./png.js");

const [folder, header, chromium = "chromium"] = process.argv.slice(2);

// The header's token values, so the cases name them as the C code does.
const T = {};
for (const m of fs.readFileSync(header, "utf8").matchAll(/^#define (TOVU_\w+) +(0x[0-9A-Fa-f]+|-?\d+|TOVU_\w+)\b/gm))
    T[m[1]] = m[2] in T ? T[m[2]] : Number(m[2]);

let page;
const exceptions = [];

// Calls a test function of the page: c("t_sizes", "string", 0).
function c(name, returns, ...args) {
    const argTypes = args.map((a) => (typeof a === "string" ? "string" : "number"));
    return page.evaluate(`Module.ccall(${JSON.stringify(name)}, ${JSON.stringify(returns)}, ` +
                         `${JSON.stringify(argTypes)}, ${JSON.stringify(args)})`);
}
const poll = () => c("t_poll", null);
const events = async () => (await c("t_events", "string")).split("\n").filter((l) => l);
const errors = async () => (await c("t_errors", "string")).split("\n").filter((l) => l);
// Two animation frames: the page has rendered, and its size observations have fired.
const frames = () => page.evaluate(
    "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))");
const metrics = (deviceScaleFactor) => page.send("Emulation.setDeviceMetricsOverride",
                                                 {width: 800, height: 600, deviceScaleFactor, mobile: false});

// Polls frame after frame until the logged events satisfy `done`, for at most a second or so:
// the browser delivers size observations in a rendering step of its own choosing.
async function eventsUntil(done) {
    let seen = [];
    for (let i = 0; i < 30 && !done(seen); i++) {
        await frames();
        await poll();
        seen = seen.concat(await events());
    }
    return seen;
}

class Failure extends Error {}
function expect(condition, message) {
    if (!condition) throw new Failure(message);
}
function expectEqual(actual, expected, what) {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    expect(a === e, `${what}: ${a}, expected ${e}`);
}
async function expectNoErrors(what) {
    expectEqual(await errors(), [], `errors of ${what}`);
}

// A window with an OpenGL ES context (major 2 or 3), shown and focused.
async function open(width, height, major = 2, title = "tovu") {
    const slot = await c("t_create", "number", width, height, major, title);
    expect(slot >= 0, `window ${width}x${height} ES ${major}: ${await errors()}`);
    await c("t_show", null, slot);
    return slot;
}
async function closeAll() {
    for (let slot = 0; slot < 16; slot++)
        await page.evaluate(`Module.ccall("t_destroy", null, ["number"], [${slot}])`);
    await poll();
    await events();
}

const cases = [];
const test = (name, body) => cases.push({name, body});

test("version string", async () => {
    expectEqual(await c("t_version", "string"), "3.1.1 Web WebGL Emscripten", "version");
});

test("window life: the page canvas first, further ones appended, title, show and hide", async () => {
    const first = await open(320, 240, 2, "First window");
    await expectNoErrors("creation");
    expectEqual(await page.evaluate("document.title"), "First window", "title");
    expectEqual(await page.evaluate("document.querySelectorAll('canvas').length"), 1, "canvases");
    expectEqual(await c("t_attrib", "number", first, T.TOVU_VISIBLE), 1, "visible");
    const second = await open(100, 80, 2, "Second window");
    expectEqual(await page.evaluate("document.querySelectorAll('canvas').length"), 2, "canvases");
    expectEqual(await page.evaluate("document.title"), "First window", "title after the second");
    await c("t_set_title", null, first, "Renamed");
    expectEqual(await page.evaluate("document.title"), "Renamed", "title set");
    await c("t_hide", null, second);
    expectEqual(await c("t_attrib", "number", second, T.TOVU_VISIBLE), 0, "hidden");
    expectEqual(await page.evaluate("document.querySelectorAll('canvas')[1].style.display"),
                "none", "hidden canvas display");
    await c("t_show", null, second);
    expectEqual(await c("t_attrib", "number", second, T.TOVU_VISIBLE), 1, "shown again");
    await c("t_destroy", null, second);
    expectEqual(await page.evaluate("document.querySelectorAll('canvas').length"), 1,
                "canvases after destroying the appended one");
    await c("t_destroy", null, first);
    expectEqual(await page.evaluate("document.querySelectorAll('canvas#canvas').length"), 1,
                "the page canvas stays");
    await expectNoErrors("destruction");
});

test("sizes follow CSS size and devicePixelRatio 1 and 2", async () => {
    await metrics(1);
    const slot = await open(300, 200);
    await frames();
    await poll();
    await events();
    expectEqual(await c("t_sizes", "string", slot), "300 200 300 200", "sizes at ratio 1");
    await metrics(2);
    const atTwo = await eventsUntil((seen) => seen.includes("fbsize 0 600 400"));
    expect(atTwo.includes("fbsize 0 600 400"), `framebuffer size callback at ratio 2: ${atTwo}`);
    expectEqual(await c("t_sizes", "string", slot), "300 200 600 400", "sizes at ratio 2");
    expectEqual(await page.evaluate("[canvas.width, canvas.height]"), [600, 400], "backing store");
    await c("t_set_size", null, slot, 150, 100);
    const seen = await eventsUntil((l) => l.includes("size 0 150 100") && l.includes("fbsize 0 300 200"));
    expect(seen.includes("size 0 150 100") && seen.includes("fbsize 0 300 200"),
           `resize callbacks: ${seen}`);
    expectEqual(await c("t_sizes", "string", slot), "150 100 300 200", "sizes after resizing");
    await metrics(1);
    await closeAll();
});

test("WebGL 1 and 2 contexts read back, entry points by name", async () => {
    const rows = [[2, /^2\.0 OpenGL ES 2\.0 \(WebGL 1\.0/], [3, /^3\.0 OpenGL ES 3\.0 \(WebGL 2\.0/]];
    for (const [major, expected] of rows) {
        const slot = await open(64, 64, major);
        const version = await c("t_gl_version", "string", slot);
        expect(expected.test(version), `ES ${major}: ${version}`);
        expectEqual(await c("t_proc_address", "number", slot, "glClear"), 1, "glClear");
        expectEqual(await c("t_proc_address", "number", slot, "glNoSuchFunction"), 0, "unknown name");
        if (major === 3)
            expectEqual(await c("t_proc_address", "number", slot, "glGetStringi"), 1, "glGetStringi");
        expectEqual(await c("t_extension", "number", slot, "GL_NO_SUCH_extension"), 0, "unknown extension");
        await c("t_destroy", null, slot);
    }
    await expectNoErrors("contexts");
});

test("a cleared colour reaches the page's screenshot", async () => {
    await metrics(1);
    const slot = await open(200, 150);
    for (const [rgb, expected] of [[[1, 0, 0], [255, 0, 0]], [[0, 0.5, 1], [0, 128, 255]]]) {
        await c("t_clear", null, slot, ...rgb);
        await frames();
        const shot = await page.send("Page.captureScreenshot",
                                     {format: "png", clip: {x: 0, y: 0, width: 200, height: 150, scale: 1}});
        const image = decodePng(Buffer.from(shot.data, "base64"));
        const pixel = image.at(100, 75);
        expect(pixel.every((v, i) => Math.abs(v - expected[i]) <= 2),
               `pixel ${pixel}, expected ${expected}`);
    }
    await closeAll();
});

// Key presses by their physical place (KeyboardEvent.code) with the text two layouts give.
test("keys from their codes on two layouts, characters, modifiers", async () => {
    const slot = await open(100, 100);
    await page.evaluate("document.querySelector('canvas').focus()");
    await poll();
    await events();
    const rows = [
        // code, key text, CDP modifiers, key token, character, tovu mods
        ["KeyA", "a", 0, T.TOVU_KEY_A, 97, 0],          // US
        ["KeyQ", "a", 0, T.TOVU_KEY_Q, 97, 0],          // French AZERTY: a where US has q
        ["Semicolon", "m", 0, T.TOVU_KEY_SEMICOLON, 109, 0],  // AZERTY m
        ["Digit1", "&", 0, T.TOVU_KEY_1, 38, 0],       // AZERTY & on the 1 key
        ["KeyB", "B", 8, T.TOVU_KEY_B, 66, T.TOVU_MOD_SHIFT],
        ["Space", " ", 0, T.TOVU_KEY_SPACE, 32, 0],
        ["Enter", "Enter", 0, T.TOVU_KEY_ENTER, null, 0],
        ["ArrowLeft", "ArrowLeft", 0, T.TOVU_KEY_LEFT, null, 0],
        ["Numpad7", "7", 0, T.TOVU_KEY_KP_7, 55, 0],
        ["KeyC", "c", 2, T.TOVU_KEY_C, null, T.TOVU_MOD_CONTROL],
        ["Backquote", "\u00b2", 0, T.TOVU_KEY_GRAVE, 178, 0],  // AZERTY ²
    ];
    for (const [code, key, modifiers, token, character, mods] of rows) {
        const text = key.length === 1 && !(modifiers & 2) ? key : "";
        await page.send("Input.dispatchKeyEvent", {type: text ? "keyDown" : "rawKeyDown", code, key, text, modifiers});
        await poll();
        expectEqual(await c("t_key", "number", slot, token), T.TOVU_PRESS, `${code} held`);
        await page.send("Input.dispatchKeyEvent", {type: "keyUp", code, key, modifiers});
        await poll();
        const expected = [`key 0 ${token} ${T.TOVU_PRESS} ${mods}`];
        if (character !== null) expected.push(`char 0 ${character}`);
        expected.push(`key 0 ${token} ${T.TOVU_RELEASE} ${mods}`);
        expectEqual(await events(), expected, code);
    }
    await closeAll();
});

test("mouse buttons, motion, enter and leave", async () => {
    await metrics(1);
    const slot = await open(200, 100);
    await frames();
    await poll();
    await events();
    const mouse = (type, x, y, button = "none") =>
        page.send("Input.dispatchMouseEvent", {type, x, y, button, clickCount: button === "none" ? 0 : 1});
    await mouse("mouseMoved", 50, 40);
    await poll();
    expectEqual(await events(), ["enter 0 1", "cursor 0 50.0 40.0"], "motion into the canvas");
    for (const [button, index] of [["left", T.TOVU_MOUSE_BUTTON_LEFT], ["right", T.TOVU_MOUSE_BUTTON_RIGHT],
                                   ["middle", T.TOVU_MOUSE_BUTTON_MIDDLE]]) {
        await mouse("mousePressed", 50, 40, button);
        await poll();
        await mouse("mouseReleased", 50, 40, button);
        await poll();
        const seen = (await events()).filter((l) => l.startsWith("button"));
        expectEqual(seen, [`button 0 ${index} 1 0`, `button 0 ${index} 0 0`], button);
    }
    await mouse("mouseMoved", 300, 300);
    await poll();
    expectEqual(await events(), ["enter 0 0"], "leaving");
    void slot;
    await closeAll();
});

test("wheel in each delta mode", async () => {
    await open(200, 100);
    await page.send("Input.dispatchMouseEvent", {type: "mouseWheel", x: 20, y: 20, deltaX: 0, deltaY: 100});
    await frames();
    await poll();
    const pixels = (await events()).filter((l) => l.startsWith("scroll"));
    expectEqual(pixels, ["scroll 0 0.00 -1.00"], "pixels");
    const synthetic = (init) => page.evaluate(
        `document.querySelector("canvas").dispatchEvent(new WheelEvent("wheel", ${JSON.stringify(init)}))`);
    await synthetic({deltaY: -3, deltaMode: 1});
    await synthetic({deltaX: 1, deltaMode: 2});
    await poll();
    expectEqual((await events()).filter((l) => l.startsWith("scroll")),
                ["scroll 0 0.00 1.00", "scroll 0 -1.00 0.00"], "lines and pages");
    await closeAll();
});

test("cursors as CSS: standard shapes, an image, hidden", async () => {
    const slot = await open(100, 100);
    await poll();
    expectEqual(await c("t_attrib", "number", slot, T.TOVU_FOCUSED), 1, "focused");
    const cursor = () => page.evaluate("getComputedStyle(document.querySelector('canvas')).cursor");
    for (const [shape, css] of [["TOVU_ARROW_CURSOR", "default"], ["TOVU_IBEAM_CURSOR", "text"],
                                ["TOVU_CROSSHAIR_CURSOR", "crosshair"], ["TOVU_HAND_CURSOR", "pointer"],
                                ["TOVU_HRESIZE_CURSOR", "ew-resize"], ["TOVU_VRESIZE_CURSOR", "ns-resize"]]) {
        expectEqual(await c("t_standard_cursor", "number", slot, T[shape]), 1, shape);
        expectEqual(await cursor(), css, shape);
    }
    expectEqual(await c("t_image_cursor", "number", slot), 1, "image cursor");
    const image = await cursor();
    expect(/^url\("data:image\/png;base64,[^"]+"\) 3 5, auto$/.test(image), `image cursor: ${image}`);
    await c("t_cursor_mode", null, slot, T.TOVU_CURSOR_HIDDEN);
    expectEqual(await cursor(), "none", "hidden");
    await c("t_cursor_mode", null, slot, T.TOVU_CURSOR_NORMAL);
    expectEqual(await cursor(), image, "normal again");
    await expectNoErrors("cursors");
    await closeAll();
});

test("disabled cursor: pointer lock, motion from the movements, released again", async () => {
    await metrics(1);
    const slot = await open(200, 100);
    await page.send("Input.dispatchMouseEvent", {type: "mouseMoved", x: 50, y: 40});
    await poll();
    await events();
    // The page's own record of the movements the browser reports while locked.
    await page.evaluate(`window.moved = [0, 0]; document.querySelector("canvas").addEventListener(
        "mousemove", (e) => { if (document.pointerLockElement) { moved[0] += e.movementX; moved[1] += e.movementY; } })`);
    await page.evaluate(`Module.ccall("t_cursor_mode", null, ["number", "number"], [${slot}, ${T.TOVU_CURSOR_DISABLED}])`, true);
    const locked = await page.evaluate(`new Promise((r) => {
        const check = (n) => document.pointerLockElement || !n ? r(!!document.pointerLockElement) : setTimeout(() => check(n - 1), 20);
        check(50); })`);
    expect(locked, "pointer lock granted");
    for (const [x, y] of [[60, 45], [75, 35], [20, 90]])
        await page.send("Input.dispatchMouseEvent", {type: "mouseMoved", x, y});
    // A movement whose position says otherwise: only the movement counts.
    await page.evaluate(`document.querySelector("canvas").dispatchEvent(new MouseEvent("mousemove",
        {movementX: 7, movementY: -3, clientX: 190, clientY: 5}))`);
    await frames();
    await poll();
    const moved = await page.evaluate("moved");
    const last = (await events()).filter((l) => l.startsWith("cursor")).pop();
    // The virtual cursor starts where the cursor was and follows the movements alone.
    expectEqual(last, `cursor 0 ${(50 + moved[0]).toFixed(1)} ${(40 + moved[1]).toFixed(1)}`, "virtual cursor");
    await c("t_cursor_mode", null, slot, T.TOVU_CURSOR_NORMAL);
    expectEqual(await page.evaluate("new Promise((r) => setTimeout(() => r(document.pointerLockElement), 100))"), null,
                "released");
    await expectNoErrors("pointer lock");
    await closeAll();
});

test("full screen inside a user gesture, refused and reported outside one", async () => {
    await metrics(1);
    const fullscreen = () => page.evaluate(
        "new Promise((r) => setTimeout(() => r(document.fullscreenElement ? document.fullscreenElement.id : null), 200))");
    // The earlier cases' input gave the page an activation that lasts a few seconds.
    expect(await page.evaluate(`new Promise((r) => { const check = (n) => !navigator.userActivation.isActive || !n ?
        r(!navigator.userActivation.isActive) : setTimeout(() => check(n - 1), 100); check(100); })`),
           "the user activation expires");
    const outside = await c("t_create_fullscreen", "number");
    expect(outside >= 0, "created outside a gesture");
    const refused = await errors();
    expect(refused.length === 1 && refused[0].startsWith("0x00010008 Web: The browser grants full screen"),
           `reported: ${refused}`);
    expectEqual(await c("t_on_monitor", "number", outside), 0, "left on the page");
    expectEqual(await fullscreen(), null, "no full-screen element");
    await c("t_destroy", null, outside);
    const inside = await page.evaluate(`Module.ccall("t_create_fullscreen", "number", [], [])`, true);
    expect(inside >= 0, "created inside a gesture");
    await expectNoErrors("full screen in a gesture");
    expect((await fullscreen()) !== null, "the canvas is the full-screen element");
    expectEqual(await c("t_on_monitor", "number", inside), 1, "on the monitor");
    await page.evaluate("document.exitFullscreen()");
    await eventsUntil(() => false);
    expectEqual(await c("t_on_monitor", "number", inside), 0, "back on the page after leaving");
    await closeAll();
});

test("a drop of two files: paths in Emscripten's file system with their contents", async () => {
    await open(200, 100);
    await page.evaluate(`(() => { const data = new DataTransfer();
        data.items.add(new File(["first file"], "one.txt"));
        data.items.add(new File(["second"], "two words.txt"));
        document.querySelector("canvas").dispatchEvent(new DragEvent("drop",
            {dataTransfer: data, clientX: 30, clientY: 20, bubbles: true, cancelable: true})); })()`);
    const seen = await eventsUntil((l) => l.some((e) => e.startsWith("drop")));
    expectEqual(seen.filter((l) => l.startsWith("drop")),
                ["drop 0 2 /tmp/tovu-drop-1/one.txt=first file /tmp/tovu-drop-1/two words.txt=second"], "drop");
    await expectNoErrors("drop");
    await closeAll();
});

test("clipboard: the page's own text and pasted text", async () => {
    const slot = await open(100, 100);
    expectEqual(await c("t_get_clipboard", "string", slot), "(null)", "nothing yet");
    const reported = await errors();
    expect(reported.length === 1 && reported[0].startsWith("0x00010009 Web:"), `empty: ${reported}`);
    await c("t_set_clipboard", null, slot, "h\u00e9llo \u4e16\u754c");
    expectEqual(await c("t_get_clipboard", "string", slot), "h\u00e9llo \u4e16\u754c", "set");
    await page.evaluate(`(() => { const data = new DataTransfer(); data.setData("text/plain", "pasted");
        window.dispatchEvent(new ClipboardEvent("paste", {clipboardData: data})); })()`);
    expectEqual(await c("t_get_clipboard", "string", slot), "pasted", "pasted");
    await expectNoErrors("clipboard");
    await closeAll();
});

test("one monitor: the screen, its current mode", async () => {
    const screen = await page.evaluate(
        "[Math.round(screen.width * devicePixelRatio), Math.round(screen.height * devicePixelRatio)]");
    const mode = `${screen[0]}x${screen[1]}`;
    expectEqual(await c("t_monitor", "string"), `1 Browser screen 1 ${mode} ${mode}`, "monitor");
});

test("iconified follows page visibility", async () => {
    const slot = await open(100, 100);
    const setHidden = (hidden) => page.evaluate(`Object.defineProperty(document, "hidden",
        {configurable: true, get: () => ${hidden}}); document.dispatchEvent(new Event("visibilitychange"))`);
    const iconify = async () => (await events()).filter((l) => l.startsWith("iconify"));
    await setHidden(true);
    await poll();
    expectEqual(await iconify(), ["iconify 0 1"], "hidden page");
    expectEqual(await c("t_attrib", "number", slot, T.TOVU_ICONIFIED), 1, "iconified");
    await setHidden(false);
    await poll();
    expectEqual(await iconify(), ["iconify 0 0"], "visible page");
    await page.evaluate("delete document.hidden");
    await closeAll();
});

test("joysticks from a scripted Gamepad API", async () => {
    expectEqual(await c("t_joystick", "string", 0), "absent", "no pad");
    await page.evaluate(`navigator.getGamepads = () => [null, {connected: true, id: "Scripted pad (STANDARD GAMEPAD)",
        axes: [0.5, -1, 0.25], buttons: [{pressed: true, value: 1}, {pressed: false, value: 0}, {pressed: true, value: 0.7}]},
        {connected: false, id: "gone", axes: [], buttons: []}]`);
    expectEqual(await c("t_joystick", "string", 0), "absent", "slot 0 empty");
    expectEqual(await c("t_joystick", "string", 1),
                "present Scripted pad (STANDARD GAMEPAD) | 0.50 -1.00 0.25 | 1 0 1", "slot 1");
    expectEqual(await c("t_joystick", "string", 2), "absent", "disconnected pad");
    await page.evaluate("delete navigator.getGamepads");
    await expectNoErrors("joysticks");
});

test("additions: the platform, content scale at ratios 1 and 2, no Vulkan or raw motion, key names", async () => {
    for (const ratio of [1, 2]) {
        await metrics(ratio);
        const slot = await open(64, 64);
        expectEqual(await c("t_additions", "string", slot),
                    `0x${T.TOVU_PLATFORM_WEB.toString(16).toUpperCase().padStart(8, "0")} ${ratio}.0 ${ratio}.0 0 0 q 1`,
                    `ratio ${ratio}`);
        await closeAll();
    }
    await metrics(1);
    const bare = await c("t_create_no_api", "number");
    expect(bare >= 0, `a window without a context: ${await errors()}`);
    await expectNoErrors("additions");
    await closeAll();
});

test("time from performance.now()", async () => {
    await c("t_set_time", null, 5);
    const time = await c("t_time", "number");
    expect(time >= 5 && time < 6, `time ${time}`);
});

test("refused arguments report their errors", async () => {
    const slot = await open(64, 64);
    expectEqual(await c("t_bad_calls", "string", slot), "", "refusals");
    await closeAll();
});

test("1,000 window cycles leave no canvas, listener or memory growth behind", async () => {
    await c("t_cycle", "number", 20);
    const before = await page.evaluate("[wasmMemory.buffer.byteLength, document.querySelectorAll('canvas').length]");
    expectEqual(await c("t_cycle", "number", 1000), 1000, "cycles");
    await expectNoErrors("cycles");
    const after = await page.evaluate("[wasmMemory.buffer.byteLength, document.querySelectorAll('canvas').length]");
    expectEqual(after, before, "memory and canvases");
    expectEqual(await page.evaluate("Object.keys(Module.tovuWeb.windows).length"), 0, "windows");
});

async function main() {
    const server = await serveFolder(folder);
    const browser = new Browser(chromium, []);
    let passed = 0, failed = 0;
    try {
        page = await Page.open(browser);
        browser.on((m) => {
            if (m.method === "Runtime.exceptionThrown") exceptions.push(m.params.exceptionDetails);
        });
        await page.send("Runtime.enable");
        await page.send("Page.enable");
        await page.send("Emulation.setFocusEmulationEnabled", {enabled: true});
        await metrics(1);
        await page.send("Page.navigate", {url: `http://127.0.0.1:${server.address().port}/web_test.html`});
        for (let i = 0; i < 200 && !(await page.evaluate("window.tovuReady === true").catch(() => false)); i++)
            await new Promise((r) => setTimeout(r, 50));
        expect(await page.evaluate("window.tovuReady === true"),
               "the test page did not start: " + await page.evaluate("location.href + ' ' + typeof Module") +
               " " + JSON.stringify(exceptions));
        expect(await c("t_init", "number") === 1, "tovuInit");
        await errors();
        for (const {name, body} of cases) {
            try {
                await body();
                passed++;
                console.log(`PASS ${name}`);
            } catch (error) {
                failed++;
                console.log(`FAIL ${name}: ${error instanceof Failure ? error.message : error.stack}`);
                await closeAll().catch(() => {});
                await errors().catch(() => {});
            }
        }
        await c("t_terminate", null);
        if (exceptions.length) {
            failed++;
            console.log("FAIL no exception escapes to the page: " +
                        exceptions.map((e) => e.exception ? e.exception.description : e.text).join("; "));
        } else {
            passed++;
            console.log("PASS no exception escapes to the page");
        }
    } catch (error) {
        failed++;
        console.log(`FAIL harness: ${error.stack}\n${browser.stderr.slice(-3000)}`);
    } finally {
        await browser.close();
        server.close();
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exitCode = failed ? 1 : 0;
}

main();
