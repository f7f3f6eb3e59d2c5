; The unpackers' output in video memory (UNPACK_TO_VRAM 1 or 2 before zx0_unpack.asm or
; pletter_unpack.asm): DE is the video memory address the data goes to. The VDP's address stays
; where the next byte goes: set once at the start (vram_start), and again only after a copy from
; far back has read what it repeats. Every byte also goes to a ring of the last 4 KB in memory,
; HL' pointing where the next one goes, so that a copy from at most 4 KB back, nearly every copy of
; a picture (the line above is 128 or 256 bytes back), repeats bytes from memory without turning
; the VDP round. A copy from further back reads up to 256 bytes at a time from video memory into a
; buffer, never past a multiple of 256, and writes them back: as its offset is longer than the
; buffer, no byte it reads is one it writes.
;   UNPACK_TO_VRAM 1: the MSX's 16 KB, addresses of 14 bits, as SCREEN 2 needs; R#14 is left as it
;                     is (0 on an MSX2, for addresses below 16 KB)
;   UNPACK_TO_VRAM 2: the MSX2's first 64 KB: bits 15 and 14 of each address go to R#14, and the
;                     address is set anew every 256 bytes written, and no read passes a multiple
;                     of 256, so that passing a 16 KB boundary never depends on the address
;                     counter carrying into R#14
; Needs VRAM_BUFFER, 4,354 bytes of memory from a multiple of 8 KB (the ring's pointer wraps by
; clearing bit 4 of its high byte). Changes HL' as well. Interrupts must be off: one that read the
; VDP's status between the two bytes of an address would break it.

VDP_DATA        equ     $98
VDP_ADDRESS     equ     $99
VDP_PALETTE     equ     $9A
VDP_WRITE       equ     $40             ; in the address's second byte
VDP_REGISTER    equ     $80
VRAM_RING_BYTES equ     $1000
vram_ring       equ     VRAM_BUFFER             ; the last 4 KB written
vram_chunk_buffer equ   VRAM_BUFFER + $1000
vram_chunk      equ     VRAM_BUFFER + $1100     ; bytes read into the chunk buffer, 1 to 256

; The VDP set to write at DE, and the ring's pointer beside it.
vram_start:
        call    vram_write_address
        push    de
        ld      a,d
        and     $0F
        or      vram_ring / 256
        ld      d,a
        push    de
        exx
        pop     hl
        exx
        pop     de
        ret

; BC bytes from HL to video memory at DE; HL and DE advance past them, BC = 0. Keeps AF.
vram_literal:
        push    af
        call    vram_out_bytes
        pop     af
        ret

; The same, changing AF.
vram_out_bytes:
        ld      a,(hl)
        call    vram_put
        inc     hl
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
        ld      de,VRAM_RING_BYTES + 1
        or      a
        sbc     hl,de
        pop     de
        pop     hl
        jr      nc,vram_copy_chunk      ; from further back than the ring reaches
        ld      a,h
        and     $0F
        or      vram_ring / 256
        ld      h,a                     ; the source in the ring
vram_ring_byte:
        ld      a,(hl)
        call    vram_put
        inc     hl
        res     4,h
        dec     bc
        ld      a,b
        or      c
        jr      nz,vram_ring_byte
        pop     af
        ret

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
        ld      (vram_chunk),hl         ; what is left or the room, whichever is less
        pop     de
        pop     hl
        push    de
        ex      de,hl
        call    vram_read_address
        ex      de,hl
        push    hl
        ld      hl,vram_chunk_buffer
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
        ld      hl,vram_chunk_buffer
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

; HL = the smaller of HL and DE, unsigned; changes DE.
vram_smaller:
        push    hl
        or      a
        sbc     hl,de
        pop     hl
        ret     c
        ex      de,hl
        ret

; A, the next byte, to video memory and the ring; DE past it; at each 256th address, the address
; set anew (UNPACK_TO_VRAM 2). Changes A.
vram_put:
        out     (VDP_DATA),a
        exx
        ld      (hl),a
        inc     hl
        res     4,h
        exx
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
