#!/usr/bin/env python3
# x_input.py move X Y | click X Y | key Return: synthetic input on $DISPLAY through the X
# server's XTEST extension, as a user's pointer and keyboard would give it.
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
KEYSYMS = {"Return": 0xFF0D}

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("x_input.py: cannot open the display")


def step():
    x11.XSync(display, 0)
    time.sleep(0.05)


command = sys.argv[1]
if command in ("move", "click"):
    xtst.XTestFakeMotionEvent(display, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
    step()
if command == "click":
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    step()
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    step()
if command == "key":
    code = x11.XKeysymToKeycode(display, KEYSYMS[sys.argv[2]])
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    step()
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    step()
x11.XCloseDisplay(display)
