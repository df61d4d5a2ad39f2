// Runs an example page of the web build in headless Chromium and checks its frame in the page's
// screenshot: the triangle's colour in the middle, the clear colour in a corner, its first
// console line, and no exception escaping to the page.
//
//   node example_frame.js <examples folder> [chromium]
"use strict";
const {Browser, Page, serveFolder} = require("./cdp.js");
const {decodePng} = require("./png.js");

const [folder, chromium = "chromium"] = process.argv.slice(2);

async function main() {
    const server = await serveFolder(folder);
    const browser = new Browser(chromium, []);
    const failures = [];
    const consoleLines = [];
    const exceptions = [];
    try {
        const page = await Page.open(browser);
        browser.on((m) => {
            if (m.method === "Runtime.exceptionThrown") exceptions.push(m.params.exceptionDetails.text);
            if (m.method === "Runtime.consoleAPICalled")
                consoleLines.push(m.params.args.map((a) => a.value).join(" "));
        });
        await page.send("Runtime.enable");
        await page.send("Page.enable");
        await page.send("Emulation.setDeviceMetricsOverride",
                        {width: 800, height: 600, deviceScaleFactor: 1, mobile: false});
        await page.send("Page.navigate", {url: `http://127.0.0.1:${server.address().port}/triangle.html`});
        const expected = [[200, 150, [255, 128, 0], "the triangle"], [5, 5, [26, 51, 77], "the clear colour"]];
        let pixels = [];
        // The page starts, compiles its shaders and draws within a few frames.
        for (let i = 0; i < 100; i++) {
            await new Promise((r) => setTimeout(r, 50));
            // While the navigation commits the page may answer that it is not attached yet.
            const shot = await page.send("Page.captureScreenshot",
                                         {format: "png", clip: {x: 0, y: 0, width: 400, height: 300, scale: 1}})
                             .catch((error) => (i < 99 ? null : Promise.reject(error)));
            if (!shot) continue;
            const image = decodePng(Buffer.from(shot.data, "base64"));
            pixels = expected.map(([x, y]) => image.at(x, y));
            if (pixels.every((p, k) => p.every((v, c) => Math.abs(v - expected[k][2][c]) <= 2))) break;
        }
        expected.forEach(([x, y, colour, what], k) => {
            if (!pixels[k].every((v, c) => Math.abs(v - colour[c]) <= 2))
                failures.push(`${what} at ${x},${y}: ${pixels[k]}, expected ${colour}`);
        });
        if (!consoleLines.some((l) => /^3\.1\.1 Web WebGL Emscripten: OpenGL ES 3\.0 \(WebGL 2\.0/.test(l)))
            failures.push(`console: ${JSON.stringify(consoleLines)}`);
        if (exceptions.length) failures.push(`exceptions: ${exceptions.join("; ")}`);
    } catch (error) {
        failures.push(error.stack);
    } finally {
        await browser.close();
        server.close();
    }
    for (const f of failures) console.log(`FAIL ${f}`);
    console.log(failures.length ? "0 passed, 1 failed" : "1 passed, 0 failed");
    process.exitCode = failures.length ? 1 : 0;
}

main();
