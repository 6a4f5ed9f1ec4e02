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

function veskCounted(response) {
  window.veskLoading.total = +(response.headers.get("Content-Length") || 0);
  if (!response.body || typeof TransformStream !== "function") return response;
  const counter = new TransformStream({
    transform(chunk, controller) {
      window.veskLoading.loaded += chunk.byteLength;
      controller.enqueue(chunk);
    },
  });
  return new Response(response.body.pipeThrough(counter), { headers: response.headers });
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
  const counted = veskCounted(response);
  if ((response.headers.get("Content-Type") || "").split(";")[0].trim() === "application/wasm")
    return WebAssembly.compileStreaming(counted);
  return counted.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
});
// Taken up by the page's start once it runs.
window.veskCode.catch(() => {});
