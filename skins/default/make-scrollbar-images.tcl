# Draws the scroll bar images of the default skin: tclsh make-scrollbar-images.tcl <folder>
# The vertical bar is 10 pixels thick with 9-pixel arrows; the horizontal bar's images are
# for the system's size and are stretched like the rest. Every pixel is computed here.

source [file join [file dirname [info script]] image-files.tcl]

# Colours by state: the track, the thumb and the arrow glyph.
set track(normal)   {0xED 0xEF 0xF2}
set track(hover)    {0xE4 0xE7 0xEC}
set track(down)     {0xDA 0xDE 0xE4}
set track(disabled) {0xF4 0xF5 0xF7}
set thumb(normal)   {0xC3 0xC9 0xD2}
set thumb(hover)    {0xA7 0xAF 0xBB}
set thumb(down)     {0x8C 0x96 0xA4}
set thumb(disabled) {0xDD 0xE1 0xE6}
set glyph(normal)   {0x9A 0xA2 0xAE}
set glyph(hover)    {0x5E 0x68 0x76}
set glyph(down)     {0x3E 0x48 0x56}
set glyph(disabled) {0xC8 0xCD 0xD3}
set glyph(blink)    {0x78 0x82 0x90}

proc opaque {rgb} { return [list {*}$rgb 255] }
proc darker {rgb} { lmap c $rgb { expr {$c - 12} } }

# A triangle pointing towards the start of the bar: `tip` is its distance from the arrow's
# start along the bar, `middle` the centre across it; `along` and `across` are the pixel's.
proc in_glyph {along across tip middle} {
    set depth [expr {$along - $tip}]
    return [expr {$depth >= 0 && $depth < 4 && abs($across - $middle) <= $depth + 0.5}]
}

# Vertical arrows, 10 x 9; first: the up arrow.
proc varrow_pixel {first fill ink x y} {
    set along [expr {$first ? $y : 8 - $y}]
    if {[in_glyph $along $x 2 4.5]} { return [opaque $ink] }
    return [opaque $fill]
}

# Horizontal arrows, 17 x 17; first: the left arrow.
proc harrow_pixel {first fill ink x y} {
    set along [expr {$first ? $x : 16 - $x}]
    if {[in_glyph $along $y 6 8]} { return [opaque $ink] }
    return [opaque $fill]
}

proc plain_pixel {rgb x y} { return [opaque $rgb] }

# The thumb inside the track: columns 1 to 8 of the vertical bar, rows 2 to 14 of the
# horizontal one, where the vertical bar's caps come to lie when they are stretched across it.
proc vthumb_pixel {fill body x y} { if {$x >= 1 && $x <= 8} { return [opaque $body] }; return [opaque $fill] }
proc hthumb_pixel {fill body x y} { if {$y >= 2 && $y <= 14} { return [opaque $body] }; return [opaque $fill] }

# Thumb caps, 10 x 3, rounded towards the end; top: the cap before the thumb's middle.
proc thumbcap_pixel {top fill body x y} {
    set fromEnd [expr {$top ? $y : 2 - $y}]
    set from [expr {$fromEnd == 0 ? 2 : 1}]
    if {$x >= $from && $x <= 9 - $from} { return [opaque $body] }
    return [opaque $fill]
}

# Page area caps, 10 x 2: a darker line where the track meets the arrow.
proc pagecap_pixel {top fill x y} {
    if {($top && $y == 0) || (!$top && $y == 1)} { return [opaque [darker $fill]] }
    return [opaque $fill]
}

set out [file join [lindex $argv 0] scrollbar]
file mkdir $out
proc png {name w h pixel} { write_png [file join $::out $name] $w $h $pixel }
proc bmp {name w h pixel} { write_bmp [file join $::out $name] $w $h $pixel }

# Vertical bar, in PNG; the suffixes of each state as the skin names them.
foreach {state arrow centre slide cap} {
    normal   ""       _normal _normal _normal
    hover    _hover   _hover  _hover  _hover
    down     _down    _down   _down   _down
    disabled -        -       -       _disable
} {
    set fill $track($state)
    if {$arrow ne "-"} {
        png scrollbar_uparrow$arrow.png 10 9 [list varrow_pixel 1 $fill $glyph($state)]
        png scrollbar_downarrow$arrow.png 10 9 [list varrow_pixel 0 $fill $glyph($state)]
        png scrollbar_centerbg$centre.png 10 4 [list plain_pixel $fill]
        png slide_center_bg$slide.png 10 4 [list vthumb_pixel $fill $thumb($state)]
    }
    png scrollbar_top_bg$cap.png 10 2 [list pagecap_pixel 1 $fill]
    png scrollbar_bottom_bg$cap.png 10 2 [list pagecap_pixel 0 $fill]
    png slide_top_bg$cap.png 10 3 [list thumbcap_pixel 1 $fill $thumb($state)]
    png slide_bottom_bg$cap.png 10 3 [list thumbcap_pixel 0 $fill $thumb($state)]
}
# The arrows of a hot-tracked bar whose arrow itself is not under the mouse.
png scrollbar_uparrow_blink.png 10 9 [list varrow_pixel 1 $track(hover) $glyph(blink)]
png scrollbar_downarrow_blink.png 10 9 [list varrow_pixel 0 $track(hover) $glyph(blink)]
# The vertical bar's disabled parts, in BMP (names as the skin has them).
set fill $track(disabled)
bmp scrollbar_uparrow_disabled.bmp 10 9 [list varrow_pixel 1 $fill $glyph(disabled)]
bmp scrollbar_downarrow_disabled.bmp 10 9 [list varrow_pixel 0 $fill $glyph(disabled)]
bmp scrollbar_pageup_disabledr.bmp 10 4 [list plain_pixel $fill]
bmp scrollbar_pagedown_disabled.bmp 10 4 [list plain_pixel $fill]
bmp scrollbar_vthumb_disabled.bmp 10 4 [list vthumb_pixel $fill $thumb(disabled)]

# Horizontal bar, in BMP.
foreach {state suffix pageleft pageright} {
    normal   ""         scrollbar_pageleft          scrollbar_pageright
    hover    _hover     scrollbar_pageleft_hover    scrollbar_pageright_hover
    down     _down      scrollbar_pageleft_down     scrollbar_pageright_down
    disabled _disabled  scrollbar_pageleft_disabledr scrollbar_hpageright_disabled
} {
    set fill $track($state)
    bmp scrollbar_leftarrow$suffix.bmp 17 17 [list harrow_pixel 1 $fill $glyph($state)]
    bmp scrollbar_rightarrow$suffix.bmp 17 17 [list harrow_pixel 0 $fill $glyph($state)]
    bmp $pageleft.bmp 4 17 [list plain_pixel $fill]
    bmp $pageright.bmp 4 17 [list plain_pixel $fill]
    bmp scrollbar_hthumb$suffix.bmp 4 17 [list hthumb_pixel $fill $thumb($state)]
}
