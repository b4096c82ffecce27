#!/usr/bin/env python3
"""Runs the browser page (web/build.sh's site) in headless Chromium through
chromedriver's WebDriver HTTP API, on loopback only: the page draws the
editor's screen, takes keys, and takes a picture from the file picker into the
editor's file system. With the native program and a picture it also plays a
script in the page (load the picture with the file browser, type, save it as
ANSI and binary with the save dialog, "Save PNG") and the same script in the
native program's headless display, then compares: the downloaded files byte
for byte with the headless run's, the canvas dot for dot with the window's
raster of the same screen, and the page's PNG with the native program's PNG
conversion of the saved ANSI file, pixel for pixel; and it joins a session the
native program serves (?join=127.0.0.1:PORT): keys typed in the page reach the
server's picture, a native editor's change reaches the page, and a page whose
server is gone says why; a block-letter font given to the page sets its
letters with Ctrl+L. Prints the figures it measured (first frame, key
to frame).

Usage: browser_test.py SITE_DIR [PICTURE [TESSARY]]
Exit code 0 passed, 1 failed, 77 skipped (no Chromium or chromedriver).
"""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import struct
import threading
import time
import urllib.request
import zlib

DEADLINE = 60  # seconds for any one wait


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, deadline=DEADLINE):
    """Polls check() until it answers something true, at most deadline seconds."""
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            answer = urllib.request.urlopen(request, timeout=DEADLINE)
        except urllib.error.HTTPError as error:
            raise AssertionError(f"{method} {path}: {error.read()[:400]}") from None
        with answer:
            return json.loads(answer.read() or b"null")["value"]

    def start(self, chromium, downloads):
        capabilities = {"browserName": "chrome", "goog:chromeOptions": {
            "binary": chromium,
            "args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,700",
                     "--disable-dev-shm-usage"],
            "prefs": {"download.default_directory": downloads, "download.prompt_for_download": False,
                      "profile.default_content_setting_values.automatic_downloads": 1}}}
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})["sessionId"]

    def run(self, script, *args):
        return self.call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """A script that answers through its last argument, a callback."""
        return self.call("POST", f"/session/{self.session}/execute/async", {"script": script, "args": list(args)})

    def open(self, url):
        self.call("POST", f"/session/{self.session}/url", {"url": url})

    def tab(self):
        return self.call("GET", f"/session/{self.session}/window")

    def new_tab(self):
        return self.call("POST", f"/session/{self.session}/window/new", {"type": "tab"})["handle"]

    def switch_to(self, tab):
        self.call("POST", f"/session/{self.session}/window", {"handle": tab})

    def close_tab(self):
        self.call("DELETE", f"/session/{self.session}/window")

    def pick(self, path):
        """Gives the file to the page's "Open pictures..." picker."""
        picker = self.call("POST", f"/session/{self.session}/element", {"using": "css selector", "value": "#picker"})
        self.call("POST", f"/session/{self.session}/element/{next(iter(picker.values()))}/value",
                  {"text": os.path.abspath(path)})

    def keys(self, *actions):
        """Key actions: ("down", key) / ("up", key) pairs, WebDriver key values."""
        steps = [{"type": "key" + kind.capitalize(), "value": key} for kind, key in actions]
        self.call("POST", f"/session/{self.session}/actions",
                  {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]})

    def stop(self):
        if self.session:
            try:
                self.call("DELETE", f"/session/{self.session}")
            except OSError:
                pass


CANVAS_PIXELS = """
const canvas = document.getElementById('screen');
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let text = '';
for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
return [canvas.width, canvas.height, btoa(text)];
"""


# WebDriver's key values for the headless script's key names.
WEBDRIVER_KEYS = {"esc": "\uE00C", "enter": "\uE007", "alt": "\uE00A", "ctrl": "\uE009", "shift": "\uE008",
                  "home": "\uE011", "end": "\uE010", "left": "\uE012", "up": "\uE013", "right": "\uE014",
                  "down": "\uE015"}


def script_steps(picture_name):
    """The session both displays play after the title screen: headless script lines. The file
    browser loads the picture, a few characters are typed, the page is saved
    as ANSI (OUT1.ANS) and as binary (OUT2.BIN) through the save dialog."""
    return ["key alt-l", "text " + picture_name, "key enter", "text Hi there",
            "key alt-s", "text a", "key enter", "text OUT1", "key enter", "key esc",
            "key alt-s", "text b", "text OUT2", "key enter"]


def webdriver_actions(step):
    """The key actions that type one step in the page, a key at a time."""
    kind, _, rest = step.partition(" ")
    if kind == "text":
        return [[("down", c), ("up", c)] for c in rest]
    *held, key = rest.split("-")
    key = WEBDRIVER_KEYS.get(key, key)
    held = [WEBDRIVER_KEYS[h] for h in held]
    return [[("down", h) for h in held] + [("down", key), ("up", key)] + [("up", h) for h in reversed(held)]]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, size, _, pixels = data.split(b"\n", 3)
    assert magic == b"P6", path
    width, height = map(int, size.split())
    return width, height, pixels


def decode_png(data):
    """An indexed PNG of 4 bits a dot (the editor's) as width, height, RGB bytes."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at, idat, palette = 8, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0], kind
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (4, 3), (depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = (width + 1) // 2
    rgb, previous = bytearray(), bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        assert line[0] == 0 or line[0] <= 4, line[0]
        row = unfilter(line[0], bytearray(line[1:]), previous)
        for x in range(width):
            index = row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 15
            rgb += palette[3 * index:3 * index + 3]
        previous = row
    return width, height, bytes(rgb)


def unfilter(kind, row, previous):
    for i in range(len(row)):
        left = row[i - 1] if i else 0
        up = previous[i]
        corner = previous[i - 1] if i else 0
        if kind == 1:
            row[i] = (row[i] + left) & 255
        elif kind == 2:
            row[i] = (row[i] + up) & 255
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    return row


class NativeRun:
    """The native program in its headless display, in private folders: the
    pictures folder holds only the picture, as the page's does."""

    def __init__(self, tessary, picture=None):
        self.root = tempfile.mkdtemp(prefix="tessary-native-")
        self.pictures = os.path.join(self.root, "pictures")
        os.makedirs(self.pictures)
        if picture:
            shutil.copy(picture, self.pictures)
        self.program = os.path.join(self.root, "tessary")
        shutil.copy(tessary, self.program)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.root, "config")

    def play(self, lines, arguments=()):
        subprocess.run([self.program, *arguments], input="\n".join(lines) + "\n", text=True, cwd=self.pictures, env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=DEADLINE, check=True)

    def rasters(self, steps):
        """The window's raster of the screen the steps leave, for each of the
        four blink phases (1 blinking characters shown, 2 cursor shown)."""
        self.play(steps + [f"raster {self.root}/screen{p}.ppm {p}" for p in range(4)])
        return [read_ppm(f"{self.root}/screen{p}.ppm") for p in range(4)]

    def convert_png(self, name):
        out = os.path.join(self.root, "png")
        subprocess.run([self.program, "/CONVERT:PNG", "/OUT:" + out, os.path.join(self.pictures, name)],
                       env=self.env, stdout=subprocess.DEVNULL, timeout=DEADLINE, check=True)
        with open(os.path.join(out, os.path.splitext(name)[0] + ".png"), "rb") as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


CANVAS_AND_PHASES = """
const canvas = document.getElementById('screen');
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const rgb = new Uint8Array(data.length / 4 * 3);
for (let i = 0, o = 0; i < data.length; i += 4) { rgb[o++] = data[i]; rgb[o++] = data[i + 1]; rgb[o++] = data[i + 2]; }
let text = '';
for (let i = 0; i < rgb.length; i += 8192) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
return [canvas.width, canvas.height, Module.tessary.phases, btoa(text)];
"""

PAGE_STATE = """
return [document.getElementById('status').textContent, Module.tessary.events.length, Module.tessary.wake !== null,
        Module.tessary.running, Module.tessary.downloads, Module.tessary.log];
"""

# The program waits for input with nothing queued: it has taken every key.
IDLE = "return Module.tessary.events.length === 0 && Module.tessary.wake !== null"


def wait_in_page(driver, what, check):
    """wait_for, telling on failure what the page shows and logged."""
    try:
        return wait_for(what, check)
    except AssertionError as error:
        raise AssertionError(f"{error}; the page says: {driver.run(PAGE_STATE)}") from None


def play(driver, steps):
    """Types headless script steps in the page, each key once the program took the one before."""
    for step in steps:
        for actions in webdriver_actions(step):
            driver.keys(*actions)
            wait_in_page(driver, "the program to take " + repr(step), lambda: driver.run(IDLE))


def open_page(driver, url):
    """Opens (or reloads) the page and waits until its program waits for keys."""
    driver.open(url)
    wait_in_page(driver, "the program to start", lambda: driver.run(
        "return window.Module && Module.tessary.frames > 0 && " + IDLE[len("return "):]))


def downloaded(downloads, name):
    path = os.path.join(downloads, name)
    if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
        with open(path, "rb") as f:
            return f.read()
    return None


def compare_with_native(driver, downloads, tessary, picture):
    native = NativeRun(tessary, picture)
    try:
        steps = script_steps(os.path.basename(picture))
        play(driver, steps)

        # The saved files, byte for byte.
        rasters = native.rasters(["key esc"] + steps)  # the page's title screen went with the first key
        for name in ("OUT1.ANS", "OUT2.BIN"):
            page = wait_for("the download of " + name, lambda: downloaded(downloads, name))
            with open(os.path.join(native.pictures, name), "rb") as f:
                assert page == f.read(), name + " differs from the headless display's"

        # The canvas, dot for dot, as the window draws the same screen in the
        # blink phases of the canvas's last frame.
        def canvas_matches():
            width, height, phases, pixels = driver.run(CANVAS_AND_PHASES)
            return (width, height, base64.b64decode(pixels)) == rasters[phases]
        try:
            wait_for("the canvas to show the window's raster", canvas_matches, deadline=10)
        except AssertionError:
            width, height, phases, pixels = driver.run(CANVAS_AND_PHASES)
            expected = rasters[phases]
            pixels = base64.b64decode(pixels)
            wrong = sum(pixels[i:i + 3] != expected[2][i:i + 3] for i in range(0, min(len(pixels), len(expected[2])), 3))
            raise AssertionError(f"canvas {width}x{height} phases {phases}: {wrong} dots differ from the window's "
                                 f"{expected[0]}x{expected[1]}")

        # The page's PNG: the same pixels as the native PNG of the saved picture.
        driver.run("document.getElementById('savepng').click()")
        name = wait_in_page(driver, "the PNG offered", lambda: driver.run(
            "return Module.tessary.downloads.find(name => name.endsWith('.PNG'))"))
        page_png = wait_in_page(driver, "the download of " + name, lambda: downloaded(downloads, name))
        assert decode_png(page_png) == decode_png(native.convert_png("OUT1.ANS")), "the page's PNG differs"
    finally:
        native.remove()


def binary_line(data, line, columns):
    """The characters of a line of a binary (.BIN) picture 80 cells wide."""
    start = line * 160
    return data[start:start + 2 * columns:2].decode("latin-1") if len(data) >= start + 2 * columns else ""


class SessionServer:
    """`tessary /SERVE:0 /SAVE:0 FILE` on loopback, its lines gathered as it prints them."""

    def __init__(self, native, picture):
        self.process = subprocess.Popen([native.program, "/SERVE:0", "/SAVE:0", picture], cwd=native.root,
                                        env=native.env, stdout=subprocess.PIPE, text=True)
        self.lines = []
        threading.Thread(target=lambda: self.lines.extend(self.process.stdout), daemon=True).start()
        listening = wait_for("the session server to listen",
                             lambda: next((l for l in self.lines if l.startswith("listening on ")), None))
        self.port = int(listening.strip().rsplit(":", 1)[1])

    def said(self, start):
        return any(line.startswith(start) for line in self.lines)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=DEADLINE)


def draw_together(driver, site, downloads, tessary):
    """The page joins a session the native program serves; what it types
    reaches the server's picture (saved after every change), and a native
    editor's change reaches the page (seen in the picture the page saves).
    Without the server the page says why it cannot join."""
    native = NativeRun(tessary)
    picture = os.path.join(native.root, "joint.bin")
    server = SessionServer(native, picture)

    def server_line(line, columns):
        if not os.path.exists(picture):
            return ""
        with open(picture, "rb") as f:
            return binary_line(f.read(), line, columns)

    try:
        driver.call("POST", f"/session/{driver.session}/url",
                    {"url": f"{site}?join=127.0.0.1:{server.port}&name=page"})
        wait_in_page(driver, "the page to join the session", lambda: server.said("page joined"))
        wait_in_page(driver, "the page to wait for keys", lambda: driver.run(IDLE))
        play(driver, ["text Web"])
        wait_in_page(driver, "the page's keys in the server's picture", lambda: server_line(0, 3) == "Web")

        native.play(["key down", "text Nat"], ["/JOIN:127.0.0.1:" + str(server.port), "/NAME:native"])
        assert server_line(1, 3) == "Nat", "the native editor's change is not in the server's picture"
        wait_in_page(driver, "the native editor to leave", lambda: server.said("native left"))

        # The page's copy, saved as binary: the server sent it the change
        # before the word that the native editor left; a save that comes
        # before the page took it is tried again (a bounded number of times).
        for attempt in range(1, 6):
            name = f"SEEN{attempt}.BIN"
            play(driver, ["key alt-s", "text b", "text " + name[:-4], "key enter"])
            saved = wait_in_page(driver, "the download of " + name, lambda: downloaded(downloads, name))
            if binary_line(saved, 1, 3) == "Nat":
                break
        assert (binary_line(saved, 0, 3), binary_line(saved, 1, 3)) == ("Web", "Nat"), \
            "the page's picture lacks the session's changes"

        # A session that cannot be reached: the page says why and stays an editor.
        server.stop()
        driver.call("POST", f"/session/{driver.session}/url",
                    {"url": f"{site}?join=127.0.0.1:{server.port}"})
        wait_in_page(driver, "the page to say it cannot join", lambda: driver.run(
            "return document.getElementById('status').textContent.startsWith('Tessary cannot join the session: ')"))
        said = driver.run(STATUS)
        assert "code" not in said and "WebSocket" not in said, "the page gives no reason in words: " + said
        wait_in_page(driver, "the editor to wait for keys", lambda: driver.run(IDLE))
    finally:
        server.stop()
        native.remove()


# A store of the page's IndexedDB read in the browser: its keys, or one field of each record.
READ_STORE = """
const [database, store, field, done] = arguments;
const open = indexedDB.open(database);
open.onerror = () => done(null);
open.onsuccess = () => {
  const objects = open.result.transaction(store).objectStore(store);
  const read = field ? objects.getAll() : objects.getAllKeys();
  read.onsuccess = () => { open.result.close(); done(field ? read.result.map(record => record[field]) : read.result); };
};
"""


def stored_pictures(driver):
    """The names of the pictures in the browser's storage."""
    paths = driver.run_async(READ_STORE, "/home/web_user", "FILE_DATA", None)
    return [path[24:] for path in paths if path.startswith("/home/web_user/pictures/")]


def kept_work(driver):
    """The summaries of the work kept in the browser's storage."""
    return driver.run_async(READ_STORE, "tessary-work", "work", "summary")


STATUS = "return document.getElementById('status').textContent"
IN_PICTURES = "return FS.analyzePath('/home/web_user/pictures/' + arguments[0]).exists"


LISTED = "return !!document.querySelector('#picturerows tr[data-name=\"' + arguments[0] + '\"]')"


def two_tabs(driver, site):
    """Two tabs of the page keep each other's pictures: a picture saved in
    one and a picture opened in the other both stay in the browser's storage
    (each tab stores only what it changed), each tab lists what the other
    stored, a reload lists both and reads only the picture opened from the
    list, and a picture removed in one goes from the other too."""
    work = tempfile.mkdtemp(prefix="tessary-tabs-")
    try:
        picked = os.path.join(work, "TABTWO.ANS")
        with open(picked, "wb") as f:
            f.write(b"\x1b[1;33mTwo\r\n")
        first = driver.tab()
        open_page(driver, site)
        second = driver.new_tab()
        driver.switch_to(second)
        open_page(driver, site)

        driver.switch_to(first)
        play(driver, ["key esc", "text Tab one", "key alt-s", "text a", "key enter", "text TABONE", "key enter",
                      "key esc"])
        wait_in_page(driver, "TABONE.ANS stored", lambda: "TABONE.ANS" in stored_pictures(driver))
        driver.switch_to(second)
        wait_in_page(driver, "the second tab to list TABONE.ANS", lambda: driver.run(LISTED, "TABONE.ANS"))
        driver.pick(picked)
        wait_in_page(driver, "TABTWO.ANS stored", lambda: "TABTWO.ANS" in stored_pictures(driver))

        driver.switch_to(first)
        wait_in_page(driver, "the first tab to list TABTWO.ANS", lambda: driver.run(LISTED, "TABTWO.ANS"))
        open_page(driver, site)
        assert driver.run(LISTED, "TABONE.ANS") and driver.run(LISTED, "TABTWO.ANS"), \
            "a picture is gone from the first tab's list after its reload"
        assert not driver.run(IN_PICTURES, "TABONE.ANS") and not driver.run(IN_PICTURES, "TABTWO.ANS"), \
            "the reload read pictures nobody opened"
        assert {"TABONE.ANS", "TABTWO.ANS"} <= set(stored_pictures(driver))
        driver.run("document.querySelector('#picturerows tr[data-name=\"TABONE.ANS\"] button.open').click()")
        wait_in_page(driver, "TABONE.ANS read when opened", lambda: driver.run(IN_PICTURES, "TABONE.ANS"))
        assert driver.run(STATUS) == "TABONE.ANS ready: Alt+L", driver.run(STATUS)
        assert not driver.run(IN_PICTURES, "TABTWO.ANS"), "opening one picture read another"

        # A picture removed in the first tab (as the program removes one) goes from the second.
        driver.run("FS.unlink('/home/web_user/pictures/TABONE.ANS'); Module.tessary.keepStorage()")
        driver.switch_to(second)
        wait_in_page(driver, "the second tab to drop TABONE.ANS", lambda: not driver.run(LISTED, "TABONE.ANS"))
        stored = stored_pictures(driver)
        assert "TABONE.ANS" not in stored and "TABTWO.ANS" in stored, stored
        driver.close_tab()
        driver.switch_to(first)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def picture_list(driver, site):
    """The page's list of stored pictures renames and deletes them in the
    browser's storage, read or not, and shows each with its size."""
    open_page(driver, site)
    driver.run("FS.writeFile('/home/web_user/pictures/LIST1.ANS', new Uint8Array(1500));"
               "FS.writeFile('/home/web_user/pictures/LIST2.ANS', new Uint8Array(10)); Module.tessary.keepStorage()")
    wait_in_page(driver, "both stored", lambda: {"LIST1.ANS", "LIST2.ANS"} <= set(stored_pictures(driver)))
    open_page(driver, site)   # neither read now
    row = "document.querySelector('#picturerows tr[data-name=\"' + arguments[0] + '\"]')"
    assert driver.run(f"return {row}.querySelector('.size').textContent", "LIST1.ANS") == "1 KB"
    assert driver.run(f"return {row}.querySelector('.size').textContent", "LIST2.ANS") == "10 B"
    driver.run("window.prompt = () => 'RENAMED.ANS'; window.confirm = () => true;")
    driver.run(f"{row}.querySelector('button.rename').click()", "LIST1.ANS")
    wait_in_page(driver, "LIST1.ANS renamed", lambda: (lambda s: "RENAMED.ANS" in s and "LIST1.ANS" not in s)(
        set(stored_pictures(driver))))
    assert driver.run(LISTED, "RENAMED.ANS") and not driver.run(LISTED, "LIST1.ANS")
    driver.run(f"{row}.querySelector('button.delete').click()", "LIST2.ANS")
    wait_in_page(driver, "LIST2.ANS deleted", lambda: "LIST2.ANS" not in stored_pictures(driver))
    assert driver.run(STATUS) == "LIST2.ANS deleted from this browser's storage.", driver.run(STATUS)
    open_page(driver, site)
    assert driver.run(LISTED, "RENAMED.ANS") and not driver.run(LISTED, "LIST2.ANS")
    assert driver.run("return FS.readdir('/home/web_user/pictures').length") == 2, "a reload read a picture"
    driver.run("window.confirm = () => true;")
    driver.run(f"{row}.querySelector('button.open').click()", "RENAMED.ANS")
    wait_in_page(driver, "RENAMED.ANS read", lambda: driver.run(
        "const p = '/home/web_user/pictures/RENAMED.ANS'; return FS.analyzePath(p).exists && FS.stat(p).size") == 1500)
    driver.run(f"{row}.querySelector('button.delete').click()", "RENAMED.ANS")
    wait_in_page(driver, "RENAMED.ANS deleted", lambda: "RENAMED.ANS" not in stored_pictures(driver))
    assert not driver.run(IN_PICTURES, "RENAMED.ANS")


def work_kept(driver, site, downloads):
    """Unsaved work is kept in the browser's storage as it changes, leaving
    the page asks first, and a reload offers the work back; restored, it is
    the editor's again, and once saved nothing is kept."""
    open_page(driver, site)
    play(driver, ["key esc", "text Kept"])
    wait_in_page(driver, "the work kept", lambda: kept_work(driver) == ["page 1"])
    assert driver.run("const e = new Event('beforeunload', {cancelable: true}); window.dispatchEvent(e);"
                      "return e.defaultPrevented"), "leaving the page does not ask"

    open_page(driver, site)
    offered = wait_in_page(driver, "the kept work offered", lambda: driver.run(
        "return !document.getElementById('work').hidden && document.getElementById('worktext').textContent"))
    assert "page 1. Restore it" in offered, offered
    driver.run("document.getElementById('restorework').click()")
    wait_in_page(driver, "the work restored", lambda: driver.run(
        "return document.getElementById('status').textContent === 'Restored page 1.'"))
    wait_in_page(driver, "the restored work kept by this tab alone", lambda: kept_work(driver) == ["page 1"]
                 and driver.run("return Module.tessary.restoring === null"))

    play(driver, ["key esc", "key alt-s", "text b", "text KEPT", "key enter"])
    saved = wait_in_page(driver, "the download of KEPT.BIN", lambda: downloaded(downloads, "KEPT.BIN"))
    assert binary_line(saved, 0, 4) == "Kept", "the restored page lacks the work"
    wait_in_page(driver, "the saved work no longer kept", lambda: kept_work(driver) == [])
    assert not driver.run("return Module.tessary.unsaved")


IN_FONTS = "return FS.analyzePath('/home/web_user/.local/share/tessary/fonts/' + arguments[0]).exists"


def tiny_font():
    """A .TDF file of one block font, WEBTINY: an 'A' of two cells, XY, and a letter spacing of 1."""
    glyph = bytes([2, 1]) + b"XY" + bytes([0])
    offsets = [0xFFFF] * 94
    offsets[ord("A") - 0x21] = 0
    record = (bytes([0x55, 0xAA, 0x00, 0xFF, 7]) + b"WEBTINY".ljust(12, b"\0") + bytes(4) + bytes([1, 1])
              + struct.pack("<H", len(glyph)) + struct.pack("<94H", *offsets) + glyph)
    return bytes([0x13]) + b"TheDraw FONTS file" + bytes([0x1A]) + record + bytes([0])


def letters_from_a_picked_font(driver, site, downloads):
    """A block-letter font given to the page (picked, or dropped on it) goes
    into the program's fonts folder: Ctrl+L offers it after the shipped fonts,
    and typing sets its letters on the page."""
    work = tempfile.mkdtemp(prefix="tessary-fonts-")
    try:
        font = os.path.join(work, "WEBTINY.TDF")
        with open(font, "wb") as f:
            f.write(tiny_font())
        open_page(driver, site)
        driver.pick(font)
        wait_in_page(driver, "the font in the fonts folder", lambda: driver.run(IN_FONTS, "WEBTINY.TDF"))
        assert not driver.run(IN_PICTURES, "WEBTINY.TDF"), "the font went into the pictures folder"
        assert driver.run(STATUS) == "1 font ready: Ctrl+L", driver.run(STATUS)
        play(driver, ["key esc"])
        assert driver.run(STATUS) == "", "the hint stayed after the next key: " + driver.run(STATUS)
        play(driver, ["key ctrl-l", "key end", "key enter", "text AA", "key esc",
                      "key alt-s", "text b", "text LETTERS", "key enter"])
        saved = wait_in_page(driver, "the download of LETTERS.BIN", lambda: downloaded(downloads, "LETTERS.BIN"))
        assert binary_line(saved, 0, 6) == "XY XY ", binary_line(saved, 0, 6)
        assert driver.run(STATUS) == "Saved LETTERS.BIN in this browser's storage and downloaded it.", \
            driver.run(STATUS)
    finally:
        shutil.rmtree(work, ignore_errors=True)


SCREEN_SHOWN = """
const shown = document.getElementById('screen').getBoundingClientRect();
return [Math.round(shown.width), Math.round(shown.height), getComputedStyle(document.getElementById('screen')).imageRendering];
"""


def scaled_screen(driver, site):
    """The screen fills the window by the largest whole multiple that fits,
    from the first frame on, crisp, and again when the window is resized;
    "Fit width" makes it as wide as the stage."""
    def window(width, height):
        driver.call("POST", f"/session/{driver.session}/window/rect", {"width": width, "height": height})

    def shown(what, expected):
        wait_in_page(driver, what, lambda: driver.run(SCREEN_SHOWN)[:2] == expected)

    try:
        driver.run("localStorage.removeItem('tessary-fit')")
        window(2300, 1450)  # the browser's own bars take about 150 dots of the height
        open_page(driver, site)
        assert driver.run("return Module.tessary.frames") >= 1
        assert driver.run(SCREEN_SHOWN) == [2160, 1200, "pixelated"], driver.run(SCREEN_SHOWN)
        window(1600, 1050)
        shown("the screen scaled by 2 after the resize", [1440, 800])
        window(700, 500)
        wait_in_page(driver, "the screen shrunk into a small window", lambda: driver.run(
            "const stage = document.getElementById('stage'), shown = document.getElementById('screen').getBoundingClientRect();"
            "return shown.width <= stage.clientWidth && shown.height <= stage.clientHeight && shown.width < 720 &&"
            " (shown.width >= stage.clientWidth - 1 || shown.height >= stage.clientHeight - 1)"))
        window(1600, 1050)
        driver.run("const fit = document.getElementById('fit'); fit.value = 'width';"
                   "fit.dispatchEvent(new Event('change'))")
        stage = driver.run("return document.getElementById('stage').clientWidth")
        shown("the screen as wide as the stage", [stage, stage * 400 // 720])
        open_page(driver, site)
        assert driver.run(SCREEN_SHOWN)[0] == stage, "the fit-to-width choice did not stay"
        driver.run("localStorage.removeItem('tessary-fit')")
    finally:
        window(1000, 700)


def palette_and_tools(driver, site, downloads):
    """The palette beside the screen sets the colours as Ctrl+arrows do: a
    cell typed after clicks on it has the colour the keys give; the tool
    buttons send Alt+N and the menu's letter."""
    open_page(driver, site)
    swatch = "document.querySelector('#palette button[data-colour=\"' + arguments[0] + '\"]')"
    play(driver, ["key esc"])
    driver.run(f"{swatch}.click()", "12")
    driver.run(f"{swatch}.dispatchEvent(new MouseEvent('contextmenu', {{button: 2, cancelable: true}}))", "3")
    wait_in_page(driver, "the palette's keys taken", lambda: driver.run(IDLE))
    assert driver.run("return Module.tessary.attribute") == 0x3C, driver.run("return Module.tessary.attribute")
    play(driver, ["text P"] + ["key ctrl-down"] * 3 + ["key ctrl-left"] * 5 + ["text k"]
         + ["key ctrl-right"] * 5 + ["key ctrl-up"] * 3 + ["text K"])
    # Back and forth on the palette: the same colour again.
    driver.run(f"{swatch}.click()", "0")
    driver.run(f"{swatch}.click()", "12")
    wait_in_page(driver, "the palette's keys taken", lambda: driver.run(IDLE))
    play(driver, ["text Q", "key alt-s", "text b", "text PALETTE", "key enter"])
    saved = wait_in_page(driver, "the download of PALETTE.BIN", lambda: downloaded(downloads, "PALETTE.BIN"))
    assert binary_line(saved, 0, 4) == "PkKQ", binary_line(saved, 0, 4)
    assert [saved[1], saved[3], saved[5], saved[7]] == [0x3C, 0x07, 0x3C, 0x3C], list(saved[:8])
    # The brush button: the tool menu's B, shown by the status bar's tool letter.
    play(driver, ["key esc"])
    before = driver.run("return Module.tessary.frames")
    driver.run("document.querySelector('#tools button[data-tool=\"b\"]').click()")
    wait_in_page(driver, "the tool chosen", lambda: driver.run(IDLE) and driver.run("return Module.tessary.frames") > before)


# A pointer event on the screen at dots x, y of the screen image.
POINTER_EVENT = """
const [type, id, kind, x, y, buttons] = arguments;
const canvas = document.getElementById('screen');
const area = canvas.getBoundingClientRect();
canvas.dispatchEvent(new PointerEvent(type, {pointerId: id, pointerType: kind, bubbles: true, cancelable: true,
  clientX: area.left + (x + 0.5) * area.width / canvas.width, clientY: area.top + (y + 0.5) * area.height / canvas.height,
  buttons}));
"""


def fingers_and_pen(driver, site, downloads):
    """With the brush, a finger's stroke paints what the mouse's stroke
    paints; two fingers tapped together undo it; a finger held still picks
    the colour under it (synthetic pointer events)."""
    def stroke(kind, pointer_id=7):
        driver.run(POINTER_EVENT, "pointerdown", pointer_id, kind, 100, 200, 1)
        for x in range(130, 310, 30):
            driver.run(POINTER_EVENT, "pointermove", pointer_id, kind, x, 200, 1)
        driver.run(POINTER_EVENT, "pointerup", pointer_id, kind, 300, 200, 0)
        wait_in_page(driver, "the stroke taken", lambda: driver.run(IDLE))

    def save(name):
        play(driver, ["key alt-s", "text b", "text " + name, "key enter"])
        saved = wait_in_page(driver, "the download of " + name, lambda: downloaded(downloads, name + ".BIN"))
        play(driver, ["key esc"])
        return saved

    open_page(driver, site)
    play(driver, ["key esc"])
    blank = save("BLANK")
    play(driver, ["key alt-n", "text b"])
    driver.run("document.querySelector('#palette button[data-colour=\"12\"]').click()")
    stroke("touch")
    by_finger = save("FINGER")
    assert by_finger != blank, "the finger painted nothing"

    def two_finger_tap():
        driver.run(POINTER_EVENT, "pointerdown", 8, "touch", 100, 100, 1)
        driver.run(POINTER_EVENT, "pointerdown", 9, "touch", 200, 100, 1)
        driver.run(POINTER_EVENT, "pointerup", 8, "touch", 100, 100, 0)
        driver.run(POINTER_EVENT, "pointerup", 9, "touch", 200, 100, 0)
        wait_in_page(driver, "the undo taken", lambda: driver.run(IDLE))

    two_finger_tap()
    assert save("UNDONE") == blank, "two fingers tapped did not undo the stroke"

    stroke("mouse")
    by_mouse = save("MOUSE")
    assert by_mouse == by_finger, "the mouse's stroke paints other than the finger's: bytes " + str(
        [i for i in range(min(len(by_mouse), len(by_finger))) if by_mouse[i] != by_finger[i]][:8])
    two_finger_tap()
    stroke("pen")
    assert save("PEN") == by_finger, "the pen's stroke paints other than the finger's"

    driver.run("document.querySelector('#palette button[data-colour=\"2\"]').click()")
    wait_in_page(driver, "green chosen", lambda: driver.run("return Module.tessary.attribute & 15") == 2)
    driver.run(POINTER_EVENT, "pointerdown", 10, "touch", 200, 200, 1)
    wait_in_page(driver, "the long press picking red", lambda: driver.run("return Module.tessary.attribute & 15") == 12)
    driver.run(POINTER_EVENT, "pointerup", 10, "touch", 200, 200, 0)
    wait_in_page(driver, "the touch ended", lambda: driver.run(IDLE))
    assert save("PICKED") == by_finger, "the long press painted"


def serve(site):
    """The site on a loopback port of its own; answers the server."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# The site's files the service worker has kept.
CACHED = """
const done = arguments[0];
caches.open('tessary-site').then(cache => cache.keys()).then(keys => done(keys.map(k => k.url.split('/').pop())));
"""


def offline(driver, site):
    """A second visit starts with the network cut (its server gone): the
    service worker kept the site's files; the page names its manifest."""
    server = serve(site)
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        open_page(driver, url)
        wait_in_page(driver, "the site's files kept", lambda: {"index.html", "page.js", "tessary.js", "tessary.wasm"}
                     <= set(driver.run_async(CACHED)) and driver.run("return !!navigator.serviceWorker.controller"))
        assert driver.run("return document.querySelector('link[rel=manifest]').href").endswith("manifest.webmanifest")
    finally:
        server.shutdown()
        server.server_close()
    open_page(driver, url)
    assert driver.run("return Module.tessary.firstFrameMs") is not None


def main(argv):
    site = argv[1]
    picture = argv[2] if len(argv) > 2 else None
    tessary = argv[3] if len(argv) > 3 else None
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver")
    if not chromium or not chromedriver:
        print("SKIPPED: no Chromium or chromedriver (scripts/setup.sh installs them)")
        return 77

    server = serve(site)
    driver_port = free_port()
    driver_process = subprocess.Popen([chromedriver, f"--port={driver_port}", "--allowed-ips=127.0.0.1"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver = Driver(driver_port)
    downloads = tempfile.mkdtemp(prefix="tessary-downloads-")
    try:
        wait_for("chromedriver", lambda: _answers(driver))
        driver.start(chromium, downloads)
        site_url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        driver.call("POST", f"/session/{driver.session}/url", {"url": site_url})
        wait_for("the first frame", lambda: driver.run("return window.Module && Module.tessary.frames"))
        first_frame_ms = driver.run("return Module.tessary.firstFrameMs")
        width, height, pixels = driver.run(CANVAS_PIXELS)
        rgba = base64.b64decode(pixels)
        assert (width, height) in ((720, 400), (640, 400)), (width, height)
        assert any(rgba[i] or rgba[i + 1] or rgba[i + 2] for i in range(0, len(rgba), 4)), "the screen is black"

        # A key reaches the editor and shows as a new frame.
        frames = driver.run("return Module.tessary.frames")
        started = driver.run("return performance.now()")
        driver.keys(("down", "\uE00C"), ("up", "\uE00C"))  # Esc
        wait_for("a frame after a key", lambda: driver.run("return Module.tessary.frames") > frames)
        key_to_frame_ms = driver.run("return Module.tessary.lastFrameAt") - started

        if picture:
            driver.pick(picture)
            name = os.path.basename(picture)
            size = wait_for("the picture in the file system", lambda: driver.run(
                "const p = '/home/web_user/pictures/' + arguments[0];"
                "return FS.analyzePath(p).exists && FS.stat(p).size", name))
            assert size == os.path.getsize(picture), (size, os.path.getsize(picture))
            if tessary:
                compare_with_native(driver, downloads, tessary, picture)
        two_tabs(driver, site_url)
        picture_list(driver, site_url)
        work_kept(driver, site_url, downloads)
        letters_from_a_picked_font(driver, site_url, downloads)
        scaled_screen(driver, site_url)
        palette_and_tools(driver, site_url, downloads)
        fingers_and_pen(driver, site_url, downloads)
        offline(driver, site)
        if tessary:
            draw_together(driver, site_url, downloads, tessary)

        print(f"first frame {first_frame_ms:.0f} ms after opening the page; key to frame {key_to_frame_ms:.0f} ms")
        return 0
    finally:
        driver.stop()
        driver_process.terminate()
        driver_process.wait(timeout=DEADLINE)
        server.shutdown()
        shutil.rmtree(downloads, ignore_errors=True)


def _answers(driver):
    try:
        return driver.call("GET", "/status")["ready"]
    except OSError:
        return False


if __name__ == "__main__":
    sys.exit(main(sys.argv))
