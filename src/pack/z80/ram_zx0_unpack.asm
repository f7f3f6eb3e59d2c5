; The ZX0 unpacker for data in memory, where the unpackers' test runs it.
UNPACK_TO_VRAM equ 0
        org     $FF00
        include "zx0_unpack.asm"
