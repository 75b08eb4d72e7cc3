#!/usr/bin/env python3
"""The Windows launcher's windows as a player sees them under Wine, at 96 and at 192 dpi: the splash
window carries the skin's art with its alpha, the colour-keyed main window above it the controls;
dragging the background moves both; a second start raises the first instead of opening a window.

Everything is seen from outside: xdotool, xwininfo and xprop for the X windows, the Linux
screenshot taker for the display, and the demo skin's art as the Linux build drew it, read by an
independent PNG reader. A plain-coloured window of our own lies behind the launcher as the
desktop, so what shows through the launcher is told apart from black or grey.

The virtual display has neither a compositing manager nor a window manager. Wine then cuts a
layered window to its pixels whose alpha is above 0 and shows those unblended, so the card's soft
shadow shows dark instead of blended. What is checked is where the art's alpha is 0 (the desktop
shows) and where it is 255 (the art shows, exactly at 192 dpi).
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_launcher  # noqa: E402

# The colours of our desktop and of the window that covers the launcher; neither is in the art.
DESKTOP = (255, 0, 255)
COVER = (0, 160, 160)

# Where the window shows nothing but the background art, in the skin's 96-dpi units from the
# window's top left corner (left, top, right, bottom; right and bottom outside): no control and no
# other picture of demo/skin/main.txt reaches there.
ART_ONLY = (
    (372, 18, 632, 94),   # the header between the title plate and the page buttons, with the moon
    (594, 100, 606, 626),  # the gap between the news and status panels and the server and login panels
    (40, 630, 937, 638),   # the strip below the panels
    (18, 100, 30, 620),    # the left margin
)
# An empty spot of the background art to drag the window by, in 96-dpi units.
GRIP = (450, 56)
# How far the drag moves the window, in pixels of the display.
DRAG = (-280, -120)
# The start button, in 96-dpi units: drawn by the main window.
START_BUTTON = (620, 566, 930, 618)
# The extended window style that keeps a window above all others.
WS_EX_TOPMOST = 0x8
# The window's size in the skin, at 96 dpi.
SKIN_SIZE = (977, 656)

# A borderless window of one colour: the desktop behind the launcher or a window covering it.
PLAIN_WINDOW = """
import sys, tkinter
window = tkinter.Tk()
window.overrideredirect(True)
window.title(sys.argv[1])
window.geometry(sys.argv[2])
window.configure(background=sys.argv[3])
window.mainloop()
"""

_art = None


def background_art():
    """(width, height, rows of (r, g, b, a)) of the skin's background at 192 dpi."""
    global _art
    if _art is None:
        _art = wine_launcher.png_pixels(wine_launcher.host("demo", "skin", "art", "background@2x.png"))
    return _art


def stacking():
    """The top-level X windows, topmost first, as decimal ids like xdotool's."""
    listed = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, timeout=30, text=True).stdout
    return [str(int(line.split()[0], 16)) for line in listed.splitlines() if line.strip().startswith("0x")]


def transient_for(window):
    """The X window this one is transient for (its Win32 owner's), or None."""
    shown = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], capture_output=True, timeout=30,
                           text=True).stdout
    return str(int(shown.rsplit("#", 1)[1].strip(), 16)) if "#" in shown else None


def keep(test, name):
    """Copies the screenshot NAME.png the test took where people look at them: the folder named by
    ZEL_E2E_SCREENSHOTS (the build tree's, under CTest)."""
    folder = os.environ.get("ZEL_E2E_SCREENSHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(test.root, name + ".png"), os.path.join(folder, name + ".png"))


class Looks(wine_launcher.LauncherFolder):
    def setUp(self):
        super().setUp()
        self.start_publisher()
        done = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, timeout=30, text=True)
        self.display = tuple(int(v) for v in done.stdout.split())
        self.plain_window("zel-desktop", (0, 0) + self.display, DESKTOP)

    def plain_window(self, name, rect, colour):
        """Maps a borderless window of one colour on top of the others; it goes at the test's end."""
        x, y, w, h = rect
        window = subprocess.Popen([sys.executable, "-c", PLAIN_WINDOW, name, f"{w}x{h}+{x}+{y}",
                                   "#%02x%02x%02x" % colour])
        self.addCleanup(window.wait, 30)
        self.addCleanup(window.terminate)
        found = []

        def shown():
            found[:] = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                                      capture_output=True, timeout=30, text=True).stdout.split()
            return bool(found) or window.poll() is not None

        self.wait_for(shown, 30, f"the window {name}")
        self.assertIsNone(window.poll(), f"the window {name} ended")
        return found[0]

    def start(self, dpi):
        """The launcher at the dpi given in a fresh prefix, up and done with its start-up; returns
        the player and the launcher's two windows (splash, main)."""
        self.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                  "/d", str(dpi), "/f")
        self.launch()
        self.wait_for(lambda: "启动流程结束 0" in self.logged(), 240, "end of the start-up in the log")
        player = wine_launcher.Player(self)
        windows = player.windows()
        self.assertEqual(len(windows), 2, f"the splash and the main window: {windows}")
        # The main window is owned by the splash window, which has the taskbar entry.
        owned = [w for w in windows if transient_for(w) in windows]
        self.assertEqual(len(owned), 1, windows)
        main = owned[0]
        splash = transient_for(main)
        # The main window is above its splash, and both are above our desktop.
        order = stacking()
        self.assertLess(order.index(main), order.index(splash))
        # The last paints of the start-up get a moment to reach the display before anyone looks.
        time.sleep(1)
        return player, splash, main

    def check_looks(self, screen, origin, scale):
        """The launcher window as it should show at origin on the screenshot: our desktop wherever
        the art's alpha is 0 (the transparent edge and the rounded corners of the card), the art
        wherever only the art shows; at scale 2 pixel for pixel, at scale 1 every pixel within the
        colours of the 2x2 block of the 2x art it stands for."""
        _, _, rows = screen
        art_width, art_height, art = background_art()
        ox, oy = origin
        width, height = art_width // 2 * scale, art_height // 2 * scale

        def art_pixels(x, y):
            """The pixels of the 2x art that window pixel (x, y) stands for."""
            if scale == 2:
                return [art[y][x]]
            return [art[2 * y + j][2 * x + i] for j in (0, 1) for i in (0, 1)]

        # The edge: within 20 skin units of the window's border every pixel the art leaves fully
        # transparent shows the desktop, not a frame of black or the main window's grey.
        band = 20 * scale
        edge = wrong = 0
        first_wrong = None
        for y in range(height):
            xs = range(width) if y < band or y >= height - band else [*range(band), *range(width - band, width)]
            for x in xs:
                if any(p[3] for p in art_pixels(x, y)):
                    continue
                edge += 1
                seen = rows[oy + y][ox + x]
                if seen != DESKTOP:
                    wrong += 1
                    first_wrong = first_wrong or ((x, y), seen)
        # Most of the 16-unit ring round the card holds the card's shadow; the rest, above all the
        # outer corners, is fully transparent (about 6,000 pixels at 96 dpi).
        self.assertGreater(edge, 4000 * scale * scale)
        self.assertEqual(wrong, 0, f"{wrong} of {edge} transparent edge pixels do not show the desktop, "
                                   f"first at {first_wrong}")

        # The art where the main window is keyed out and no control covers it.
        compared = wrong = 0
        first_wrong = None
        for left, top, right, bottom in ART_ONLY:
            for y in range(top * scale, bottom * scale):
                for x in range(left * scale, right * scale):
                    source = art_pixels(x, y)
                    if any(p[3] != 255 for p in source):
                        continue
                    compared += 1
                    seen = rows[oy + y][ox + x]
                    if any(not min(p[c] for p in source) - 2 <= seen[c] <= max(p[c] for p in source) + 2
                           for c in range(3)):
                        wrong += 1
                        first_wrong = first_wrong or ((x, y), seen, [p[:3] for p in source])
        self.assertGreater(compared, 20000 * scale * scale)
        self.assertEqual(wrong, 0, f"{wrong} of {compared} pixels differ from the background art "
                                   f"at {scale}x, first (window pixel, seen, art) {first_wrong}")

    def drag(self, player, origin, scale):
        """Presses on an empty spot of the background, moves by DRAG in steps and lets go."""
        x, y = origin[0] + GRIP[0] * scale, origin[1] + GRIP[1] * scale
        player.xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        player.xdotool("mousedown", "1")
        time.sleep(0.3)
        steps = 10
        for step in range(1, steps + 1):
            player.xdotool("mousemove", str(x + DRAG[0] * step // steps), str(y + DRAG[1] * step // steps))
            time.sleep(0.1)
        time.sleep(0.3)
        player.xdotool("mouseup", "1")

    def look_and_drag(self, dpi):
        """The window at the dpi given before and after a drag, and the screenshots for people."""
        scale = dpi // 96
        player, splash, main = self.start(dpi)
        size = (SKIN_SIZE[0] * scale, SKIN_SIZE[1] * scale)
        # The skin's size in the display's pixels, centred (to a pixel or two: the centre is taken
        # in the skin's units), the splash right under the main window.
        origin = player.position(main)
        centre = ((self.display[0] - size[0]) / 2, (self.display[1] - size[1]) / 2)
        self.assertLessEqual(max(abs(origin[0] - centre[0]), abs(origin[1] - centre[1])), 2, (origin, centre))
        for window in (splash, main):
            self.assertEqual(player.size(window), size)
            self.assertEqual(player.position(window), origin)
        name = f"looks-{dpi}dpi"
        screen = player.screen(name)
        keep(self, name)
        self.check_looks(screen, origin, scale)

        self.drag(player, origin, scale)
        moved = (origin[0] + DRAG[0], origin[1] + DRAG[1])
        self.wait_for(lambda: player.position(splash) == moved and player.position(main) == moved, 20,
                      f"both windows at {moved} after the drag (splash at {player.position(splash)}, "
                      f"main at {player.position(main)})")
        time.sleep(1)
        name = f"dragged-{dpi}dpi"
        screen = player.screen(name)
        keep(self, name)
        self.check_looks(screen, moved, scale)
        # Nothing stayed behind: where the window was and is no more, the desktop shows. The start
        # button and the right-hand panels were there.
        _, _, rows = screen
        left_behind = [(x, y) for y in range(origin[1], origin[1] + size[1], 2)
                       for x in range(moved[0] + size[0], origin[0] + size[0], 2)
                       if rows[y][x] != DESKTOP]
        self.assertEqual(left_behind[:5], [], f"{len(left_behind)} pixels left behind")
        self.assertEqual(sorted(player.windows()), sorted((splash, main)))

    def test_at_96_dpi_the_2x_art_shows_scaled_down_and_the_window_drags_as_one(self):
        self.look_and_drag(96)

    def test_at_192_dpi_the_2x_art_shows_pixel_for_pixel_and_the_window_drags_as_one(self):
        self.look_and_drag(192)

    def topmost_windows(self):
        """The launcher's top-level windows that the system keeps above all others, as (handle,
        owner, extended style) read by a Windows program of our own in the launcher's prefix."""
        listed = self.wine(wine_launcher.OPTIONS.window_styles, wine_launcher.TITLE)
        windows = [line.split() for line in listed.splitlines() if line.strip()]
        self.assertEqual(len(windows), 2, listed)
        return [window for window in windows if int(window[2], 16) & WS_EX_TOPMOST]

    def test_a_second_start_raises_the_first_window_and_opens_none(self):
        player, splash, main = self.start(96)
        self.assertEqual(self.topmost_windows(), [])
        x, y = player.position(main)
        w, h = player.size(main)
        cover = self.plain_window("zel-cover", (x - 40, y - 40, w + 80, h + 80), COVER)
        order = stacking()
        self.assertLess(order.index(cover), order.index(main), "the cover lies over the launcher")

        second = self.launch()
        second.wait(60)
        self.assertEqual(second.returncode, 0)
        log = self.logged()
        self.assertEqual(log.count("程序启动"), 2, "the second start ran")
        self.assertEqual(log.count("皮肤载入完成"), 1, "only the first start built a window")
        self.assertEqual(sorted(player.windows()), sorted((splash, main)))
        # The first start's window comes above the cover. Wine puts an X window on top only when it
        # is the top of its own Z order, and without a window manager nobody else does; the splash,
        # owner of the main window, is never that while its main window shows, so only the main
        # window is looked for above the cover here.
        self.wait_for(lambda: stacking().index(main) < stacking().index(cover), 20, "the main window above the cover")
        time.sleep(1)
        _, _, rows = player.screen("second-start")
        keep(self, "second-start")
        left, top, right, bottom = START_BUTTON
        covered = [(px, py) for py in range(y + top, y + bottom) for px in range(x + left, x + right)
                   if rows[py][px] == COVER]
        self.assertEqual(covered[:5], [], f"{len(covered)} pixels of the start button still covered")
        # The cover is still there around the window.
        self.assertEqual(rows[y - 20][x - 20], COVER)
        # Raised, not pinned: neither window stays above every other program.
        self.assertEqual(self.topmost_windows(), [])


if __name__ == "__main__":
    wine_launcher.run()
