// The test page's program run in Node, where there is no document: tovuInit must fail with the
// platform error naming the reason, and nothing may throw.
//
//   node no_page.js <folder of web_test.js and web_test.wasm>
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const folder = process.argv[2];
// Emscripten's output declares its Module at the top level: run it as a script, not a module.
globalThis.require = require;
globalThis.__dirname = folder;
globalThis.Module = {
    wasmBinary: fs.readFileSync(path.join(folder, "web_test.wasm")),
    onRuntimeInitialized() {
        const started = Module.ccall("t_init", "number", [], []);
        const errors = Module.ccall("t_errors", "string", [], []);
        const expected = "0x00010008 Web: No page to run in";
        const passed = started === 0 && errors.startsWith(expected) && errors.indexOf("\n") === errors.length - 1;
        console.log(`${passed ? "PASS" : "FAIL"} tovuInit without a page: ${started} ${JSON.stringify(errors)}`);
        console.log(passed ? "1 passed, 0 failed" : "0 passed, 1 failed");
        process.exitCode = passed ? 0 : 1;
    },
};
vm.runInThisContext(fs.readFileSync(path.join(folder, "web_test.js"), "utf8"));
