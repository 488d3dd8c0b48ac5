# Draws the playlist's images: tclsh make-images.tcl <folder>
# Small flat icons on transparent ground for the dark panel: the row buttons in their states,
# the playing marks, the device, file and cloud state marks, the tree boxes of four levels and
# the backgrounds. The loading pictures are the skin's own loading.gif.
source [file join [file dirname [info script]] .. image-files.tcl]

set clear {0 0 0 0}

proc inside_circle {x y cx cy r} { expr {($x - $cx) * ($x - $cx) + ($y - $cy) * ($y - $cy) <= $r * $r} }

# One icon of size n, the shape in colour c (a list r g b).
proc icon {n shape c x y} {
    global clear
    set fg [concat $c 255]
    set m [expr {($n - 1) / 2.0}]
    set dx [expr {abs($x - $m)}]
    set dy [expr {abs($y - $m)}]
    switch -- $shape {
        cross {
            # Two strokes, corner to corner, two pixels thick.
            if {$x >= 3 && $x < $n - 3 && (abs($x - $y) <= 1 || abs($x + $y - ($n - 1)) <= 1)} { return $fg }
        }
        play {
            # A triangle pointing right.
            if {$x >= 2 && $x < $n - 2 && $dy <= ($n - 3 - $x) / 2.0 + 0.5} { return $fg }
        }
        play_outline {
            set w [expr {($n - 3 - $x) / 2.0 + 0.5}]
            if {$x >= 2 && $x < $n - 2 && $dy <= $w && ($x == 2 || $dy > $w - 1.5)} {
                return $fg
            }
        }
        star {
            # A four-pointed star: inside a diamond or a narrow cross.
            if {$dx + $dy <= $m * 0.6 || ($dx <= 1 && $dy <= $m) || ($dy <= 1 && $dx <= $m)} { return $fg }
        }
        star_outline {
            if {$dx + $dy <= $m * 0.6 && $dx + $dy > $m * 0.6 - 1.5} { return $fg }
            if {($dx <= 1 && $dy <= $m && $dy > $m * 0.6) || ($dy <= 1 && $dx <= $m && $dx > $m * 0.6)} { return $fg }
        }
        clock {
            if {[inside_circle $x $y $m $m [expr {$m - 1}]] && ![inside_circle $x $y $m $m [expr {$m - 2.5}]]} { return $fg }
            if {($dx < 1 && $y <= $m && $y >= $m - 4) || ($dy < 1 && $x >= $m && $x <= $m + 3)} { return $fg }
        }
        retry {
            if {[inside_circle $x $y $m $m [expr {$m - 1}]] && ![inside_circle $x $y $m $m [expr {$m - 2.5}]] &&
                !($x > $m && $y < $m)} { return $fg }
            if {$x > $m && $x <= $m + 3 && $y >= 1 && $y <= 3} { return $fg }
        }
        dot { if {[inside_circle $x $y $m $m [expr {$m - 1}]]} { return $fg } }
        ring {
            if {[inside_circle $x $y $m $m [expr {$m - 1}]] && ![inside_circle $x $y $m $m [expr {$m - 3}]]} { return $fg }
        }
        arrow_up {
            if {$dx <= 1 && $y >= 3 && $y < $n - 2} { return $fg }
            if {$y >= 2 && $y <= 6 && $dx <= $y - 2} { return $fg }
        }
        pause {
            if {$y >= 3 && $y < $n - 3 && (($x >= 3 && $x <= 4) || ($x >= $n - 5 && $x <= $n - 4))} { return $fg }
        }
        bang {
            if {[inside_circle $x $y $m $m [expr {$m - 1}]]} {
                if {$dx <= 1 && (($y >= 3 && $y < $n - 6) || ($y >= $n - 5 && $y < $n - 3))} { return {255 255 255 255} }
                return $fg
            }
        }
        server {
            if {$x >= 2 && $x < $n - 2 && (($y >= 2 && $y <= 5) || ($y >= 7 && $y <= 10)) } {
                if {$x == 4 && ($y == 3 || $y == 8)} { return {0x40 0xE0 0x60 255} }
                return $fg
            }
        }
        tablet {
            if {$x >= 3 && $x < $n - 3 && $y >= 1 && $y < $n - 1 && ($x == 3 || $x == $n - 4 || $y == 1 || $y == $n - 2 || $y == $n - 4)} {
                return $fg
            }
        }
        phone {
            if {$x >= 5 && $x < $n - 5 && $y >= 1 && $y < $n - 1 && ($x == 5 || $x == $n - 6 || $y == 1 || $y == $n - 2 || $y == $n - 4)} {
                return $fg
            }
        }
        globe {
            if {[inside_circle $x $y $m $m [expr {$m - 1}]] && (![inside_circle $x $y $m $m [expr {$m - 2}]] || $dx < 1 || $dy < 1)} {
                return $fg
            }
        }
        file {
            # A page with a folded corner.
            if {$x >= 3 && $x < $n - 3 && $y >= 1 && $y < $n - 1} {
                if {$x > $n - 7 && $y < 5 && ($x - ($n - 7)) > $y - 1} { return $clear }
                if {$x == 3 || $x == $n - 4 || $y == 1 || $y == $n - 2 || ($x - ($n - 7)) == $y - 1} { return $fg }
            }
        }
        file_dashed {
            if {$x >= 3 && $x < $n - 3 && $y >= 1 && $y < $n - 1 && ($x == 3 || $x == $n - 4 || $y == 1 || $y == $n - 2) &&
                ($x + $y) % 3 != 0} { return $fg }
        }
        cloud {
            if {[inside_circle $x $y 5 9 3.5] || [inside_circle $x $y 9 7 4.5] || [inside_circle $x $y 12 10 2.5] ||
                ($y >= 9 && $y <= 12 && $x >= 4 && $x <= 13)} { return $fg }
        }
        bell {
            if {$y >= 3 && $y <= 11 && $dx <= 2 + ($y - 3) / 3.0} { return $fg }
            if {$y == 13 && $dx <= 1} { return $fg }
        }
        plus - minus {
            # A box with a minus, or a plus, inside.
            if {$x == 0 || $x == $n - 1 || $y == 0 || $y == $n - 1} { return $fg }
            if {$dy < 0.6 && $x >= 2 && $x <= $n - 3} { return $fg }
            if {$shape eq "plus" && $dx < 0.6 && $y >= 2 && $y <= $n - 3} { return $fg }
        }
    }
    return $clear
}

proc fill {c x y} { return $c }
proc groupline {x y} { return {0x50 0x54 0x5C 255} }
proc select_bg {w x y} {
    if {$x == 0} { return {0x3C 0x7C 0xD8 255} }
    return {0x2E 0x4A 0x70 255}
}
proc empty_tv {x y} {
    # A dark screen on a stand.
    if {$y >= 58 && $y <= 61 && $x >= 50 && $x <= 69} { return {0x60 0x64 0x6C 255} }
    if {$x >= 10 && $x < 110 && $y >= 4 && $y < 56} {
        if {$x == 10 || $x == 109 || $y == 4 || $y == 55} { return {0x60 0x64 0x6C 255} }
        return {0x22 0x24 0x28 255}
    }
    return {0 0 0 0}
}

set out [lindex $argv 0]
file mkdir $out

# The states of the row buttons: normal, under the mouse, pressed, not available.
set states {normal hover down disabled}
set shades {{0xB0 0xB4 0xBC} {0xFF 0xFF 0xFF} {0x3C 0x7C 0xD8} {0x5A 0x5E 0x66}}
foreach {name shape n} {delete cross 16 reverse clock 20 fav star 20 nofav star_outline 20 try retry 20} {
    foreach state $states c $shades {
        write_png [file join $out ${name}_$state.png] $n $n [list icon $n $shape $c]
    }
}
write_png [file join $out playing.png] 12 12 {icon 12 play {0x40 0xC8 0x60}}
write_png [file join $out vplaying.png] 12 12 {icon 12 play_outline {0x40 0xC8 0x60}}
write_png [file join $out device_ipad.png] 16 16 {icon 16 tablet {0xB0 0xB4 0xBC}}
write_png [file join $out device_internet.png] 16 16 {icon 16 globe {0xB0 0xB4 0xBC}}
write_png [file join $out device_phone.png] 16 16 {icon 16 phone {0xB0 0xB4 0xBC}}
write_png [file join $out file_local.png] 16 16 {icon 16 file {0xB0 0xB4 0xBC}}
write_png [file join $out file_virtual.png] 16 16 {icon 16 file_dashed {0x80 0x84 0x8C}}
write_png [file join $out file_cloud.png] 16 16 {icon 16 cloud {0x6C 0xA8 0xF0}}
write_png [file join $out subscription.png] 16 16 {icon 16 bell {0xF0 0xB8 0x40}}
write_png [file join $out cloud_uploading.png] 14 14 {icon 14 arrow_up {0x6C 0xA8 0xF0}}
write_png [file join $out cloud_pause.png] 14 14 {icon 14 pause {0xF0 0xB8 0x40}}
write_png [file join $out cloud_error.png] 14 14 {icon 14 bang {0xE0 0x50 0x50}}
write_png [file join $out cloud_server.png] 14 14 {icon 14 server {0x90 0x94 0x9C}}
write_png [file join $out select_bg.png] 4 27 {select_bg 4}
write_png [file join $out preview_bottom.png] 4 4 {fill {0x18 0x1A 0x1E 200}}
write_png [file join $out groupline.png] 4 1 groupline
write_png [file join $out empty_tv.png] 120 64 empty_tv
# The tree boxes: level 1 (groups) a little larger than the rows under it.
foreach state {normal hover} c {{0x90 0x94 0x9C} {0xFF 0xFF 0xFF}} {
    foreach box {plus minus} {
        write_png [file join $out tree_${box}_l1_$state.png] 11 11 [list icon 11 $box $c]
        write_png [file join $out tree_${box}_$state.png] 9 9 [list icon 9 $box $c]
    }
}
