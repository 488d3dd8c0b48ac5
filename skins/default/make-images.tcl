# Draws the default skin's images: tclsh make-images.tcl <output folder>
# Every image is computed here pixel by pixel; nothing is copied from elsewhere.

source [file join [file dirname [info script]] image-files.tcl]

# A four-state button strip, frames stacked top to bottom: normal, hover, down, disabled.
proc button_pixel {x y} {
    set frame [expr {$y / 24}]
    set fy [expr {$y % 24}]
    set fills {{0xE8 0xEC 0xF2} {0xD6 0xE6 0xFA} {0xB8 0xCE 0xEC} {0xEE 0xEE 0xEE}}
    set borders {{0x8A 0x96 0xA8} {0x3C 0x7C 0xD8} {0x2A 0x5C 0xA8} {0xC0 0xC0 0xC0}}
    set edge [expr {$x < 1 || $x > 38 || $fy < 1 || $fy > 22}]
    set corner [expr {($x < 2 || $x > 37) && ($fy < 2 || $fy > 21)}]
    if {$corner} { return {0 0 0 0} }
    if {$edge} { lassign [lindex $borders $frame] r g b } else {
        lassign [lindex $fills $frame] r g b
        # A light band across the upper half.
        if {$fy < 11} { set r [expr {min(255, $r + 10)}]; set g [expr {min(255, $g + 10)}]; set b [expr {min(255, $b + 8)}] }
    }
    return [list $r $g $b 255]
}

proc tile_pixel {x y} {
    if {(($x / 5) + ($y / 5)) % 2} { return {0xF4 0xF6 0xF8 255} }
    return {0xE4 0xE8 0xEE 255}
}

# A panel for nine-grid stretching: a 6-pixel rounded frame around a plain centre.
proc panel_pixel {x y} {
    set dx [expr {$x < 6 ? 6 - $x : ($x > 17 ? $x - 17 : 0)}]
    set dy [expr {$y < 6 ? 6 - $y : ($y > 17 ? $y - 17 : 0)}]
    set d [expr {sqrt($dx * $dx + $dy * $dy)}]
    if {$d > 6} { return {0 0 0 0} }
    if {$x < 6 || $x > 17 || $y < 6 || $y > 17} {
        if {$d > 4.5 || $x < 2 || $x > 21 || $y < 2 || $y > 21} { return {0x2A 0x5C 0xA8 255} }
        return {0x9C 0xC0 0xEC 255}
    }
    return {0xF6 0xF9 0xFE 255}
}

# A round badge with a light centre, shown at its natural size and stretched.
proc badge_pixel {x y} {
    set d [expr {sqrt(($x - 9.5) * ($x - 9.5) + ($y - 9.5) * ($y - 9.5))}]
    if {$d > 9.5} { return {0 0 0 0} }
    if {$d > 7.5} { return {0xC8 0x50 0x28 255} }
    set g [expr {int(0xE0 - $d * 12)}]
    return [list 0xF8 $g 0x60 255]
}

# A vertical gradient for window backgrounds, stretched to any size.
proc sky_pixel {x y} {
    return [list [expr {0xE8 - $y}] [expr {0xF0 - $y / 2}] 0xFA 255]
}

proc write_gif {path width height palette frames delay} {
    set g "GIF89a[binary format ss $width $height]\x81\x00\x00"
    foreach c $palette { append g [binary format ccc {*}$c] }
    append g "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    foreach frame $frames {
        append g "\x21\xF9\x04\x00[binary format s $delay]\x00\x00"
        append g "\x2C[binary format ssss 0 0 $width $height]\x00\x02"
        # Three-bit codes: a clear code before every second pixel keeps the width fixed.
        set bits ""
        set i 0
        foreach p $frame {
            if {$i % 2 == 0} { append bits [code 4] }
            append bits [code $p]
            incr i
        }
        append bits [code 5]
        while {[string length $bits] % 8} { append bits 0 }
        set data ""
        for {set at 0} {$at < [string length $bits]} {incr at 8} {
            append data [binary format b8 [string range $bits $at [expr {$at + 7}]]]
        }
        for {set at 0} {$at < [string length $data]} {incr at 255} {
            set part [string range $data $at [expr {$at + 254}]]
            append g [binary format c [string length $part]]$part
        }
        append g \x00
    }
    append g \x3B
    set f [open $path wb]
    puts -nonewline $f $g
    close $f
}

# A code as three bits, least significant first.
proc code {v} { return [expr {$v & 1}][expr {($v >> 1) & 1}][expr {($v >> 2) & 1}] }

# Three frames of a dot running round a 12x12 square.
proc loading_frames {} {
    set frames {}
    foreach {cx cy} {3 3 8 3 8 8} {
        set f {}
        for {set y 0} {$y < 12} {incr y} {
            for {set x 0} {$x < 12} {incr x} {
                if {abs($x - $cx) <= 1 && abs($y - $cy) <= 1} { lappend f 1 } else { lappend f 0 }
            }
        }
        lappend frames $f
    }
    return $frames
}

# The column header: a dark bar, a light hot item behind black text, faint separators and the
# two sort marks (grey triangles that show on the dark bar and on the hot item).
proc header_bg_pixel {x y} {
    if {$y == 29} { return {0x0A 0x0A 0x0C 255} }
    set v [expr {0x34 - $y * 20 / 29}]
    return [list $v $v [expr {$v + 4}] 255]
}
proc header_select_pixel {x y} {
    return [list [expr {0xE6 - $y}] [expr {0xEE - $y / 2}] 0xFA 255]
}
proc header_separator_pixel {x y} {
    set a [expr {$y < 6 || $y > 23 ? 0 : 255}]
    return [list 0x4A 0x4A 0x4E $a]
}
proc header_separator_select_pixel {x y} { return {0x3C 0x7C 0xD8 255} }
proc header_asc_pixel {x y} {
    if {abs($x - 3) <= $y} { return {0x80 0x8C 0x9C 255} }
    return {0 0 0 0}
}
proc header_des_pixel {x y} {
    if {abs($x - 3) <= 3 - $y} { return {0x80 0x8C 0x9C 255} }
    return {0 0 0 0}
}

set out [lindex $argv 0]
file mkdir $out
write_png [file join $out button.png] 40 96 button_pixel
write_png [file join $out tile.png] 10 10 tile_pixel
write_png [file join $out panel.png] 24 24 panel_pixel
write_png [file join $out badge.png] 20 20 badge_pixel
write_png [file join $out sky.png] 4 64 sky_pixel
write_gif [file join $out loading.gif] 12 12 {{255 255 255} {0x3C 0x7C 0xD8} {0 0 0} {0 0 0}} [loading_frames] 15
write_png [file join $out dt_header_normal_bg.png] 4 30 header_bg_pixel
write_png [file join $out dt_header_select_bg.png] 4 30 header_select_pixel
write_png [file join $out dt_header_separator.png] 1 30 header_separator_pixel
write_png [file join $out dt_header_separator_select.png] 1 30 header_separator_select_pixel
write_png [file join $out dt_header_asc.png] 7 4 header_asc_pixel
write_png [file join $out dt_header_des.png] 7 4 header_des_pixel
