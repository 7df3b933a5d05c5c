// The Zarvelo extension's background: takes the content script's requests,
// adds the asking page's origin as the browser reports it, and passes them to
// the native messaging host org.zarvelo.pagehook over one long-lived port.
// The host decides whether the origin may ask (the plug-in's allow-list).
"use strict";
const api = typeof browser !== "undefined" ? browser : chrome;
const HOST = "org.zarvelo.pagehook";
const CALLS = new Set(["version", "presence", "setWallpaper"]);
const ANSWER_WAIT_MS = 75000; // the host waits up to 65 s for the service
const MAX_WAITING = 64;

let port = null;
let nextSeq = 1;
const waiting = new Map(); // seq -> function taking the host's answer

function finish(seq, answer) {
  const done = waiting.get(seq);
  if (done !== undefined) {
    waiting.delete(seq);
    done(answer);
  }
}

function hostPort() {
  if (port !== null) return port;
  port = api.runtime.connectNative(HOST);
  port.onMessage.addListener((answer) => {
    if (answer !== null && typeof answer === "object" && Number.isSafeInteger(answer.seq)) {
      const { seq, ...rest } = answer;
      finish(seq, rest);
    }
  });
  port.onDisconnect.addListener(() => {
    port = null;
    for (const seq of [...waiting.keys()]) finish(seq, { ok: false, error: "no-host" });
  });
  return port;
}

function pageOrigin(sender) {
  const text = typeof sender.origin === "string" ? sender.origin : sender.url;
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? url.origin : null;
  } catch (e) {
    return null;
  }
}

api.runtime.onMessage.addListener((request, sender, sendResponse) => {
  const origin = sender.tab !== undefined && sender.frameId === 0 ? pageOrigin(sender) : null;
  if (origin === null || request === null || typeof request !== "object") {
    sendResponse({ ok: false, error: "origin" });
    return false;
  }
  if (!CALLS.has(request.call)) {
    sendResponse({ ok: false, error: "unknown-call" });
    return false;
  }
  if (waiting.size >= MAX_WAITING) {
    sendResponse({ ok: false, error: "busy" });
    return false;
  }
  const seq = nextSeq++;
  const message = { seq, call: request.call, origin };
  if (request.call === "setWallpaper") message.id = String(request.id);
  const timer = setTimeout(() => finish(seq, { ok: false, error: "no-host" }), ANSWER_WAIT_MS);
  waiting.set(seq, (answer) => {
    clearTimeout(timer);
    sendResponse(answer);
  });
  try {
    hostPort().postMessage(message);
  } catch (e) {
    finish(seq, { ok: false, error: "no-host" });
  }
  return true; // the answer comes later
});
