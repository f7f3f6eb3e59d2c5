; Unpacks a ZX0 stream of the current format (src/pack/zx0_format.h) on the Z80.
; Call with HL = the stream, DE = where the data goes; returns with DE just past the data.
; Changes AF, BC, DE, HL, IX and AF'. Needs no memory of its own but a few bytes of stack.
;
; Include it where it is to lie, after UNPACK_TO_VRAM equ 0 for data in memory, or 1 or 2 for data
; in video memory (vram_output.asm, which is then included too, and says what more it needs): DE
; is then a video memory address.
;
; A holds the bits of the stream (get_bit.asm), IX the last offset. Labels that begin with
; stream_ mark the instructions that read the stream, output_ the one that reads the data
; written; both kinds write only the data. A test keeps the stream, the data and the routine in
; three memories by them, so that data of 64 KB can be unpacked.

unpack:
    IF UNPACK_TO_VRAM
        call    vram_start
    ENDIF
        ld      ix,1            ; the first last offset
        ld      a,$80           ; no bits left
literal:
        call    elias           ; BC = length
stream_literal:
    IF UNPACK_TO_VRAM
        call    vram_literal
    ELSE
        ldir
    ENDIF
        call    get_bit
        jr      c,new_offset
        call    elias           ; a copy from the last offset, right after a literal
copy:
        push    hl
        ld      h,d
        ld      l,e
        push    bc
        push    ix
        pop     bc
        or      a
        sbc     hl,bc           ; HL = DE - offset
        pop     bc
output_copy:
    IF UNPACK_TO_VRAM
        call    vram_copy
    ELSE
        ldir
    ENDIF
        pop     hl
        call    get_bit
        jr      nc,literal
new_offset:
        call    elias_inverted  ; BC = high, 256 at the end
        dec     b
        ret     z
        ex      af,af'
stream_low:
        ld      a,(hl)          ; low
        inc     hl
        push    hl
        ld      b,a
        ld      h,c
        ld      l,0
        srl     h
        rr      l               ; HL = 128 high
        srl     a               ; the offset bits of low
        ld      c,a
        ld      a,l
        sub     c
        ld      l,a
        ld      a,h
        sbc     a,0
        ld      h,a             ; HL = 128 high - low / 2
        push    hl
        pop     ix
        pop     hl
        ld      c,b
        ex      af,af'
        srl     c               ; carry = bit 0 of low, the length code's first bit
        ld      bc,1
        call    elias_first_bit ; BC = length - 1
        inc     bc
        jr      copy

; BC = the value of an interlaced gamma code: 0 and a value bit while more follow, then 1.
elias:
        ld      bc,1
elias_next:
        call    get_bit
elias_first_bit:
        ret     c
        call    get_bit
        rl      c
        rl      b
        jr      elias_next

; The same with the value bits inverted, as the offset's high part is written.
elias_inverted:
        ld      bc,1
elias_inverted_next:
        call    get_bit
        ret     c
        call    get_bit
        ccf
        rl      c
        rl      b
        jr      elias_inverted_next

        include "get_bit.asm"
