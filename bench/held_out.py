"""The held-out pictures: ones that no setting was tuned on, to check that the figures of the
quality set carry over. bench/quality measures them with -p held-out.

They come from Debian packages that the quality set does not use, each shipped under a licence
that lets a test read it, and are made here at bench time into their own folder (git ignores
bench/data/); none is committed:

- python-matplotlib-data (matplotlib's licence; the portrait is a US Navy photo in the public
  domain): a photo of a face and uniform, and a clip-art present of smooth gradients;
- imagemagick-6.q16 (ImageMagick's licence): its built-in pictures wizard: (a painting) and
  logo: (a cartoon with outlines and red lettering);
- xcowsay (GPL-3+): a black-outlined cartoon cow on white;
- desktop-base (GPL-2+): the spacefun wallpaper (a dark blue sky with small stars), the
  softwaves one (light, soft waves: smooth gradients), and two crops, pixel for pixel, of a
  desktop screenshot: a light window with small text, and a dark menu with icons and text;
- tango-icon-theme (public domain): 16 x 16 icons drawn pixel by pixel, each pixel 2 x 2 on a
  dark floor, as pixel art is shown.

Photos and wallpapers are cropped to the screen's proportions and resized as the quality set's
photos are; the others are placed on the screen at their own size.
"""

import glob
import io
import os
import subprocess

import numpy as np
from PIL import Image

WIDTH = 256
HEIGHT = 212
SAMPLE_DATA = "/usr/share/matplotlib/mpl-data/sample_data/"
DESKTOP = "/usr/share/desktop-base/"
DESKTOP_SCREENSHOT = "/usr/share/plasma/look-and-feel/org.debian.desktop/contents/previews/fullscreenpreview.jpg"
# The Debian packages the pictures come from, for bench/quality to install.
PACKAGES = ["python-matplotlib-data", "imagemagick-6.q16", "xcowsay", "desktop-base", "tango-icon-theme"]


def rgb(path):
    return np.asarray(Image.open(path).convert("RGB"))


def on_background(path, background, size=None):
    """A picture with transparency laid on a flat colour, fitted into size when given."""
    picture = Image.open(path).convert("RGBA")
    if size is not None:
        picture.thumbnail(size, Image.LANCZOS)
    floor = Image.new("RGBA", picture.size, background + (255,))
    return Image.alpha_composite(floor, picture).convert("RGB")


def centred(picture, background):
    """A PIL picture no larger than the screen, in the middle of a screen of one colour."""
    screen = Image.new("RGB", (WIDTH, HEIGHT), background)
    screen.paste(picture, ((WIDTH - picture.width) // 2, (HEIGHT - picture.height) // 2))
    return np.asarray(screen)


def imagemagick_builtin(name):
    """One of ImageMagick's built-in pictures, written by its own convert."""
    picture = subprocess.run(["/usr/bin/convert-im6.q16", name + ":", "png:-"], check=True,
                             stdout=subprocess.PIPE).stdout
    return Image.open(io.BytesIO(picture)).convert("RGB")


def fitted(picture):
    picture = picture.copy()
    picture.thumbnail((WIDTH, HEIGHT), Image.LANCZOS)
    return picture


def screenshot_crop(left, top):
    return rgb(DESKTOP_SCREENSHOT)[top:top + HEIGHT, left:left + WIDTH]


def icon_sheet():
    """42 of the coloured 16 x 16 icons in a grid, each pixel doubled, on a dark teal floor."""
    folders = ("apps", "devices", "emotes", "places")
    found = sorted({os.path.realpath(path) for folder in folders
                    for path in glob.glob("/usr/share/icons/Tango/16x16/%s/*.png" % folder)})
    columns, rows = 7, 6
    # Every so many, so that the grid mixes the folders' kinds of icons.
    icons = found[::max(1, len(found) // (columns * rows))][:columns * rows]
    sheet = Image.new("RGB", (WIDTH // 2, HEIGHT // 2), (24, 56, 64))
    for index, path in enumerate(icons):
        icon = on_background(path, (24, 56, 64))
        sheet.paste(icon, (2 + 18 * (index % columns), 2 + 17 * (index // columns)))
    return np.asarray(sheet.resize((WIDTH, HEIGHT), Image.NEAREST))


# {name: (kind, whole, maker)}: the kind is "photo" for photos and smooth painted pictures, "more"
# for the others; a whole picture is cropped and resized to the screen, the others come at its size.
PICTURES = {
    "hopper": ("photo", True, lambda: rgb(SAMPLE_DATA + "grace_hopper.jpg")),
    "wizard painting": ("photo", True, lambda: np.asarray(imagemagick_builtin("wizard"))),
    "softwaves": ("photo", True, lambda: rgb(DESKTOP + "softwaves-theme/login/sddm-preview.jpg")),
    "icons": ("more", False, icon_sheet),
    "wizard cartoon": ("more", False, lambda: centred(fitted(imagemagick_builtin("logo")), (255, 255, 255))),
    "cow": ("more", False, lambda: centred(on_background("/usr/share/xcowsay/cow_large.png", (255, 255, 255),
                                                         (WIDTH, HEIGHT)), (255, 255, 255))),
    "present": ("more", False, lambda: centred(on_background(SAMPLE_DATA + "Minduka_Present_Blue_Pack.png",
                                                             (250, 246, 236)), (250, 246, 236))),
    "desktop window": ("more", False, lambda: screenshot_crop(1250, 60)),
    "dark menu": ("more", False, lambda: screenshot_crop(0, 850)),
    "night sky": ("more", True, lambda: rgb(DESKTOP + "spacefun-theme/login/sddm-preview.jpg")),
}


def make_held_out(folder, screen_sized, save):
    """Writes the held-out pictures as PNG into folder once; returns {name: (kind, path)}.
    screen_sized crops and resizes a whole picture to the screen; save writes an array."""
    os.makedirs(folder, exist_ok=True)
    pictures = {}
    for name, (kind, whole, make) in PICTURES.items():
        path = os.path.join(folder, name.replace(" ", "-") + ".png")
        if not os.path.exists(path):
            save(path, screen_sized(make()) if whole else make())
        pictures[name] = (kind, path)
    return pictures
