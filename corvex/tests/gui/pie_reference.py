# Masks of the time-out pie drawn by Pillow: argv = radius, minimum, maximum, values...
# For each value one line of width x height characters, '1' where the pixel is black.
import sys

from PIL import Image, ImageDraw

r, lo, hi = (int(a) for a in sys.argv[1:4])
side = 2 * r + 6
cx = cy = r + 3
for value in (int(a) for a in sys.argv[4:]):
    end = (hi - value) / (hi - lo) * 360.0 - 90.0
    img = Image.new("L", (side, side), 255)
    ImageDraw.Draw(img).pieslice((cx - r, cy - r, cx + r - 1, cy + r - 1), -90.0, end, fill=0)
    px = img.load()
    print("".join("1" if px[x, y] == 0 else "0" for y in range(side) for x in range(side)))
