"""Reads and writes 8-bit RGB PNG files: those that the emulator check compares (the screenshots
of openMSX, the previewer's pictures and the crops made from them), and the README's copy of the
sample. Only the standard library, so the scripts need nothing beyond python3.

A picture is (width, height, rows) with each row `width * 3` bytes of red, green, blue; an alpha
channel is dropped on reading."""
import itertools
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {2: 3, 6: 4}  # colour type: RGB, RGBA


class PngError(Exception):
    pass


def chunks(data):
    offset = len(SIGNATURE)
    while offset + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, offset)
        yield kind, data[offset + 8:offset + 8 + length]
        offset += 12 + length


def add_bytes(left, right):
    """Adds two rows byte by byte modulo 256 in one big-integer step: the low seven bits of each
    byte add without reaching the next byte, and the top bit takes the carry by exclusive or."""
    size = len(left)
    low7 = int.from_bytes(b"\x7f" * size, "big")
    top = int.from_bytes(b"\x80" * size, "big")
    a, b = int.from_bytes(left, "big"), int.from_bytes(right, "big")
    return bytearray((((a & low7) + (b & low7)) ^ ((a ^ b) & top)).to_bytes(size, "big"))


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distance_left, distance_up, distance_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if distance_left <= distance_up and distance_left <= distance_up_left:
        return left
    return up if distance_up <= distance_up_left else up_left


def unfilter(kind, line, previous, step):
    if kind == 0:
        return line
    if kind == 2:
        return add_bytes(line, previous)
    if kind == 1:
        out = bytearray(len(line))
        for channel in range(step):
            out[channel::step] = bytes(itertools.accumulate(line[channel::step], lambda a, b: (a + b) & 255))
        return out
    if kind in (3, 4):
        out = bytearray(line)
        for x in range(len(out)):
            left = out[x - step] if x >= step else 0
            up_left = previous[x - step] if x >= step else 0
            guess = (left + previous[x]) // 2 if kind == 3 else paeth(left, previous[x], up_left)
            out[x] = (out[x] + guess) & 255
        return out
    raise PngError(f"unknown row filter {kind}")


def read(path):
    data = open(path, "rb").read()
    if data[:len(SIGNATURE)] != SIGNATURE:
        raise PngError(f"{path}: not a PNG file")
    header, compressed = None, []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed.append(body)
    if header is None:
        raise PngError(f"{path}: no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in CHANNELS or interlace != 0:
        raise PngError(f"{path}: only non-interlaced 8-bit RGB or RGBA is read")
    step = CHANNELS[colour_type]
    stride = width * step
    raw = zlib.decompress(b"".join(compressed))
    if len(raw) != height * (stride + 1):
        raise PngError(f"{path}: {len(raw)} bytes of pixel data for {width} x {height}")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        previous = unfilter(raw[start], bytearray(raw[start + 1:start + 1 + stride]), previous, step)
        rows.append(bytes(previous) if step == 3 else bytes(b for x, b in enumerate(previous) if x % 4 != 3))
    return width, height, rows


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write(path, width, height, rows, level=6):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"".join(b"\x00" + row for row in rows), level)
    with open(path, "wb") as out:
        out.write(SIGNATURE + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", pixels) + png_chunk(b"IEND", b""))
