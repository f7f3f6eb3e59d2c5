; The ZX0 unpacker writing video memory (UNPACK_TO_VRAM 1), where its test runs it.
UNPACK_TO_VRAM  equ     1
VRAM_BUFFER     equ     $C000
        org     $8000
        include "zx0_unpack.asm"
        include "vram_output.asm"
