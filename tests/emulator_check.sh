#!/usr/bin/env bash
# The previewer against the machine: every screen file below is shown by kavrilo-view and by an
# emulated MSX (scripts/msx-screenshot, openMSX with the C-BIOS), and the two pictures must be
# the same pixel for pixel. Where they differ, the bytes of each differing pixel are named with
# what each side shows for them. The files are the converter's own output of the sample in every
# screen (SCREEN 5, 10 and 11 with and without diffusion, their palettes loaded from the files as
# COLOR=RESTORE loads them) and crafted screens that reach every colour the previewer decodes: all
# 256 SCREEN 8 bytes; every SCREEN 12 (J, K) pair under the luminance extremes; every SCREEN 5
# byte with a palette that uses every level of every channel, on both machines, and once more
# with R#8's TP bit set over another backdrop, where colour 0 shows its own palette colour; every
# SCREEN 10 (J, K) pair under even luminances, with palette pixels at every place of the groups;
# SCREEN 2 and 4 with every colour byte over random patterns, in the TMS9918's colours on the MSX
# and in a palette of every level on the MSX2, their sprites hidden by the file alone (the
# screenshot leaves them on). The converter's SCREEN 2 is shown on the MSX, and made for the MSX2
# (--machine msx2) on the MSX2, as SCREEN 4 is. SCREEN 6 and 7, 512 pixels wide: the converter's
# and every byte in every place of a line, in the palette of every level.
# The border around each picture must show the backdrop: black where R#7 is 0, as the load lines'
# COLOR ,,0 sets it (so the sample's /M3 files, narrower than the screen, show black beside the
# picture too, colour 0's palette entry), and with R#7 = 4, BASIC's start-up backdrop, palette
# colour 4 as the picture shows it.
# Exits 77 (skipped) where openMSX or python3 is missing (Debian packages: openmsx cbios python3).
# Usage: emulator_check.sh KAVRILO KAVRILO_VIEW SAMPLE_BMP MSX_SCREENSHOT
set -euo pipefail
kavrilo=$1 view=$2 sample=$3 screenshot=$4
# shellcheck source=emulator_run.sh
source "$(dirname "$0")/emulator_run.sh"

for quality in 1 3 4 5; do
  extension=SC8
  [ "$quality" -le 3 ] || extension=SCC
  # "--" because the temporary path begins with a slash, which the converter reads as an option.
  "$kavrilo" /M3 "/Q$quality" -- "$sample" "$work/q$quality.$extension" >/dev/null
done
"$kavrilo" /M3 --screen 5 -- "$sample" "$work/s5.SC5" >/dev/null
"$kavrilo" /M3 --screen 5 --dither none -- "$sample" "$work/s5-none.SC5" >/dev/null
"$kavrilo" /M3 --screen 10 -- "$sample" "$work/s10.SCA" >/dev/null
"$kavrilo" /M3 --screen 11 --dither none -- "$sample" "$work/s11-none.SCB" >/dev/null
"$kavrilo" /M3 --screen 2 -- "$sample" "$work/s2.SC2" >/dev/null
"$kavrilo" /M3 --screen 2 --dither none -- "$sample" "$work/s2-none.SC2" >/dev/null
"$kavrilo" /M3 --screen 2 --machine msx2 -- "$sample" "$work/s2-msx2.SC2" >/dev/null
"$kavrilo" /M3 --screen 4 -- "$sample" "$work/s4.SC4" >/dev/null
"$kavrilo" /M3 --screen 7 -- "$sample" "$work/s7.SC7" >/dev/null
"$kavrilo" /M2 --screen 7 --dither none -- "$sample" "$work/s7-none.SC7" >/dev/null
"$kavrilo" /M3 --screen 6 -- "$sample" "$work/s6.SC6" >/dev/null

python3 - "$work" <<'PYTHON'
import struct
import sys

work = sys.argv[1]
WIDTH, HEIGHT = 256, 212


def bsave(path, body):
    # BSAVE header: 0xFE, start, inclusive end and execution address, little-endian.
    open(path, "wb").write(b"\xfe" + struct.pack("<HHH", 0, len(body) - 1, 0) + bytes(body))


# Every line holds all 256 bytes, each line shifted by 5 against the one above, so that a picture
# displaced by a pixel or a line cannot match.
bsave(f"{work}/colours.SC8", [(x + 5 * y) & 255 for y in range(HEIGHT) for x in range(WIDTH)])

# Group g carries the (J, K) pair g mod 4096 (six bits each, the low three in bits 2-0 of bytes
# 2 and 0, the high three in bytes 3 and 1) under luminances that alternate 0 and 31 in the first
# two rounds of pairs, so that every pair meets both extremes at every position, then middle ones.
LUMINANCES = [(0, 31, 0, 31), (31, 0, 31, 0), (15, 16, 1, 30), (7, 24, 8, 23)]
groups = []
for g in range(WIDTH // 4 * HEIGHT):
    k, j = g % 64, g // 64 % 64
    chroma = (k & 7, k >> 3, j & 7, j >> 3)
    groups += [(y << 3) | low for y, low in zip(LUMINANCES[g // 4096], chroma)]
bsave(f"{work}/yjk.SCC", groups)

# A palette in which each channel takes every level, as the table holds it: 0RRR0BBB, 00000GGG.
palette = []
for colour in range(16):
    red, green, blue = colour & 7, (colour >> 1) & 7, (7 - colour) & 7
    palette += [red << 4 | blue, green]

# SCREEN 5: every line holds all 256 bytes in its two halves of 128, shifted by 5 from line to
# line; the palette table at 0x7680 of a body that ends at 0x769F.
body = bytearray(0x76A0)
for y in range(HEIGHT):
    for x in range(128):
        body[128 * y + x] = (x + 128 * (y % 2) + 5 * y) & 255
body[0x7680:0x76A0] = bytes(palette)
bsave(f"{work}/colours.SC5", body)
# SCREEN 6 has SCREEN 5's lines of 128 bytes and palette table, four pixels a byte.
bsave(f"{work}/colours.SC6", body)

# SCREEN 7: every line holds all 256 bytes, shifted by 5 from line to line, the palette at 0xFA80
# of a body that ends at 0xFA9F.
body = bytearray(0xFAA0)
for y in range(HEIGHT):
    for x in range(256):
        body[256 * y + x] = (x + 5 * y) & 255
body[0xFA80:0xFAA0] = bytes(palette)
bsave(f"{work}/colours.SC7", body)

# SCREEN 10: group g carries the (J, K) pair g mod 4096 as in yjk.SCC, under even luminances; the
# pixels of the mask (g // 4096 + g) mod 16 show palette colour (g + i) mod 16 instead (A, bit 3).
EVEN = [(0, 30, 0, 30), (30, 0, 30, 0), (14, 16, 2, 28), (6, 24, 8, 22)]
body = bytearray(0xFAA0)
for g in range(WIDTH // 4 * HEIGHT):
    k, j = g % 64, g // 64 % 64
    chroma = (k & 7, k >> 3, j & 7, j >> 3)
    mask = (g // 4096 + g) % 16
    for i in range(4):
        high = ((g + i) % 16) << 4 | 8 if mask >> i & 1 else EVEN[g // 4096][i] << 3
        body[4 * g + i] = high | chroma[i]
body[0xFA80:0xFAA0] = bytes(palette)
bsave(f"{work}/palette.SCA", body)

# SCREEN 2 and 4: run r of the 6144 has colour byte r mod 256 (every pair 24 times) and a
# pattern drawn from a fixed generator; the names in order, each sprite list ended at its first
# entry (0xD0 at 0x1B00 for sprite mode 1, 0xD8 at 0x1E00 for mode 2), the palette at 0x1B80.
import random
draw = random.Random(2)
body = bytearray(0x3800)
for run in range(0x1800):
    body[run] = draw.randrange(256)
    body[0x2000 + run] = (run + run // 256) & 255
for name in range(768):
    body[0x1800 + name] = name & 255
body[0x1B00], body[0x1E00] = 0xD0, 0xD8
body[0x1B80:0x1BA0] = bytes(palette)
bsave(f"{work}/colours.SC2", body)
bsave(f"{work}/colours.SC4", body)
PYTHON

# file:machine[:tp]; SCREEN 5 and 8 on both machines, whose colour levels differ, the YJK screens
# on the MSX2+, SCREEN 2 on the MSX and the MSX2, SCREEN 4 on the MSX2; tp: R#8's TP bit set and the
# backdrop colour 4.
cases=(q1.SC8:msx2 q3.SC8:msx2 colours.SC8:msx2 q1.SC8:msx2plus q3.SC8:msx2plus colours.SC8:msx2plus
       q4.SCC:msx2plus q5.SCC:msx2plus yjk.SCC:msx2plus
       s5.SC5:msx2 s5-none.SC5:msx2 colours.SC5:msx2 colours.SC5:msx2plus colours.SC5:msx2:tp
       s10.SCA:msx2plus s11-none.SCB:msx2plus palette.SCA:msx2plus
       s2.SC2:msx1 s2-none.SC2:msx1 colours.SC2:msx1 s2.SC2:msx2 s2-msx2.SC2:msx2 colours.SC2:msx2
       s4.SC4:msx2 colours.SC4:msx2
       s7.SC7:msx2 s7-none.SC7:msx2 colours.SC7:msx2 colours.SC7:msx2plus s6.SC6:msx2 colours.SC6:msx2)
for case in "${cases[@]}"; do
  IFS=: read -r file machine transparency <<<"$case"
  case "${file##*.}" in SC2) mode=2 ;; SC4) mode=4 ;; SC5) mode=5 ;; SC6) mode=6 ;; SC7) mode=7 ;; SC8) mode=8 ;; SCA) mode=10 ;; SCB) mode=11 ;; *) mode=12 ;; esac
  register8=()
  [ -z "$transparency" ] || register8=(--backdrop 4 --opaque-colour0)
  "$view" --machine "$machine" "$work/$file" "$work/$file.$machine$transparency.view.png"
  "$screenshot" --mode "$mode" --machine "$machine" "${register8[@]}" --bsave "$work/$file" \
    --border "$work/$file.$machine$transparency.border" "$work/$file.$machine$transparency.emulator.png" &
  shots+=($!)
done
wait_for_shots

python3 - "$(dirname "$screenshot")" "$work" "${cases[@]}" <<'PYTHON'
import sys

scripts, work, cases = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, scripts)
import rgb_png

WIDTH, HEADER = 256, 7
SHOWN = 12  # differing bytes named per case
PALETTE_TABLES = {".SC2": 0x1B80, ".SC4": 0x1B80, ".SC5": 0x7680, ".SC6": 0x7680, ".SC7": 0xFA80, ".SCA": 0xFA80,
                  ".SCB": 0xFA80}
# The screens of 512 pixels a line, and their pixels a byte.
WIDE = {".SC6": 4, ".SC7": 2}


def colour(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


failures = 0
for case in cases:
    file, machine, *transparency = case.split(":")
    shots = f"{work}/{file}.{machine}{''.join(transparency)}"
    if transparency:
        machine += " with TP set over backdrop 4"
    screen = open(f"{work}/{file}", "rb").read()[HEADER:]
    characters = file.endswith((".SC2", ".SC4"))
    HEIGHT = 192 if characters else 212
    WIDTH = 512 if file[-4:] in WIDE else 256
    pictures = {side: rgb_png.read(f"{shots}.{side}.png") for side in ("view", "emulator")}
    for side, (width, height, _) in pictures.items():
        if (width, height) != (WIDTH, HEIGHT):
            sys.exit(f"{file} on {machine}: the {side} picture is {width} x {height}")
    view, emulator = pictures["view"][2], pictures["emulator"][2]
    # The border shows the backdrop, R#7: with 4 (and TP set) palette colour 4, as the previewer
    # shows a pixel of colour 4; with 0 black, in every file whose colour 0 is black, as the
    # converter's are (a crafted palette's own colour 0 tells nothing of the load lines).
    border = [tuple(map(int, line.split())) for line in open(f"{shots}.border")]
    table = PALETTE_TABLES.get(file[-4:])
    backdrop = None
    if transparency:
        first4 = next(i for i, byte in enumerate(screen[:WIDTH // 2 * HEIGHT]) if byte >> 4 == 4)
        backdrop = colour(view, first4 % (WIDTH // 2) * 2, first4 // (WIDTH // 2))
    elif machine == "msx1":
        backdrop = (0, 4, 0)  # the TMS9918 shows colour 0 as its black, colour 1
    elif table is None or screen[table:table + 2] == bytes(2):
        backdrop = (0, 0, 0)
    if backdrop is not None and border != [backdrop]:
        failures += 1
        print(f"{file} on {machine}: the border shows {border}, not the backdrop {backdrop}")
    differing = [(x, y) for y in range(HEIGHT) if view[y] != emulator[y]
                 for x in range(WIDTH) if colour(view, x, y) != colour(emulator, x, y)]
    if not differing:
        print(f"{file} on {machine}: identical")
        continue
    failures += 1
    # The same bytes decode the same everywhere, so each is named once, at its first pixel.
    named = {}
    for x, y in differing:
        if characters:
            row = 256 * (y // 8) + 8 * (x // 8) + y % 8
            what = f"pixel {x % 8} of pattern {screen[row]:02X}, colours {screen[0x2000 + row]:02X}"
        elif file.endswith(".SC8"):
            what = f"byte {screen[y * WIDTH + x]:02X}"
        elif file.endswith(".SC5"):
            what = f"pixel {x % 2} of byte {screen[y * WIDTH // 2 + x // 2]:02X}"
        elif file[-4:] in WIDE:
            per = WIDE[file[-4:]]
            what = f"pixel {x % per} of byte {screen[y * WIDTH // per + x // per]:02X}"
        else:
            group = screen[y * WIDTH + x // 4 * 4:][:4]
            what = f"pixel {x % 4} of group {' '.join(f'{b:02X}' for b in group)}"
        named.setdefault(what, (x, y))
    kinds = ("pixels of a run" if characters else "bytes" if file.endswith(".SC8")
             else "pixels of a byte" if file.endswith(".SC5") or file[-4:] in WIDE else "pixels of a group")
    print(f"{file} on {machine}: {len(differing)} pixels differ, from {len(named)} different {kinds}")
    for what, (x, y) in list(named.items())[:SHOWN]:
        print(f"  {what} at ({x}, {y}): previewer {colour(view, x, y)}, emulator {colour(emulator, x, y)}")
sys.exit(1 if failures else 0)
PYTHON
