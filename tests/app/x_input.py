#!/usr/bin/env python3
# x_input.py move X Y | click X Y [BUTTON] | press X Y [BUTTON] | release [BUTTON] |
# key [ctrl+]NAME: synthetic input on $DISPLAY through the X server's XTEST extension, as a
# user's pointer and keyboard would give it (BUTTON 1 left, 3 right; NAME Return, Escape, Up,
# Down or a letter).
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Up": 0xFF52, "Down": 0xFF54, "ctrl": 0xFFE3}

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("x_input.py: cannot open the display")


def step():
    x11.XSync(display, 0)
    time.sleep(0.05)


command = sys.argv[1]
button = 1
if command in ("click", "press") and len(sys.argv) > 4:
    button = int(sys.argv[4])
if command == "release" and len(sys.argv) > 2:
    button = int(sys.argv[2])
if command in ("move", "click", "press"):
    xtst.XTestFakeMotionEvent(display, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
    step()
if command in ("click", "press"):
    xtst.XTestFakeButtonEvent(display, button, 1, 0)
    step()
if command in ("click", "release"):
    xtst.XTestFakeButtonEvent(display, button, 0, 0)
    step()
if command == "key":
    names = sys.argv[2].split("+")
    codes = [x11.XKeysymToKeycode(display, KEYSYMS.get(n, ord(n[0]) if len(n) == 1 else 0))
             for n in names]
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        step()
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        step()
x11.XCloseDisplay(display)
