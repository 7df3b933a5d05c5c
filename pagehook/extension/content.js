// The page's side of the Zarvelo extension. A page talks to it with
// window.postMessage on its own window:
//   {channel: "zarvelo-pagehook", kind: "hello"}
//       answered {channel, kind: "ready", version}
//   {channel: "zarvelo-pagehook", kind: "request", seq, call, id}
//       call "version", "presence" or "setWallpaper" (id: a catalogue id),
//       answered {channel, kind: "reply", seq, ok, ...} as the host answers.
// The attribute data-zarvelo-pagehook on the document element says that the
// extension is there before the page asks. The page's origin is never taken
// from the page: the background script reads it from the browser.
"use strict";
(() => {
  const api = typeof browser !== "undefined" ? browser : chrome;
  const CHANNEL = "zarvelo-pagehook";
  const VERSION = api.runtime.getManifest().version;
  const MAX_WAITING = 4; // requests of this page on their way at once
  let waiting = 0;

  const target = location.origin === "null" ? "*" : location.origin;
  const post = (message) => window.postMessage(Object.assign({ channel: CHANNEL }, message), target);

  document.documentElement.setAttribute("data-zarvelo-pagehook", VERSION);

  window.addEventListener("message", (event) => {
    if (event.source !== window) return;
    const data = event.data;
    if (data === null || typeof data !== "object" || data.channel !== CHANNEL) return;
    if (data.kind === "hello") {
      post({ kind: "ready", version: VERSION });
      return;
    }
    if (data.kind !== "request") return;
    const seq = Number.isSafeInteger(data.seq) && data.seq >= 0 ? data.seq : 0;
    if (waiting >= MAX_WAITING) {
      post({ kind: "reply", seq, ok: false, error: "busy" });
      return;
    }
    const request = {
      call: typeof data.call === "string" ? data.call.slice(0, 32) : "",
      id: typeof data.id === "string" || Number.isSafeInteger(data.id) ? String(data.id).slice(0, 16) : "",
    };
    waiting += 1;
    Promise.resolve(api.runtime.sendMessage(request))
      .then((reply) => reply, () => ({ ok: false, error: "extension" }))
      .then((reply) => {
        waiting -= 1;
        const answer = reply !== null && typeof reply === "object" ? reply : { ok: false, error: "extension" };
        post(Object.assign({}, answer, { kind: "reply", seq }));
      });
  });

  post({ kind: "ready", version: VERSION });
})();
