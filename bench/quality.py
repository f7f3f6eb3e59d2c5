"""How close each quality comes to the picture it converts, as the machine shows the result.

Run it through bench/quality, which builds the programs and picks the Python that has Debian's
numpy, scipy and scikit-image. The pictures are 256 x 212, made here: photos from
scikit-image's bundled data (cropped to the screen's proportions and resized with an
antialiasing cubic filter) and synthetic ones (a colour gradient, a colour chart whose patch
edges mostly fall inside groups of four pixels, a grey ramp with one level per column). They are
converted with /M2, so each screen pixel is exactly one picture pixel and the reference is the
very colour the converter started from, with each quality asked for and with each screen that has
no quality (--screen 5, 10, 11); a word ending in "n" (7n, 5n) adds --dither none, "d" (7d, 5d)
--dither diffuse, "s" --dither search, and "c" with a strength --compressible (7c30). Each screen
file is decoded by kavrilo-view and compared with its picture. With -l 192 the pictures are
256 x 192, for SCREEN 2 and 4, and two more photos (retina, Hubble's deep field) join, both
darker than the others; "2m" is SCREEN 2 made for (--machine msx2) and shown on an MSX2. With
-w 512 the pictures are 512 x 212, the screen's proportions in pixels half as wide, for SCREEN 6
and 7; a screen of 256 pixels a line is then shown with every pixel twice across. With
-p held-out the pictures are the held-out set of held_out.py instead (256 x 212 only): ten
pictures from other Debian packages that no setting was tuned on, their mean over all first.

- PSNR over the red, green and blue samples;
- the mean CIEDE2000 colour difference (CIELAB from sRGB, D65);
- both again after a Gaussian blur of sigma = 1 pixel done in linear light on both pictures
  (sRGB decoded, each channel blurred, encoded again): the error at a viewing distance at which
  a dither pattern merges;
- SSIM, the structural similarity of the two pictures (scikit-image's, over the three channels);
- the mean shift of each channel, mean(shown) - mean(picture) in 8-bit levels: a colour cast;
- with -c zx0 (or zx0-classic, pletter): the bytes of the screen's image packed so
  (--output raw --compress), what a program or a cartridge holds: the size side of the curve.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import ndimage
from skimage import color, data, io, metrics, transform

import held_out

WIDTH = 256
HEIGHT = 212
# The width of the glass in pixels of a 256-pixel line: what the photos are cropped to.
GLASS_WIDTH = 256
BLUR_SIGMA = 1.0

# Colour photos bundled with scikit-image that need no download.
PHOTOS = {
    "astronaut": data.astronaut,
    "chelsea": data.chelsea,
    "coffee": data.coffee,
    "rocket": data.rocket,
    "motorcycle": lambda: data.stereo_motorcycle()[0],
    "immunohistochemistry": data.immunohistochemistry,
}
# The photos of the 192-line screens: those and two dark ones.
PHOTOS_192 = dict(PHOTOS, retina=data.retina, hubble=data.hubble_deep_field)


def screen_sized(photo):
    """The middle of the photo in the screen's proportions, resized to WIDTH x HEIGHT."""
    height, width = photo.shape[:2]
    if width * HEIGHT > height * GLASS_WIDTH:
        keep = height * GLASS_WIDTH // HEIGHT
        photo = photo[:, (width - keep) // 2:(width - keep) // 2 + keep]
    else:
        keep = width * HEIGHT // GLASS_WIDTH
        photo = photo[(height - keep) // 2:(height - keep) // 2 + keep]
    resized = transform.resize(photo.astype(np.float64) / 255, (HEIGHT, WIDTH), order=3,
                               anti_aliasing=True, mode="reflect")
    return to_bytes(resized)


def to_bytes(unit_picture):
    return np.clip(np.rint(unit_picture * 255), 0, 255).astype(np.uint8)


def gradient():
    """Four corner colours blended smoothly across the screen."""
    corners = np.array([[[230, 40, 30], [40, 200, 60]], [[30, 60, 220], [250, 240, 200]]], np.float64)
    v = np.linspace(0, 1, HEIGHT)[:, None, None]
    u = np.linspace(0, 1, WIDTH)[None, :, None]
    top = corners[0, 0] * (1 - u) + corners[0, 1] * u
    bottom = corners[1, 0] * (1 - u) + corners[1, 1] * u
    return to_bytes((top * (1 - v) + bottom * v) / 255)


# Six columns of 42 or 43 pixels: their edges at 42, 85, 170 and 213 fall inside a group of four.
CHART = [
    [(115, 82, 68), (194, 150, 130), (98, 122, 157), (87, 108, 67), (133, 128, 177), (103, 189, 170)],
    [(214, 126, 44), (80, 91, 166), (193, 90, 99), (94, 60, 108), (157, 188, 64), (224, 163, 46)],
    [(56, 61, 150), (70, 148, 73), (175, 54, 60), (231, 199, 31), (187, 86, 149), (8, 133, 161)],
    [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255), (255, 0, 255), (255, 255, 0)],
    [(255, 255, 255), (200, 200, 200), (128, 128, 128), (85, 85, 85), (40, 40, 40), (0, 0, 0)],
]


def colour_chart():
    picture = np.zeros((HEIGHT, WIDTH, 3), np.uint8)
    rows = np.linspace(0, HEIGHT, len(CHART) + 1).astype(int)
    columns = np.linspace(0, WIDTH, len(CHART[0]) + 1).astype(int)
    for row, colours in enumerate(CHART):
        for column, colour in enumerate(colours):
            picture[rows[row]:rows[row + 1], columns[column]:columns[column + 1]] = colour
    return picture


def grey_ramp():
    """Every grey level once, one per column."""
    return np.repeat(np.repeat(np.arange(WIDTH, dtype=np.uint8)[None, :, None], HEIGHT, 0), 3, 2)


SYNTHETIC = {"gradient": gradient, "colour chart": colour_chart, "grey ramp": grey_ramp}

# The pictures beyond photos, made here from a seeded generator and Debian's DejaVu font.
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def pixel_art():
    """Sprites of 16 x 16 in six flat colours on a dark blue floor, each pixel 2 x 2."""
    random = np.random.default_rng(26)
    colours = np.array([[20, 24, 70], [240, 200, 40], [200, 40, 40], [40, 160, 60], [250, 250, 250],
                        [120, 70, 30]], np.uint8)
    half = np.zeros((HEIGHT // 2, WIDTH // 2), np.uint8)
    for top in range(4, HEIGHT // 2 - 16, 24):
        for left in range(4, WIDTH // 2 - 16, 20):
            shape = random.integers(1, 6, (16, 8)) * (random.random((16, 8)) < 0.6)
            half[top:top + 16, left:left + 16] = np.hstack([shape, shape[:, ::-1]])
    return np.repeat(np.repeat(colours[half], 2, 0), 2, 1)


def cartoon():
    """Flat shapes with black outlines: a sky, a hill, a sun, a house."""
    from PIL import Image, ImageDraw
    picture = Image.new("RGB", (WIDTH, HEIGHT), (110, 180, 240))
    draw = ImageDraw.Draw(picture)
    draw.ellipse((-60, HEIGHT * 0.55, WIDTH + 60, HEIGHT * 1.6), fill=(90, 190, 70), outline=(0, 0, 0), width=3)
    draw.ellipse((180, 20, 230, 70), fill=(255, 220, 60), outline=(0, 0, 0), width=3)
    draw.rectangle((50, 90, 130, 150), fill=(230, 120, 90), outline=(0, 0, 0), width=3)
    draw.polygon([(40, 92), (90, 50), (140, 92)], fill=(160, 40, 40), outline=(0, 0, 0))
    draw.rectangle((80, 115, 100, 150), fill=(120, 70, 30), outline=(0, 0, 0), width=2)
    return np.asarray(picture)


def screenshot():
    """A window of a desktop: a title bar, light grey panels, buttons and small text."""
    from PIL import Image, ImageDraw, ImageFont
    picture = Image.new("RGB", (WIDTH, HEIGHT), (212, 208, 200))
    draw = ImageDraw.Draw(picture)
    small = ImageFont.truetype(FONT, 10)
    draw.rectangle((0, 0, WIDTH, 16), fill=(40, 70, 140))
    draw.text((4, 2), "Settings - kavrilo", font=small, fill=(255, 255, 255))
    draw.rectangle((8, 24, WIDTH - 9, 150), fill=(255, 255, 255), outline=(128, 128, 128))
    for line in range(9):
        draw.text((12, 28 + 13 * line), "Line %d: the quick brown fox jumps" % (line + 1), font=small, fill=(0, 0, 0))
    for left, label in ((20, "OK"), (100, "Cancel"), (180, "Help")):
        draw.rectangle((left, 165, left + 60, 185), fill=(225, 225, 225), outline=(60, 60, 60))
        draw.text((left + 12, 169), label, font=small, fill=(0, 0, 0))
    draw.rectangle((0, HEIGHT - 14, WIDTH, HEIGHT), fill=(190, 186, 178))
    draw.text((4, HEIGHT - 13), "Ready", font=small, fill=(60, 60, 60))
    return np.asarray(picture)


def flat_greys():
    """Sixteen flat greys from black to white, in a grid of 4 x 4 patches."""
    levels = np.linspace(0, 255, 16).round().astype(np.uint8).reshape(4, 4)
    rows = np.repeat(np.arange(4), -(-HEIGHT // 4))[:HEIGHT]
    columns = np.repeat(np.arange(4), WIDTH // 4)
    return np.repeat(levels[rows][:, columns][:, :, None], 3, 2)


def dark_gradient():
    """A night sky: near black to a dark navy, with a few dim stars."""
    v = np.linspace(0, 1, HEIGHT)[:, None, None]
    picture = np.array([2, 2, 8], np.float64) * (1 - v) + np.array([10, 20, 64], np.float64) * v
    picture = np.repeat(picture, WIDTH, 1)
    random = np.random.default_rng(7)
    stars = random.integers(0, [HEIGHT, WIDTH], (40, 2))
    picture[stars[:, 0], stars[:, 1]] = random.integers(60, 200, (40, 1))
    return np.clip(np.rint(picture), 0, 255).astype(np.uint8)


# Pictures of other kinds, their mean apart from the photos'. Hubble's deep field is a dark photo.
MORE = {"pixel art": pixel_art, "cartoon": cartoon, "screenshot": screenshot, "flat greys": flat_greys,
        "dark gradient": dark_gradient, "hubble": lambda: screen_sized(data.hubble_deep_field())}


def srgb_to_linear(samples):
    unit = samples / 255.0
    return np.where(unit <= 0.04045, unit / 12.92, ((unit + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(linear):
    linear = np.clip(linear, 0, 1)
    unit = np.where(linear <= 0.0031308, linear * 12.92, 1.055 * linear ** (1 / 2.4) - 0.055)
    return unit * 255.0


def blurred(picture):
    """The picture (8-bit samples) blurred in linear light, back in sRGB, as floats in 0..255."""
    linear = ndimage.gaussian_filter(srgb_to_linear(picture.astype(np.float64)),
                                     sigma=(BLUR_SIGMA, BLUR_SIGMA, 0), mode="reflect")
    return linear_to_srgb(linear)


# S-CIELAB (perception/s_cielab.h, whose definition this follows step by step): linear sRGB to
# XYZ, to the opponent space, each channel filtered by its sum of Gaussians (weight, spread in
# degrees), back to XYZ, CIELAB for the D65 white, the mean CIE76 difference.
SRGB_TO_XYZ = np.array([[0.4124564, 0.3575761, 0.1804375],
                        [0.2126729, 0.7151522, 0.0721750],
                        [0.0193339, 0.1191920, 0.9503041]])
XYZ_TO_OPPONENT = np.array([[0.279, 0.72, -0.107], [-0.449, 0.29, -0.077], [0.086, -0.59, 0.501]])
OPPONENT_FILTERS = [
    [(1.00327, 0.05), (0.114416, 0.225), (-0.117686, 7.0)],
    [(0.616725, 0.0685), (0.383275, 0.826)],
    [(0.567885, 0.0920), (0.432115, 0.6451)],
]
D65_WHITE = np.array([0.95047, 1.0, 1.08883])
SCIELAB_DISTANCES = (10, 20)  # pixels per degree: a close look, and across the room


def seen_lab(linear, pixels_per_degree):
    """A picture in linear light as the eye sees it at the distance, in CIELAB."""
    opponent = linear @ (XYZ_TO_OPPONENT @ SRGB_TO_XYZ).T
    radius = int(np.ceil(pixels_per_degree / 2))
    offsets = np.arange(-radius, radius + 1)
    filtered = np.zeros_like(opponent)
    for channel, gaussians in enumerate(OPPONENT_FILTERS):
        total = sum(weight for weight, _ in gaussians)
        for weight, spread in gaussians:
            # exp(-(x² + y²) / s²) is exp(-x² / s²) exp(-y² / s²): taps summing to 1 each way.
            taps = np.exp(-(offsets / (spread * pixels_per_degree)) ** 2)
            taps /= taps.sum()
            along = ndimage.convolve1d(opponent[:, :, channel], taps, axis=1, mode="reflect")
            filtered[:, :, channel] += weight / total * ndimage.convolve1d(along, taps, axis=0, mode="reflect")
    xyz = filtered @ np.linalg.inv(XYZ_TO_OPPONENT).T / D65_WHITE
    curve = np.where(xyz > 216 / 24389, np.cbrt(xyz), (24389 / 27 * xyz + 16) / 116)
    return np.stack([116 * curve[..., 1] - 16, 500 * (curve[..., 0] - curve[..., 1]),
                     200 * (curve[..., 1] - curve[..., 2])], axis=-1)


def scielab(reference, shown, pixels_per_degree):
    """Mean S-CIELAB distance of two 8-bit RGB pictures."""
    one = seen_lab(srgb_to_linear(reference.astype(np.float64)), pixels_per_degree)
    two = seen_lab(srgb_to_linear(shown.astype(np.float64)), pixels_per_degree)
    return float(np.mean(np.sqrt(np.sum((one - two) ** 2, axis=-1))))


def psnr(reference, shown):
    error = np.mean((reference.astype(np.float64) - shown.astype(np.float64)) ** 2)
    return float("inf") if error == 0 else 10 * np.log10(255.0 ** 2 / error)


def ciede2000(reference, shown):
    return float(np.mean(color.deltaE_ciede2000(color.rgb2lab(reference / 255.0), color.rgb2lab(shown / 255.0))))


def measure(reference, shown):
    """The figures of one shown picture against its reference (both 8-bit RGB, same size)."""
    reference = reference.astype(np.float64)
    shown = shown.astype(np.float64)
    blurred_reference = blurred(reference)
    blurred_shown = blurred(shown)
    shift = shown.mean(axis=(0, 1)) - reference.mean(axis=(0, 1))
    return {
        "psnr": psnr(reference, shown),
        "de": ciede2000(reference, shown),
        "blur_psnr": psnr(blurred_reference, blurred_shown),
        "blur_de": ciede2000(blurred_reference, blurred_shown),
        "shift": shift,
        "scielab": np.array([scielab(reference, shown, distance) for distance in SCIELAB_DISTANCES]),
        "ssim": metrics.structural_similarity(reference, shown, channel_axis=2, data_range=255),
    }


def save_png(path, picture):
    io.imsave(path, picture, check_contrast=False)


def make_pictures(folder, picture_set="quality"):
    """Writes the 256 x HEIGHT pictures of the set as PNG into folder once; returns
    {name: (kind, path)}."""
    if picture_set == "held-out":
        return held_out.make_held_out(folder, screen_sized, save_png)
    os.makedirs(folder, exist_ok=True)
    pictures = {}
    kinds = [("photo", PHOTOS if HEIGHT == 212 else PHOTOS_192), ("synthetic", SYNTHETIC)]
    if HEIGHT == 212:
        kinds.append(("more", MORE))
    for kind, makers in kinds:
        for name, make in makers.items():
            path = os.path.join(folder, name.replace(" ", "-") + ".png")
            if not os.path.exists(path):
                picture = make()
                save_png(path, screen_sized(picture) if kind == "photo" else picture)
            pictures[name] = (kind, path)
    return pictures


def read_rgb(path, picture=None):
    picture = io.imread(path) if picture is None else picture
    assert picture.shape == (HEIGHT, WIDTH, 3), f"{path} is {picture.shape}, not {HEIGHT} x {WIDTH} RGB"
    return picture


def run(command):
    """Runs a command; returns (ok, its output)."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode == 0, result.stdout.strip()


# The extension of each screen's files, by which the converter names them.
EXTENSIONS = {"SC2": 2, "SC4": 4, "SC5": 5, "SC6": 6, "SC7": 7, "SC8": 8, "SCA": 10, "SCB": 11, "SCC": 12}


def options_of(word, kind):
    """The converter's options and the label for a word of -q (a quality) or -s (a screen), with
    its "n" (--dither none), "d" (--dither diffuse) or "s" (--dither search) suffix, and after
    them "c" and a strength for --compressible (7c30, 5c30)."""
    word, _, compressible = word.partition("c")
    number, search = (word[:-1], True) if word.endswith("s") else (word, False)
    number, diffuse = (number[:-1], True) if number.endswith("d") else (number, False)
    number, none = (number[:-1], True) if number.endswith("n") else (number, False)
    number, msx2 = (number[:-1], True) if number.endswith("m") else (number, False)
    options = ["/Q" + number] if kind == "quality" else ["--screen", number]
    if msx2:
        options += ["--machine", "msx2"]
    if none:
        options += ["--dither", "none"]
    if search:
        options += ["--dither", "search"]
    if diffuse:
        options += ["--dither", "diffuse"]
    if compressible:
        options += ["--compressible", compressible]
    return options, " ".join(options)


def screen_mode(kavrilo, options, picture, work):
    """The screen mode the options write, told by the extension of the converter's default output
    name; None when the converter refuses them."""
    probe = os.path.join(work, "probe.png")
    os.symlink(os.path.abspath(picture), probe)
    try:
        ok, message = run([kavrilo, "/M2"] + options + ["--", probe])
        if not ok:
            if "Bad Option" in message or "Unknown option" in message or "Bad screen" in message:
                return None
            sys.exit("kavrilo %s failed on %s: %s" % (" ".join(options), picture, message))
        for extension, mode in EXTENSIONS.items():
            written = probe[:-3] + extension
            if os.path.exists(written):
                os.remove(written)
                return mode
        sys.exit("kavrilo %s wrote no screen file of a known extension" % " ".join(options))
    finally:
        os.remove(probe)


def decode(view, screen, mode, machine, png):
    command = [view, "--mode", str(mode)]
    if mode in (2, 5, 6, 7, 8):
        command += ["--machine", machine]
    ok, message = run(command + ["--", screen, png])
    if not ok:
        sys.exit("kavrilo-view failed on %s: %s" % (screen, message))
    shown = io.imread(png)
    # A screen of 256 pixels a line on pictures of 512: each of its pixels covers two.
    return read_rgb(png, np.repeat(shown, WIDTH // shown.shape[1], axis=1) if shown.shape[1] < WIDTH else shown)


def packed_size(kavrilo, options, path, compression, stem):
    """The bytes of the image of the options' screen, packed with the compression."""
    packed = stem + ".packed"
    ok, message = run([kavrilo, "/M2"] + options + ["--output", "raw", "--compress", compression, "--", path, packed])
    if not ok:
        sys.exit("kavrilo %s --compress %s failed on %s: %s" % (" ".join(options), compression, path, message))
    return os.path.getsize(packed)


def convert_and_measure(kavrilo, view, options, mode, machine, pictures, work, compression):
    results = {}
    extension = next(extension for extension, number in EXTENSIONS.items() if number == mode)
    for name, (_, path) in pictures.items():
        stem = os.path.join(work, "%s-%s" % ("".join(options).replace("/", "").replace("-", ""),
                                             os.path.basename(path)[:-4]))
        screen = stem + "." + extension
        ok, message = run([kavrilo, "/M2"] + options + ["--", path, screen])
        if not ok:
            sys.exit("kavrilo %s failed on %s: %s" % (" ".join(options), path, message))
        results[name] = measure(read_rgb(path), decode(view, screen, mode, machine, stem + ".png"))
        if compression:
            results[name]["packed"] = packed_size(kavrilo, options, path, compression, stem)
    return results


def mean_of(results, names):
    rows = [results[name] for name in names]
    return {key: (np.mean([row[key] for row in rows], axis=0)) for key in rows[0]}


HEADER = ("| %s | screen | PSNR dB | CIEDE2000 | blurred PSNR dB | blurred CIEDE2000 "
          "| S-CIELAB @10 | S-CIELAB @20 | SSIM | red shift | green shift | blue shift |%s\n"
          "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|%s")


def header(label, compression):
    return HEADER % ((label, " %s bytes |" % compression, "---:|") if compression else (label, "", ""))


def row(label, mode, figures):
    shift = figures["shift"]
    text = "| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.3f | %+.1f | %+.1f | %+.1f |" % (
        label, mode, figures["psnr"], figures["de"], figures["blur_psnr"], figures["blur_de"],
        figures["scielab"][0], figures["scielab"][1], figures["ssim"], shift[0], shift[1], shift[2])
    return text + (" %.0f |" % figures["packed"] if "packed" in figures else "")


def table(measured, pictures, notes, compression, mean_of_all=False):
    """measured: [(label, mode, {picture: figures})] in the order of the qualities."""
    photos = [name for name, (kind, _) in pictures.items() if kind == "photo"]
    synthetic = [name for name, (kind, _) in pictures.items() if kind == "synthetic"]
    more = [name for name, (kind, _) in pictures.items() if kind == "more"]
    lines = []
    if mean_of_all:
        lines += ["Mean over all %d pictures:" % len(pictures), "", header("quality", compression)]
        lines += [row(label, mode, mean_of(results, list(pictures))) for label, mode, results in measured]
        lines += [""]
    lines += ["Mean over the %d photos (%s):" % (len(photos), ", ".join(photos)), "", header("quality", compression)]
    lines += [row(label, mode, mean_of(results, photos)) for label, mode, results in measured]
    if more:
        lines += ["", "Mean over the %d other pictures (%s):" % (len(more), ", ".join(more)), "", header("quality", compression)]
        lines += [row(label, mode, mean_of(results, more)) for label, mode, results in measured]
    for name in synthetic + more:
        lines += ["", "%s:" % name.capitalize(), "", header("quality", compression)]
        lines += [row(label, mode, results[name]) for label, mode, results in measured]
    lines += ["", "Each photo:", "", header("quality, photo", compression)]
    lines += [row("%s %s" % (label, name), mode, results[name])
              for name in photos for label, mode, results in measured]
    lines += [""] + notes
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-k", dest="kavrilo", required=True, help="the converter")
    parser.add_argument("-v", dest="view", required=True, help="the previewer")
    parser.add_argument("-q", dest="qualities", default="1 2 3 4 5 6 7 8 9",
                        help="the qualities to try (default all that the converter accepts; 7n: with --dither none)")
    parser.add_argument("-s", dest="screens", default="5 10 11 5n 10n",
                        help="the screens without a quality to try (default 5 10 11 5n 10n; 5n: with --dither none)")
    parser.add_argument("-m", dest="machine", default="msx2", choices=("msx2", "msx2plus"),
                        help="the machine whose SCREEN 5 and 8 colours are shown (default msx2)")
    parser.add_argument("-l", dest="lines", type=int, default=212, choices=(192, 212),
                        help="the pictures' lines: 212, or 192 for SCREEN 2 and 4")
    parser.add_argument("-w", dest="width", type=int, default=256, choices=(256, 512),
                        help="the pictures' width: 256, or 512 for SCREEN 6 and 7")
    parser.add_argument("-p", dest="picture_set", default="quality", choices=("quality", "held-out"),
                        help="the pictures: the quality set (default) or the held-out set")
    parser.add_argument("-d", dest="data", required=True, help="folder for the pictures")
    parser.add_argument("-o", dest="output", help="also write the table to this file")
    parser.add_argument("-c", dest="compression", choices=("zx0", "zx0-classic", "pletter"),
                        help="also the bytes of each screen's image packed so")
    arguments = parser.parse_args()
    global HEIGHT, WIDTH
    HEIGHT = arguments.lines
    WIDTH = arguments.width

    held = arguments.picture_set == "held-out"
    if held and (HEIGHT, WIDTH) != (212, 256):
        sys.exit("the held-out set is 256 x 212 only")
    pictures = make_pictures(arguments.data + ("" if HEIGHT == 212 else "-192") + ("" if WIDTH == 256 else "-512")
                             + ("-held-out" if held else ""), arguments.picture_set)
    measured = []
    refused = []
    with tempfile.TemporaryDirectory() as work:
        probe = next(iter(pictures.values()))[1]
        words = [(word, "quality") for word in arguments.qualities.split()]
        words += [(word, "screen") for word in arguments.screens.split()]
        for word, kind in words:
            options, label = options_of(word, kind)
            mode = screen_mode(arguments.kavrilo, options, probe, work)
            if mode is None:
                refused.append(label)
                continue
            machine = arguments.machine
            if mode == 2:
                machine = "msx2" if "msx2" in options else "msx1"
            results = convert_and_measure(arguments.kavrilo, arguments.view, options, mode,
                                          machine, pictures, work, arguments.compression)
            measured.append((label, mode, results))
    if not measured:
        sys.exit("the converter refused every quality asked for: " + " ".join(refused))
    notes = ["SCREEN 5 to 8 are shown with the colours of an %s." % ("MSX2" if arguments.machine == "msx2" else "MSX2+"),
             "SCREEN 2 is shown with the TMS9918's colours, and made for and shown on an MSX2 with --machine msx2."]
    if refused:
        notes.append("Refused by this converter, left out: %s." % ", ".join(refused))
    text = table(measured, pictures, notes, arguments.compression, mean_of_all=held)
    sys.stdout.write(text)
    if arguments.output:
        with open(arguments.output, "w") as output:
            output.write(text)


if __name__ == "__main__":
    main()
