"""How close each quality comes to the picture it converts, as the machine shows the result.

Run it through bench/quality, which builds the programs and picks the Python that has Debian's
numpy, scipy and scikit-image. The pictures are 256 x 212, made here: photos from
scikit-image's bundled data (cropped to the screen's proportions and resized with an
antialiasing cubic filter) and synthetic ones (a colour gradient, a colour chart whose patch
edges mostly fall inside groups of four pixels, a grey ramp with one level per column). They are
converted with /M2, so each screen pixel is exactly one picture pixel and the reference is the
very colour the converter started from, with each quality asked for and with each screen that has
no quality (--screen 5, 10, 11); a word ending in "n" (7n, 5n) adds --dither none. Each screen
file is decoded by kavrilo-view and compared with its picture. With -l 192 the pictures are
256 x 192, for SCREEN 2 and 4, and two more photos (retina, Hubble's deep field) join, both
darker than the others; "2m" is SCREEN 2 made for (--machine msx2) and shown on an MSX2.

- PSNR over the red, green and blue samples;
- the mean CIEDE2000 colour difference (CIELAB from sRGB, D65);
- both again after a Gaussian blur of sigma = 1 pixel done in linear light on both pictures
  (sRGB decoded, each channel blurred, encoded again): the error at a viewing distance at which
  a dither pattern merges;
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
from skimage import color, data, io, transform

WIDTH = 256
HEIGHT = 212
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
    """The middle of the photo in the screen's proportions, resized to 256 x HEIGHT."""
    height, width = photo.shape[:2]
    if width * HEIGHT > height * WIDTH:
        keep = height * WIDTH // HEIGHT
        photo = photo[:, (width - keep) // 2:(width - keep) // 2 + keep]
    else:
        keep = width * HEIGHT // WIDTH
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
    }


def make_pictures(folder):
    """Writes the 256 x HEIGHT pictures as PNG into folder once; returns {name: (kind, path)}."""
    os.makedirs(folder, exist_ok=True)
    pictures = {}
    for kind, makers in (("photo", PHOTOS if HEIGHT == 212 else PHOTOS_192), ("synthetic", SYNTHETIC)):
        for name, make in makers.items():
            path = os.path.join(folder, name.replace(" ", "-") + ".png")
            if not os.path.exists(path):
                picture = make()
                io.imsave(path, screen_sized(picture) if kind == "photo" else picture, check_contrast=False)
            pictures[name] = (kind, path)
    return pictures


def read_rgb(path):
    picture = io.imread(path)
    assert picture.shape == (HEIGHT, WIDTH, 3), f"{path} is {picture.shape}, not {HEIGHT} x {WIDTH} RGB"
    return picture


def run(command):
    """Runs a command; returns (ok, its output)."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode == 0, result.stdout.strip()


# The extension of each screen's files, by which the converter names them.
EXTENSIONS = {"SC2": 2, "SC4": 4, "SC5": 5, "SC8": 8, "SCA": 10, "SCB": 11, "SCC": 12}


def options_of(word, kind):
    """The converter's options and the label for a word of -q (a quality) or -s (a screen), with
    its "n" suffix."""
    number, none = (word[:-1], True) if word.endswith("n") else (word, False)
    number, msx2 = (number[:-1], True) if number.endswith("m") else (number, False)
    options = ["/Q" + number] if kind == "quality" else ["--screen", number]
    if msx2:
        options += ["--machine", "msx2"]
    if none:
        options += ["--dither", "none"]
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
    if mode in (2, 5, 8):
        command += ["--machine", machine]
    ok, message = run(command + ["--", screen, png])
    if not ok:
        sys.exit("kavrilo-view failed on %s: %s" % (screen, message))
    return read_rgb(png)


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
          "| red shift | green shift | blue shift |%s\n|---|---|---:|---:|---:|---:|---:|---:|---:|%s")


def header(label, compression):
    return HEADER % ((label, " %s bytes |" % compression, "---:|") if compression else (label, "", ""))


def row(label, mode, figures):
    shift = figures["shift"]
    text = "| %s | %d | %.2f | %.2f | %.2f | %.2f | %+.1f | %+.1f | %+.1f |" % (
        label, mode, figures["psnr"], figures["de"], figures["blur_psnr"], figures["blur_de"],
        shift[0], shift[1], shift[2])
    return text + (" %.0f |" % figures["packed"] if "packed" in figures else "")


def table(measured, pictures, notes, compression):
    """measured: [(label, mode, {picture: figures})] in the order of the qualities."""
    photos = [name for name, (kind, _) in pictures.items() if kind == "photo"]
    synthetic = [name for name, (kind, _) in pictures.items() if kind == "synthetic"]
    lines = ["Mean over the %d photos (%s):" % (len(photos), ", ".join(photos)), "", header("quality", compression)]
    lines += [row(label, mode, mean_of(results, photos)) for label, mode, results in measured]
    for name in synthetic:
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
    parser.add_argument("-d", dest="data", required=True, help="folder for the pictures")
    parser.add_argument("-o", dest="output", help="also write the table to this file")
    parser.add_argument("-c", dest="compression", choices=("zx0", "zx0-classic", "pletter"),
                        help="also the bytes of each screen's image packed so")
    arguments = parser.parse_args()
    global HEIGHT
    HEIGHT = arguments.lines

    pictures = make_pictures(arguments.data if HEIGHT == 212 else arguments.data + "-192")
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
    notes = ["SCREEN 5 and 8 are shown with the colours of an %s." % ("MSX2" if arguments.machine == "msx2" else "MSX2+"),
             "SCREEN 2 is shown with the TMS9918's colours, and made for and shown on an MSX2 with --machine msx2."]
    if refused:
        notes.append("Refused by this converter, left out: %s." % ", ".join(refused))
    text = table(measured, pictures, notes, arguments.compression)
    sys.stdout.write(text)
    if arguments.output:
        with open(arguments.output, "w") as output:
            output.write(text)


if __name__ == "__main__":
    main()
