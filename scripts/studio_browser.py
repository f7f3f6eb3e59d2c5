"""Headless Chromium for the studio's page, shared by its browser test and its screenshots."""
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def start_browser(downloads, width=1600, height=1200):
    """Chromium from Debian through its chromedriver; downloads go to the directory given."""
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     f"--window-size={width},{height}"):
        options.add_argument(argument)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(options=options, service=service)


def tiles_done(browser):
    """Every tile answered: a result, or a refusal in its status line."""
    return browser.execute_script("""
        return [...document.querySelectorAll('.tile[data-tile]')].every(
            (tile) => tile.dataset.done !== undefined || tile.querySelector('.status.error'));""")


def studio_address(server):
    """The address that a kavrilo-studio started with its standard output on a pipe prints."""
    return server.stdout.readline().split(" is at ")[1].split(" ")[0]
