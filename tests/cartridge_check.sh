#!/usr/bin/env bash
# The cartridges against the machine: each ROM that the converter writes boots on an emulated MSX
# (openMSX with the C-BIOS: its MSX for SCREEN 2, its MSX2 and MSX2+ for the others), and the
# picture it shows must be kavrilo-view's of the BSAVE file of the same options, pixel for pixel,
# with a black border (in SCREEN 6 its colour 0, the picture's darkest). The sample in every
# screen with both unpackers, once also SCREEN 2 on the
# MSX2, where R#14 and the palette are set too; a picture of noise, which packs to more than
# 32 KB and so makes an ASCII16 MegaROM, in SCREEN 8 and 12; and noise of repeating rows, for
# copies from far back and a 32 KB cartridge.
# Exits 77 (skipped) where openMSX or python3 is missing (Debian packages: openmsx cbios python3).
# Usage: cartridge_check.sh KAVRILO KAVRILO_VIEW SAMPLE_BMP MSX_SCREENSHOT
set -euo pipefail
kavrilo=$1 view=$2 sample=$3 screenshot=$4
# Emulated seconds before the screenshot: the C-BIOS takes 4.3 to start on the MSX2, the slowest
# picture here (the MegaROM of SCREEN 12 noise, Pletter) 6.1 more to show (bench/cartridge-time).
SETTLE=30
# shellcheck source=emulator_run.sh
source "$(dirname "$0")/emulator_run.sh"

# Noise: every pixel its own colour, which no packer shortens much; and noise whose rows repeat
# every 40 rows (5,120 bytes back in SCREEN 5: copies from further back than the unpacker's ring
# of 4 KB, which read video memory) or every 106 rows (27,136 bytes back in SCREEN 8, which packs
# to a 32 KB cartridge).
python3 - "$work" <<'PYTHON'
import random
import struct
import sys

width, height = 256, 212
draw = random.Random(25)
rows = [bytes(draw.randrange(256) for _ in range(3 * width)) for _ in range(height)]


def bmp(name, rows):
    pixels = b"".join(reversed(rows))  # bottom-up
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    open(f"{sys.argv[1]}/{name}.bmp", "wb").write(header + info + pixels)


bmp("noise", rows)
bmp("rows40", [rows[y % 40] for y in range(height)])
bmp("rows106", [rows[y % 106] for y in range(height)])
PYTHON
cp "$sample" "$work/sample.bmp"

# name:machine:mode:packing:picture:options
cases=("s2:msx1:2:zx0:sample:/M3 --screen 2" "s2p:msx1:2:pletter:sample:/M3 --screen 2 --dither none"
       "s2m:msx2:2:zx0:sample:/M3 --screen 2 --machine msx2" "s4:msx2:4:pletter:sample:/M3 --screen 4"
       "s5:msx2:5:zx0:sample:/M3 --screen 5" "s5p:msx2:5:pletter:sample:/M3 --screen 5 --dither none"
       "s8:msx2:8:pletter:sample:/M3 /Q7" "s12:msx2plus:12:zx0:sample:/M3 /Q8"
       "s10:msx2plus:10:pletter:sample:/M3 --screen 10" "s11:msx2plus:11:zx0:sample:/M3 --screen 11 --dither none"
       "n8:msx2:8:zx0:noise:/Q1" "n12:msx2plus:12:pletter:noise:/Q4"
       "r5:msx2:5:zx0:rows40:--screen 5 --dither none" "r5p:msx2:5:pletter:rows40:--screen 5 --dither none"
       "r8:msx2:8:zx0:rows106:/Q1" "s7:msx2:7:zx0:sample:/M3 --screen 7" "s6:msx2:6:pletter:sample:/M2 --screen 6")
for case in "${cases[@]}"; do
  IFS=: read -r name machine mode packing picture options <<<"$case"
  # shellcheck disable=SC2086 # the options are words of their own
  "$kavrilo" $options -- "$work/$picture.bmp" "$work/$name.bsave" >/dev/null
  # shellcheck disable=SC2086
  "$kavrilo" $options --output rom --compress "$packing" -- "$work/$picture.bmp" "$work/$name.rom" >/dev/null
  "$view" --mode "$mode" --machine "$machine" "$work/$name.bsave" "$work/$name.view.png"
  "$screenshot" --mode "$mode" --machine "$machine" --cart "$work/$name.rom" --settle "$SETTLE" --timeout 120 \
    --border "$work/$name.border" \
    "$work/$name.emulator.png" &
  shots+=($!)
done
wait_for_shots

python3 - "$(dirname "$screenshot")" "$work" "${cases[@]}" <<'PYTHON'
import os
import sys

scripts, work, cases = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, scripts)
import rgb_png

failures = 0
for case in cases:
    name, machine, mode, packing, picture, options = case.split(":")
    size = os.path.getsize(f"{work}/{name}.rom")
    kind = "ASCII16 MegaROM" if size > 32768 else "cartridge"
    view = rgb_png.read(f"{work}/{name}.view.png")
    emulator = rgb_png.read(f"{work}/{name}.emulator.png")
    what = f"{options} ({packing}, {picture}) on {machine}: {size // 1024} KB {kind}"
    if view[:2] != emulator[:2]:
        failures += 1
        print(f"{what}: the pictures are {view[:2]} and {emulator[:2]}")
        continue
    width, height, rows = view
    differing = sum(1 for y in range(height) for x in range(width)
                    if rows[y][3 * x:3 * x + 3] != emulator[2][y][3 * x:3 * x + 3])
    border = [tuple(map(int, line.split())) for line in open(f"{work}/{name}.border")]
    black = (0, 4, 0) if machine == "msx1" else (0, 0, 0)  # the TMS9918 shows colour 0 as its black
    if mode == "6":
        # SCREEN 6 draws with colour 0 too, its darkest: the border shows it as a pixel of colour 0.
        body = open(f"{work}/{name}.bsave", "rb").read()[7:]
        first = next(4 * i + p for i, byte in enumerate(body[:128 * height]) for p in range(4) if byte >> (6 - 2 * p) & 3 == 0)
        black = tuple(rows[first // 512][3 * (first % 512):3 * (first % 512) + 3])
    if differing or border != [black]:
        failures += 1
    print(f"{what}: {differing} pixels differ, border {border}")
sys.exit(1 if failures else 0)
PYTHON
