"""What a palette shared by a batch's pictures costs over each picture's own, on related pictures.

Run it through bench/shared-palette, which builds the programs and picks Debian's Python. The
related pictures are four windows of 256 x 212 of one larger photo of scikit-image, moved across
it as the screens of one scene would be; for contrast, the photos of bench/quality, which share
nothing, make one more set. Each set is converted with each screen asked for (-s) twice: each
picture alone, in its own palette, and all with --batch --shared-palette. Every screen file is
decoded by kavrilo-view and measured as bench/quality measures it (PSNR and CIEDE2000 after a blur
of sigma = 1 pixel, S-CIELAB at 10 pixels per degree); the table gives the means over each set's
pictures and the time of the two ways (the pictures one after another, and the batch).
"""

import argparse
import os
import sys
import tempfile
import time

import numpy as np
from skimage import data, io

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quality  # noqa: E402  (the measures and the decoding, shared)

WINDOWS = 4
# The photos that are large enough for four windows apart.
SCENES = {"astronaut": data.astronaut, "coffee": data.coffee, "rocket": data.rocket, "chelsea": data.chelsea}


def windows(photo):
    """Four 256 x 212 windows from the top left to the bottom right of the photo."""
    height, width = photo.shape[:2]
    steps = [(round(i * (height - quality.HEIGHT) / (WINDOWS - 1)), round(i * (width - quality.WIDTH) / (WINDOWS - 1)))
             for i in range(WINDOWS)]
    return [photo[y:y + quality.HEIGHT, x:x + quality.WIDTH, :3] for y, x in steps]


def write_sets(folder):
    """{set: [paths]}: each scene's windows, and the unrelated photos of bench/quality."""
    sets = {}
    for name, make in SCENES.items():
        paths = []
        for i, window in enumerate(windows(make())):
            path = os.path.join(folder, "%s-%d.png" % (name, i))
            io.imsave(path, window, check_contrast=False)
            paths.append(path)
        sets[name] = paths
    photos = [path for kind, path in quality.make_pictures(os.path.join(folder, "quality")).values() if kind == "photo"]
    sets["unrelated photos"] = photos
    return sets


# The 212-line screens with a palette chosen for the picture.
EXTENSION = {"5": "SC5", "10": "SCA", "11": "SCB"}


def screen_file_of(folder, path, screen):
    """Where the converter writes the picture's file in folder: its name with the screen's extension."""
    return os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + "." + EXTENSION[screen])


def converted(kavrilo, view, screen, paths, shared, work):
    """The mean figures of the pictures converted one way, and the seconds it took."""
    folder = os.path.join(work, "shared" if shared else "own")
    os.makedirs(folder, exist_ok=True)
    options = ["/M1", "--screen", screen]
    start = time.monotonic()
    if shared:
        ok, message = quality.run([kavrilo] + options + ["--batch", "--shared-palette", "--out-dir", folder, "--"] + paths)
        if not ok:
            sys.exit("the batch failed: " + message)
    else:
        for path in paths:
            ok, message = quality.run([kavrilo] + options + ["--", path, screen_file_of(folder, path, screen)])
            if not ok:
                sys.exit("kavrilo failed on %s: %s" % (path, message))
    seconds = time.monotonic() - start
    figures = []
    for path in paths:
        screen_file = screen_file_of(folder, path, screen)
        shown = quality.decode(view, screen_file, int(screen), "msx2", screen_file + ".png")
        figures.append(quality.measure(quality.read_rgb(path), shown))
    mean = {key: float(np.mean([f[key] for f in figures])) for key in ("blur_psnr", "blur_de")}
    mean["scielab"] = float(np.mean([f["scielab"][0] for f in figures]))
    return mean, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-k", dest="kavrilo", required=True)
    parser.add_argument("-v", dest="view", required=True)
    parser.add_argument("-s", dest="screens", default="5")
    parser.add_argument("-d", dest="data", required=True, help="folder for the pictures")
    arguments = parser.parse_args()
    quality.HEIGHT = 212
    os.makedirs(arguments.data, exist_ok=True)
    sets = write_sets(arguments.data)
    print("| set | screen | own palettes: blurred PSNR / CIEDE2000 / S-CIELAB | shared: the same | time own / shared |")
    print("|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as work:
        for name, paths in sets.items():
            for screen in arguments.screens.split():
                own, own_seconds = converted(arguments.kavrilo, arguments.view, screen, paths, False, os.path.join(work, name))
                shared, shared_seconds = converted(arguments.kavrilo, arguments.view, screen, paths, True,
                                                   os.path.join(work, name))
                print("| %s (%d) | %s | %.2f dB / %.2f / %.2f | %.2f dB / %.2f / %.2f | %.2f s / %.2f s |" % (
                    name, len(paths), screen, own["blur_psnr"], own["blur_de"], own["scielab"], shared["blur_psnr"],
                    shared["blur_de"], shared["scielab"], own_seconds, shared_seconds))


if __name__ == "__main__":
    main()
