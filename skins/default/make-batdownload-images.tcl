# Draws the default skin's "batdownload" folder: tclsh make-batdownload-images.tcl <folder>
# The check box strip of the list control component (four 13 x 13 cells from the top:
# unchecked, unchecked under the mouse, checked, checked under the mouse) and the light
# column header its black titles sit on.
source [file join [file dirname [info script]] image-files.tcl]

# The tick: down from (3,6) to (5,8), then up to (10,3); two pixels thick.
proc on_tick {x y} {
    if {$x >= 3 && $x <= 5 && ($y == $x + 3 || $y == $x + 2)} { return 1 }
    if {$x >= 5 && $x <= 10 && ($y == 13 - $x || $y == 12 - $x)} { return 1 }
    return 0
}

proc check_pixel {x y} {
    set cell [expr {$y / 13}]
    set y [expr {$y % 13}]
    set hot [expr {$cell % 2}]
    set checked [expr {$cell >= 2}]
    if {$x == 0 || $x == 12 || $y == 0 || $y == 12} {
        if {$hot} { return {0x3C 0x7C 0xD8 255} }
        return {0x8A 0x96 0xA8 255}
    }
    if {$checked && [on_tick $x $y]} { return {0x1F 0x5F 0xBF 255} }
    if {$hot} { return {0xE4 0xEE 0xFC 255} }
    set g [expr {0xFF - $y * 2}]
    return [list $g $g $g 255]
}

proc header_bg_pixel {x y} {
    if {$y == 20} { return {0xB4 0xBA 0xC4 255} }
    set v [expr {0xFA - $y * 2}]
    return [list $v $v [expr {$v + 2 > 255 ? 255 : $v + 2}] 255]
}
proc header_select_pixel {x y} {
    if {$y == 20} { return {0x9C 0xB4 0xD8 255} }
    return [list [expr {0xE6 - $y}] [expr {0xEE - $y / 2}] 0xFA 255]
}
proc header_separator_pixel {x y} {
    set a [expr {$y < 4 || $y > 16 ? 0 : 255}]
    return [list 0xC0 0xC4 0xCC $a]
}

set out [file join [lindex $argv 0] batdownload]
file mkdir $out
write_bmp [file join $out volume_check.bmp] 13 52 check_pixel
write_png [file join $out dt_header_normal_bg.png] 4 21 header_bg_pixel
write_png [file join $out dt_header_select_bg.png] 4 21 header_select_pixel
write_png [file join $out dt_header_separator.png] 1 21 header_separator_pixel
