# Image file writers of the skin scripts. pixel: a command (with leading arguments, if any)
# taking x y and giving {r g b a}.

proc chunk {type data} {
    set body $type$data
    return [binary format I [string length $data]]$body[binary format I [zlib crc32 $body]]
}

proc write_png {path width height pixel} {
    set raw ""
    for {set y 0} {$y < $height} {incr y} {
        append raw \x00
        for {set x 0} {$x < $width} {incr x} {
            lassign [{*}$pixel $x $y] r g b a
            append raw [binary format cccc $r $g $b $a]
        }
    }
    set png "\x89PNG\r\n\x1a\n"
    append png [chunk IHDR [binary format IIccccc $width $height 8 6 0 0 0]]
    append png [chunk IDAT [zlib compress $raw]]
    append png [chunk IEND ""]
    set f [open $path wb]
    puts -nonewline $f $png
    close $f
}

# A 24-bit Windows bitmap: rows bottom to top, each padded to four bytes; alpha is dropped.
proc write_bmp {path width height pixel} {
    set pad [string repeat \x00 [expr {(4 - ($width * 3) % 4) % 4}]]
    set data ""
    for {set y [expr {$height - 1}]} {$y >= 0} {incr y -1} {
        for {set x 0} {$x < $width} {incr x} {
            lassign [{*}$pixel $x $y] r g b a
            append data [binary format ccc $b $g $r]
        }
        append data $pad
    }
    set bmp BM[binary format issi [expr {54 + [string length $data]}] 0 0 54]
    append bmp [binary format iiissiiiiii 40 $width $height 1 24 0 [string length $data] 2835 2835 0 0]
    append bmp $data
    set f [open $path wb]
    puts -nonewline $f $bmp
    close $f
}
