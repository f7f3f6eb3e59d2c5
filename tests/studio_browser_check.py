"""The studio in a real browser: headless Chromium opens the page, a picture is chosen through
the file input, and every tile is waited for. Each tile's PNG must be, byte for byte, what
kavrilo-view writes for the file that kavrilo writes with the tile's command line, and a download
must be that file. A change of mode must change the tiles and their command lines; a request
without the token is refused; Ctrl-C stops the studio, which wrote nothing to disk.

Exits 77 (a skip) only where Chromium cannot be started.
Usage: studio_browser_check.py STUDIO KAVRILO KAVRILO_VIEW PICTURE
"""
import base64
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from studio_browser import start_browser, studio_address, tiles_done  # noqa: E402

SKIP = 77
TILE_WAIT = 300  # seconds, for every tile of a picture on a loaded machine


def tile_results(browser):
    return browser.execute_script("""
        return [...document.querySelectorAll('.tile[data-tile]')].map((tile) => ({
            label: tile.querySelector('figcaption').textContent,
            command: tile.querySelector('.command').textContent,
            status: tile.querySelector('.status').textContent,
            png: (tile.querySelector('img').getAttribute('src') || '').replace('data:image/png;base64,', ''),
        }));""")


def command_line_files(command, work, kavrilo, view):
    """The screen file and the PNG that the command line and kavrilo-view write, in work."""
    arguments = shlex.split(command)
    assert arguments[0] == "kavrilo", command
    before = set(os.listdir(work))
    subprocess.run([kavrilo] + arguments[1:], cwd=work, check=True)
    (screen_file,) = set(os.listdir(work)) - before
    subprocess.run([view, screen_file], cwd=work, check=True)
    with open(os.path.join(work, screen_file), "rb") as file, open(os.path.join(work, screen_file + ".png"), "rb") as png:
        result = screen_file, file.read(), png.read()
    os.remove(os.path.join(work, screen_file))
    os.remove(os.path.join(work, screen_file + ".png"))
    return result


def main():
    studio, kavrilo, view, picture = sys.argv[1:5]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        quiet = os.path.join(root, "studio-cwd")
        work = os.path.join(root, "work")
        downloads = os.path.join(root, "downloads")
        for directory in (quiet, work, downloads):
            os.mkdir(directory)
        shutil.copy(picture, work)
        chosen = os.path.join(work, os.path.basename(picture))
        try:
            browser = start_browser(downloads)
        except WebDriverException as error:
            print("skipped: Chromium cannot run here:", str(error).splitlines()[0])
            return SKIP
        server = subprocess.Popen([studio, "--no-open"], cwd=quiet, stdout=subprocess.PIPE, text=True)
        try:
            browser.get(studio_address(server))
            WebDriverWait(browser, 30).until(lambda b: len(b.find_elements(By.CSS_SELECTOR, ".tile[data-tile]")) > 0)
            browser.find_element(By.ID, "picture").send_keys(chosen)
            WebDriverWait(browser, TILE_WAIT).until(tiles_done)
            first = tile_results(browser)
            for tile in first:
                if not tile["png"]:
                    failures.append(f"{tile['label']}: no picture ({tile['status']})")
                    continue
                _, file, png = command_line_files(tile["command"], work, kavrilo, view)
                if base64.b64decode(tile["png"]) != png:
                    failures.append(f"{tile['label']}: the tile is not kavrilo-view's PNG of `{tile['command']}`")

            # The download of the SCREEN 5 tile, whose file holds a palette chosen for the picture.
            index = next(i for i, tile in enumerate(first) if "--screen 5" in tile["command"])
            browser.find_elements(By.CSS_SELECTOR, ".tile[data-tile] .download")[index].click()
            name, file, _ = command_line_files(first[index]["command"], work, kavrilo, view)
            downloaded = os.path.join(downloads, name)
            deadline = time.time() + 30
            while not os.path.exists(downloaded) and time.time() < deadline:
                time.sleep(0.1)
            if not os.path.exists(downloaded):
                failures.append(f"no download {name}: {os.listdir(downloads)}")
            else:
                with open(downloaded, "rb") as bytes_downloaded:
                    if bytes_downloaded.read() != file:
                        failures.append(f"the download {name} is not the file of `{first[index]['command']}`")

            Select(browser.find_element(By.ID, "mode")).select_by_value("1")
            WebDriverWait(browser, TILE_WAIT).until(
                lambda b: tiles_done(b) and all(" /M1 " in t["command"] for t in tile_results(b)))
            for before, after in zip(first, tile_results(browser)):
                if after["png"] == before["png"]:
                    failures.append(f"{after['label']}: /M1 shows the same picture as /M3")

            status = browser.execute_async_script("""
                const done = arguments[arguments.length - 1];
                fetch('/tiles').then((answer) => done(answer.status));""")
            if status != 403:
                failures.append(f"a request without the token was answered with {status}")
        finally:
            browser.quit()
            server.send_signal(signal.SIGINT)
            try:
                code = server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                server.kill()
                code = "none: it was still running 20 s after Ctrl-C"
        if code != 0:
            failures.append(f"the studio's exit status after Ctrl-C: {code}")
        if os.listdir(quiet):
            failures.append(f"the studio wrote {os.listdir(quiet)}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
