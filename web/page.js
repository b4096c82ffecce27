// The page around the editor's program (tessary.js, built by web/build.sh):
// its storage, its canvas, and the events it takes from the browser. The
// program pulls the events from Module.tessary.events while it waits for
// input (src/web/web_host.cpp).
"use strict";

const HOME = "/home/web_user";
const PICTURES = HOME + "/pictures";
const PROGRAM = HOME + "/tessary";   // where the settings block is kept
const canvas = document.getElementById("screen");
const context = canvas.getContext("2d");
const statusLine = document.getElementById("status");
const pageOpened = performance.now();
let loadingText = statusLine.textContent;   // cleared by the first frame

// Kinds of events, as web_host.cpp reads them.
const KEY_DOWN = 1, KEY_UP = 2, POINTER = 3, PASTE = 4, BLUR = 5, REDRAW = 6, SAVE_PNG = 7;

const tessary = {
  events: [],
  current: null,
  wake: null,
  frames: 0,
  firstFrameMs: null,   // from opening the page to the first frame drawn
  lastFrameAt: 0,
  phases: 3,            // blink phases of the last frame: 1 blinking characters shown, 2 cursor shown
  deflated: null,       // a zlib stream made for the program (src/web/web_png_writer.cpp)
  downloads: [],        // names offered for download, newest last
  log: [],              // the program's messages on standard error
  running: false,

  push(kind, numbers, texts) {
    this.events.push({ kind, numbers: numbers || [], texts: texts || [] });
    if (this.wake) this.wake();
  },

  draw(rgba, width, height, phases) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fitCanvas();
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    this.phases = phases;
    this.frames += 1;
    this.lastFrameAt = performance.now();
    if (this.firstFrameMs === null) {
      this.firstFrameMs = this.lastFrameAt - pageOpened;
      if (statusLine.textContent === loadingText) statusLine.textContent = "";
    }
  },

  offerDownload(path) {
    const bytes = FS.readFile(path);
    const name = path.substring(path.lastIndexOf("/") + 1);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    this.downloads.push(name);
  },

  say(text) {
    statusLine.textContent = text;
  },

  keepStorage() {
    FS.syncfs(false, error => { if (error) console.warn("storage not written:", error); });
  },
};

function modifierBits(event) {
  const state = name => event.getModifierState && event.getModifierState(name);
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
         (state("AltGraph") ? 8 : 0) | (state("NumLock") ? 16 : 0) | (state("CapsLock") ? 32 : 0) |
         (state("ScrollLock") ? 64 : 0);
}

// Ctrl+V (Shift+Insert) is left to the browser, which then sends the paste.
function isPasteKey(event) {
  return (event.ctrlKey && !event.altKey && event.code === "KeyV") ||
         (event.shiftKey && event.code === "Insert");
}

window.addEventListener("keydown", event => {
  if (!tessary.running || isPasteKey(event)) return;
  event.preventDefault();
  tessary.push(KEY_DOWN, [modifierBits(event)], [event.code, event.key]);
});
window.addEventListener("keyup", event => {
  if (!tessary.running) return;
  event.preventDefault();
  tessary.push(KEY_UP, [modifierBits(event)], [event.code]);
});
window.addEventListener("paste", event => {
  if (!tessary.running) return;
  event.preventDefault();
  tessary.push(PASTE, [], [event.clipboardData.getData("text")]);
});
window.addEventListener("blur", () => tessary.push(BLUR));
// A failure of the program (an abort) is kept with its messages.
window.addEventListener("error", event => tessary.log.push(String(event.message) + (event.error && event.error.stack ? " " + event.error.stack : "")));
window.addEventListener("unhandledrejection", event => tessary.log.push(String(event.reason)));

// The pointer in dots of the screen image; the buttons as the mouse driver counts them.
function pointer(event) {
  const area = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - area.left) * canvas.width / area.width);
  const y = Math.floor((event.clientY - area.top) * canvas.height / area.height);
  tessary.push(POINTER, [x, y, event.buttons & 7]);
}
canvas.addEventListener("pointermove", pointer);
canvas.addEventListener("pointerdown", event => {
  canvas.setPointerCapture(event.pointerId);
  canvas.focus();
  pointer(event);
});
canvas.addEventListener("pointerup", pointer);
canvas.addEventListener("contextmenu", event => event.preventDefault());

// The largest whole-number scale that fits, as the window shows the screen.
function fitCanvas() {
  const stage = document.getElementById("stage");
  const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height)));
  canvas.style.width = canvas.width * scale + "px";
  canvas.style.height = canvas.height * scale + "px";
}
window.addEventListener("resize", () => { fitCanvas(); tessary.push(REDRAW); });

// Pictures from the picker or dropped on the page go into the pictures folder.
async function takeFiles(files) {
  for (const file of files) {
    const name = file.name.replace(/[\/\0]/g, "_");
    FS.writeFile(PICTURES + "/" + name, new Uint8Array(await file.arrayBuffer()));
  }
  tessary.keepStorage();
  statusLine.textContent = files.length + " picture" + (files.length === 1 ? "" : "s") + " ready: Alt+L";
  canvas.focus();
}
document.getElementById("picker").addEventListener("change", event => takeFiles(event.target.files));
document.addEventListener("dragover", event => { event.preventDefault(); document.body.classList.add("dropping"); });
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", event => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  takeFiles(event.dataTransfer.files);
});

document.getElementById("savepng").addEventListener("click", () => {
  tessary.push(SAVE_PNG);
  canvas.focus();
});

// Full screen with the keyboard locked: the browser then hands the page
// Ctrl+W, Ctrl+T, Ctrl+N and the other keys it otherwise keeps.
document.getElementById("fullscreen").addEventListener("click", async () => {
  await document.documentElement.requestFullscreen();
  if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
  canvas.focus();
});

// "?join=HOST:PORT&name=HANDLE&picture=N" joins a drawing session as
// /JOIN:HOST:PORT /NAME:HANDLE /PICTURE:N do on the command line. A password
// never comes from the address: the page joins password-free servers (on this
// machine, or through an SSH tunnel to its loopback port).
function sessionArguments() {
  const query = new URLSearchParams(location.search);
  const join = query.get("join");
  if (!join) return [];
  const shape = /^[A-Za-z0-9.-]+(:([0-9]{1,5}))?$/.exec(join);
  if (!shape || (shape[2] !== undefined && !(+shape[2] >= 1 && +shape[2] <= 65535))) {
    statusLine.textContent = "join=" + join + " is no HOST:PORT; the page goes on without the session.";
    return [];
  }
  const given = ["/JOIN:" + join];
  if (query.get("name")) given.push("/NAME:" + query.get("name"));
  if (query.get("picture")) given.push("/PICTURE:" + query.get("picture"));
  statusLine.textContent = loadingText = "Joining the session at " + join + "...";
  return given;
}

var Module = {
  tessary,
  canvas,
  arguments: sessionArguments(),
  print: text => console.log(text),
  printErr: text => { console.warn(text); tessary.log.push(text); },
  preRun: [() => {
    // The browser's storage (IndexedDB) under the home folder: the settings
    // and the pictures opened here stay from one visit to the next.
    FS.mkdirTree(HOME);
    FS.mount(IDBFS, {}, HOME);
    addRunDependency("storage");
    FS.syncfs(true, error => {
      if (error) console.warn("storage not read:", error);
      if (!FS.analyzePath(PICTURES).exists) FS.mkdirTree(PICTURES);
      if (!FS.analyzePath(PROGRAM).exists) FS.writeFile(PROGRAM, new Uint8Array(0));
      removeRunDependency("storage");
    });
  }],
  onRuntimeInitialized: () => { tessary.running = true; canvas.focus(); },
  onExit: () => {
    tessary.running = false;
    tessary.keepStorage();
    statusLine.textContent = "Tessary has ended. Reload the page to start again.";
  },
};
