"""Writes the large photo of bench/quality-speed: scikit-image's chelsea (a cat, 451 x 300),
enlarged to WIDTH x HEIGHT with a linear filter, as a JPEG of quality 90.

  make_large_photo.py WIDTH HEIGHT OUTPUT.jpg
"""
import sys

import numpy as np
from skimage import data, io, transform


def main():
    width, height, output = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    photo = data.chelsea().astype(np.float32) / 255
    large = transform.resize(photo, (height, width), order=1, mode="reflect", anti_aliasing=False)
    io.imsave(output, np.clip(np.rint(large * 255), 0, 255).astype(np.uint8), quality=90, check_contrast=False)


if __name__ == "__main__":
    main()
