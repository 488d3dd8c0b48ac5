# Draws the download window's images: tclsh make-images.tcl <output folder>
# Every image is computed here pixel by pixel; nothing is copied from elsewhere.
source [file join [file dirname [info script]] .. image-files.tcl]

# A four-state tool button strip (normal, hover, down, disabled), 60x24 per frame, rounded.
proc tool_button {x y} {
    set frame [expr {$y / 24}]
    set fy [expr {$y % 24}]
    set fills {{0x5A 0x5A 0x5A} {0x6E 0x6E 0x6E} {0x3C 0x7C 0xD8} {0x48 0x48 0x48}}
    set edges {{0x78 0x78 0x78} {0x9A 0x9A 0x9A} {0x5C 0x9C 0xF8} {0x55 0x55 0x55}}
    set corner [expr {($x < 2 || $x > 57) && ($fy < 2 || $fy > 21)}]
    if {$corner} { return {0 0 0 0} }
    if {$x < 1 || $x > 58 || $fy < 1 || $fy > 22} { lassign [lindex $edges $frame] r g b } else {
        lassign [lindex $fills $frame] r g b
        if {$fy < 10} { set r [expr {min(255, $r + 12)}]; set g [expr {min(255, $g + 12)}]; set b [expr {min(255, $b + 12)}] }
    }
    return [list $r $g $b 255]
}

# The toolbar under the buttons: a dark vertical gradient with a light line at its foot.
proc toolbar {x y} {
    if {$y == 39} { return {0x58 0x58 0x58 255} }
    set v [expr {0x3A - $y / 4}]
    return [list $v $v $v 255]
}

# Round 16x16 state icons: a coloured disc with a white mark.
proc disc {x y r g b} {
    set d [expr {sqrt(($x - 7.5) ** 2 + ($y - 7.5) ** 2)}]
    if {$d > 7.5} { return {0 0 0 0} }
    if {$d > 6.5} { return [list [expr {$r * 3 / 4}] [expr {$g * 3 / 4}] [expr {$b * 3 / 4}] 255] }
    return [list $r $g $b 255]
}
proc state_downloading {x y} {
    # An arrow pointing down.
    if {($x >= 7 && $x <= 8 && $y >= 3 && $y <= 9) || ($y >= 9 && $y <= 12 && abs($x - 7.5) <= 12 - $y)} {
        return {255 255 255 255}
    }
    return [disc $x $y 0x2E 0xA0 0x4C]
}
proc state_pause {x y} {
    if {$y >= 4 && $y <= 11 && (($x >= 5 && $x <= 6) || ($x >= 9 && $x <= 10))} { return {255 255 255 255} }
    return [disc $x $y 0xD8 0x9C 0x2A]
}
proc state_wait {x y} {
    # A clock's hands.
    if {($x == 7 || $x == 8) && $y >= 4 && $y <= 8} { return {255 255 255 255} }
    if {($y == 7 || $y == 8) && $x >= 8 && $x <= 11} { return {255 255 255 255} }
    return [disc $x $y 0x3C 0x7C 0xD8]
}
proc state_fail {x y} {
    if {abs($x - $y) <= 0 && $x >= 4 && $x <= 11} { return {255 255 255 255} }
    if {abs($x + $y - 15) <= 0 && $x >= 4 && $x <= 11} { return {255 255 255 255} }
    if {abs($x - $y) <= 1 && $x >= 4 && $x <= 11} { return {255 255 255 255} }
    return [disc $x $y 0xD0 0x3A 0x3A]
}

# The row separator: a dark line over a light one.
proc separator {x y} { return [expr {$y == 0 ? {0x38 0x38 0x38 255} : {0x50 0x50 0x50 255}}] }

# The play icon: four 16x16 frames (normal, hover, down, disabled) of a triangle in a circle.
proc play {x y} {
    set frame [expr {$y / 16}]
    set fy [expr {$y % 16}]
    set shades {0xC8 0xFF 0x9A 0x70}
    set v [lindex $shades $frame]
    if {$x >= 5 && $x <= 11 && abs($fy - 7.5) <= (11.5 - $x) * 0.65} { return [list $v $v $v 255] }
    set d [expr {sqrt(($x - 7.5) ** 2 + ($fy - 7.5) ** 2)}]
    if {$d <= 7.5 && $d > 6.5} { return [list $v $v $v 255] }
    return {0 0 0 0}
}

# The progress bar, 12 pixels high: the empty track and the filled part, each as left end
# (4 wide, rounded), body (1 wide, stretched) and right end.
proc bar {x y width side r g b} {
    set dy [expr {abs($y - 5.5)}]
    if {$side eq "left"} { set dx [expr {3.5 - $x}] } elseif {$side eq "right"} { set dx [expr {$x - 0.5}] } else { set dx 0 }
    if {$dx > 0 && sqrt($dx * $dx + max(0, $dy - 2.5) ** 2) > 3.5} { return {0 0 0 0} }
    if {$dy > 5.5} { return {0 0 0 0} }
    set shade [expr {$y < 5 ? 14 : 0}]
    return [list [expr {min(255, $r + $shade)}] [expr {min(255, $g + $shade)}] [expr {min(255, $b + $shade)}] 255]
}
proc track_l {x y} { bar $x $y 4 left 0x2A 0x2A 0x2A }
proc track_m {x y} { bar $x $y 1 middle 0x2A 0x2A 0x2A }
proc track_r {x y} { bar $x $y 4 right 0x2A 0x2A 0x2A }
proc fill_l {x y} { bar $x $y 4 left 0x2E 0x9C 0x4A }
proc fill_m {x y} { bar $x $y 1 middle 0x2E 0x9C 0x4A }
proc fill_r {x y} { bar $x $y 4 right 0x2E 0x9C 0x4A }

# A finished task's file: a page, green with a tick when the file is there, grey with a cross
# when it is gone.
proc page {x y r g b} {
    if {$x < 2 || $x > 13 || $y < 1 || $y > 14} { return {0 0 0 0} }
    if {$x + (14 - $y) > 24} { return {0 0 0 0} }
    return [list $r $g $b 255]
}
proc file_exist {x y} {
    if {($x - 4 == $y - 8 && $x >= 4 && $x <= 7) || ($x + $y == 18 && $x >= 7 && $x <= 11)} { return {255 255 255 255} }
    return [page $x $y 0x2E 0x9C 0x4A]
}
proc file_missing {x y} {
    if {abs($x - $y - 0) <= 0 && $x >= 5 && $x <= 10} { return {0x44 0x44 0x44 255} }
    if {$x + $y == 15 && $x >= 5 && $x <= 10} { return {0x44 0x44 0x44 255} }
    return [page $x $y 0x99 0x99 0x99]
}
# A QR-code mark: three finder squares and a scatter of modules, 16x16.
proc qrcode {x y} {
    foreach {cx cy} {0 0 10 0 0 10} {
        if {$x >= $cx && $x < $cx + 6 && $y >= $cy && $y < $cy + 6} {
            set in [expr {($x == $cx || $x == $cx + 5 || $y == $cy || $y == $cy + 5) || ($x >= $cx + 2 && $x <= $cx + 3 && $y >= $cy + 2 && $y <= $cy + 3)}]
            return [expr {$in ? {0xF0 0xF0 0xF0 255} : {0 0 0 0}}]
        }
    }
    if {(($x * 7 + $y * 13) % 5) < 2 && $x > 6 && $y > 6} { return {0xF0 0xF0 0xF0 255} }
    return {0 0 0 0}
}

set out [lindex $argv 0]
file mkdir $out
write_png [file join $out tool_button.png] 60 96 tool_button
write_png [file join $out toolbar.png] 4 40 toolbar
write_png [file join $out state_downloading.png] 16 16 state_downloading
write_png [file join $out state_pause.png] 16 16 state_pause
write_png [file join $out state_wait.png] 16 16 state_wait
write_png [file join $out state_fail.png] 16 16 state_fail
write_png [file join $out separator.png] 4 2 separator
write_png [file join $out play.png] 16 64 play
write_png [file join $out progress_l.png] 4 12 track_l
write_png [file join $out progress_m.png] 1 12 track_m
write_png [file join $out progress_r.png] 4 12 track_r
write_png [file join $out progress_mask_l.png] 4 12 fill_l
write_png [file join $out progress_mask_m.png] 1 12 fill_m
write_png [file join $out progress_mask_r.png] 4 12 fill_r
write_png [file join $out file_exist.png] 16 16 file_exist
write_png [file join $out file_missing.png] 16 16 file_missing
write_png [file join $out qrcode.png] 16 16 qrcode
