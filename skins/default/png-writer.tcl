# The PNG writer the skin scripts share: every image is computed pixel by pixel.

proc chunk {type data} {
    set body $type$data
    return [binary format I [string length $data]]$body[binary format I [zlib crc32 $body]]
}

# pixel: a command taking x y and giving {r g b a}.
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
