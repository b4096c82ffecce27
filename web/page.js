// The page around the editor's program (tessary.js, built by web/build.sh):
// its storage, its canvas, and the events it takes from the browser. The
// program pulls the events from Module.tessary.events while it waits for
// input (src/web/web_host.cpp).
"use strict";

const HOME = "/home/web_user";
const PICTURES = HOME + "/pictures";
// Block-letter fonts (.TDF) dropped on the page: the program's fonts folder.
const FONTS = HOME + "/.local/share/tessary/fonts";
const PROGRAM = HOME + "/tessary";   // where the settings block is kept
const canvas = document.getElementById("screen");
const context = canvas.getContext("2d");
const statusLine = document.getElementById("status");
const pageOpened = performance.now();
let loadingText = statusLine.textContent;   // cleared by the first frame
let hint = false;   // the status line shows a hint, cleared by the next key

// Shows text on the status line; a hint goes with the next key.
function showStatus(text, isHint = false) {
  statusLine.textContent = text;
  hint = isHint;
}

// Kinds of events, as web_host.cpp reads them.
const KEY_DOWN = 1, KEY_UP = 2, POINTER = 3, PASTE = 4, BLUR = 5, REDRAW = 6, SAVE_PNG = 7,
      KEEP_WORK = 8, RESTORE_WORK = 9;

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
    showStatus("Saved " + name + " in this browser's storage and downloaded it.");
  },

  say(text) {
    showStatus(text);
  },

  keepStorage() {
    storedFiles.store();
  },

  // The program's work, each time it changed (src/web/work_keeper.h).
  keepWork(bytes, unsaved, summary) {
    keptWork.keep(bytes, unsaved, summary);
  },
  restoring: null,      // kept work handed to the program (RESTORE_WORK)
  workRestored(text) {
    keptWork.restored(text);
  },
  unsaved: false,       // some page holds work no file has: leaving asks first

  // The program is about to wait with nothing queued: what the page's
  // buttons and a finger send goes on, a step at each wait.
  idle() {
    steps.next();
  },

  attribute: 7,         // the editor's current colour, as its last frame showed it
  maxBackground: 7,     // 7, or 15 with iCE colours
  colour(attribute, maxBackground) {
    this.attribute = attribute;
    this.maxBackground = maxBackground;
    palette.show();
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
  if (hint) showStatus("");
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

// What the page's buttons and a finger send reaches the program a step at a
// time, each once it took the one before and waits again, as a person's keys
// and a mouse's moves come: so the editor sees a finger go down before it
// moves, and no run of keys overfills the keyboard's buffer.
const steps = {
  waiting: [],

  add(step) {
    this.waiting.push(step);
    if (tessary.events.length === 0 && tessary.wake) this.next();
  },

  next() {
    const step = this.waiting.shift();
    if (step) step();
    else palette.settled();
  },
};

// Keys as the page's buttons send them: the same events the keyboard gives.
// held: the modifier keys around them ("ControlLeft", "AltLeft").
function sendKeys(held, keys) {
  if (!tessary.running) return;
  const bits = (held.includes("ShiftLeft") ? 1 : 0) | (held.includes("ControlLeft") ? 2 : 0) | (held.includes("AltLeft") ? 4 : 0);
  const keyName = { ControlLeft: "Control", AltLeft: "Alt", ShiftLeft: "Shift" };
  for (const code of held) steps.add(() => tessary.push(KEY_DOWN, [bits], [code, keyName[code]]));
  for (const [code, key] of keys)
    steps.add(() => { tessary.push(KEY_DOWN, [bits], [code, key]); tessary.push(KEY_UP, [bits], [code]); });
  for (const code of held.slice().reverse()) steps.add(() => tessary.push(KEY_UP, [0], [code]));
  canvas.focus();
}

// A letter key: its code and the key it types.
const letterKey = letter => ["Key" + letter.toUpperCase(), letter.toLowerCase()];

// Beside the screen, for a newcomer: the sixteen colours, where the left
// button sets the foreground and the right the background, by the steps of
// Ctrl+Right / Ctrl+Left (foreground) and Ctrl+Up / Ctrl+Down (background) from
// the current colour, never across the wrap; the drawing tools of Alt+N's
// menu, each as Alt+N and its letter; and the help pages (Alt+H). So the
// editor's screen is what the keys would have made it.
const VGA_COLOURS = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
                     "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"];
const palette = {
  swatches: [],
  expected: null,       // the colour the keys sent will give, until the program took them all

  build() {
    const box = document.getElementById("palette");
    VGA_COLOURS.forEach((colour, index) => {
      const swatch = document.createElement("button");
      swatch.type = "button";
      swatch.className = "swatch";
      swatch.style.background = colour;
      swatch.dataset.colour = index;
      swatch.title = "Colour " + index + ": left button foreground, right button background";
      swatch.addEventListener("click", () => this.choose(index, false));
      swatch.addEventListener("contextmenu", event => { event.preventDefault(); this.choose(index, true); });
      box.appendChild(swatch);
      this.swatches.push(swatch);
    });
    this.show();
  },

  // The program took every step and waits: its colour is the one to go by.
  settled() {
    this.expected = null;
  },

  show() {
    const attribute = this.expected !== null ? this.expected : tessary.attribute;
    const foreground = attribute & 15, background = (attribute >> 4) & tessary.maxBackground;
    this.swatches.forEach((swatch, index) => {
      swatch.classList.toggle("foreground", index === foreground);
      swatch.classList.toggle("background", index === background);
    });
  },

  // The keys that make the colour index the foreground (or the background).
  choose(index, background) {
    if (!tessary.running) return;
    const attribute = this.expected !== null ? this.expected : tessary.attribute;
    if (background && index > tessary.maxBackground) {
      showStatus("Bright backgrounds need iCE colours (Alt+Z).", true);
      return;
    }
    const now = background ? (attribute >> 4) & tessary.maxBackground : attribute & 15;
    const steps = Math.abs(index - now);
    const key = background ? (index > now ? "ArrowUp" : "ArrowDown") : (index > now ? "ArrowRight" : "ArrowLeft");
    if (steps === 0) return canvas.focus();
    sendKeys(["ControlLeft"], Array(steps).fill([key, key]));
    this.expected = background ? (attribute & (tessary.maxBackground === 15 ? 0x0f : 0x8f)) | (index << 4)
                                     : (attribute & 0xf0) | index;
    this.show();
  },
};
palette.build();

for (const button of document.querySelectorAll("#tools button[data-tool]"))
  button.addEventListener("click", () => sendKeys(["AltLeft"], [letterKey("n")].concat(
    button.dataset.tool ? [letterKey(button.dataset.tool)] : [])));
document.getElementById("help").addEventListener("click", () => sendKeys(["AltLeft"], [letterKey("h")]));

// The pointer in dots of the screen image; the buttons as the mouse driver
// counts them (1 left, 2 right, 4 middle). A pen draws as the mouse does (its
// tip the left button, its barrel button the right).
function pointer(event, buttons = event.buttons & 7) {
  const area = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - area.left) * canvas.width / area.width);
  const y = Math.floor((event.clientY - area.top) * canvas.height / area.height);
  tessary.push(POINTER, [x, y, buttons]);
}

// Fingers: one finger draws as the left button, once it moved or lifted (a
// tap is a click); held still for half a second it picks the colour under it
// as the middle button does; two fingers tapped together undo (Ctrl+Z).
const LONG_PRESS_MS = 500, STILL_DOTS = 8;   // CSS pixels a still finger may wander
const fingers = {
  down: new Map(),      // pointerId -> the event it went down with
  first: null,          // the finger that draws or waits to be told apart
  drawing: false,       // the first finger draws
  picked: false,        // the first finger picked a colour: the rest of its touch is nothing
  twoFinger: false,     // a second finger came before the first drew
  timer: null,

  start(event) {
    this.down.set(event.pointerId, event);
    if (this.down.size === 1) {
      Object.assign(this, { first: event, drawing: false, picked: false, twoFinger: false });
      this.timer = setTimeout(() => this.longPress(), LONG_PRESS_MS);
    } else if (!this.drawing && !this.picked) {
      this.twoFinger = true;
      clearTimeout(this.timer);
    }
  },

  longPress() {
    if (this.drawing || this.twoFinger || !this.first) return;
    this.picked = true;
    this.send(this.first, 4);
    this.send(this.first, 0);
  },

  move(event) {
    if (!this.first || event.pointerId !== this.first.pointerId || this.picked || this.twoFinger) return;
    if (!this.drawing) {
      if (Math.hypot(event.clientX - this.first.clientX, event.clientY - this.first.clientY) < STILL_DOTS) return;
      this.beginStroke();
    }
    this.send(event, 1);
  },

  // A finger's steps go through `steps`: the down, told apart only at the
  // first move, reaches the program before that move.
  send(event, buttons) {
    steps.add(() => pointer(event, buttons));
  },

  beginStroke() {
    clearTimeout(this.timer);
    this.drawing = true;
    this.send(this.first, 1);
  },

  end(event) {
    if (!this.down.delete(event.pointerId)) return;
    const first = this.first && event.pointerId === this.first.pointerId;
    if (first && !this.picked && !this.twoFinger) {
      if (!this.drawing) this.beginStroke();
      this.send(event, 0);
    }
    if (this.down.size > 0) return;
    clearTimeout(this.timer);
    if (this.twoFinger) sendKeys(["ControlLeft"], [letterKey("z")]);
    this.first = null;
  },
};

canvas.addEventListener("pointermove", event => event.pointerType === "touch" ? fingers.move(event) : pointer(event));
canvas.addEventListener("pointerdown", event => {
  try { canvas.setPointerCapture(event.pointerId); } catch (error) { /* a pointer the browser no longer has */ }
  canvas.focus();
  if (event.pointerType === "touch") fingers.start(event);
  else pointer(event);
});
canvas.addEventListener("pointerup", event => event.pointerType === "touch" ? fingers.end(event) : pointer(event));
canvas.addEventListener("pointercancel", event => event.pointerType === "touch" ? fingers.end(event) : pointer(event, 0));
canvas.addEventListener("contextmenu", event => event.preventDefault());

// How the window shows the screen: "whole", the largest whole multiple of the
// screen that fits the stage (crisp: every dot the same number of the
// window's dots, never smoothed), or "width", the screen as wide as the stage
// (for wide pictures; the stage scrolls when it is taller than the window).
// A stage smaller than the screen shows it shrunk to fit (no longer crisp).
// The choice stays in the browser; the scale follows the stage's size from
// before the first frame on.
const view = {
  fit: localStorage.getItem("tessary-fit") === "width" ? "width" : "whole",
  scale: 1,
  choose(fit) {
    this.fit = fit;
    localStorage.setItem("tessary-fit", fit);
    fitCanvas();
  },
};

function fitCanvas() {
  const stage = document.getElementById("stage");
  stage.classList.toggle("wide", view.fit === "width");
  const fits = Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height);
  view.scale = view.fit === "width" ? stage.clientWidth / canvas.width : fits >= 1 ? Math.floor(fits) : fits;
  canvas.style.width = Math.floor(canvas.width * view.scale) + "px";
  canvas.style.height = Math.floor(canvas.height * view.scale) + "px";
}
const fitChoice = document.getElementById("fit");
fitChoice.value = view.fit;
fitChoice.addEventListener("change", () => { view.choose(fitChoice.value); canvas.focus(); });
fitCanvas();
// The stage changes with the window and with the bars above it (the kept-work question).
if (typeof ResizeObserver === "function") new ResizeObserver(() => fitCanvas()).observe(document.getElementById("stage"));
window.addEventListener("resize", () => { fitCanvas(); tessary.push(REDRAW); });

// Pictures from the picker or dropped on the page go into the pictures folder,
// block-letter fonts into the fonts folder.
async function takeFiles(files) {
  let fonts = 0;
  for (const file of files) {
    const name = file.name.replace(/[\/\0]/g, "_");
    const font = /\.tdf$/i.test(name);
    if (font && !FS.analyzePath(FONTS).exists) FS.mkdirTree(FONTS);
    FS.writeFile((font ? FONTS : PICTURES) + "/" + name, new Uint8Array(await file.arrayBuffer()));
    if (font) fonts++;
  }
  tessary.keepStorage();
  const pictures = files.length - fonts;
  showStatus([pictures ? pictures + " picture" + (pictures === 1 ? "" : "s") + " ready: Alt+L" : "",
                            fonts ? fonts + " font" + (fonts === 1 ? "" : "s") + " ready: Ctrl+L" : ""]
                               .filter(Boolean).join(", "), true);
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

// An IndexedDB database opened (made or brought up to `version` by upgrade).
function openDatabase(name, version, upgrade) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, version);
    request.onupgradeneeded = () => upgrade(request.result, request.transaction);
    // A tab of an older page holds the database at its older version.
    request.onblocked = () => showStatus("Close the other tabs of this page: the browser's storage waits for them.");
    request.onsuccess = () => {
      // A newer page in another tab brings the database up: this tab lets go.
      request.result.onversionchange = () => {
        request.result.close();
        showStatus("A newer version of this page opened in another tab: reload this one.");
      };
      resolve(request.result);
    };
    request.onerror = () => reject(request.error);
  });
}

// A transaction's requests, answered when it has completed.
function finished(transaction, requests) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve(requests.map(request => request.result));
    transaction.onerror = transaction.onabort = () => reject(transaction.error);
  });
}

// The files under the home folder, one record a file or folder in the
// browser's storage (the database and records emscripten's IDBFS kept, so
// that what earlier visits stored stays), and a small record of each stored
// picture's size and time (PICTURE_INFO) for the page's list of pictures.
// A visit reads the settings, fonts and folders at start, but a picture only
// when it is opened from the list (or put on the page, or saved): the others
// stay in the storage. Every tab of the page holds its own copy in memory of
// what it read; a tab stores only the files it added, replaced or removed
// since it last stored or took them, and tells the other tabs
// (BroadcastChannel), which take them in (a picture they have not read: into
// their list only). So no tab removes or overwrites what another stored.
const storedFiles = {
  database: null,
  channel: null,
  known: new Map(),     // path -> the version this tab last stored or took
  pictures: new Map(),  // path of a stored picture -> { size, time }
  storing: null,        // the store under way
  again: false,         // another store wanted after it

  // A picture's path: a file right in the pictures folder.
  isPicture(path) {
    return path.startsWith(PICTURES + "/") && !path.includes("/", PICTURES.length + 1);
  },

  // What a path holds now (null when nothing): changing it changes its
  // time, its size or its contents (a file written anew has new contents).
  versionOf(path) {
    const found = FS.analyzePath(path);
    if (!found.exists) return null;
    const node = found.object;
    const folder = FS.isDir(node.mode);
    return { time: FS.stat(path).mtime.getTime(), size: folder ? -1 : node.usedBytes, contents: folder ? null : node.contents };
  },

  same(a, b) {
    return !!a && !!b && a.time === b.time && a.size === b.size && a.contents === b.contents;
  },

  // Every file and folder under the home folder.
  paths(folder = HOME, into = []) {
    for (const name of FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = folder + "/" + name;
      into.push(path);
      if (FS.isDir(FS.stat(path).mode)) this.paths(path, into);
    }
    return into;
  },

  // A stored record into the file system, as this tab's version of it.
  put(path, record) {
    if (FS.isDir(record.mode)) {
      FS.mkdirTree(path);
    } else {
      FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
      FS.writeFile(path, record.contents);
    }
    const time = new Date(record.timestamp).getTime();
    FS.chmod(path, record.mode);
    FS.utime(path, time, time);
    this.known.set(path, this.versionOf(path));
  },

  async load() {
    this.database = await openDatabase(HOME, 22, (database, upgrade) => {
      const files = database.objectStoreNames.contains("FILE_DATA")
        ? upgrade.objectStore("FILE_DATA") : database.createObjectStore("FILE_DATA");
      if (!files.indexNames.contains("timestamp")) files.createIndex("timestamp", "timestamp", { unique: false });
      if (database.objectStoreNames.contains("PICTURE_INFO")) return;
      // Storage of earlier visits: each picture's size and time, read once.
      const info = database.createObjectStore("PICTURE_INFO");
      files.openCursor().onsuccess = event => {
        const cursor = event.target.result;
        if (!cursor) return;
        if (this.isPicture(cursor.key) && cursor.value.contents)
          info.put({ size: cursor.value.contents.length, time: new Date(cursor.value.timestamp).getTime() }, cursor.key);
        cursor.continue();
      };
    });
    const listing = this.database.transaction(["FILE_DATA", "PICTURE_INFO"], "readonly");
    const [paths, infoPaths, infos] = await finished(listing, [listing.objectStore("FILE_DATA").getAllKeys(),
      listing.objectStore("PICTURE_INFO").getAllKeys(), listing.objectStore("PICTURE_INFO").getAll()]);
    infoPaths.forEach((path, i) => this.pictures.set(path, infos[i]));
    const wanted = paths.filter(path => !this.isPicture(path));   // keys in order: a folder before its files
    const transaction = this.database.transaction("FILE_DATA", "readonly");
    const files = transaction.objectStore("FILE_DATA");
    const records = await finished(transaction, wanted.map(path => files.get(path)));
    wanted.forEach((path, i) => this.put(path, records[i]));
    if (typeof BroadcastChannel === "function") {
      this.channel = new BroadcastChannel("tessary-files");
      this.channel.onmessage = event => this.take(event.data).catch(error => console.warn("stored files not taken:", error));
    }
    pictureList.show();
  },

  // A stored picture read into the pictures folder (when it is not there yet).
  async read(path) {
    if (FS.analyzePath(path).exists) return true;
    const transaction = this.database.transaction("FILE_DATA", "readonly");
    const [record] = await finished(transaction, [transaction.objectStore("FILE_DATA").get(path)]);
    if (!record) return false;
    this.put(path, record);
    return true;
  },

  // A stored picture removed from the storage and from this tab.
  async remove(path) {
    if (FS.analyzePath(path).exists) FS.unlink(path);
    this.known.delete(path);
    this.pictures.delete(path);
    const transaction = this.database.transaction(["FILE_DATA", "PICTURE_INFO"], "readwrite");
    transaction.objectStore("FILE_DATA").delete(path);
    transaction.objectStore("PICTURE_INFO").delete(path);
    await finished(transaction, []);
    if (this.channel) this.channel.postMessage({ changed: [], removed: [path] });
    pictureList.show();
  },

  // A stored picture under a new name (read, renamed, stored).
  async rename(path, to) {
    if (!(await this.read(path))) return;
    FS.rename(path, to);
    await this.store();
    if (this.storing) await this.storing;
  },

  // Stores what this tab changed since it last stored; one store at a time.
  async store() {
    if (!this.database) return;
    if (this.storing) {
      this.again = true;
      return;
    }
    this.storing = this.storeChanges();
    try {
      await this.storing;
    } catch (error) {
      console.warn("storage not written:", error);
    } finally {
      this.storing = null;
      if (this.again) {
        this.again = false;
        this.store();
      }
    }
  },

  async storeChanges() {
    const now = new Map(this.paths().map(path => [path, this.versionOf(path)]));
    const changed = [...now.keys()].filter(path => !this.same(now.get(path), this.known.get(path)));
    const removed = [...this.known.keys()].filter(path => !now.has(path));
    if (changed.length === 0 && removed.length === 0) return;
    const transaction = this.database.transaction(["FILE_DATA", "PICTURE_INFO"], "readwrite");
    const files = transaction.objectStore("FILE_DATA");
    const info = transaction.objectStore("PICTURE_INFO");
    for (const path of changed) {
      const stat = FS.stat(path);
      const record = { timestamp: stat.mtime, mode: stat.mode };
      if (!FS.isDir(stat.mode)) record.contents = FS.readFile(path);
      files.put(record, path);
      if (this.isPicture(path) && record.contents) {
        const picture = { size: record.contents.length, time: stat.mtime.getTime() };
        info.put(picture, path);
        this.pictures.set(path, picture);
      }
    }
    removed.forEach(path => { files.delete(path); info.delete(path); this.pictures.delete(path); });
    await finished(transaction, []);
    for (const path of changed) this.known.set(path, now.get(path));
    removed.forEach(path => this.known.delete(path));
    if (this.channel) this.channel.postMessage({ changed, removed });
    pictureList.show();
    // A file written again in the same millisecond as the version stored
    // would look the same: such a file is looked at once more.
    if (changed.some(path => now.get(path).time >= Date.now() - 1)) this.again = true;
  },

  // Another tab's changes: taken in where this tab left the file as it was
  // (a file this tab changed meanwhile is stored by this tab in turn); a
  // picture this tab has not read goes into its list only.
  async take({ changed, removed }) {
    const untouched = path => this.same(this.versionOf(path), this.known.get(path));
    for (const path of removed.slice().sort().reverse()) {   // files before their folders
      if (this.isPicture(path)) this.pictures.delete(path);
      if (!FS.analyzePath(path).exists) {
        this.known.delete(path);
        continue;
      }
      if (untouched(path)) {
        if (FS.isDir(FS.stat(path).mode)) {
          if (FS.readdir(path).length <= 2) FS.rmdir(path);
        } else {
          FS.unlink(path);
        }
      }
      if (!FS.analyzePath(path).exists) this.known.delete(path);
    }
    const wanted = changed.filter(path => !this.isPicture(path) || FS.analyzePath(path).exists);
    const transaction = this.database.transaction(["FILE_DATA", "PICTURE_INFO"], "readonly");
    const files = transaction.objectStore("FILE_DATA");
    const info = transaction.objectStore("PICTURE_INFO");
    const pictures = changed.filter(path => this.isPicture(path));
    const answers = await finished(transaction, [...wanted.map(path => files.get(path)), ...pictures.map(path => info.get(path))]);
    wanted.forEach((path, i) => {
      if (answers[i] && (!FS.analyzePath(path).exists || untouched(path))) this.put(path, answers[i]);
    });
    pictures.forEach((path, i) => { if (answers[wanted.length + i]) this.pictures.set(path, answers[wanted.length + i]); });
    pictureList.show();
  },
};

// The page's list of the pictures in the browser's storage (beside the
// screen, opened with "Pictures"): name, size and time of each; Open reads
// the picture into the editor's folder, for the file browser (Alt+L); Rename
// and Delete change the storage.
const pictureList = {
  panel: document.getElementById("pictures"),
  rows: document.getElementById("picturerows"),

  show() {
    this.rows.replaceChildren();
    const paths = [...storedFiles.pictures.keys()].sort((a, b) => a.localeCompare(b));
    document.getElementById("nopictures").hidden = paths.length > 0;
    for (const path of paths) {
      const { size, time } = storedFiles.pictures.get(path);
      const name = path.substring(PICTURES.length + 1);
      const row = document.createElement("tr");
      row.dataset.name = name;
      const cell = text => { const td = document.createElement("td"); td.textContent = text; row.appendChild(td); return td; };
      cell(name).className = "name";
      cell(size < 1024 ? size + " B" : Math.round(size / 1024) + " KB").className = "size";
      cell(new Date(time).toLocaleString()).className = "date";
      const actions = cell("");
      for (const [label, act] of [["Open", () => this.open(name)], ["Rename", () => this.rename(name)],
                                  ["Delete", () => this.remove(name)]]) {
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = label;
        button.className = label.toLowerCase();
        button.addEventListener("click", () => act().catch(error => showStatus(String(error))));
        actions.appendChild(button);
      }
      this.rows.appendChild(row);
    }
  },

  async open(name) {
    if (await storedFiles.read(PICTURES + "/" + name)) showStatus(name + " ready: Alt+L", true);
    canvas.focus();
  },

  // The new name is asked with the browser's prompt (tests give it in `answer`).
  async rename(name, answer) {
    const to = (answer !== undefined ? answer : prompt("Rename " + name + " to:", name) || "").replace(/[\/\0]/g, "_");
    if (!to || to === name || to === "." || to === "..") return;
    if (storedFiles.pictures.has(PICTURES + "/" + to) || FS.analyzePath(PICTURES + "/" + to).exists) {
      showStatus(to + " is stored already: " + name + " keeps its name.");
      return;
    }
    await storedFiles.rename(PICTURES + "/" + name, PICTURES + "/" + to);
    showStatus(name + " renamed " + to + ".");
  },

  async remove(name, sure) {
    if (!(sure || confirm("Delete " + name + " from this browser's storage?"))) return;
    await storedFiles.remove(PICTURES + "/" + name);
    showStatus(name + " deleted from this browser's storage.");
  },
};
document.getElementById("showpictures").addEventListener("click", () => {
  pictureList.panel.hidden = !pictureList.panel.hidden;
  fitCanvas();
});

// The work of every page of the editor, kept in the browser's storage as it
// changes (src/web/work_keeper.h: the program hands it over at most a second
// after a change) under this tab's name, for as long as some page holds work
// no file has. Each tab holds a Web Lock under its name while it is open;
// work kept by a tab that is gone (reloaded, closed, crashed) is offered back
// when the page opens. A page that joins a session keeps nothing: the
// session's server keeps the picture.
const keptWork = {
  database: null,
  tab: null,
  offered: [],          // work of tabs that are gone, newest first
  question: null,       // the work the page asks about
  waiting: null,        // work handed over before the storage was open

  get keeps() { return !new URLSearchParams(location.search).get("join"); },

  async start() {
    if (!this.keeps) return;
    this.database = await openDatabase("tessary-work", 1, database => database.createObjectStore("work"));
    const transaction = this.database.transaction("work", "readonly");
    const [records] = await finished(transaction, [transaction.objectStore("work").getAll()]);
    // This tab's name, kept over a reload; a name whose work is still
    // stored, or held by another tab (a copy of this tab), is given up.
    let tab = sessionStorage.getItem("tessary-tab");
    while (!tab || records.some(record => record.tab === tab) || !(await this.hold(tab)))
      tab = Math.random().toString(36).slice(2) + Date.now().toString(36);
    sessionStorage.setItem("tessary-tab", tab);
    this.tab = tab;
    if (this.waiting) this.keep(...this.waiting);
    const open = await this.openTabs();
    this.offered = records.filter(record => !open.has(record.tab)).sort((a, b) => b.keptAt - a.keptAt);
    this.ask();
  },

  // Holds the tab's lock for as long as the page is open; false when another holds it.
  hold(tab) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(answer => navigator.locks.request("tessary-tab-" + tab, { ifAvailable: true }, lock => {
      answer(lock !== null);
      return lock && new Promise(() => {});
    }));
  },

  // The names of the tabs open now (without Web Locks, outside a secure
  // context: none, so all kept work is offered).
  async openTabs() {
    if (!navigator.locks) return new Set([this.tab]);
    const { held } = await navigator.locks.query();
    return new Set(held.map(lock => lock.name).filter(name => name.startsWith("tessary-tab-")).map(name => name.substring(12)));
  },

  async keep(bytes, unsaved, summary) {
    if (!this.keeps) return;
    tessary.unsaved = unsaved;
    this.waiting = this.tab ? null : [bytes, unsaved, summary];
    if (!this.tab) return;
    const transaction = this.database.transaction("work", "readwrite");
    const work = transaction.objectStore("work");
    if (unsaved) work.put({ tab: this.tab, bytes, summary, keptAt: Date.now() }, this.tab);
    else work.delete(this.tab);
    await finished(transaction, []);
  },

  ask() {
    const bar = document.getElementById("work");
    this.question = this.offered.shift() || null;
    bar.hidden = !this.question;
    if (!this.question) return;
    const when = new Date(this.question.keptAt);
    document.getElementById("worktext").textContent = "Unsaved work from " + when.toLocaleString() +
      " was kept in this browser: " + this.question.summary + ". Restore it into the editor's pages?";
  },

  answer(restore) {
    if (!this.question || !tessary.running) return;
    document.getElementById("work").hidden = true;
    if (restore) {
      tessary.restoring = this.question.bytes;
      tessary.push(RESTORE_WORK);
    } else {
      this.forget();
    }
    canvas.focus();
  },

  // The program restored the work (and kept it as this tab's): the old record goes.
  restored(text) {
    tessary.restoring = null;
    statusLine.textContent = text;
    this.forget();
  },

  async forget() {
    const gone = this.question;
    this.question = null;
    const transaction = this.database.transaction("work", "readwrite");
    transaction.objectStore("work").delete(gone.tab);
    await finished(transaction, []);
    this.ask();
  },
};

document.getElementById("restorework").addEventListener("click", () => keptWork.answer(true));
document.getElementById("discardwork").addEventListener("click", () => keptWork.answer(false));
// Leaving the page with unsaved work asks first; a hidden page (another tab
// chosen, the browser closing) keeps its work at once.
window.addEventListener("beforeunload", event => {
  if (!tessary.unsaved) return;
  event.preventDefault();
  event.returnValue = "";
});
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden" && tessary.running) tessary.push(KEEP_WORK);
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

// The site's files kept for visits without the network (web/sw.js); a
// service worker needs a secure context (HTTPS, or this machine's loopback).
if ("serviceWorker" in navigator && window.isSecureContext)
  navigator.serviceWorker.register("sw.js").catch(error => console.warn("no offline copy:", error));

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
    addRunDependency("storage");
    storedFiles.load().catch(error => console.warn("storage not read:", error)).then(() => {
      if (!FS.analyzePath(PICTURES).exists) FS.mkdirTree(PICTURES);
      if (!FS.analyzePath(PROGRAM).exists) FS.writeFile(PROGRAM, new Uint8Array(0));
      removeRunDependency("storage");
    });
  }],
  onRuntimeInitialized: () => {
    tessary.running = true;
    canvas.focus();
    keptWork.start().catch(error => console.warn("kept work not read:", error));
  },
  onExit: () => {
    tessary.running = false;
    tessary.keepStorage();
    statusLine.textContent = "Tessary has ended. Reload the page to start again.";
  },
};
