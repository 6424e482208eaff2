# Draws the empty-state picture of the lists (app/widgets/assets/images/icon_empty.gif): an
# open box bobbing over its shadow, eight frames, looping. GIF89a with its own LZW coder, since
# Qt writes no GIF.
# usage: python3 make_icon_empty.py <output.gif>
import math
import struct
import sys

W, H = 130, 104
PALETTE = [(255,255,255), (217,222,230), (240,243,247), (36,147,147), (190,198,210), (255,255,255), (255,255,255), (255,255,255)]
TRANSPARENT = 0

def lzw(data, min_code_size):
    clear = 1 << min_code_size
    eoi = clear + 1
    def reset():
        return {bytes([i]): i for i in range(clear)}, eoi + 1, min_code_size + 1
    table, next_code, size = reset()
    bitbuf, bitcount, out = 0, 0, bytearray()
    def emit(code, sz):
        nonlocal bitbuf, bitcount
        bitbuf |= code << bitcount
        bitcount += sz
        while bitcount >= 8:
            out.append(bitbuf & 0xFF)
            bitbuf >>= 8
            bitcount -= 8
    emit(clear, size)
    w = b''
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc
            continue
        emit(table[w], size)
        if next_code < 4096:
            table[wc] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = reset()
        w = bytes([b])
    if w:
        emit(table[w], size)
    emit(eoi, size)
    if bitcount:
        out.append(bitbuf & 0xFF)
    return bytes(out)

def frame(t):
    px = bytearray([TRANSPARENT] * (W * H))
    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            px[y * W + x] = c
    lift = round(3 * math.sin(2 * math.pi * t))
    # shadow ellipse under the box, narrower while the box is lifted
    rx = 44 - lift
    for y in range(92, 100):
        for x in range(W):
            if ((x - 65) / rx) ** 2 + ((y - 96) / 4) ** 2 <= 1:
                put(x, y, 2)
    # box body
    top = 52 - lift
    for y in range(top, top + 34):
        for x in range(33, 98):
            edge = y in (top, top + 33) or x in (33, 97)
            put(x, y, 4 if edge else 1)
    # open flaps
    for i in range(18):
        for d in range(2):
            put(33 - i + d, top - i // 2, 4)
            put(97 + i - d, top - i // 2, 4)
    # label line on the box
    for x in range(52, 79):
        for y in range(top + 14, top + 17):
            put(x, y, 2)
    # a small mark floating above, fading in and out
    if t < 0.75:
        cy = top - 18 - round(6 * t)
        for x in range(62, 69):
            for y in range(cy, cy + 3):
                put(x, y, 3)
    return bytes(px)

frames = [frame(i / 8) for i in range(8)]
gif = bytearray(b'GIF89a')
gif += struct.pack('<HHBBB', W, H, 0xF2, 0, 0)  # global table of 8 colours
for r, g, b in PALETTE:
    gif += bytes([r, g, b])
gif += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'  # loop forever
for data in frames:
    gif += b'\x21\xF9\x04' + bytes([0x09]) + struct.pack('<H', 12) + bytes([TRANSPARENT, 0])
    gif += b'\x2C' + struct.pack('<HHHHB', 0, 0, W, H, 0)
    gif += bytes([3])
    body = lzw(data, 3)
    for i in range(0, len(body), 255):
        chunk = body[i:i + 255]
        gif += bytes([len(chunk)]) + chunk
    gif += b'\x00'
gif += b'\x3B'
open(sys.argv[1], 'wb').write(gif)
