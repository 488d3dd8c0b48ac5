# Draws the report control's images of the default skin: tclsh make-report-images.tcl <folder>
# The row separator and the tree boxes owners draw at the first cell of a tree row.
source [file join [file dirname [info script]] image-files.tcl]

# A two-pixel separator: a soft line over a lighter one.
proc gap_pixel {x y} {
    if {$y == 0} { return {0xD8 0xDE 0xE6 255} }
    return {0xF2 0xF4 0xF7 255}
}

# An 11 x 11 box with a minus (expanded) or a plus (collapsed).
proc box_pixel {expanded x y} {
    if {$x == 0 || $x == 10 || $y == 0 || $y == 10} { return {0x8A 0x96 0xA8 255} }
    if {$y == 5 && $x >= 3 && $x <= 7} { return {0x2A 0x5C 0xA8 255} }
    if {!$expanded && $x == 5 && $y >= 3 && $y <= 7} { return {0x2A 0x5C 0xA8 255} }
    set g [expr {0xFF - $y * 3}]
    return [list $g $g 0xFF 255]
}

set out [lindex $argv 0]
file mkdir $out
write_png [file join $out dt_item_gap.png] 8 2 gap_pixel
write_png [file join $out dt_tree_expanded.png] 11 11 {box_pixel 1}
write_png [file join $out dt_tree_collapsed.png] 11 11 {box_pixel 0}
