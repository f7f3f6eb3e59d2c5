; get_bit, shared by the unpackers: carry = the next bit of the stream at HL.
; A holds the bit byte's bits not yet read, followed by a 1 and zeros (start with A = $80):
; when shifting out a bit leaves A zero, that 1 was the marker, and the next stream byte is
; fetched, its top bit shifted out and a new marker shifted in.

get_bit:
        add     a,a
        ret     nz
stream_bit_byte:
        ld      a,(hl)
        inc     hl
        rla
        ret
