; The cartridge with the ZX0 unpacker, for the MSX2's screens and their 64 KB of video memory.
UNPACK_TO_VRAM equ 2
        include "cartridge.asm"
        include "zx0_unpack.asm"
        include "vram_output.asm"
