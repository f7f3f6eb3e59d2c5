; The Pletter unpacker for data in memory, where the unpackers' test runs it.
UNPACK_TO_VRAM equ 0
        org     $FF00
        include "pletter_unpack.asm"
