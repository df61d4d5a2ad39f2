// A small client of Chromium's DevTools protocol over --remote-debugging-pipe: the browser reads
// commands on its descriptor 3 and writes answers and events on descriptor 4, each message one
// JSON text ended by a NUL byte.
"use strict";
const {spawn} = require("child_process");
const http = require("http");
const fs = require("fs");
const os = require("os");
const path = require("path");

class Browser {
    constructor(executable, extraArgs) {
        this.profile = fs.mkdtempSync(path.join(os.tmpdir(), "tovu-chromium-"));
        const args = ["--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                      "--no-first-run", "--no-default-browser-check",
                      "--disable-background-networking", "--disable-component-update",
                      "--disable-sync", "--remote-debugging-pipe",
                      "--user-data-dir=" + this.profile, ...extraArgs];
        // Chromium's sandbox refuses to start as root.
        if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
        this.process = spawn(executable, args, {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"]});
        this.stderr = "";
        this.process.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-20000); });
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        let buffer = Buffer.alloc(0);
        this.process.stdio[4].on("data", (chunk) => {
            buffer = Buffer.concat([buffer, chunk]);
            let end;
            while ((end = buffer.indexOf(0)) >= 0) {
                const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
                buffer = buffer.subarray(end + 1);
                this.receive(message);
            }
        });
        this.exited = new Promise((resolve) => this.process.on("exit", resolve));
        this.process.on("exit", () => {
            for (const {reject} of this.pending.values()) reject(new Error("the browser exited"));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.id !== undefined) {
            const waiter = this.pending.get(message.id);
            if (!waiter) return;
            this.pending.delete(message.id);
            if (message.error) waiter.reject(new Error(message.error.message));
            else waiter.resolve(message.result);
            return;
        }
        for (const listener of this.listeners) listener(message);
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = {id, method, params};
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, {resolve, reject});
            this.process.stdio[3].write(JSON.stringify(message) + "\0");
        });
    }

    on(listener) { this.listeners.push(listener); }

    async close() {
        if (this.process.exitCode === null) {
            this.send("Browser.close").catch(() => {});
            const timer = setTimeout(() => this.process.kill("SIGKILL"), 5000);
            await this.exited;
            clearTimeout(timer);
        }
        fs.rmSync(this.profile, {recursive: true, force: true});
    }
}

// A page of the browser, attached in flat mode so that its commands name the session.
class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
    }

    static async open(browser) {
        const {targetId} = await browser.send("Target.createTarget", {url: "about:blank"});
        const {sessionId} = await browser.send("Target.attachToTarget", {targetId, flatten: true});
        return new Page(browser, sessionId);
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    // The value of a script expression on the page, promises awaited; run as if from a user's
    // gesture when asked (what pointer lock and full screen require).
    async evaluate(expression, userGesture = false) {
        const answer = await this.send("Runtime.evaluate",
                                       {expression, returnByValue: true, awaitPromise: true, userGesture});
        if (answer.exceptionDetails) {
            const details = answer.exceptionDetails;
            throw new Error("page: " + (details.exception && details.exception.description ||
                                        details.text));
        }
        return answer.result.value;
    }
}

// Serves the pages, scripts and WebAssembly of one folder on 127.0.0.1, on a port the system
// chooses (server.address().port).
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};
function serveFolder(folder) {
    const server = http.createServer((request, response) => {
        const name = path.basename(new URL(request.url, "http://127.0.0.1").pathname);
        const file = path.join(folder, name);
        if (!types[path.extname(name)] || !fs.existsSync(file)) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, {"Content-Type": types[path.extname(name)]});
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

module.exports = {Browser, Page, serveFolder};
