#!/usr/bin/python3
"""What a person would see on an 80x25 VT-class terminal (pyte's emulation)
after the given files of bytes reach it in order: the 25 rows with trailing
blanks removed, a line per row telling which cells carry an attribute
other than the normal one ("-" normal, "x" not), and the cursor.

    pyte_screen.py [--fill] FILE...

--fill first covers the screen with bold reverse "Z", leaves those
attributes on and the cursor at the top left, as an earlier program might.
"""
import sys

import pyte


def main():
    args = sys.argv[1:]
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    if args and args[0] == "--fill":
        args = args[1:]
        stream.feed(b"\x1b[1;7m" + b"Z" * (80 * 25 - 1) + b"\x1b[H")
    for path in args:
        with open(path, "rb") as bytes_file:
            stream.feed(bytes_file.read())
    for row in range(25):
        print("".join(screen.buffer[row][column].data for column in range(80)).rstrip())
    for row in range(25):
        cells = [screen.buffer[row][column] for column in range(80)]
        print("".join("x" if cell.bold or cell.reverse or cell.fg != "default" or cell.bg != "default"
                      else "-" for cell in cells))
    print("cursor", screen.cursor.y + 1, screen.cursor.x + 1, "hidden" if screen.cursor.hidden else "shown")


if __name__ == "__main__":
    main()
