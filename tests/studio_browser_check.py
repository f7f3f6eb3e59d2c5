"""The studio in a real browser: headless Chromium opens the page, a picture is chosen through
the file input, and every tile is waited for. Each tile's PNG must be, byte for byte, what
kavrilo-view writes for the file that kavrilo writes with the tile's command line, and a download
must be that file: the screen file, a packed C array and the palette's text, each what the shown
command line writes. A palette opened draws the tiles that take one, which must still be
kavrilo-view's PNGs of their command lines, now naming it. A change of mode must change the tiles
and their command lines; a request without the token is refused; Ctrl-C stops the studio, which
wrote nothing to disk.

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


def command_line_output(command, work, kavrilo):
    """Every file that the command line writes in work, by name; they are removed again."""
    arguments = shlex.split(command)
    assert arguments[0] == "kavrilo", command
    before = set(os.listdir(work))
    subprocess.run([kavrilo] + arguments[1:], cwd=work, check=True)
    written = {}
    for name in set(os.listdir(work)) - before:
        with open(os.path.join(work, name), "rb") as file:
            written[name] = file.read()
        os.remove(os.path.join(work, name))
    return written


def command_line_files(command, work, kavrilo, view):
    """The screen file and the PNG that the command line and kavrilo-view write, in work."""
    ((screen_file, file),) = command_line_output(command, work, kavrilo).items()
    with open(os.path.join(work, screen_file), "wb") as again:
        again.write(file)
    subprocess.run([view, screen_file], cwd=work, check=True)
    with open(os.path.join(work, screen_file + ".png"), "rb") as png:
        result = screen_file, file, png.read()
    os.remove(os.path.join(work, screen_file))
    os.remove(os.path.join(work, screen_file + ".png"))
    return result


def check_tiles(tiles, work, kavrilo, view, failures):
    for tile in tiles:
        if not tile["png"]:
            failures.append(f"{tile['label']}: no picture ({tile['status']})")
            continue
        _, _, png = command_line_files(tile["command"], work, kavrilo, view)
        if base64.b64decode(tile["png"]) != png:
            failures.append(f"{tile['label']}: the tile is not kavrilo-view's PNG of `{tile['command']}`")


def check_download(browser, index, downloads, expected, failures):
    """Clicks the tile's download and compares the file that arrives with the one expected of
    the command line that the tile then shows for it."""
    button = browser.find_elements(By.CSS_SELECTOR, ".tile[data-tile] .download")[index]
    button.click()
    command = WebDriverWait(browser, 60).until(lambda b: b.find_elements(
        By.CSS_SELECTOR, ".tile[data-tile] .download-command")[index].text or b.find_element(By.ID, "download-message").text)
    name, file = expected(command)
    downloaded = os.path.join(downloads, name)
    deadline = time.time() + 30
    while not os.path.exists(downloaded) and time.time() < deadline:
        time.sleep(0.1)
    if not os.path.exists(downloaded):
        failures.append(f"no download {name} for `{command}`: {os.listdir(downloads)}")
        return
    with open(downloaded, "rb") as bytes_downloaded:
        if bytes_downloaded.read() != file:
            failures.append(f"the download {name} is not the file of `{command}`")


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
            check_tiles(first, work, kavrilo, view, failures)

            # The downloads of the SCREEN 5 tile, whose file holds a palette chosen for the
            # picture: the screen file itself, then a C array packed, then the palette's text.
            index = next(i for i, tile in enumerate(first) if "--screen 5" in tile["command"])
            name, file, _ = command_line_files(first[index]["command"], work, kavrilo, view)
            check_download(browser, index, downloads, lambda command: (name, file), failures)
            for output, compress, suffix in (("c", "pletter", ".c"), ("palette-text", "", ".pal")):
                Select(browser.find_element(By.ID, "output")).select_by_value(output)
                Select(browser.find_element(By.ID, "compress")).select_by_value(compress)

                def written(command, suffix=suffix):
                    files = command_line_output(command, work, kavrilo)
                    return next((n, f) for n, f in files.items() if n.endswith(suffix))
                check_download(browser, index, downloads, written, failures)
            Select(browser.find_element(By.ID, "output")).select_by_value("bsave")

            # A palette of four colours opened: the tiles that take one are drawn in it.
            palette = os.path.join(work, "four.pal")
            with open(palette, "w") as text:
                text.write("0 0 0\n7 7 7\n7 0 0\n0 0 7\n0 7 0\n")
            browser.find_element(By.ID, "palette").send_keys(palette)
            WebDriverWait(browser, TILE_WAIT).until(
                lambda b: tiles_done(b) and "--palette four.pal" in tile_results(b)[index]["command"])
            in_palette = tile_results(browser)
            check_tiles(in_palette, work, kavrilo, view, failures)
            if in_palette[index]["png"] == first[index]["png"]:
                failures.append("the palette opened did not change the SCREEN 5 tile")
            browser.find_element(By.ID, "palette-close").click()
            WebDriverWait(browser, TILE_WAIT).until(
                lambda b: tiles_done(b) and all("--palette" not in t["command"] for t in tile_results(b)))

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
