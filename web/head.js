// The page's head: picks the build this browser runs and starts fetching
// its code at once, so that it compiles while the rest of the page loads.
"use strict";
// A browser with JSPI runs the game built for it (vesk); others the one that
// waits for a box by ASYNCIFY (vesk-asyncify), larger and slower to start.
window.veskBuild = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function"
  ? "vesk" : "vesk-asyncify";
{
  const preload = document.createElement("link");
  preload.rel = "preload";
  preload.as = "script";
  preload.href = window.veskBuild + ".js";
  document.head.append(preload);
}
// How much of the code has arrived, for the page's progress bar.
window.veskLoading = { loaded: 0, total: 0 };

// Counted on a copy of the response: the response itself goes to the
// compiler as it came, so that the browser finds its code kept from before.
function veskCount(response) {
  window.veskLoading.total = +(response.headers.get("Content-Length") || 0);
  if (!response.body) return;
  const reader = response.clone().body.getReader();
  const next = () => reader.read().then(({ done, value }) => {
    if (done) return;
    window.veskLoading.loaded += value.byteLength;
    next();
  });
  next().catch(() => {});
}

// The game's code is compiled while it arrives; a server that does not call
// it application/wasm gets it compiled once it is all there.
window.veskCode = fetch(window.veskBuild + ".wasm", { credentials: "same-origin" }).catch(() => {
  throw new Error(window.veskBuild + ".wasm: no answer from the server (offline or blocked)");
}).then((response) => {
  if (!response.ok) {
    const error = new Error(window.veskBuild + ".wasm: HTTP " + response.status + " " + response.statusText);
    error.status = response.status;
    throw error;
  }
  veskCount(response);
  if ((response.headers.get("Content-Type") || "").split(";")[0].trim() === "application/wasm")
    return WebAssembly.compileStreaming(response);
  return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
});
// Taken up by the page's start once it runs.
window.veskCode.catch(() => {});
