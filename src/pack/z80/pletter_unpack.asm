; Unpacks a Pletter 0.5c1 stream (src/pack/pletter_format.h) on the Z80.
; Call with HL = the stream after its length, when it has one, DE = where the data goes; returns
; with DE just past the data. Changes AF, BC, DE, HL and BC'. Needs no memory of its own but a
; few bytes of stack.
;
; Include it where it is to lie, after UNPACK_TO_VRAM equ 0 for data in memory, or 1 or 2 for data
; in video memory (vram_output.asm, which is then included too, and says what more it needs): DE
; is then a video memory address.
;
; A holds the bits of the stream (get_bit.asm). B' holds the mode's far offset bits as a
; marker: 1 shifted left 8 - mode times, so that reading a bit into it for each of the mode's bits
; shifts the marker out into the carry with the last one; 0 in mode 1, which has none. Labels that
; begin with stream_ mark the instructions that read the stream, output_ the one that reads the
; data written; both kinds write only the data. A test keeps the stream, the data and the routine
; in three memories by them, so that data of 64 KB can be unpacked.

unpack:
    IF UNPACK_TO_VRAM
        call    vram_start
    ENDIF
        ld      a,$80           ; no bits left
        ld      bc,0
        call    get_bit
        rl      c
        call    get_bit
        rl      c
        call    get_bit
        rl      c               ; C = mode - 1
        inc     c
        dec     c
        jr      z,mode_set      ; mode 1: B = 0
        ld      b,$80
mode_marker:
        srl     b
        dec     c
        jr      nz,mode_marker
mode_set:
        push    bc
        exx
        pop     bc
        exx
literal:
stream_literal:
    IF UNPACK_TO_VRAM
        ld      bc,1
        call    vram_literal
    ELSE
        ldi                     ; the first byte, then every literal
    ENDIF
next:
        call    get_bit
        jr      nc,literal
        call    gamma           ; BC = length - 1, carry at the end
        ret     c
        inc     bc
        push    bc
        exx
        push    bc
        exx
        pop     bc              ; B = the mode's marker
stream_offset:
        ld      c,(hl)
        inc     hl
        bit     7,c
        jr      nz,far
        ld      b,0             ; offset - 1 = C
        jr      copy
far:
        inc     b
        dec     b
        jr      z,far_bits_read
far_bit:
        call    get_bit
        rl      b
        jr      nc,far_bit      ; B = the far bits
far_bits_read:
        inc     b
        sla     c
        srl     b
        rr      c               ; offset - 1 = 128 (far bits + 1) + C - 128
copy:
        ex      (sp),hl         ; HL = length, the stream kept
        push    hl
        ld      h,d
        ld      l,e
        scf
        sbc     hl,bc           ; HL = DE - offset
        pop     bc
output_copy:
    IF UNPACK_TO_VRAM
        call    vram_copy
    ELSE
        ldir
    ENDIF
        pop     hl
        jr      next

; BC = the value of an interlaced gamma code: 1 and a value bit while more follow, then 0. Carry
; when it passes 16 bits, the end of the stream.
gamma:
        ld      bc,1
gamma_next:
        call    get_bit
        ret     nc
        call    get_bit
        rl      c
        rl      b
        jr      nc,gamma_next
        ret

        include "get_bit.asm"
