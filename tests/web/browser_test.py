#!/usr/bin/env python3
"""Runs the browser page (web/build.sh's site) in headless Chromium through
chromedriver's WebDriver HTTP API, on loopback only: the page draws the
editor's screen, takes keys, and takes a picture from the file picker into the
editor's file system. Prints the figures it measured (first frame, key to frame).

Usage: browser_test.py SITE_DIR [PICTURE]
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
import threading
import time
import urllib.request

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
        with urllib.request.urlopen(request, timeout=DEADLINE) as answer:
            return json.loads(answer.read() or b"null")["value"]

    def start(self, chromium, downloads):
        capabilities = {"browserName": "chrome", "goog:chromeOptions": {
            "binary": chromium,
            "args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,700",
                     "--disable-dev-shm-usage"],
            "prefs": {"download.default_directory": downloads, "download.prompt_for_download": False}}}
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})["sessionId"]

    def run(self, script, *args):
        return self.call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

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


def main(argv):
    site = argv[1]
    picture = argv[2] if len(argv) > 2 else None
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver")
    if not chromium or not chromedriver:
        print("SKIPPED: no Chromium or chromedriver (scripts/setup.sh installs them)")
        return 77

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    driver_port = free_port()
    driver_process = subprocess.Popen([chromedriver, f"--port={driver_port}", "--allowed-ips=127.0.0.1"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver = Driver(driver_port)
    downloads = tempfile.mkdtemp(prefix="tessary-downloads-")
    try:
        wait_for("chromedriver", lambda: _answers(driver))
        driver.start(chromium, downloads)
        driver.call("POST", f"/session/{driver.session}/url",
                    {"url": f"http://127.0.0.1:{server.server_address[1]}/index.html"})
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
            picker = driver.call("POST", f"/session/{driver.session}/element",
                                 {"using": "css selector", "value": "#picker"})
            element = next(iter(picker.values()))
            driver.call("POST", f"/session/{driver.session}/element/{element}/value",
                        {"text": os.path.abspath(picture)})
            name = os.path.basename(picture)
            size = wait_for("the picture in the file system", lambda: driver.run(
                "const p = '/home/web_user/pictures/' + arguments[0];"
                "return FS.analyzePath(p).exists && FS.stat(p).size", name))
            assert size == os.path.getsize(picture), (size, os.path.getsize(picture))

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
