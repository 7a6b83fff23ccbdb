#!/usr/bin/python3
"""Kolvane art generator.

Draws every bitmap the game loads (balls and their mask, the selection
frame, the Replay/Exit/About buttons and their masks, the picture tiles)
plus the application icon, using cairo, and writes them as Windows BMP/ICO
files.  The BMP and ICO writers live here too, so the output does not depend
on any image library's choice of header or pixel format.

Usage:  /usr/bin/python3 tools/art/draw_art.py res/

The masks and pictures are used in pairs by the game: a cell is painted with
MERGEPAINT of the mask followed by SRCAND of the picture, so a picture must be
pure white everywhere its mask is white.  The checks at the bottom of this
file re-read what was written and make sure of that (and of the other exact
pixel rules) on every run.
"""

import math
import os
import struct
import sys

import cairo

# --------------------------------------------------------------------------
# Colours shared with the game
# --------------------------------------------------------------------------

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
BOARD_LAVENDER = (204, 204, 254)
WINDOW_BLUE = (0, 51, 204)

# Ball colours, in the order of the columns of balls.bmp (colour 1..7).
BALL_COLOURS = [
    ("green", (34, 172, 56)),
    ("grey", (138, 140, 150)),
    ("red", (222, 32, 32)),
    ("purple", (150, 52, 196)),
    ("yellow", (246, 204, 24)),
    ("cyan", (24, 196, 214)),
    ("blue", (34, 72, 226)),
]

CELL = 40
BUTTON = 60
BUTTON_DISC_RADIUS = 23.5      # a disc about 47 px across
ABOUT_W, ABOUT_H = 105, 32
ICON = 48

BOLD_FONT = "DejaVu Sans Condensed"


# --------------------------------------------------------------------------
# Small image type: rows of (r, g, b) tuples, top row first
# --------------------------------------------------------------------------

class Image:
    def __init__(self, w, h, fill=WHITE):
        self.w = w
        self.h = h
        self.px = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x]

    def set(self, x, y, c):
        self.px[y][x] = c

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.px[oy + y][ox + x] = other.px[y][x]


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def mix(a, b, t):
    """Blend colour a towards b by t (0..1)."""
    return tuple(clamp8(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def scale(c, k):
    return tuple(clamp8(round(v * k)) for v in c)


def rgb1(c):
    return tuple(v / 255.0 for v in c)


# --------------------------------------------------------------------------
# Cairo helpers
# --------------------------------------------------------------------------

def new_canvas(w, h):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    fo.set_hint_metrics(cairo.HINT_METRICS_ON)
    ctx.set_font_options(fo)
    return surf, ctx


def read_rgba(surf):
    """Pixels of an ARGB32 surface as rows of straight-alpha (r, g, b, a)."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    data = bytes(surf.get_data())
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            o = y * stride + x * 4
            b, g, r, a = data[o], data[o + 1], data[o + 2], data[o + 3]
            if a == 0:
                row.append((0, 0, 0, 0))
            elif a == 255:
                row.append((r, g, b, 255))
            else:
                row.append((min(255, (r * 255 + a // 2) // a),
                            min(255, (g * 255 + a // 2) // a),
                            min(255, (b * 255 + a // 2) // a), a))
        rows.append(row)
    return rows


def to_image(surf):
    """An opaque surface as an Image (alpha ignored)."""
    rows = read_rgba(surf)
    img = Image(surf.get_width(), surf.get_height())
    img.px = [[(r, g, b) for (r, g, b, a) in row] for row in rows]
    return img


def coverage(draw, w, h):
    """Anti-aliased coverage (0..255) of whatever `draw(ctx)` fills."""
    surf, ctx = new_canvas(w, h)
    ctx.set_source_rgba(0, 0, 0, 1)
    draw(ctx)
    return [[a for (_, _, _, a) in row] for row in read_rgba(surf)]


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def centred_text(ctx, text, cx, cy, size, colour, shadow=None, font=BOLD_FONT):
    ctx.select_font_face(font, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    xb, yb, tw, th, _, _ = ctx.text_extents(text)
    x = round(cx - tw / 2 - xb)
    y = round(cy - th / 2 - yb)
    if shadow is not None:
        ctx.set_source_rgba(*shadow)
        ctx.move_to(x + 1, y + 1)
        ctx.show_text(text)
    ctx.set_source_rgb(*rgb1(colour))
    ctx.move_to(x, y)
    ctx.show_text(text)


def glossy_sphere(ctx, cx, cy, r, base):
    """Paint a shiny ball of colour `base`; paints the whole clip area."""
    light = mix(base, WHITE, 0.62)
    dark = scale(base, 0.50)
    darker = scale(base, 0.32)

    body = cairo.RadialGradient(cx - 0.32 * r, cy - 0.38 * r, 0.05 * r,
                                cx, cy, r)
    body.add_color_stop_rgb(0.00, *rgb1(light))
    body.add_color_stop_rgb(0.38, *rgb1(base))
    body.add_color_stop_rgb(0.82, *rgb1(dark))
    body.add_color_stop_rgb(1.00, *rgb1(darker))
    body.set_extend(cairo.EXTEND_PAD)
    ctx.set_source(body)
    ctx.paint()

    # Light bounced back from the board, low on the ball.
    ctx.save()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.clip()
    bounce = cairo.RadialGradient(cx + 0.1 * r, cy + 0.95 * r, 0,
                                  cx + 0.1 * r, cy + 0.95 * r, 0.75 * r)
    lb = mix(base, WHITE, 0.35)
    bounce.add_color_stop_rgba(0.0, *rgb1(lb), 0.55)
    bounce.add_color_stop_rgba(1.0, *rgb1(lb), 0.0)
    ctx.set_source(bounce)
    ctx.paint()
    ctx.restore()

    # Window highlight: a soft white crescent near the top left.
    hx, hy = cx - 0.30 * r, cy - 0.46 * r
    shine = cairo.LinearGradient(hx, hy - 0.3 * r, hx, hy + 0.3 * r)
    shine.add_color_stop_rgba(0.0, 1, 1, 1, 0.95)
    shine.add_color_stop_rgba(1.0, 1, 1, 1, 0.10)
    ellipse(ctx, hx, hy, 0.42 * r, 0.27 * r, -0.45)
    ctx.set_source(shine)
    ctx.fill()
    # and a tiny hard glint in it
    ellipse(ctx, cx - 0.40 * r, cy - 0.52 * r, 0.12 * r, 0.08 * r, -0.45)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()


# --------------------------------------------------------------------------
# 16-bit (5-5-5) colour rounding
# --------------------------------------------------------------------------

def to5(v):
    return (v * 31 + 127) // 255


def from5(v):
    # Same expansion gdk-pixbuf uses when it reads 5-5-5 pixels.
    return (v << 3) | (v >> 2)


def quantise555(img):
    out = Image(img.w, img.h)
    out.px = [[tuple(from5(to5(v)) for v in c) for c in row] for row in img.px]
    return out


# --------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------

def draw_ball_mask():
    cov = coverage(lambda c: (c.arc(CELL / 2, CELL / 2, 18.5, 0, 2 * math.pi),
                              c.fill()), CELL, CELL)
    img = Image(CELL, CELL)
    for y in range(CELL):
        for x in range(CELL):
            g = 255 - cov[y][x]
            img.set(x, y, (g, g, g))
    # Store exactly what the 16-bit file will hold, so the balls are faded
    # against the very same grey levels.
    return quantise555(img)


def draw_balls(mask):
    strip = Image(CELL * len(BALL_COLOURS), CELL)
    for i, (_, base) in enumerate(BALL_COLOURS):
        surf, ctx = new_canvas(CELL, CELL)
        glossy_sphere(ctx, CELL / 2, CELL / 2, 18.5, base)
        ball = to_image(surf)
        for y in range(CELL):
            for x in range(CELL):
                m = mask.get(x, y)[0]
                # Where the mask is grey the ball fades into white; where it
                # is white the picture is white.
                c = WHITE if m == 255 else mix(ball.get(x, y), WHITE, m / 255.0)
                strip.set(i * CELL + x, y, c)
    return strip


def select_mark_pixels():
    """The pixels of the four red corner marks of the selection frame."""
    pts = set()
    lo, hi = (1, 8), (30, 37)
    for xr, yr, vx, hy in ((lo, lo, 1, 1), (hi, lo, 36, 1),
                           (lo, hi, 1, 36), (hi, hi, 36, 36)):
        for x in range(xr[0], xr[1] + 1):      # horizontal arm, 2 px thick
            for y in (hy, hy + 1):
                pts.add((x, y))
        for y in range(yr[0], yr[1] + 1):      # vertical arm, 2 px thick
            for x in (vx, vx + 1):
                pts.add((x, y))
    return pts


def draw_select():
    img = Image(CELL, CELL)
    for (x, y) in select_mark_pixels():
        img.set(x, y, RED)
    return img


def button_disc_pixels():
    c = BUTTON / 2
    r2 = BUTTON_DISC_RADIUS ** 2
    return {(x, y) for y in range(BUTTON) for x in range(BUTTON)
            if (x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r2}


def draw_button_mask():
    img = Image(BUTTON, BUTTON)
    for (x, y) in button_disc_pixels():
        img.set(x, y, BLACK)
    return img


def draw_button(word):
    surf, ctx = new_canvas(BUTTON, BUTTON)
    c = BUTTON / 2
    # The button sits on the window's blue, so its rim is smoothed into that.
    ctx.set_source_rgb(*rgb1(WINDOW_BLUE))
    ctx.paint()

    # Grey metal ring: light at the top, darker below.
    ring = cairo.LinearGradient(0, c - BUTTON_DISC_RADIUS, 0, c + BUTTON_DISC_RADIUS)
    ring.add_color_stop_rgb(0.0, *rgb1((236, 238, 242)))
    ring.add_color_stop_rgb(0.5, *rgb1((176, 180, 190)))
    ring.add_color_stop_rgb(1.0, *rgb1((104, 108, 120)))
    ctx.arc(c, c, BUTTON_DISC_RADIUS, 0, 2 * math.pi)
    ctx.set_source(ring)
    ctx.fill()
    # a thin dark groove between ring and face
    ctx.arc(c, c, 19.6, 0, 2 * math.pi)
    ctx.set_source_rgb(*rgb1((70, 74, 90)))
    ctx.fill()

    # Blue glossy face.
    face_r = 18.8
    face = cairo.RadialGradient(c - 5, c - 8, 1, c, c + 2, face_r + 2)
    face.add_color_stop_rgb(0.0, *rgb1((120, 180, 255)))
    face.add_color_stop_rgb(0.45, *rgb1((30, 100, 230)))
    face.add_color_stop_rgb(1.0, *rgb1((10, 40, 140)))
    ctx.arc(c, c, face_r, 0, 2 * math.pi)
    ctx.set_source(face)
    ctx.fill()

    # Gloss over the upper half of the face.
    gloss = cairo.LinearGradient(0, c - face_r, 0, c)
    gloss.add_color_stop_rgba(0.0, 1, 1, 1, 0.60)
    gloss.add_color_stop_rgba(1.0, 1, 1, 1, 0.05)
    ellipse(ctx, c, c - 8.5, 14.5, 9.5)
    ctx.set_source(gloss)
    ctx.fill()

    centred_text(ctx, word, c, c + 0.5, 10 if len(word) > 4 else 12,
                 WHITE, shadow=(0, 0.05, 0.25, 0.85))

    img = to_image(surf)
    inside = button_disc_pixels()
    for y in range(BUTTON):
        for x in range(BUTTON):
            if (x, y) not in inside:
                img.set(x, y, WHITE)
    return img


def about_corner_pixels():
    pts = set()
    for (x, y) in ((0, 0), (1, 0), (2, 0), (0, 1), (0, 2)):
        for mx, my in ((x, y), (ABOUT_W - 1 - x, y),
                       (x, ABOUT_H - 1 - y), (ABOUT_W - 1 - x, ABOUT_H - 1 - y)):
            pts.add((mx, my))
    return pts


def draw_about_mask():
    img = Image(ABOUT_W, ABOUT_H, BLACK)
    for (x, y) in about_corner_pixels():
        img.set(x, y, WHITE)
    return img


def draw_about():
    surf, ctx = new_canvas(ABOUT_W, ABOUT_H)
    ctx.set_source_rgb(*rgb1(WINDOW_BLUE))
    ctx.paint()

    # Outer edge, then the light-blue body with a soft vertical gradient.
    rounded_rect(ctx, 0, 0, ABOUT_W, ABOUT_H, 4)
    ctx.set_source_rgb(*rgb1((38, 84, 170)))
    ctx.fill()
    body = cairo.LinearGradient(0, 1, 0, ABOUT_H - 1)
    body.add_color_stop_rgb(0.0, *rgb1((214, 236, 255)))
    body.add_color_stop_rgb(0.5, *rgb1((160, 206, 250)))
    body.add_color_stop_rgb(1.0, *rgb1((118, 174, 236)))
    rounded_rect(ctx, 1, 1, ABOUT_W - 2, ABOUT_H - 2, 3)
    ctx.set_source(body)
    ctx.fill()
    # A glassy band across the top half.
    gloss = cairo.LinearGradient(0, 2, 0, ABOUT_H / 2)
    gloss.add_color_stop_rgba(0.0, 1, 1, 1, 0.75)
    gloss.add_color_stop_rgba(1.0, 1, 1, 1, 0.10)
    rounded_rect(ctx, 3, 2, ABOUT_W - 6, ABOUT_H / 2 - 2, 2.5)
    ctx.set_source(gloss)
    ctx.fill()

    centred_text(ctx, "About", ABOUT_W / 2, ABOUT_H / 2, 16, (16, 48, 128),
                 shadow=(1, 1, 1, 0.7))

    img = to_image(surf)
    for (x, y) in about_corner_pixels():
        img.set(x, y, WHITE)
    return img


# ---- picture tiles -------------------------------------------------------

def tile_leaf(ctx):
    g = cairo.LinearGradient(0, 0, 40, 40)
    g.add_color_stop_rgb(0, *rgb1((196, 236, 150)))
    g.add_color_stop_rgb(1, *rgb1((90, 170, 70)))
    ctx.set_source(g)
    ctx.paint()
    # the leaf, tilted, pointed at both ends
    ctx.save()
    ctx.translate(20, 20)
    ctx.rotate(-math.pi / 4)
    ctx.move_to(-17, 0)
    ctx.curve_to(-8, -12, 8, -12, 17, 0)
    ctx.curve_to(8, 12, -8, 12, -17, 0)
    ctx.close_path()
    lg = cairo.LinearGradient(0, -10, 0, 10)
    lg.add_color_stop_rgb(0, *rgb1((60, 190, 60)))
    lg.add_color_stop_rgb(1, *rgb1((16, 110, 36)))
    ctx.set_source(lg)
    ctx.fill_preserve()
    ctx.set_source_rgb(*rgb1((10, 80, 26)))
    ctx.set_line_width(1)
    ctx.stroke()
    # midrib and veins
    ctx.set_source_rgb(*rgb1((180, 236, 140)))
    ctx.set_line_width(1.2)
    ctx.move_to(-15, 0)
    ctx.line_to(15, 0)
    ctx.stroke()
    ctx.set_line_width(0.9)
    for vx in (-8, -2, 4, 10):
        for s in (-1, 1):
            ctx.move_to(vx, 0)
            ctx.line_to(vx + 4, s * (7 - abs(vx) * 0.35))
    ctx.stroke()
    # stalk
    ctx.set_source_rgb(*rgb1((40, 100, 30)))
    ctx.set_line_width(1.6)
    ctx.move_to(-17, 0)
    ctx.line_to(-21, 1.5)
    ctx.stroke()
    ctx.restore()


def tile_mountain(ctx):
    sky = cairo.LinearGradient(0, 0, 0, 40)
    sky.add_color_stop_rgb(0, *rgb1((206, 210, 218)))
    sky.add_color_stop_rgb(1, *rgb1((164, 168, 178)))
    ctx.set_source(sky)
    ctx.paint()
    # far peak
    ctx.move_to(-2, 34)
    ctx.line_to(9, 14)
    ctx.line_to(22, 34)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((128, 132, 144)))
    ctx.fill()
    # main peak, lit from the left
    ctx.move_to(4, 40)
    ctx.line_to(24, 6)
    ctx.line_to(44, 40)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((92, 96, 108)))
    ctx.fill()
    ctx.move_to(4, 40)
    ctx.line_to(24, 6)
    ctx.line_to(22, 40)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((120, 124, 136)))
    ctx.fill()
    # snow caps
    ctx.move_to(24, 6)
    ctx.line_to(18.1, 16)
    ctx.line_to(21, 14.5)
    ctx.line_to(23, 17)
    ctx.line_to(26, 14)
    ctx.line_to(29.9, 16)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((250, 250, 252)))
    ctx.fill()
    ctx.move_to(9, 14)
    ctx.line_to(5.9, 19.3)
    ctx.line_to(8.5, 18.5)
    ctx.line_to(10.5, 20)
    ctx.line_to(12.3, 19)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((236, 236, 240)))
    ctx.fill()
    # foreground ridge
    ctx.move_to(0, 40)
    ctx.line_to(0, 35)
    ctx.curve_to(10, 31, 18, 37, 28, 34)
    ctx.curve_to(34, 32, 38, 33, 40, 34)
    ctx.line_to(40, 40)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((70, 72, 80)))
    ctx.fill()


def tile_flower(ctx):
    bg = cairo.RadialGradient(20, 20, 2, 20, 20, 28)
    bg.add_color_stop_rgb(0, *rgb1((255, 190, 180)))
    bg.add_color_stop_rgb(1, *rgb1((200, 60, 60)))
    ctx.set_source(bg)
    ctx.paint()
    # five rounded petals
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        px, py = 20 + 9.5 * math.cos(a), 20 + 9.5 * math.sin(a)
        pg = cairo.RadialGradient(20, 20, 4, 20, 20, 19)
        pg.add_color_stop_rgb(0, *rgb1((160, 0, 18)))
        pg.add_color_stop_rgb(0.55, *rgb1((228, 22, 34)))
        pg.add_color_stop_rgb(1, *rgb1((255, 110, 100)))
        ellipse(ctx, px, py, 9.5, 7.5, a)
        ctx.set_source(pg)
        ctx.fill_preserve()
        ctx.set_source_rgb(*rgb1((120, 0, 10)))
        ctx.set_line_width(0.8)
        ctx.stroke()
    # centre
    cg = cairo.RadialGradient(18.5, 18.5, 0.5, 20, 20, 5)
    cg.add_color_stop_rgb(0, *rgb1((255, 240, 120)))
    cg.add_color_stop_rgb(1, *rgb1((214, 150, 10)))
    ctx.arc(20, 20, 5, 0, 2 * math.pi)
    ctx.set_source(cg)
    ctx.fill()
    ctx.set_source_rgb(*rgb1((120, 70, 0)))
    for i in range(6):
        a = i * math.pi / 3 + 0.3
        ctx.arc(20 + 2.6 * math.cos(a), 20 + 2.6 * math.sin(a), 0.6, 0, 2 * math.pi)
        ctx.fill()


def tile_moon(ctx):
    sky = cairo.LinearGradient(0, 0, 0, 40)
    sky.add_color_stop_rgb(0, *rgb1((58, 16, 96)))
    sky.add_color_stop_rgb(1, *rgb1((138, 60, 176)))
    ctx.set_source(sky)
    ctx.paint()
    # crescent: a disc with a bite taken out of it
    ctx.push_group()
    ctx.arc(18, 20, 12, 0, 2 * math.pi)
    mg = cairo.RadialGradient(12, 15, 1, 18, 20, 12)
    mg.add_color_stop_rgb(0, *rgb1((255, 250, 226)))
    mg.add_color_stop_rgb(1, *rgb1((236, 214, 150)))
    ctx.set_source(mg)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.arc(24, 16, 10.5, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.pop_group_to_source()
    ctx.paint()
    # stars
    ctx.set_source_rgb(*rgb1((250, 236, 255)))
    for (sx, sy, r) in ((31, 28, 2.6), (34, 8, 1.8), (27, 35, 1.2), (6, 6, 1.3),
                        (8, 35, 1.5)):
        star_path(ctx, sx, sy, r, r * 0.42, 4, 0)
        ctx.fill()


def tile_sun(ctx):
    bg = cairo.RadialGradient(20, 20, 4, 20, 20, 29)
    bg.add_color_stop_rgb(0, *rgb1((255, 252, 200)))
    bg.add_color_stop_rgb(1, *rgb1((252, 214, 60)))
    ctx.set_source(bg)
    ctx.paint()
    # rays
    ctx.set_source_rgb(*rgb1((248, 170, 20)))
    for i in range(12):
        a = i * math.pi / 6
        w = 0.16
        ctx.move_to(20 + 10 * math.cos(a - w), 20 + 10 * math.sin(a - w))
        ctx.line_to(20 + 18.5 * math.cos(a), 20 + 18.5 * math.sin(a))
        ctx.line_to(20 + 10 * math.cos(a + w), 20 + 10 * math.sin(a + w))
        ctx.close_path()
        ctx.fill()
    # disc
    sg = cairo.RadialGradient(17, 17, 1, 20, 20, 10)
    sg.add_color_stop_rgb(0, *rgb1((255, 250, 170)))
    sg.add_color_stop_rgb(0.7, *rgb1((255, 212, 30)))
    sg.add_color_stop_rgb(1, *rgb1((240, 160, 10)))
    ctx.arc(20, 20, 10, 0, 2 * math.pi)
    ctx.set_source(sg)
    ctx.fill()
    # a friendly face
    ctx.set_source_rgb(*rgb1((160, 80, 0)))
    ctx.arc(16.5, 18.5, 1.1, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(23.5, 18.5, 1.1, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_line_width(1.1)
    ctx.arc(20, 21, 4.2, 0.5, math.pi - 0.5)
    ctx.stroke()


def tile_fish(ctx):
    sea = cairo.LinearGradient(0, 0, 0, 40)
    sea.add_color_stop_rgb(0, *rgb1((140, 236, 244)))
    sea.add_color_stop_rgb(1, *rgb1((20, 160, 190)))
    ctx.set_source(sea)
    ctx.paint()
    # weed
    ctx.set_source_rgb(*rgb1((30, 130, 110)))
    ctx.set_line_width(2)
    ctx.move_to(5, 40)
    ctx.curve_to(2, 34, 8, 31, 4, 25)
    ctx.stroke()
    ctx.move_to(35, 40)
    ctx.curve_to(38, 35, 33, 33, 36, 29)
    ctx.stroke()
    # tail
    ctx.move_to(27, 21)
    ctx.line_to(36, 14)
    ctx.curve_to(34, 19, 34, 23, 36, 28)
    ctx.close_path()
    ctx.set_source_rgb(*rgb1((255, 120, 40)))
    ctx.fill()
    # body
    ctx.move_to(5, 21)
    ctx.curve_to(10, 10, 22, 10, 29, 21)
    ctx.curve_to(22, 31, 10, 31, 5, 21)
    ctx.close_path()
    bg = cairo.LinearGradient(0, 13, 0, 29)
    bg.add_color_stop_rgb(0, *rgb1((255, 170, 60)))
    bg.add_color_stop_rgb(1, *rgb1((230, 90, 20)))
    ctx.set_source(bg)
    ctx.fill_preserve()
    ctx.set_source_rgb(*rgb1((150, 50, 0)))
    ctx.set_line_width(0.8)
    ctx.stroke()
    # white stripe, fin, eye
    ctx.move_to(16, 13.6)
    ctx.curve_to(14, 18, 14, 24, 16, 28.4)
    ctx.set_source_rgb(1, 1, 0.95)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.move_to(14, 13.8)
    ctx.curve_to(17, 9, 21, 10, 23, 14.8)
    ctx.set_source_rgb(*rgb1((240, 110, 30)))
    ctx.fill()
    ctx.arc(10, 19.5, 2, 0, 2 * math.pi)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    ctx.arc(9.6, 19.5, 1.1, 0, 2 * math.pi)
    ctx.set_source_rgb(0.05, 0.05, 0.1)
    ctx.fill()
    # bubbles
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.set_line_width(0.9)
    for (bx, by, r) in ((6, 12, 1.6), (9, 6, 2.2), (5, 2.5, 1.2)):
        ctx.arc(bx, by, r, 0, 2 * math.pi)
        ctx.stroke()


def tile_star(ctx):
    bg = cairo.RadialGradient(20, 20, 3, 20, 20, 30)
    bg.add_color_stop_rgb(0, *rgb1((90, 140, 255)))
    bg.add_color_stop_rgb(1, *rgb1((14, 34, 150)))
    ctx.set_source(bg)
    ctx.paint()
    # sparkles in the corners
    ctx.set_source_rgba(1, 1, 1, 0.8)
    for (sx, sy, r) in ((5, 6, 1.8), (34, 34, 1.6), (35, 5, 1.2), (6, 34, 1.0)):
        star_path(ctx, sx, sy, r, r * 0.35, 4, 0)
        ctx.fill()
    # the star, with a bevel: lit half and shaded half per point
    cx, cy, ro, ri = 20, 21, 17, 7
    star_path(ctx, cx, cy, ro, ri)
    ctx.set_source_rgb(*rgb1((150, 196, 255)))
    ctx.fill()
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        b = a + math.pi / 5
        ctx.move_to(cx, cy)
        ctx.line_to(cx + ro * math.cos(a), cy + ro * math.sin(a))
        ctx.line_to(cx + ri * math.cos(b), cy + ri * math.sin(b))
        ctx.close_path()
        ctx.set_source_rgb(*rgb1((214, 232, 255)))
        ctx.fill()
    star_path(ctx, cx, cy, ro, ri)
    ctx.set_source_rgb(*rgb1((20, 50, 160)))
    ctx.set_line_width(1)
    ctx.stroke()


TILES = [tile_leaf, tile_mountain, tile_flower, tile_moon, tile_sun, tile_fish,
         tile_star]


def draw_photos():
    strip = Image(CELL * len(TILES), CELL)
    for i, tile in enumerate(TILES):
        surf, ctx = new_canvas(CELL, CELL)
        tile(ctx)
        strip.paste(to_image(surf), i * CELL, 0)
    return strip


# ---- icon ----------------------------------------------------------------

def draw_icon():
    """48x48 straight-alpha RGBA rows: a little board with a line of balls."""
    return read_rgba(icon_surface(ICON))


def icon_surface(size):
    """The icon drawn at size x size pixels on an ARGB32 surface; the drawing is made on
    a 48-unit grid, so that 48 pixels give exactly the icon of kolvane.ico."""
    surf, ctx = new_canvas(size, size)
    ctx.scale(size / ICON, size / ICON)
    # board with a blue frame
    rounded_rect(ctx, 1, 1, 46, 46, 7)
    ctx.set_source_rgb(*rgb1(WINDOW_BLUE))
    ctx.fill()
    rounded_rect(ctx, 4, 4, 40, 40, 4.5)
    ctx.set_source_rgb(*rgb1(BOARD_LAVENDER))
    ctx.fill()
    # grid, 3x3 cells
    ctx.set_source_rgb(*rgb1((150, 150, 214)))
    ctx.set_line_width(1)
    for k in (1, 2):
        p = 4 + k * 40 / 3
        ctx.move_to(p, 4.5)
        ctx.line_to(p, 43.5)
        ctx.move_to(4.5, p)
        ctx.line_to(43.5, p)
    ctx.stroke()
    colours = dict(BALL_COLOURS)
    balls = [(0, 0, "red"), (1, 1, "red"), (2, 2, "red"),
             (2, 0, "green"), (0, 2, "blue")]
    for (col, row, name) in balls:
        cx = 4 + (col + 0.5) * 40 / 3
        cy = 4 + (row + 0.5) * 40 / 3
        r = 5.7
        ctx.save()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.clip()
        glossy_sphere(ctx, cx, cy, r, colours[name])
        ctx.restore()
    surf.flush()
    return surf


# --------------------------------------------------------------------------
# File writers
# --------------------------------------------------------------------------

def bmp_bytes(img, bpp):
    """A Windows BMP (BI_RGB, bottom-up) at 16 (5-5-5), 24 or 32 bits."""
    row_len = (img.w * bpp + 31) // 32 * 4
    rows = []
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for (r, g, b) in img.px[y]:
            if bpp == 16:
                row += struct.pack("<H", (to5(r) << 10) | (to5(g) << 5) | to5(b))
            elif bpp == 24:
                row += bytes((b, g, r))
            elif bpp == 32:
                row += bytes((b, g, r, 0))
            else:
                raise ValueError(bpp)
        row += b"\0" * (row_len - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, bpp, 0,
                       len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + pixels


def ico_bytes(rgba):
    h = len(rgba)
    w = len(rgba[0])
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for (r, g, b, a) in rgba[y]:
            xor += bytes((b, g, r, a))
    mask_row = (w + 31) // 32 * 4
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(mask_row)
        for x, px in enumerate(rgba[y]):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0,
                       len(xor) + len(andm), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(andm)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 6 + 16)
    return icondir + entry + image


def read_bmp(data):
    """Decode one of our BMPs back to (bpp, Image) for the checks below."""
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    assert magic == b"BM" and size == len(data)
    (hsize, w, h, planes, bpp, comp, _, _, _, _, _) = \
        struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert hsize == 40 and planes == 1 and comp == 0 and h > 0
    row_len = (w * bpp + 31) // 32 * 4
    img = Image(w, h)
    for fy in range(h):
        y = h - 1 - fy
        o = offset + fy * row_len
        for x in range(w):
            if bpp == 16:
                v, = struct.unpack_from("<H", data, o + 2 * x)
                assert v & 0x8000 == 0
                c = (from5(v >> 10 & 31), from5(v >> 5 & 31), from5(v & 31))
            elif bpp == 24:
                b, g, r = data[o + 3 * x:o + 3 * x + 3]
                c = (r, g, b)
            else:
                b, g, r, z = data[o + 4 * x:o + 4 * x + 4]
                assert z == 0
                c = (r, g, b)
            img.set(x, y, c)
    return bpp, img


# --------------------------------------------------------------------------
# Build everything
# --------------------------------------------------------------------------

def build():
    """All output files as {name: bytes}."""
    ball_mask = draw_ball_mask()
    out = {
        "ballmask.bmp": bmp_bytes(ball_mask, 16),
        "balls.bmp": bmp_bytes(draw_balls(ball_mask), 32),
        "select.bmp": bmp_bytes(draw_select(), 16),
        "replay.bmp": bmp_bytes(draw_button("Replay"), 24),
        "exit.bmp": bmp_bytes(draw_button("Exit"), 24),
        "buttonmask.bmp": bmp_bytes(draw_button_mask(), 16),
        "photos.bmp": bmp_bytes(draw_photos(), 24),
        "about.bmp": bmp_bytes(draw_about(), 24),
        "aboutmask.bmp": bmp_bytes(draw_about_mask(), 24),
        "kolvane.ico": ico_bytes(draw_icon()),
    }
    return out


# --------------------------------------------------------------------------
# Checks, run every time
# --------------------------------------------------------------------------

def check(files):
    layout = {
        "ballmask.bmp": (40, 40, 16), "balls.bmp": (280, 40, 32),
        "select.bmp": (40, 40, 16), "replay.bmp": (60, 60, 24),
        "exit.bmp": (60, 60, 24), "buttonmask.bmp": (60, 60, 16),
        "photos.bmp": (280, 40, 24), "about.bmp": (105, 32, 24),
        "aboutmask.bmp": (105, 32, 24),
    }
    imgs = {}
    for name, (w, h, bpp) in layout.items():
        got_bpp, img = read_bmp(files[name])
        assert (img.w, img.h, got_bpp) == (w, h, bpp), name
        imgs[name] = img

    # Selection frame: exactly the corner marks are red, the rest white.
    marks = select_mark_pixels()
    assert len(marks) == 4 * (8 * 2 + 6 * 2)
    sel = imgs["select.bmp"]
    for y in range(40):
        for x in range(40):
            assert sel.get(x, y) == (RED if (x, y) in marks else WHITE), (x, y)

    # About mask: five white pixels per corner, black elsewhere.
    am = imgs["aboutmask.bmp"]
    corners = about_corner_pixels()
    assert len(corners) == 20
    assert (0, 0) in corners and (2, 0) in corners and (0, 2) in corners
    assert (ABOUT_W - 1, ABOUT_H - 3) in corners
    for y in range(ABOUT_H):
        for x in range(ABOUT_W):
            assert am.get(x, y) == (WHITE if (x, y) in corners else BLACK), (x, y)

    # Button mask: two colours only, a centred disc (pixel centres within
    # 23.5 px of the middle: 46 px wide across its middle rows).
    bm = imgs["buttonmask.bmp"]
    for y in range(BUTTON):
        for x in range(BUTTON):
            assert bm.get(x, y) in (BLACK, WHITE)
    mid = [x for x in range(BUTTON) if bm.get(x, 30) == BLACK]
    assert len(mid) == 46 and mid[0] + mid[-1] == 59
    col = [y for y in range(BUTTON) if bm.get(30, y) == BLACK]
    assert len(col) == 46 and col[0] + col[-1] == 59

    # Ball mask: black centre, white margin, some grey on the rim.
    bmask = imgs["ballmask.bmp"]
    assert bmask.get(20, 20) == BLACK
    for i in range(40):
        for (x, y) in ((i, 0), (0, i), (i, 39), (39, i)):
            assert bmask.get(x, y) == WHITE
    greys = {bmask.get(x, y) for y in range(40) for x in range(40)} - {BLACK, WHITE}
    assert greys and all(r == g == b for (r, g, b) in greys)

    # Every picture is pure white wherever its mask is white.
    def white_outside(pic, mask, ox=0):
        for y in range(mask.h):
            for x in range(mask.w):
                if mask.get(x, y) == WHITE:
                    assert pic.get(ox + x, y) == WHITE, (ox + x, y)

    for i in range(len(BALL_COLOURS)):
        white_outside(imgs["balls.bmp"], bmask, i * CELL)
    white_outside(imgs["replay.bmp"], bm)
    white_outside(imgs["exit.bmp"], bm)
    white_outside(imgs["about.bmp"], am)

    # Each ball keeps its own colour at its middle.
    balls = imgs["balls.bmp"]
    for i, (_, base) in enumerate(BALL_COLOURS):
        c = balls.get(i * CELL + 22, 24)
        assert max(abs(c[k] - base[k]) for k in range(3)) < 60, (i, c, base)

    # Picture tiles fill their square: hardly any white.
    photos = imgs["photos.bmp"]
    for i in range(len(TILES)):
        whites = sum(1 for y in range(40) for x in range(40)
                     if photos.get(i * CELL + x, y) == WHITE)
        assert whites < 80, (i, whites)

    # Icon: one 48x48 32-bit image with straight alpha and an AND mask.
    ico = files["kolvane.ico"]
    assert struct.unpack_from("<HHH", ico, 0) == (0, 1, 1)
    w, h, ncol, res, planes, bits, nbytes, off = struct.unpack_from("<BBBBHHII", ico, 6)
    assert (w, h, ncol, res, planes, bits, off) == (48, 48, 0, 0, 1, 32, 22)
    assert nbytes == len(ico) - 22 == 40 + 48 * 48 * 4 + 48 * 8
    hdr = struct.unpack_from("<IiiHHI", ico, 22)
    assert hdr == (40, 48, 96, 1, 32, 0)
    alphas = ico[62 + 3:62 + 48 * 48 * 4:4]
    assert 0 in alphas and 255 in alphas


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_art.py OUTPUT_DIR")
    out_dir = sys.argv[1]
    files = build()
    # Drawing twice must give the same bytes: the art is reproducible.
    again = build()
    assert files == again, "art differs between two runs"
    check(files)
    for name in sorted(files):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(files[name])
        print("wrote", os.path.join(out_dir, name), len(files[name]), "bytes")


if __name__ == "__main__":
    main()
