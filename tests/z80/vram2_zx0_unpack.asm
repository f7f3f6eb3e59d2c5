; The ZX0 unpacker writing video memory (UNPACK_TO_VRAM 2), where its test runs it.
UNPACK_TO_VRAM  equ     2
VRAM_BUFFER     equ     $C000
        org     $8000
        include "zx0_unpack.asm"
        include "vram_output.asm"
