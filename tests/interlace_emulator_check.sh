#!/usr/bin/env bash
# The previewer's woven picture of an interlaced pair against the machine's: the converter's
# pages of the sample in SCREEN 5, 6, 7 and 8 at 424 lines are put where the video processor
# takes them (page 1 at 0x8000 in SCREEN 5 and 6, at 0x10000 in 7 and 8), in page 0's palette,
# and openMSX shows them interlaced (scripts/msx-screenshot --interlace); kavrilo-view, given
# either page or both, must show the same 424 lines pixel for pixel.
# Exits 77 (skipped) where openMSX or python3 is missing.
# Usage: interlace_emulator_check.sh KAVRILO KAVRILO_VIEW SAMPLE_BMP MSX_SCREENSHOT
set -euo pipefail
kavrilo=$1 view=$2 sample=$3 screenshot=$4
# shellcheck source=emulator_run.sh
source "$(dirname "$0")/emulator_run.sh"

# screen:fitting:quality-or-dither; the page named to the previewer alternates.
cases=(5:/M3: 6:/M3: 7:/M2:--dither=none 8:/M3:/Q3 8:/M2:/Q7)
index=0
for case in "${cases[@]}"; do
  IFS=: read -r screen fitting extra <<<"$case"
  name="$work/c$index"
  options=(--screen "$screen")
  [[ "$extra" == /Q* ]] && options=("$extra")
  [[ "$extra" == --* ]] && options+=("$extra")
  "$kavrilo" "$fitting" "${options[@]}" --lines 424 -- "$sample" "$name.SC$screen" >/dev/null
  if [ $((index % 2)) = 0 ]; then
    "$view" "$name.S${screen}1" "$name.view.png"
  else
    "$view" "$name.S${screen}0" "$name.S${screen}1" "$name.view.png"
  fi
  python3 - "$name" "$screen" <<'PYTHON'
import sys

name, screen = sys.argv[1], int(sys.argv[2])
HEADER = 7
second_page = 0x8000 if screen in (5, 6) else 0x10000
table = {5: 0x7680, 6: 0x7680, 7: 0xFA80}.get(screen)
pages = [open(f"{name}.S{screen}{page}", "rb").read()[HEADER:] for page in (0, 1)]
open(f"{name}.body", "wb").write(pages[0] + bytes(second_page - len(pages[0])) + pages[1])
if table is not None:
    open(f"{name}.palette", "wb").write(pages[0][table:table + 32])
PYTHON
  palette=()
  [ ! -f "$name.palette" ] || palette=(--palette "$name.palette")
  "$screenshot" --mode "$screen" --interlace "${palette[@]}" "$name.body" "$name.emulator.png" &
  shots+=($!)
  index=$((index + 1))
done
wait_for_shots

python3 - "$(dirname "$screenshot")" "$work" "${#cases[@]}" <<'PYTHON'
import sys

scripts, work, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
sys.path.insert(0, scripts)
import rgb_png

failures = 0
for index in range(count):
    view = rgb_png.read(f"{work}/c{index}.view.png")
    emulator = rgb_png.read(f"{work}/c{index}.emulator.png")
    if view[:2] != emulator[:2] or view[1] != 424:
        failures += 1
        print(f"case {index}: the previewer shows {view[0]} x {view[1]}, the emulator {emulator[0]} x {emulator[1]}")
        continue
    width, height = view[:2]
    differing = [(x, y) for y in range(height) for x in range(width)
                 if view[2][y][3 * x:3 * x + 3] != emulator[2][y][3 * x:3 * x + 3]]
    if differing:
        failures += 1
        lines = sorted({y for _, y in differing})
        print(f"case {index}: {len(differing)} pixels differ, on lines {lines[:12]}")
    else:
        print(f"case {index}: identical")
sys.exit(1 if failures else 0)
PYTHON
