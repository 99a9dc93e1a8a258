#!/usr/bin/env python3
"""Draws the button-prompt picture sheets of data/prompts: one PNG and one TOML per style.

Every cell is a 64 x 64 picture of one control: keyboard keys as key caps with their label,
pad buttons as round buttons with a letter or a shape, shoulders and triggers as rounded bars.
The labels use a small 5 x 7 pixel font drawn here, so the sheets owe nothing to anyone.
Run from the source tree: python3 scripts/make_prompt_sheets.py
"""
import math
import os
import struct
import zlib

CELL = 64
COLUMNS = 8

FONT = {
    'A': "01110 10001 10001 11111 10001 10001 10001", 'B': "11110 10001 10001 11110 10001 10001 11110",
    'C': "01110 10001 10000 10000 10000 10001 01110", 'D': "11110 10001 10001 10001 10001 10001 11110",
    'E': "11111 10000 10000 11110 10000 10000 11111", 'F': "11111 10000 10000 11110 10000 10000 10000",
    'G': "01110 10001 10000 10111 10001 10001 01111", 'H': "10001 10001 10001 11111 10001 10001 10001",
    'I': "01110 00100 00100 00100 00100 00100 01110", 'J': "00111 00010 00010 00010 00010 10010 01100",
    'K': "10001 10010 10100 11000 10100 10010 10001", 'L': "10000 10000 10000 10000 10000 10000 11111",
    'M': "10001 11011 10101 10101 10001 10001 10001", 'N': "10001 10001 11001 10101 10011 10001 10001",
    'O': "01110 10001 10001 10001 10001 10001 01110", 'P': "11110 10001 10001 11110 10000 10000 10000",
    'Q': "01110 10001 10001 10001 10101 10010 01101", 'R': "11110 10001 10001 11110 10100 10010 10001",
    'S': "01111 10000 10000 01110 00001 00001 11110", 'T': "11111 00100 00100 00100 00100 00100 00100",
    'U': "10001 10001 10001 10001 10001 10001 01110", 'V': "10001 10001 10001 10001 10001 01010 00100",
    'W': "10001 10001 10001 10101 10101 10101 01010", 'X': "10001 10001 01010 00100 01010 10001 10001",
    'Y': "10001 10001 01010 00100 00100 00100 00100", 'Z': "11111 00001 00010 00100 01000 10000 11111",
    '0': "01110 10001 10011 10101 11001 10001 01110", '1': "00100 01100 00100 00100 00100 00100 01110",
    '2': "01110 10001 00001 00010 00100 01000 11111", '3': "11111 00010 00100 00010 00001 10001 01110",
    '4': "00010 00110 01010 10010 11111 00010 00010", '5': "11111 10000 11110 00001 00001 10001 01110",
    '6': "00110 01000 10000 11110 10001 10001 01110", '7': "11111 00001 00010 00100 01000 01000 01000",
    '8': "01110 10001 10001 01110 10001 10001 01110", '9': "01110 10001 10001 01111 00001 00010 01100",
    ',': "00000 00000 00000 00000 01100 00100 01000", '.': "00000 00000 00000 00000 00000 01100 01100",
    '-': "00000 00000 00000 11111 00000 00000 00000", '=': "00000 00000 11111 00000 11111 00000 00000",
    '+': "00000 00100 00100 11111 00100 00100 00000", '^': "00100 01110 10101 00100 00100 00100 00100",
    'v': "00100 00100 00100 00100 10101 01110 00100", '<': "00000 00100 01000 11111 01000 00100 00000",
    '>': "00000 00100 00010 11111 00010 00100 00000", ' ': "00000 00000 00000 00000 00000 00000 00000",
}

WHITE = (255, 255, 255, 255)
DARK = (40, 44, 52, 255)
GREY = (200, 204, 210, 255)


class Sheet:
    def __init__(self, count):
        self.rows = (count + COLUMNS - 1) // COLUMNS
        self.width = CELL * COLUMNS
        self.height = CELL * self.rows
        self.pixels = bytearray(self.width * self.height * 4)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[(y * self.width + x) * 4:(y * self.width + x) * 4 + 4] = bytes(colour)

    def fill(self, left, top, inside, colour):
        for y in range(top, top + CELL):
            for x in range(left, left + CELL):
                if inside(x - left + 0.5, y - top + 0.5):
                    self.put(x, y, colour)

    def text(self, left, top, label, colour):
        scale = 3 if len(label) <= 2 else 2 if len(label) <= 4 else 1
        width = (len(label) * 6 - 1) * scale
        x0 = left + (CELL - width) // 2
        y0 = top + (CELL - 7 * scale) // 2
        for i, ch in enumerate(label):
            rows = FONT[ch].split()
            for r, row in enumerate(rows):
                for c, bit in enumerate(row):
                    if bit == '1':
                        for dy in range(scale):
                            for dx in range(scale):
                                self.put(x0 + (i * 6 + c) * scale + dx, y0 + r * scale + dy, colour)

    def png(self, path):
        raw = b''.join(b'\0' + bytes(self.pixels[y * self.width * 4:(y + 1) * self.width * 4])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                      chunk(b'IEND', b''))


def rounded(radius, margin_x, margin_y):
    def inside(x, y):
        lo_x, hi_x, lo_y, hi_y = margin_x, CELL - margin_x, margin_y, CELL - margin_y
        if not (lo_x <= x <= hi_x and lo_y <= y <= hi_y):
            return False
        cx = min(max(x, lo_x + radius), hi_x - radius)
        cy = min(max(y, lo_y + radius), hi_y - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(x, y):
    return (x - 32) ** 2 + (y - 32) ** 2 <= 28 ** 2


def shape(kind):
    def inside(x, y):
        dx, dy = x - 32, y - 32
        if kind == 'cross':
            return (abs(dx - dy) < 3 or abs(dx + dy) < 3) and abs(dx) < 13 and abs(dy) < 13
        if kind == 'circle':
            return 9 <= math.hypot(dx, dy) <= 14
        if kind == 'square':
            return max(abs(dx), abs(dy)) <= 12 and max(abs(dx), abs(dy)) >= 8
        if kind == 'triangle':
            # An outlined triangle pointing up.
            def tri(s):
                return dy <= s * 0.9 and dy >= -s * 0.9 and abs(dx) <= (dy + s * 0.9) * 0.6
            return tri(15) and not tri(10)
        return False
    return inside


def draw_sheet(name, cells):
    sheet = Sheet(len(cells))
    for i, (control, background, label) in enumerate(cells):
        left, top = i % COLUMNS * CELL, i // COLUMNS * CELL
        sheet.fill(left, top, background, DARK)
        if isinstance(label, str):
            sheet.text(left, top, label, WHITE)
        else:
            sheet.fill(left, top, label, WHITE)
    folder = os.path.join('data', 'prompts')
    os.makedirs(folder, exist_ok=True)
    sheet.png(os.path.join(folder, name + '.png'))
    with open(os.path.join(folder, name + '.toml'), 'w') as out:
        out.write('# Button-prompt pictures in the style "%s": %d x %d cells, %d to a row, named by the\n'
                  '# controls they show. Made by scripts/make_prompt_sheets.py.\n' % (name, CELL, CELL, COLUMNS))
        out.write('cell = %d\ncolumns = %d\nnames = [\n' % (CELL, COLUMNS))
        for control, _, _ in cells:
            out.write('    "%s",\n' % control)
        out.write(']\n')


def pad_cells(faces, extras):
    bar = rounded(10, 4, 14)
    dpad = rounded(6, 16, 16)
    cells = [(name, circle, label) for name, label in faces]
    cells += [(name, bar, label) for name, label in extras]
    cells += [('dpad_up', dpad, '^'), ('dpad_down', dpad, 'v'), ('dpad_left', dpad, '<'), ('dpad_right', dpad, '>')]
    return cells


def main():
    draw_sheet('letters', pad_cells(
        [('south', 'A'), ('east', 'B'), ('west', 'X'), ('north', 'Y')],
        [('back', 'VIEW'), ('start', 'MENU'), ('ls', 'LS'), ('rs', 'RS'), ('lb', 'LB'), ('rb', 'RB'),
         ('lt', 'LT'), ('rt', 'RT')]))
    # The letters of pads whose right and bottom buttons are the other way round.
    draw_sheet('letters-mirrored', pad_cells(
        [('south', 'A'), ('east', 'B'), ('west', 'Y'), ('north', 'X')],
        [('back', '-'), ('start', '+'), ('ls', 'LS'), ('rs', 'RS'), ('lb', 'L'), ('rb', 'R'),
         ('lt', 'ZL'), ('rt', 'ZR')]))
    draw_sheet('shapes', pad_cells(
        [('south', shape('cross')), ('east', shape('circle')), ('west', shape('square')),
         ('north', shape('triangle'))],
        [('back', 'SHARE'), ('start', 'OPTNS'), ('ls', 'L3'), ('rs', 'R3'), ('lb', 'L1'), ('rb', 'R1'),
         ('lt', 'L2'), ('rt', 'R2')]))

    cap = rounded(8, 5, 8)
    keys = [(chr(c).lower(), chr(c)) for c in range(ord('A'), ord('Z') + 1)]
    keys += [(str(d), str(d)) for d in range(10)]
    keys += [('f%d' % n, 'F%d' % n) for n in range(1, 13)]
    keys += [('numpad%d' % d, 'NUM%d' % d) for d in range(10)]
    keys += [('up', '^'), ('down', 'v'), ('left', '<'), ('right', '>'), ('space', 'SPACE'), ('return', 'ENTER'),
             ('escape', 'ESC'), ('tab', 'TAB'), ('back', 'BKSP'), ('insert', 'INS'), ('delete', 'DEL'),
             ('home', 'HOME'), ('end', 'END'), ('prior', 'PGUP'), ('pgup', 'PGUP'), ('next', 'PGDN'),
             ('pgdn', 'PGDN'), ('lcontrol', 'CTRL'), ('rcontrol', 'CTRL'), ('lshift', 'SHIFT'),
             ('rshift', 'SHIFT'), ('lmenu', 'ALT'), ('rmenu', 'ALT'), ('comma', ','), ('period', '.'),
             ('minus', '-'), ('equals', '=')]
    draw_sheet('keys', [(name, cap, label) for name, label in keys])


if __name__ == '__main__':
    main()
