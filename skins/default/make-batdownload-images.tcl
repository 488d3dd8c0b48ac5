# Draws the default skin's "batdownload" folder: tclsh make-batdownload-images.tcl <folder>
# The check box strip of the list control component (four 13 x 13 cells from the top:
# unchecked, unchecked under the mouse, checked, checked under the mouse) and the column
# header, in a middle grey that carries both the list control's black titles and the batch
# download list's white ones; then the batch download list's images on its dark
# rows: its own check box strip (four 16 x 16 frames in the same order), the box of a row
# that cannot be downloaded, the definition combo box in four states, its arrow and the line
# under each row.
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
    if {$y == 20} { return {0x4A 0x4E 0x56 255} }
    set v [expr {0x7C - $y}]
    return [list $v [expr {$v + 2}] [expr {$v + 6}] 255]
}
proc header_select_pixel {x y} {
    if {$y == 20} { return {0x3A 0x6A 0xA8 255} }
    set v [expr {0x8C - $y}]
    return [list [expr {$v - 10}] [expr {$v + 4}] [expr {$v + 30}] 255]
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

# --- The batch download list -----------------------------------------------------------------

# The tick of a 16 x 16 box: down from (4,8) to (7,11), then up to (12,5); two pixels thick.
proc on_bat_tick {x y} {
    if {$x >= 4 && $x <= 7 && ($y == $x + 4 || $y == $x + 3)} { return 1 }
    if {$x >= 7 && $x <= 12 && ($y == 18 - $x || $y == 17 - $x)} { return 1 }
    return 0
}

proc bat_check_pixel {x y} {
    set frame [expr {$y / 16}]
    set y [expr {$y % 16}]
    set hot [expr {$frame % 2}]
    set checked [expr {$frame >= 2}]
    if {$x < 1 || $x > 14 || $y < 1 || $y > 14} { return {0 0 0 0} }
    if {$x == 1 || $x == 14 || $y == 1 || $y == 14} {
        if {$hot} { return {0x6C 0xB4 0xFF 255} }
        return {0xB0 0xB0 0xB0 255}
    }
    if {$checked} {
        if {[on_bat_tick $x $y]} { return {0xFF 0xFF 0xFF 255} }
        if {$hot} { return {0x3A 0x9A 0xF0 255} }
        return {0x1E 0x88 0xE5 255}
    }
    if {$hot} { return {0x5A 0x5A 0x5A 255} }
    return {0x38 0x38 0x38 255}
}

# A box that cannot be ticked: dim, with a bar across.
proc bat_disable_pixel {x y} {
    if {$x < 1 || $x > 14 || $y < 1 || $y > 14} { return {0 0 0 0} }
    if {$x == 1 || $x == 14 || $y == 1 || $y == 14} { return {0x66 0x66 0x66 255} }
    if {$y >= 7 && $y <= 8 && $x >= 4 && $x <= 11} { return {0x77 0x77 0x77 255} }
    return {0x4C 0x4C 0x4C 255}
}

# The combo box, 96 x 24: a frame and a fill per state, rounded by one pixel at the corners.
proc combo_pixel {frame fill x y} {
    set corner [expr {($x == 0 || $x == 95) && ($y == 0 || $y == 23)}]
    if {$corner} { return {0 0 0 0} }
    if {$x == 0 || $x == 95 || $y == 0 || $y == 23} { return [concat $frame 255] }
    return [concat $fill 255]
}

# The arrow, 9 x 5: a triangle pointing down.
proc combo_arrow_pixel {x y} {
    if {$x >= $y && $x <= 8 - $y} { return {0x55 0x55 0x55 255} }
    return {0 0 0 0}
}

proc separator_line_pixel {x y} { return {0x55 0x55 0x55 255} }

write_png [file join $out bat_check.png] 16 64 bat_check_pixel
write_png [file join $out bat_disable.png] 16 16 bat_disable_pixel
write_png [file join $out combo_normal.png] 96 24 {combo_pixel {0xC1 0xC1 0xC1} {0xF4 0xF4 0xF4}}
write_png [file join $out combo_dis.png] 96 24 {combo_pixel {0x5E 0x5E 0x5E} {0x55 0x55 0x55}}
write_png [file join $out combo_track.png] 96 24 {combo_pixel {0x3A 0x9A 0xF0} {0xFF 0xFF 0xFF}}
write_png [file join $out combo_pull.png] 96 24 {combo_pixel {0x3A 0x9A 0xF0} {0xE4 0xEE 0xFC}}
write_png [file join $out combo_arrow.png] 9 5 combo_arrow_pixel
write_png [file join $out separator_line.png] 4 1 separator_line_pixel
