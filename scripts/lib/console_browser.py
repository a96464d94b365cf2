"""Drives the operator console in headless Chromium over its DevTools protocol (on a pipe, so no
port is opened) against a running quenby-server, as an operator would: a wrong password refused,
sign-in, the players' votes beside each content, a title edited, a change without the CSRF token refused, a film uploaded and removed.
After each step the player API must show the change. Then the group page starts a film on the players
of --group at once. Screenshots of the console go into --screenshots when given.

Usage: console_browser.py --url https://localhost:PORT --content DIR --password P --film FILE
       --group ID,ID,ID [--screenshots DIR]
"""

import argparse
import base64
import fcntl
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

TIMEOUT = 60  # seconds for any one condition: generous for a slow machine


def above_four(fd):
    """The descriptor moved above 4, so that putting the pipes on 3 and 4 in the child never
    overwrites one with the other."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class Browser:
    """Chromium headless with --remote-debugging-pipe: commands on its fd 3, answers and events on
    its fd 4, each message JSON ended by a NUL byte."""

    def __init__(self, trusted_spki, profile):
        to_chrome_read, self.to_chrome = (above_four(fd) for fd in os.pipe())
        self.from_chrome, from_chrome_write = (above_four(fd) for fd in os.pipe())

        def pipes():
            os.dup2(to_chrome_read, 3)
            os.dup2(from_chrome_write, 4)

        command = [shutil.which("chromium") or "chromium", "--headless=new", "--remote-debugging-pipe",
                   "--user-data-dir=" + profile, "--ignore-certificate-errors-spki-list=" + trusted_spki,
                   "--no-first-run", "--disable-gpu", "--disable-extensions", "--hide-scrollbars",
                   "--window-size=1200,900", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, preexec_fn=pipes, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_read)
        os.close(from_chrome_write)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_chrome, 1 << 16)
            if not chunk:
                raise RuntimeError("chromium closed its DevTools pipe (did it start?)")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(method + " failed: " + json.dumps(answer["error"]))
                return answer["result"]

    def open_page(self):
        target = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride", width=1200, height=900, deviceScaleFactor=1, mobile=False)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("the page failed on " + expression + ": " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise RuntimeError("timed out waiting for " + what + " (" + expression + ")")

    def screenshot(self, file, show=None):
        """The window as it is, scrolled so that the element `show` (a selector) ends in it."""
        self.wait_for("[...document.images].every((image) => image.complete)", "the pictures of the page")
        if show:
            self.evaluate("document.querySelector(%s).scrollIntoView({block: 'end'})" % json.dumps(show))
        shot = self.send("Page.captureScreenshot", format="png")
        with open(file, "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def set_file(self, selector, path):
        root = self.send("DOM.getDocument")["root"]["nodeId"]
        node = self.send("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.send("DOM.setFileInputFiles", nodeId=node, files=[path])


def spki_hash(cert_file):
    """The base64 SHA-256 of the certificate's public key: the one certificate Chromium trusts."""
    key = subprocess.run(["openssl", "x509", "-in", cert_file, "-pubkey", "-noout"],
                         check=True, capture_output=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key,
                         check=True, capture_output=True).stdout
    digest = subprocess.run(["openssl", "dgst", "-sha256", "-binary"], input=der,
                            check=True, capture_output=True).stdout
    return base64.b64encode(digest).decode()


def player_call(url, ca_file, path, message):
    """One call of the player API, sent as a player sends it: a form with the field JSON."""
    form = urllib.parse.urlencode({"JSON": json.dumps(message)})
    request = urllib.request.Request(url + path, data=form.encode(),
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
    context = ssl.create_default_context(cafile=ca_file)
    with urllib.request.urlopen(request, context=context, timeout=30) as answer:
        return json.load(answer)["data"]


def player_names(url, ca_file):
    """The titles the player API lists for the catalog's owner."""
    contents = player_call(url, ca_file, "/contents/api", {"request_type": "list", "data": {"owner_id": 152}})
    return [record["name"] for record in contents["contents"]]


def vote(url, ca_file, imei, content_id, stars):
    """A headset registers and gives a content its stars, as the player does."""
    device = player_call(url, ca_file, "/api", {"request_type": "device_registration",
                                                "data": {"imei": imei, "name": imei}})["device_id"]
    player_call(url, ca_file, "/ws/device/%d/rate" % device, {"content_id": content_id, "rating": stars / 5})


def js(text):
    return json.dumps(text)


def check(condition, what):
    if not condition:
        raise RuntimeError("failed: " + what)
    print("console-browser: " + what)


def group_viewing(browser, options, shots):
    """The group page: the three players online, one film started on all of them, which then play
    within a frame of each other, each device's direction drawn over the film's frame."""
    devices = options.group.split(",")
    browser.send("Page.navigate", url=options.url + "/console/group.html")
    rows = " && ".join("!!document.querySelector('#devices tr[data-device=\"%s\"] input:not([disabled])')" % device
                       for device in devices)
    browser.wait_for("document.readyState === 'complete' && " + rows, "the three players online")
    check(True, "the group page lists the three players online")
    film = browser.evaluate("[...document.getElementById('film').options]"
                            ".find((option) => option.text.includes('Festival Night 360')).value")
    browser.evaluate("document.getElementById('film').value = %s; " % js(film) +
                     " ".join("document.querySelector('#devices tr[data-device=\"%s\"] input').click();" % device
                              for device in devices) +
                     " document.getElementById('start-button').click()")
    within_a_frame = " && ".join(
        "(() => { const row = document.querySelector('#devices tr[data-device=\"%s\"]');"
        " return row.cells[3].textContent === 'playing' && Math.abs(parseFloat(row.cells[6].textContent)) < 42; })()"
        % device for device in devices)
    browser.wait_for(within_a_frame, "the three players playing in step")
    check(True, "a film started on three players at once plays on each within a frame of the group")
    if shots:
        browser.screenshot(os.path.join(shots, "console-group.png"))
        browser.wait_for("document.getElementById('looking').dataset.frame === %s" % js(film), "the film's frame")
        browser.screenshot(os.path.join(shots, "console-group-looking.png"), "#looking")
    browser.evaluate("document.getElementById('stop').click()")
    browser.wait_for("document.getElementById('group-state').textContent === 'No group is playing.'",
                     "the group's stop")


def run(options):
    ca_file = os.path.join(options.content, "tls", "ca.pem")
    shots = options.screenshots
    if shots:
        os.makedirs(shots, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="quenby-chromium-")
    browser = Browser(spki_hash(os.path.join(options.content, "tls", "server.pem")), profile)
    try:
        browser.open_page()
        browser.send("Page.navigate", url=options.url + "/console/")
        browser.wait_for("document.readyState === 'complete' && !document.getElementById('sign-in').hidden",
                         "the sign-in form")
        if shots:
            browser.screenshot(os.path.join(shots, "console-sign-in.png"))

        def sign_in(password):
            browser.evaluate("document.getElementById('password').value = " + js(password) +
                             "; document.querySelector('#sign-in button[type=submit]').click()")

        sign_in(options.password + "-wrong")
        browser.wait_for("document.getElementById('sign-in-message').textContent === 'wrong password'",
                         "the wrong password's message")
        check(browser.evaluate("document.getElementById('signed-in').hidden"), "a wrong password is refused")

        first = player_call(options.url, ca_file, "/contents/api",
                            {"request_type": "list", "data": {"owner_id": 152}})["contents"][0]["id"]
        for headset, stars in (("headset-1", 5), ("headset-2", 4)):
            vote(options.url, ca_file, headset, first, stars)
        sign_in(options.password)
        browser.wait_for("document.querySelectorAll('#catalog tbody tr').length > 0", "the catalog's rows")
        check(browser.evaluate("document.querySelector('#catalog tbody tr[data-id=\"%d\"]').cells[7].textContent"
                               % first) == "4.5 ★ (2)", "signed in, the catalog is listed with the players' votes")
        if shots:
            browser.screenshot(os.path.join(shots, "console-catalog.png"))

        new_title = "Night Train, restored"
        browser.evaluate("document.querySelector('#catalog tbody tr button[title^=\"Edit\"]').click()")
        browser.wait_for("!document.getElementById('editor').hidden", "the editor")
        browser.evaluate("document.getElementById('edit-name').value = " + js(new_title))
        if shots:
            browser.screenshot(os.path.join(shots, "console-edit.png"), "#editor")
        browser.evaluate("document.getElementById('edit-save').click()")
        browser.wait_for("document.querySelector('#catalog tbody tr[data-id=\"%d\"]').cells[3].textContent === %s"
                         % (first, js(new_title)), "the edited title in the list")
        check(new_title in player_names(options.url, ca_file), "the edited title is in the player API's contents")

        status = browser.evaluate(
            "fetch('/console/api/catalog/edit', {method: 'POST', headers: {'Content-Type': 'application/json'},"
            " body: JSON.stringify({id: %d, name: 'No token'})}).then((answer) => answer.status)" % first)
        check(status == 403 and "No token" not in player_names(options.url, ca_file),
              "a change without the CSRF token is refused (403)")

        before = browser.evaluate("document.querySelectorAll('#catalog tbody tr').length")
        browser.set_file("#upload-file", os.path.abspath(options.film))
        browser.evaluate("document.getElementById('upload-send').click()")
        browser.wait_for("document.getElementById('upload-message').textContent.startsWith('Added')",
                         "the upload's message")
        added = browser.evaluate("document.querySelector('#catalog tbody tr:last-child').cells[3].textContent")
        check(browser.evaluate("document.querySelectorAll('#catalog tbody tr').length") == before + 1 and
              added in player_names(options.url, ca_file), "an uploaded film (" + added + ") is in the player API")
        if shots:
            browser.screenshot(os.path.join(shots, "console-upload.png"), "#upload")

        browser.evaluate("window.confirm = () => true; "
                         "document.querySelector('#catalog tbody tr:last-child button[title^=\"Remove\"]').click()")
        browser.wait_for("document.querySelectorAll('#catalog tbody tr').length === %d" % before, "the removal")
        check(added not in player_names(options.url, ca_file), "the removed film is gone from the player API")

        group_viewing(browser, options, shots)

        browser.send("Page.navigate", url=options.url + "/console/")
        browser.wait_for("document.readyState === 'complete' && !document.getElementById('sign-out').hidden",
                         "the catalog page again")
        browser.evaluate("document.getElementById('sign-out').click()")
        browser.wait_for("!document.getElementById('sign-in').hidden", "the sign-in form after signing out")
        status = browser.evaluate("fetch('/console/api/catalog').then((answer) => answer.status)")
        check(status == 401, "signed out, the catalog is refused (401)")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True)
    parser.add_argument("--content", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--film", required=True)
    parser.add_argument("--group", required=True, help="the device ids of the players on MQTT, comma-separated")
    parser.add_argument("--screenshots")
    options = parser.parse_args()
    try:
        run(options)
    except (RuntimeError, OSError, subprocess.CalledProcessError) as failure:
        print("console-browser: " + str(failure), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
