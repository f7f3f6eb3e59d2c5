; A cartridge that shows one picture when the machine starts: the BIOS calls its INIT with the
; cartridge in page 1; it sets the screen through the VDP's registers, unpacks the picture into
; video memory in pieces, turns the display on and waits for ever. Assembled once for each
; unpacker and video memory (cartridge_*.asm); the program that makes a cartridge fills in the
; block after the header (src/export/cartridge.h) and adds the packed pieces.
;
; The pieces lie in the cartridge where page 1 and page 2 show it: a 16 or 32 KB cartridge in
; both pages, as its slot is selected in page 2 too; an ASCII16 MegaROM shows bank 0, this
; program, in page 1 from the start and each piece's bank in page 2 once it is written to BANK_2.

RSLREG          equ     $0138           ; BIOS: A = the primary slot register
ENASLT          equ     $0024           ; BIOS: the slot A selected in the page of H
MSXVER          equ     $002D           ; BIOS ROM: 0 on the MSX, 1 or more on the MSX2 and later
EXPTBL          equ     $FCC1           ; per primary slot, bit 7 set where it is expanded
                                        ; and 4 bytes on, its secondary slot register
BANK_2          equ     $7000           ; ASCII16: the bank that page 2 shows
VRAM_BUFFER     equ     $C000           ; the unpacker's 4 KB and more, in page 3, memory on every MSX
MOST_REGISTERS  equ     16
MOST_PIECES     equ     8
PIECE_BYTES     equ     5

        org     $4000
        db      "AB"
        dw      start
        ds      12
cartridge_mark:         ds      8       ; "kavrilo" and a 0
cartridge_registers:    ds      1 + 2 * MOST_REGISTERS  ; how many, then each register and value
cartridge_msx2_registers: ds    1 + 2 * MOST_REGISTERS  ; written on the MSX2 and later only
cartridge_display:      ds      1       ; R#1 with the display on
cartridge_palette:      ds      1 + 32  ; 1 where there is a palette, then its table
cartridge_pieces:       ds      1 + PIECE_BYTES * MOST_PIECES ; how many, then each bank, stream, address

start:
        di
        call    RSLREG
        rrca
        rrca
        and     3                       ; the primary slot of page 1, this cartridge's
        ld      c,a
        ld      b,0
        ld      hl,EXPTBL
        add     hl,bc
        ld      a,(hl)
        and     $80
        jr      z,slot_found
        or      c
        ld      c,a                     ; expanded: bit 7 and the primary slot
        inc     hl
        inc     hl
        inc     hl
        inc     hl                      ; SLTTBL, 4 bytes after EXPTBL, for the primary slot
        ld      a,(hl)
        and     $0C                     ; the secondary slot of page 1
slot_found:
        or      c
        ld      h,$80
        call    ENASLT
        di
        ld      hl,cartridge_registers
        call    write_registers
        ld      a,(MSXVER)
        or      a
        jr      z,screen_set
        ld      hl,cartridge_msx2_registers
        call    write_registers
        ld      a,(cartridge_palette)
        or      a
        jr      z,screen_set
        xor     a
        out     (VDP_ADDRESS),a
        ld      a,VDP_REGISTER + 16     ; the palette from colour 0
        out     (VDP_ADDRESS),a
        ld      hl,cartridge_palette + 1
        ld      b,32
palette_byte:
        ld      a,(hl)
        out     (VDP_PALETTE),a
        inc     hl
        djnz    palette_byte
screen_set:
        ld      hl,cartridge_pieces
        ld      b,(hl)
        inc     hl
next_piece:
        push    bc
        ld      a,(hl)
        inc     hl
        or      a                       ; bank 0: no bank to select
        jr      z,bank_selected
        ld      (BANK_2),a
bank_selected:
        ld      e,(hl)
        inc     hl
        ld      d,(hl)
        inc     hl
        push    de
        ld      e,(hl)
        inc     hl
        ld      d,(hl)                  ; DE = where in video memory
        inc     hl
        ex      (sp),hl                 ; HL = the stream, the table kept
        call    unpack
        pop     hl
        pop     bc
        djnz    next_piece
        ld      a,(cartridge_display)
        out     (VDP_ADDRESS),a
        ld      a,VDP_REGISTER + 1
        out     (VDP_ADDRESS),a
wait:
        jr      wait

; The registers of the list at HL: how many, then each register and its value.
write_registers:
        ld      b,(hl)
        inc     hl
        inc     b
        dec     b
        ret     z
register_pair:
        ld      c,(hl)
        inc     hl
        ld      a,(hl)
        inc     hl
        out     (VDP_ADDRESS),a
        ld      a,c
        or      VDP_REGISTER
        out     (VDP_ADDRESS),a
        djnz    register_pair
        ret
