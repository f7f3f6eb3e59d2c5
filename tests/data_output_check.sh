#!/usr/bin/env bash
# The C and assembler outputs against the real tools: each is compiled by sdcc or assembled by
# pasmo and sdasz80 (linked by sdldz80, made binary by makebin), and the bytes the tools produce
# must be the raw output's, byte for byte, for every packing and for parts of several screens.
# The README's examples of loading them are compiled and assembled too, with the outputs they name.
# Exits 77 (skipped) where a tool is missing (Debian packages: sdcc, pasmo).
# Usage: data_output_check.sh KAVRILO SAMPLE_BMP README UNPACKERS_DIR
set -euo pipefail
kavrilo=$(realpath "$1") sample=$(realpath "$2") readme=$(realpath "$3") unpackers=$(realpath "$4")
SKIPPED=77
for tool in sdcc sdasz80 sdldz80 makebin pasmo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: data output check skipped"; exit $SKIPPED; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$sample" picture.bmp

# The bytes an Intel hex file of sdldz80 holds from address 0, as makebin lays them out.
binary_of_hex() {
  makebin -s 65536 -p "$1" "$2"
}

failed=0
check() {
  local what=$1 expected=$2 produced=$3
  if cmp -s "$expected" "$produced"; then
    echo "$what: the same $(stat -c %s "$expected") bytes"
  else
    echo "$what: $(stat -c %s "$produced") bytes differ from the raw output's $(stat -c %s "$expected")"
    failed=1
  fi
}

# screen options:part
cases=("--screen 5:image" "--screen 5:palette" "/Q7:image" "/Q8:image" "--screen 2:patterns" "--screen 2:names"
       "--screen 4:colours" "--screen 10:palette")
for index in "${!cases[@]}"; do
  IFS=: read -r screen part <<<"${cases[$index]}"
  for compression in none zx0 zx0-classic pletter; do
    name="p${index}_${part}_${compression/-/_}"
    # shellcheck disable=SC2086 # the screen options are words of their own
    "$kavrilo" /M3 $screen --part "$part" --compress "$compression" --output raw picture.bmp "$name.bin" >/dev/null
    # shellcheck disable=SC2086
    "$kavrilo" /M3 $screen --part "$part" --compress "$compression" --output c picture.bmp "$name.c" >/dev/null
    # shellcheck disable=SC2086
    "$kavrilo" /M3 $screen --part "$part" --compress "$compression" --output asm picture.bmp "$name.asm" >/dev/null
    # shellcheck disable=SC2086
    "$kavrilo" /M3 $screen --part "$part" --compress "$compression" --output asm --asm-syntax sdasz80 \
      picture.bmp "$name.s" >/dev/null

    sdcc -mz80 -c "$name.c" -o "$name.c.rel"
    sdldz80 -i "$name.c.ihx" "$name.c.rel" >/dev/null
    binary_of_hex "$name.c.ihx" "$name.c.out"
    check "$screen $part $compression, C" "$name.bin" "$name.c.out"

    pasmo --bin "$name.asm" "$name.asm.out"
    check "$screen $part $compression, pasmo" "$name.bin" "$name.asm.out"

    sdasz80 -o "$name.s.rel" "$name.s"
    sdldz80 -i "$name.s.ihx" "$name.s.rel" >/dev/null
    binary_of_hex "$name.s.ihx" "$name.s.out"
    check "$screen $part $compression, sdasz80" "$name.bin" "$name.s.out"
  done
done
# A C program sees the array under its own name, and the sdasz80 label is the same symbol.
cat >use.c <<'C'
extern const unsigned char p0_image_zx0[];
unsigned char first(void) { return p0_image_zx0[0]; }
C
sdcc -mz80 -c use.c -o use.rel
if ! sdldz80 -i use.ihx use.rel p0_image_zx0.s.rel >/dev/null 2>&1; then
  echo "the assembler's label is not the C name"
  failed=1
fi

# The README's C example and its pasmo example, each with the output its comment makes.
python3 - "$readme" <<'PYTHON'
import re
import sys

text = open(sys.argv[1]).read()
section = text[text.index("## Data for programs"):]
blocks = re.findall(r"```(\w*)\n(.*?)```", section, re.S)
c = next(body for kind, body in blocks if kind == "c" and "sizeof photo" in body)
asm = next(body for kind, body in blocks if "UNPACK_TO_VRAM" in body)
open("load.c", "w").write(c)
open("show.asm", "w").write(asm)
PYTHON
rm -f photo.c photo.asm
"$kavrilo" /M3 --screen 2 --output c picture.bmp photo.c >/dev/null
"$kavrilo" /M3 --screen 5 --output asm --compress zx0 picture.bmp photo.asm >/dev/null
sdcc -mz80 -c load.c -o load.rel || { echo "the README's C example does not compile"; failed=1; }
pasmo -I "$unpackers" --bin show.asm show.bin || { echo "the README's assembler example does not assemble"; failed=1; }
exit $failed
