// The browser backend's page side: the canvas the scene is drawn into, the
// boxes as dialogs in the page, the keys, the mouse, the clock and the
// activation. platform/web/Bridge.cpp calls Module.vesk; the game's entries
// (Module._vesk_*) are called from here only while no box is open.
"use strict";

var Module = (function () {
  const VK = {
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13,
    ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18, Escape: 27,
    Space: 32, PageUp: 33, PageDown: 34, End: 35, Home: 36, Insert: 45, Delete: 46,
  };
  // Keys the page itself would act on (scrolling, going back). Tab is the
  // page's: it moves the focus on from the canvas.
  const KEPT = new Set(["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "Space", "PageUp", "PageDown", "Home",
                        "End", "Backspace"]);

  function virtualKey(code) {
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    const f = /^F([0-9]+)$/.exec(code);
    if (f && +f[1] >= 1 && +f[1] <= 12) return 111 + +f[1];
    return VK[code] || 0;
  }

  function css(rgb) {
    return "rgb(" + (rgb & 255) + "," + ((rgb >> 8) & 255) + "," + ((rgb >> 16) & 255) + ")";
  }

  let canvas = null, ctx = null;
  let options = {};
  let hooks = {};
  const images = [];
  const patterns = new Map();
  let clockTimer = null;
  let paintPending = false;
  const boxes = [];
  let started = false;
  let lastFill = -1;  // the colour of the last plain fill, -1 after any other fill style
  let active = true;

  // A drawing that lies within its clip needs none.
  function withClip(cx, cy, cw, ch, draw, x, y, w, h) {
    if (x !== undefined && x >= cx && y >= cy && x + w <= cx + cw && y + h <= cy + ch) {
      draw();
      return;
    }
    ctx.save();
    ctx.beginPath();
    ctx.rect(cx, cy, cw, ch);
    ctx.clip();
    draw();
    ctx.restore();
  }

  // An 8 x 8 hatch in the brush colour on a transparent ground (brush
  // styles 2 to 7: horizontal, vertical, forward and backward diagonal,
  // cross, diagonal cross).
  function hatchPattern(style, rgb) {
    const key = style + ":" + rgb;
    if (patterns.has(key)) return patterns.get(key);
    const tile = document.createElement("canvas");
    tile.width = tile.height = 8;
    const tctx = tile.getContext("2d");
    const pixels = tctx.createImageData(8, 8);
    for (let y = 0; y < 8; ++y) {
      for (let x = 0; x < 8; ++x) {
        const horizontal = y === 0, vertical = x === 0, forward = x === y, backward = x + y === 7;
        const set = [false, false, horizontal, vertical, forward, backward, horizontal || vertical,
                     forward || backward][style];
        if (!set) continue;
        const at = (y * 8 + x) * 4;
        pixels.data[at] = rgb & 255;
        pixels.data[at + 1] = (rgb >> 8) & 255;
        pixels.data[at + 2] = (rgb >> 16) & 255;
        pixels.data[at + 3] = 255;
      }
    }
    tctx.putImageData(pixels, 0, 0);
    const pattern = ctx.createPattern(tile, "repeat");
    patterns.set(key, pattern);
    return pattern;
  }

  // ---- Boxes ----------------------------------------------------------------

  function answer(box, accepted) {
    if (box.answered) return;
    box.answered = true;
    box.accepted = accepted;
    if (box.input) box.text = box.input.value;
    if (box.waiter) box.waiter(1);
  }

  let boxNumber = 0;

  // What in the box takes the focus, in Tab's order.
  function focusable(box) { return box.input ? [box.input, ...box.buttons] : box.buttons; }

  function openBox(kind, caption, prompt, value) {
    const layer = document.getElementById("boxes");
    layer.hidden = false;
    const id = "box" + ++boxNumber;
    const element = document.createElement("div");
    element.className = "box";
    element.setAttribute("role", "dialog");
    element.setAttribute("aria-modal", "true");
    element.setAttribute("aria-labelledby", id + "-caption");
    element.setAttribute("aria-describedby", id + "-prompt");
    const title = document.createElement("div");
    title.className = "caption";
    title.id = id + "-caption";
    title.textContent = caption;
    const text = document.createElement("div");
    text.className = "prompt";
    text.id = id + "-prompt";
    text.textContent = prompt;
    element.append(title, text);
    const box = { kind, element, answered: false, accepted: false, text: value, waiter: null, input: null };
    if (kind === 1) {
      box.input = document.createElement("input");
      box.input.type = "text";
      box.input.value = value;
      box.input.setAttribute("aria-labelledby", id + "-prompt");
      element.removeAttribute("aria-describedby");
      element.append(box.input);
    }
    const buttons = document.createElement("div");
    buttons.className = "buttons";
    const labels = kind === 1 ? [["OK", true], ["Cancel", false]]
                 : kind === 2 ? [["Yes", true], ["No", false]] : [["OK", true]];
    box.buttons = labels.map(([label, accepts]) => {
      const button = document.createElement("button");
      button.textContent = label;
      button.dataset.answer = label.toLowerCase();
      button.accepts = accepts;
      button.addEventListener("click", () => answer(box, accepts));
      // A finger's tap answers at once, also while another finger holds the pad.
      button.addEventListener("pointerup", (event) => {
        if (event.pointerType === "touch") answer(box, accepts);
      });
      buttons.append(button);
      return button;
    });
    element.append(buttons);
    // Enter presses the focused button, or from the edit field the first (OK);
    // Space presses the focused button (the browser's own); Escape takes the
    // last (Cancel, No; a message box's OK); Tab and Shift+Tab go round the box.
    element.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        const focused = box.buttons.indexOf(document.activeElement);
        answer(box, focused >= 0 ? box.buttons[focused].accepts : true);
      } else if (event.key === "Escape") {
        answer(box, kind === 0 || kind === 3);
      } else if (event.key === "Tab") {
        const order = focusable(box);
        const at = order.indexOf(document.activeElement);
        const next = event.shiftKey ? (at <= 0 ? order.length - 1 : at - 1) : (at + 1) % order.length;
        order[next].focus();
      } else {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    });
    for (const other of boxes) other.element.inert = true;
    layer.append(element);
    boxes.push(box);
    (box.input || box.buttons[0]).focus();
    if (box.input) box.input.select();
  }

  // The focus stays in the open box: a click beside it or anything else
  // that would take the focus away gives it back.
  function keepFocusInBox(event) {
    const box = boxes[boxes.length - 1];
    if (!box || box.element.contains(event.target)) return;
    (focusable(box).includes(box.lastFocus) ? box.lastFocus : box.input || box.buttons[0]).focus();
  }
  function noteFocus(event) {
    const box = boxes[boxes.length - 1];
    if (box && box.element.contains(event.target)) box.lastFocus = event.target;
  }

  function waitBox(timeout) {
    const box = boxes[boxes.length - 1];
    if (!box) return Promise.resolve(1);
    if (box.answered) return Promise.resolve(1);
    return new Promise((resolve) => {
      let timer = null;
      box.waiter = (value) => {
        if (timer !== null) clearTimeout(timer);
        box.waiter = null;
        resolve(value);
      };
      if (timeout >= 0) timer = setTimeout(() => box.waiter && box.waiter(0), timeout);
    });
  }

  function closeBox() {
    const box = boxes.pop();
    if (box) box.element.remove();
    const top = boxes[boxes.length - 1];
    if (top) {
      top.element.inert = false;
      (top.input || top.buttons[0]).focus();
    } else {
      document.getElementById("boxes").hidden = true;
      if (canvas) canvas.focus();
    }
  }

  // ---- Input ---------------------------------------------------------------------

  function gameTakes() { return started && boxes.length === 0; }

  // The game has the keys while the canvas (or nothing) has the focus; a
  // focused button of the page takes its own.
  function keysToGame() {
    const focused = document.activeElement;
    return !focused || focused === canvas || focused === document.body;
  }

  function onKeyDown(event) {
    if (!gameTakes() || !keysToGame() || event.code === "Tab") return;
    if (hooks.pageKey && hooks.pageKey(event)) {
      event.preventDefault();
      return;
    }
    if (KEPT.has(event.code)) event.preventDefault();
    Module._vesk_key_down(virtualKey(event.code), event.repeat ? 1 : 0);
  }

  function onKeyUp(event) {
    if (!started || event.code === "Tab") return;
    if (KEPT.has(event.code) && keysToGame()) event.preventDefault();
    Module._vesk_key_up(virtualKey(event.code));
  }

  function scenePoint(event) {
    const rect = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - rect.left) * canvas.width / rect.width),
            Math.floor((event.clientY - rect.top) * canvas.height / rect.height)];
  }

  function setActive(now) {
    if (now === active || !started) return;
    active = now;
    Module._vesk_activation(now ? 1 : 0);
  }

  // ---- Fitting the viewport --------------------------------------------------------

  // A touch screen gets the pad.
  function touchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia("(any-pointer: coarse)").matches;
  }

  // The canvas whole and centred in the first screen, beside the pad on a
  // touch screen (beside it in landscape, below it in portrait), above the
  // page's controls: at the largest whole number of device pixels per scene
  // pixel that fits, on the device pixel grid, so the scene's pixels stay
  // square blocks; where not even one fits, as large as fits, smoothed.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const pad = document.getElementById("pad");
    const controls = document.getElementById("controls");
    // The play area is the viewport (page.css): read without a layout.
    const width = window.innerWidth, height = window.innerHeight;
    const gap = 4;
    let areaW = width - 2 * gap, areaH = height - 2 * gap;
    const controlsH = controls.hidden ? 0 : 36;
    areaH -= controlsH;
    pad.hidden = !touchScreen();
    let padSize = 0, landscape = width > height;
    if (!pad.hidden) {
      padSize = Math.round(Math.max(120, Math.min(200, 0.4 * Math.min(width, height))));
      if (landscape) areaW -= padSize + gap;
      else areaH -= padSize + gap;
    }
    const sceneW = canvas.width, sceneH = canvas.height;
    const whole = Math.floor(Math.min(areaW * ratio / sceneW, areaH * ratio / sceneH));
    let cssW, cssH;
    if (whole >= 1) {
      cssW = sceneW * whole / ratio;
      cssH = sceneH * whole / ratio;
    } else {
      const scale = Math.max(0.05, Math.min(areaW / sceneW, areaH / sceneH));
      cssW = sceneW * scale;
      cssH = sceneH * scale;
    }
    canvas.classList.toggle("smooth", whole < 1);
    // On the device pixel grid, at a place layout holds exactly (it counts
    // in 64ths of a CSS pixel).
    const step = gridStep(ratio);
    const snap = (at) => Math.round(at / step) * step;
    const left = snap(gap + (areaW - cssW) / 2), top = snap(gap + (areaH - cssH) / 2);
    const stage = document.getElementById("stage");
    Object.assign(stage.style, { left: left + "px", top: top + "px", width: cssW + "px", height: cssH + "px" });
    if (!pad.hidden) {
      const padLeft = landscape ? gap + areaW + gap : (width - padSize) / 2;
      const padTop = landscape ? (height - controlsH - padSize) / 2 : gap + areaH + gap;
      Object.assign(pad.style, { left: padLeft + "px", top: padTop + "px", width: padSize + "px",
                                 height: padSize + "px" });
    }
    Object.assign(controls.style, { left: "0px", width: width + "px", top: (height - controlsH) + "px",
                                    height: controlsH + "px" });
  }

  // The shortest CSS length of whole device pixels that is whole CSS pixels,
  // or else whole 64ths of one.
  function gridStep(ratio) {
    for (const parts of [1, 64]) {
      for (let pixels = 1; pixels <= 64; ++pixels) {
        const step = pixels / ratio;
        if (Math.abs(step * parts - Math.round(step * parts)) < 1e-6) return step;
      }
    }
    return 1;
  }

  // A change of the device's scale (a zoom, another screen) comes without a
  // resize: the media query on the resolution says so.
  function followScale() {
    const ratio = window.devicePixelRatio || 1;
    window.matchMedia("(resolution: " + ratio + "dppx)").addEventListener("change", () => {
      fitCanvas();
      followScale();
    }, { once: true });
  }

  // ---- The pad ---------------------------------------------------------------------

  // Each button is its arrow key: pressed while a finger (or the mouse) is on it.
  function attachPad() {
    for (const button of document.querySelectorAll("#pad button")) {
      const vk = VK[button.dataset.key];
      let pointer = null;
      const release = () => {
        if (pointer === null) return;
        pointer = null;
        button.classList.remove("held");
        if (started) Module._vesk_key_up(vk);
      };
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        if (pointer !== null || !gameTakes()) return;
        pointer = event.pointerId;
        button.setPointerCapture(event.pointerId);
        button.classList.add("held");
        Module._vesk_key_down(vk, 0);
      });
      button.addEventListener("pointerup", (event) => { if (event.pointerId === pointer) release(); });
      button.addEventListener("pointercancel", (event) => { if (event.pointerId === pointer) release(); });
      button.addEventListener("lostpointercapture", (event) => { if (event.pointerId === pointer) release(); });
      button.addEventListener("contextmenu", (event) => event.preventDefault());
      // The pad never takes the focus from the canvas.
      button.tabIndex = -1;
    }
  }

  function attach(element) {
    canvas = element;
    ctx = canvas.getContext("2d", { alpha: false });
    ctx.imageSmoothingEnabled = false;
    // Reading the viewport lays the page out; while the page is still being
    // parsed that layout would be thrown away and made again for the first
    // frame, so the canvas is fitted in the first animation frame instead.
    requestAnimationFrame(fitCanvas);
    followScale();
    attachPad();
    window.addEventListener("resize", fitCanvas);
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    document.addEventListener("focusin", noteFocus);
    document.addEventListener("focusin", keepFocusInBox);
    // A press anywhere but on the open box's field and buttons (its text, the
    // dimmed scene, the page around it) does not take the focus from it.
    document.addEventListener("mousedown", (event) => {
      const box = boxes[boxes.length - 1];
      if (box && !focusable(box).includes(event.target)) event.preventDefault();
    }, true);
    // Mouse, pen and every finger alike: a finger on the pad leaves another free to tap the scene.
    canvas.addEventListener("pointerdown", (event) => {
      canvas.focus();
      if (event.button === 0 && gameTakes()) Module._vesk_mouse(0, ...scenePoint(event));
    });
    canvas.addEventListener("pointerup", (event) => {
      if (event.button === 0 && gameTakes()) Module._vesk_mouse(1, ...scenePoint(event));
    });
    canvas.addEventListener("pointermove", (event) => {
      if (started && event.pointerType === "mouse") Module._vesk_mouse(2, ...scenePoint(event));
    });
    window.addEventListener("blur", () => setActive(false));
    window.addEventListener("focus", () => setActive(true));
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") setActive(false);
      else if (document.hasFocus()) setActive(true);
    });
  }

  // The canvas takes the focus once the game's first frame is on the screen:
  // focusing brings the page's style up to date, which before then is done
  // again for that frame. Until then the keys reach the game from the page's
  // body all the same; a box opened meanwhile keeps the focus it took.
  function focusOnceShown() {
    requestAnimationFrame(() => setTimeout(() => {
      if (boxes.length === 0 && keysToGame()) canvas.focus();
    }));
  }

  // ---- Waiting with the browser's promise integration (JSPI) -------------------------

  // The module's two waits (a box's answer, a replay's pause) return promises;
  // handed to it as suspending imports, they put the module's whole stack
  // aside until the promise settles, and each entry into the game that may
  // come to wait is called as a promising export, which returns at the first
  // wait. The rest (painting, what the tests and the benchmarks ask) never
  // waits and is called as it is.
  const WAITS = ["vesk_wait_box", "vesk_sleep"];
  const ENTRIES = ["main", "vesk_key_down", "vesk_key_up", "vesk_mouse", "vesk_activation", "vesk_clock"];

  function suspendingImports(imports) {
    const env = Object.assign({}, imports.env);
    for (const name of WAITS) {
      if (typeof env[name] !== "function") throw new Error("the game's module has no import " + name);
      env[name] = new WebAssembly.Suspending(env[name]);
    }
    return Object.assign({}, imports, { env });
  }

  // The instance as emscripten takes it up, with the entries promising.
  function promisingInstance(instance) {
    const exports = Object.assign({}, instance.exports);
    for (const name of ENTRIES) {
      if (typeof exports[name] !== "function") throw new Error("the game's module has no entry " + name);
      exports[name] = WebAssembly.promising(exports[name]);
    }
    return { exports };
  }

  return {
    vesk: {
      suspendingImports,
      promisingInstance,
      // Set by the page before the game's script loads.
      configure(element, pageOptions, pageHooks) {
        options = pageOptions;
        hooks = pageHooks || {};
        attach(element);
      },
      option(name) { return Object.prototype.hasOwnProperty.call(options, name) ? options[name] : null; },
      print(line) { if (hooks.print) hooks.print(line); },
      refuse(line) { if (hooks.refuse) hooks.refuse(line); },
      started() {
        focusOnceShown();
        if (hooks.started) hooks.started();
      },
      finished(code) { if (hooks.finished) hooks.finished(code); },

      fillRect(x, y, w, h, rgb) {
        // Setting a colour parses it; most fills repeat the one before.
        if (rgb !== lastFill) {
          ctx.fillStyle = css(rgb);
          lastFill = rgb;
        }
        ctx.fillRect(x, y, w, h);
      },
      hatchRect(x, y, w, h, style, rgb) {
        ctx.fillStyle = hatchPattern(style, rgb);
        lastFill = -1;
        ctx.fillRect(x, y, w, h);
      },
      defineImage(id, rgba, w, h) {
        const image = document.createElement("canvas");
        image.width = w;
        image.height = h;
        const ictx = image.getContext("2d");
        const pixels = ictx.createImageData(w, h);
        pixels.data.set(rgba);
        ictx.putImageData(pixels, 0, 0);
        images[id] = image;
      },
      drawImage(id, x, y, w, h, cx, cy, cw, ch) {
        const image = images[id];
        withClip(cx, cy, cw, ch, () => ctx.drawImage(image, x, y, w, h), x, y, w, h);
      },
      drawFigure(x, y, w, h, radius, penWidth, penStyle, penRgb, brushStyle, brushRgb, cx, cy, cw, ch) {
        lastFill = -1;
        withClip(cx, cy, cw, ch, () => {
          ctx.beginPath();
          if (radius < 0) ctx.ellipse(x + w / 2, y + h / 2, Math.max(0, w / 2), Math.max(0, h / 2), 0, 0, 2 * Math.PI);
          else ctx.roundRect(x, y, Math.max(0, w), Math.max(0, h), radius);
          if (brushStyle === 0) {
            ctx.fillStyle = css(brushRgb);
            ctx.fill();
          } else if (brushStyle >= 2) {
            ctx.fillStyle = hatchPattern(brushStyle, brushRgb);
            ctx.fill();
          }
          if (penWidth > 0 && penStyle !== 5) {
            const unit = Math.max(1, penWidth);
            const dashes = [[], [4, 2], [1, 2], [4, 2, 1, 2], [4, 2, 1, 2, 1, 2]][penStyle] || [];
            ctx.setLineDash(dashes.map((d) => d * unit));
            ctx.lineWidth = unit;
            ctx.strokeStyle = css(penRgb);
            ctx.stroke();
          }
        });
      },
      drawText(font, x, baseline, text, rgb, scaleX, cx, cy, cw, ch) {
        lastFill = -1;
        withClip(cx, cy, cw, ch, () => {
          ctx.font = font;
          ctx.fillStyle = css(rgb);
          ctx.textBaseline = "alphabetic";
          if (scaleX !== 1) {
            ctx.translate(x, 0);
            ctx.scale(scaleX, 1);
            ctx.fillText(text, 0, baseline);
          } else {
            ctx.fillText(text, x, baseline);
          }
        });
      },
      measureText(font, text) {
        ctx.font = font;
        return ctx.measureText(text).width;
      },

      armClock(milliseconds) {
        if (clockTimer !== null) clearTimeout(clockTimer);
        clockTimer = null;
        if (milliseconds < 0) return;
        clockTimer = setTimeout(() => {
          clockTimer = null;
          Module._vesk_clock();
        }, milliseconds);
      },
      requestPaint() {
        if (paintPending) return;
        paintPending = true;
        requestAnimationFrame(() => {
          paintPending = false;
          Module._vesk_paint();
          if (hooks.painted) hooks.painted();
        });
      },
      setHandCursor(hand) { canvas.style.cursor = hand ? "pointer" : "default"; },

      openBox,
      waitBox,
      boxAccepted() { const box = boxes[boxes.length - 1]; return !!(box && box.accepted); },
      boxText() { const box = boxes[boxes.length - 1]; return box ? box.text : ""; },
      showBoxAnswer(text, accepted) {
        const box = boxes[boxes.length - 1];
        if (!box) return;
        if (box.input) box.input.value = text;
        const chosen = box.buttons[accepted ? 0 : box.buttons.length - 1];
        chosen.classList.add("chosen");
      },
      closeBox,
      boxCount() { return boxes.length; },
    },
    preRun: [],
    onRuntimeInitialized() { started = true; },
    print(text) { console.log(text); },
    printErr(text) { console.error(text); },
  };
})();
