// The page's start: reads its address, fetches the faces and the script to
// replay, loads the game's module and says plainly when any of it fails.
//
// index.html?seed=N plays with a fixed seed; ?replay=URL&speed=X plays a
// vesk-sim script (relative to the page, on its own site), &any-version=1
// also one recorded by a game with another description; ?record=1 records
// the game.
"use strict";
(async function () {
  const query = new URLSearchParams(location.search);
  const options = {};
  for (const name of ["seed", "speed", "replay", "any-version", "record"])
    if (query.has(name)) options[name] = query.get(name);
  const transcript = document.getElementById("transcript");
  const refusal = document.getElementById("refusal");
  const notice = document.getElementById("notice");
  const noticeText = document.getElementById("notice-text");
  const loading = document.getElementById("loading");
  const state = { finished: false, code: null, lines: [] };
  window.veskPage = state;

  function showNotice(text, failed) {
    if (noticeText.textContent !== text) noticeText.textContent = text;
    notice.classList.toggle("failed", failed);
    // A failure is said at once; the loading politely, once (the bar carries the progress).
    notice.setAttribute("role", failed ? "alert" : "status");
    notice.hidden = false;
  }
  // A start-up failure: over the canvas and under it, and the page is done.
  function fail(line) {
    hooks.refuse(line);
    loading.hidden = true;
    showNotice("veskgame: " + line, true);
    state.code = 2;
    state.finished = true;
  }

  // The transcript grows by whole chunks, once a frame, so a long replay costs
  // the page time in proportion to its lines.
  let pending = [];
  function flushTranscript() {
    if (!pending.length) return;
    const chunk = pending.join("\n") + "\n";
    pending = [];
    const block = document.createElement("div");
    block.textContent = chunk;
    transcript.append(block);
    console.log(chunk.slice(0, -1));
  }
  function queueLine(line) {
    if (!pending.length) requestAnimationFrame(flushTranscript);
    pending.push(line);
  }

  function recording() { return Module.UTF8ToString(Module._vesk_recording()); }
  function download() {
    const blob = new Blob([recording()], { type: "text/plain" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "veskgame.vsim";
    document.body.append(link);
    link.click();
    link.remove();
    URL.revokeObjectURL(link.href);
  }
  const recordingOn = options.record === "1";
  if (recordingOn) {
    document.getElementById("controls").hidden = false;
    document.getElementById("download").addEventListener("click", download);
  }
  // What the page's tests ask of the game.
  state.recording = recording;
  // Called directly (not through ccall), so that it answers also while a box waits.
  state.describe = (names) => {
    const text = names || "";
    const size = Module.lengthBytesUTF8(text) + 1;
    const at = Module._malloc(size);
    Module.stringToUTF8(text, at, size);
    const lines = Module.UTF8ToString(Module._vesk_describe(at));
    Module._free(at);
    return lines;
  };
  state.labelTexts = () => Module.UTF8ToString(Module._vesk_label_texts(0));
  state.roundFigures = () => Module.UTF8ToString(Module._vesk_label_texts(1));

  // The status bars and the item list as text for a screen reader, said
  // politely as they change; read a little after a frame, not every frame.
  const said = document.getElementById("said");
  let sayPending = false;
  function say() {
    sayPending = false;
    const text = state.describe("").split("\n")
      .filter((line) => /^(status|enemy|items):/.test(line))
      .map((line) => line.replace(/^status: |^enemy: /, "").replace(/^items:/, "Items:"))
      .join("\n");
    if (said.textContent !== text) said.textContent = text;
  }

  const hooks = {
    painted() {
      if (sayPending) return;
      sayPending = true;
      setTimeout(say, 250);
    },
    print(line) {
      state.lines.push(line);
      queueLine(line);
    },
    refuse(line) {
      refusal.textContent += "veskgame: " + line + "\n";
      console.error("veskgame: " + line);
      // Refused before the game could start: nothing else would show.
      if (!state.started) showNotice("veskgame: " + line, true);
    },
    started() {
      state.started = true;
      notice.hidden = true;
      // The first frame is on the screen at the next animation frame.
      requestAnimationFrame(() => { state.firstFrame = performance.now(); });
    },
    finished(code) {
      flushTranscript();
      // The end of a replay as it was drawn, before a ghost's next step. Without
      // a replay there is none, and encoding the canvas would hold up the first frame.
      if (options.replay !== undefined && state.started) {
        state.finalPicture = document.getElementById("scene").toDataURL("image/png");
        state.finalLabels = state.labelTexts();
        state.finalFigures = state.roundFigures();
      }
      state.code = code;
      state.finished = true;
    },
    pageKey(event) {
      if (!recordingOn || event.code !== "F2") return false;
      if (!event.repeat) download();
      return true;
    },
  };

  // The page's own parameters, one rule each; the game's own (seed, speed,
  // any-version) it checks itself.
  function refusedOption() {
    if (options.record !== undefined && options.record !== "1") return "record takes 1, not '" + options.record + "'";
    if (options.replay === undefined) return null;
    if (options.replay === "") return "replay takes the address of a script, and is empty";
    let address;
    try {
      address = new URL(options.replay, location.href);
    } catch (error) {
      return "replay takes the address of a script, not '" + options.replay + "'";
    }
    if (address.origin !== location.origin)
      return "replay takes a script from this page's own site, not from " +
             (address.origin === "null" ? address.protocol : address.origin);
    return null;
  }
  const refused = refusedOption();
  if (refused !== null) {
    fail(refused);
    return;
  }

  async function fetched(what, address, init) {
    let response;
    try {
      response = await fetch(address, init);
    } catch (error) {
      throw new Error("cannot load " + what + ": no answer from the server (offline or blocked)");
    }
    if (!response.ok) throw new Error("cannot load " + what + ": HTTP " + response.status + " " + response.statusText);
    return response;
  }

  // The faces (page.css, preloaded by the head); one that does not load is
  // asked for again to say why.
  const FACES = [
    ["13px 'Vesk MS Sans Serif'", "ms-sans-serif-13.woff"], ["11px 'Vesk Tahoma'", "tahoma.woff"],
    ["bold 11px 'Vesk Tahoma'", "tahoma-bold.woff"], ["11px 'Vesk Sans'", "sans.woff"],
    ["bold 11px 'Vesk Sans'", "sans-bold.woff"], ["bold 11px 'Vesk Sans Narrow'", "sans-narrow-bold.woff"],
  ];
  async function loadFace([font, file]) {
    let loaded = [];
    try {
      loaded = await document.fonts.load(font);
    } catch (error) {
      loaded = [];
    }
    if (loaded.length && loaded.every((face) => face.status === "loaded")) return;
    await fetched("fonts/" + file, "fonts/" + file, { cache: "no-store" });
    throw new Error("cannot load fonts/" + file + ": not a font the browser can use");
  }

  // The game loads while the faces and the script to replay come; it starts
  // once they are there (the first caption is laid out at start).
  const ready = (async () => {
    await Promise.all(FACES.map(loadFace));
    if (options.replay !== undefined) {
      const response = await fetched(options.replay, options.replay, { cache: "no-store", credentials: "same-origin" });
      options.replayText = await response.text();
    }
  })();
  ready.catch((error) => fail(error.message));

  // Until the game starts: how much of its code has come.
  function showProgress() {
    if (state.started || state.finished) return;
    const { loaded, total } = window.veskLoading;
    loading.hidden = false;
    if (total > 0) loading.value = Math.min(1, loaded / total);
    else loading.removeAttribute("value");
    showNotice("Loading VeskGame", false);
    setTimeout(showProgress, 100);
  }
  // Shown only when loading takes long enough to be seen.
  setTimeout(showProgress, 150);

  Module.preRun.push(() => {
    Module.addRunDependency("vesk-page");
    ready.then(() => Module.removeRunDependency("vesk-page"), () => {});
  });
  const jspi = window.veskBuild === "vesk";
  Module.instantiateWasm = (imports, receive) => {
    window.veskCode.then((code) => {
      const given = jspi ? Module.vesk.suspendingImports(imports) : imports;
      return WebAssembly.instantiate(code, given).then((instance) => {
        receive(jspi ? Module.vesk.promisingInstance(instance) : instance, code);
      });
    }).catch((error) => fail("cannot load the game: " + error.message));
    return {};
  };
  Module.vesk.configure(document.getElementById("scene"), options, hooks);
  const script = document.createElement("script");
  script.src = window.veskBuild + ".js";
  script.addEventListener("error", () => {
    fetched(script.src.split("/").pop(), script.src, { method: "HEAD", cache: "no-store" })
      .then(() => fail("cannot run " + window.veskBuild + ".js"), (error) => fail(error.message));
  });
  document.body.append(script);

  // Offline the next time: the site's files kept by the service worker,
  // registered once the game runs so that it does not hold up the start.
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    const register = () => navigator.serviceWorker.register("sw.js?build=" + window.veskBuild)
      .catch((error) => console.error("veskgame: no offline copy: " + error.message));
    const wait = () => (state.started || state.finished ? setTimeout(register, 1000) : setTimeout(wait, 200));
    wait();
  }
})();
