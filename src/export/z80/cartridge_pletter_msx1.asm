; The cartridge with the Pletter unpacker, for SCREEN 2, the MSX's 16 KB of video memory.
UNPACK_TO_VRAM equ 1
        include "cartridge.asm"
        include "pletter_unpack.asm"
        include "vram_output.asm"
