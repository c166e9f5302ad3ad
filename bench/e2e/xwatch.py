#!/usr/bin/env python3
"""Watches the X display in $DISPLAY while one terminal starts.

Prints when a new top-level window is first mapped and when a marker first
shows in it: a horizontal run of magenta pixels (high red and blue, low
green), which the shell's prompt draws as a few cells with a magenta
background (SGR 45). Every terminal's palette has such a magenta, and
nothing else on a bare Xvfb screen is that colour.

  xwatch.py READY_FILE TIMEOUT_SECONDS

READY_FILE is written once the display is open and the windows already
there are noted: start the terminal after that. Prints "mapped T" and
"painted T", T in seconds since the epoch (the time just after the look
that saw it; the screen is looked at every 10 ms), and exits 0; exits 1
when the time ran out first, 2 when the display cannot be read.

Only the standard library: libX11 through ctypes.
"""
import ctypes
import ctypes.util
import sys
import time

POLL = 0.010
RUN = 48  # marker pixels in a row: 12 cells of the narrowest font (xterm's 6 x 13)
ROW_STEP = 3  # rows looked at: every third (a text row is 13 pixels or more)
IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
HIGH = bytes(1 if i >= 0x80 else 0 for i in range(256))
LOW = bytes(1 if i <= 0x50 else 0 for i in range(256))


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


def open_x11():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x.XFree.argtypes = [ctypes.c_void_p]
    return x


# A window that goes between two requests must not end this program (the
# default handler exits on any protocol error).
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


class Screen:
    def __init__(self):
        self.x = open_x11()
        self.x.XSetErrorHandler(ERROR_HANDLER)
        self.dpy = self.x.XOpenDisplay(None)
        if not self.dpy:
            raise OSError("cannot open the display")
        self.root = self.x.XDefaultRootWindow(self.dpy)
        attrs = self.attributes(self.root)
        self.width, self.height = attrs.width, attrs.height

    def attributes(self, window):
        a = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.dpy, window, ctypes.byref(a)):
            return None
        return a

    def top_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        result = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return result

    def viewable(self, windows):
        """(x, y, w, h) of each window in the list that is mapped and viewable."""
        rects = []
        for w in windows:
            a = self.attributes(w)
            if a and a.map_state == IS_VIEWABLE and a.width > 1 and a.height > 1:
                rects.append((a.x, a.y, a.width, a.height))
        return rects

    def has_marker(self, rect):
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        if x1 - x0 < RUN or y1 <= y0:
            return False
        image = self.x.XGetImage(self.dpy, self.root, x0, y0, x1 - x0, y1 - y0, ALL_PLANES, Z_PIXMAP)
        if not image:
            return False
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.byte_order != 0:
                raise OSError("expected 32-bit little-endian pixels, got %d bits" % im.bits_per_pixel)
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            width = (x1 - x0) * 4
            rows = b"".join(data[r * im.bytes_per_line:r * im.bytes_per_line + width]
                            for r in range(0, im.height, ROW_STEP))
        finally:
            self.x.XDestroyImage(image)
        # Pixels are blue, green, red, unused: one flag byte per pixel for
        # each test, then the three ANDed as integers.
        blue = int.from_bytes(rows[0::4].translate(HIGH), "little")
        green = int.from_bytes(rows[1::4].translate(LOW), "little")
        red = int.from_bytes(rows[2::4].translate(HIGH), "little")
        flags = (blue & green & red).to_bytes(len(rows) // 4, "little")
        return flags.find(b"\x01" * RUN) >= 0


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: xwatch.py READY_FILE TIMEOUT_SECONDS\n")
        return 2
    ready, timeout = sys.argv[1], float(sys.argv[2])
    try:
        screen = Screen()
    except OSError as e:
        sys.stderr.write("xwatch: %s\n" % e)
        return 2
    before = set(screen.top_windows())
    with open(ready, "w") as f:
        f.write("ready\n")
    deadline = time.time() + timeout
    mapped = None
    while time.time() < deadline:
        rects = screen.viewable([w for w in screen.top_windows() if w not in before])
        now = time.time()
        if rects and mapped is None:
            mapped = now
            print("mapped %.6f" % mapped, flush=True)
        if rects:
            try:
                seen = any(screen.has_marker(r) for r in rects)
            except OSError as e:
                sys.stderr.write("xwatch: %s\n" % e)
                return 2
            if seen:
                print("painted %.6f" % time.time(), flush=True)
                return 0
        time.sleep(POLL)
    print("timeout", flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
