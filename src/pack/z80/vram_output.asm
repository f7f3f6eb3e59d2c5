; The unpackers' output in video memory (UNPACK_TO_VRAM 1 or 2 before zx0_unpack.asm or
; pletter_unpack.asm): DE is the video memory address the data goes to. The VDP's address stays
; where the next byte goes: set once at the start, and again after each copy has read what it
; repeats. A copy reads up to 256 bytes at a time into VRAM_BUFFER and writes them back; one whose
; offset is shorter than its length repeats the offset's bytes, so it reads them once and writes
; them round until its length is done.
;   UNPACK_TO_VRAM 1: the MSX's 16 KB, addresses of 14 bits, as SCREEN 2 needs; R#14 is left as it
;                     is (0 on an MSX2, for addresses below 16 KB)
;   UNPACK_TO_VRAM 2: the MSX2's first 64 KB: bits 15 and 14 of each address go to R#14, and the
;                     address is set anew every 256 bytes written, and no read passes a multiple
;                     of 256, so that passing a 16 KB boundary never depends on the address
;                     counter carrying into R#14
; Needs VRAM_BUFFER, 260 bytes of memory from an address that is a multiple of 256. Interrupts must
; be off: one that read the VDP's status between the two bytes of an address would break it.

VDP_DATA        equ     $98
VDP_ADDRESS     equ     $99
VDP_PALETTE     equ     $9A
VDP_WRITE       equ     $40             ; in the address's second byte
VDP_REGISTER    equ     $80
vram_offset     equ     VRAM_BUFFER + 256
vram_chunk      equ     VRAM_BUFFER + 258 ; bytes read into the buffer, 1 to 256

; BC bytes from HL to video memory at DE; HL and DE advance past them, BC = 0. Keeps AF.
vram_literal:
        push    af
        call    vram_out_bytes
        pop     af
        ret

; The same, changing AF.
vram_out_bytes:
        ld      a,(hl)
        out     (VDP_DATA),a
        inc     hl
        call    vram_next_address
        dec     bc
        ld      a,b
        or      c
        jr      nz,vram_out_bytes
        ret

; BC bytes of video memory from HL to DE; DE advances past them, BC = 0. Keeps AF.
vram_copy:
        push    af
        push    hl
        ex      de,hl
        push    hl
        or      a
        sbc     hl,de                   ; the offset
        ld      (vram_offset),hl
        pop     de
        pop     hl
vram_copy_chunk:
        push    hl
        push    de
        ld      a,l
        neg
        ld      e,a
        ld      d,0
        or      a
        jr      nz,vram_copy_room
        inc     d                       ; DE = the bytes up to the source's next multiple of 256
vram_copy_room:
        ld      h,b
        ld      l,c
        call    vram_smaller
        ld      de,(vram_offset)
        call    vram_smaller
        ld      (vram_chunk),hl         ; what is left, the offset, or the room, whichever is least
        pop     de
        pop     hl
        push    de
        ex      de,hl
        call    vram_read_address
        ex      de,hl
        push    hl
        ld      hl,VRAM_BUFFER
        ld      a,(vram_chunk)
        ld      d,a                     ; 0 for 256
vram_read_byte:
        in      a,(VDP_DATA)
        ld      (hl),a
        inc     l
        dec     d
        jr      nz,vram_read_byte
        pop     hl
        pop     de
        call    vram_write_address
        push    hl
        ld      hl,(vram_chunk)
        or      a
        sbc     hl,bc
        jr      nc,vram_write_chunk     ; the chunk is all that is left
        ld      hl,(vram_chunk)
        push    de
        ld      de,(vram_offset)
        or      a
        sbc     hl,de
        pop     de
        jr      z,vram_repeat           ; the chunk is the whole offset, and more is left
vram_write_chunk:
        ld      hl,VRAM_BUFFER
        push    bc
        ld      bc,(vram_chunk)
        call    vram_out_bytes
        pop     bc
        pop     hl
        push    de
        ld      de,(vram_chunk)
        add     hl,de                   ; the source past the chunk
        push    hl
        ld      h,b
        ld      l,c
        or      a
        sbc     hl,de
        ld      b,h
        ld      c,l
        pop     hl
        pop     de
        ld      a,b
        or      c
        jr      nz,vram_copy_chunk
        pop     af
        ret
vram_repeat:
        pop     hl
        ld      hl,VRAM_BUFFER
vram_repeat_byte:
        ld      a,(hl)
        out     (VDP_DATA),a
        call    vram_next_address
        inc     l
        ld      a,(vram_chunk)          ; 0 for 256, where L wraps by itself
        cp      l
        jr      nz,vram_repeat_next
        ld      l,0
vram_repeat_next:
        dec     bc
        ld      a,b
        or      c
        jr      nz,vram_repeat_byte
        pop     af
        ret

; HL = the smaller of HL and DE, unsigned; changes DE.
vram_smaller:
        push    hl
        or      a
        sbc     hl,de
        pop     hl
        ret     c
        ex      de,hl
        ret

; DE past the byte written; at each 256th address, the address set anew (UNPACK_TO_VRAM 2).
vram_next_address:
        inc     de
    IF UNPACK_TO_VRAM = 2
        ld      a,e
        or      a
        call    z,vram_write_address
    ENDIF
        ret

; The VDP's address for writing, or reading, at DE. Changes A.
vram_write_address:
        call    vram_high_bits
        ld      a,e
        out     (VDP_ADDRESS),a
        ld      a,d
        and     $3F
        or      VDP_WRITE
        out     (VDP_ADDRESS),a
        ret

vram_read_address:
        call    vram_high_bits
        ld      a,e
        out     (VDP_ADDRESS),a
        ld      a,d
        and     $3F
        out     (VDP_ADDRESS),a
        ret

vram_high_bits:
    IF UNPACK_TO_VRAM = 2
        ld      a,d
        rlca
        rlca
        and     3
        out     (VDP_ADDRESS),a
        ld      a,VDP_REGISTER + 14
        out     (VDP_ADDRESS),a
    ENDIF
        ret
