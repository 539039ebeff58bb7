"""The card lists of a large register read aloud, as a screen reader reads
them: for each row that takes the focus, every cell's name. Afterwards the
card-batch window ("Skicka QZ-kort") closes within a second and "Arkiv" >
"Avsluta" ends the program within seconds, as they do when nobody read a
cell. On the way: each of the card list's three filter boxes is found by
the caption shown above it, and the title "Förnamn" pressed through its
accessible action sorts the list by first name.

    /usr/bin/python3 tests/journeys/readaloud.py
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND  # noqa: E402
from harness import BUILD_DIR, Journey, JourneyError, scaled  # noqa: E402

MAKE_REGISTER = os.path.join(BUILD_DIR, "bench", "make-register")
EXTENSION = os.path.join(BUILD_DIR, "database", "sqlite_extension", "morvik-sqlite")
CARDS = 20000
# Rows read in the batch window before it closes, and in the main list
# before the program ends.
BATCH_ROWS = 334
MAIN_ROWS = 400
# How long closing the batch window and ending the program may take.
CLOSE_LIMIT = 1.0
END_LIMIT = 5.0
# How long the journey waits for either to find out how long it took.
MEASURE_LIMIT = 300


def register_sql(j, sql):
    out = subprocess.run(["sqlite3", "-batch", "-separator", "\t", "-readonly",
                          os.path.join(j.folder, "Db", "Morvik.sqlite"), "-cmd", f".load {EXTENSION}"],
                         input=sql, text=True, check=True, capture_output=True, timeout=scaled(120))
    return [line.split("\t") for line in out.stdout.splitlines() if line]


class Reader:
    """A screen reader's ear: the cells that take the focus, heard through
    the events the program sends (listened to before the program starts,
    as a screen reader does)."""

    def __init__(self, j):
        from gi.repository import GLib
        self.j = j
        self.context = GLib.MainContext.default()
        self.focused = []

        def on_focus(event):
            if event.detail1 == 1:
                self.focused.append(event.source)
        self._on_focus = on_focus
        j._a11y.Registry.registerEventListener(on_focus, "object:state-changed:focused")

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def focused_row(self, table):
        """The row of the table's cell that took the focus last, or None."""
        self.pump()
        for cell in reversed(self.focused):
            try:
                if getattr(cell.parent, "path", None) != table.path:
                    continue
                return table.queryTable().getRowAtIndex(cell.getIndexInParent())
            except Exception:
                continue
        return None

    def read_rows(self, table, rows, what):
        """Down through the table from its first row, reading every cell of
        each row that takes the focus; the cells read."""
        j = self.j
        t = table.queryTable()
        columns = t.nColumns
        if t.nRows < rows:
            raise JourneyError(f"{what} shows {t.nRows} rows, wanted at least {rows} to read")
        x, y, w, h = table.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)

        def into_first_row():
            # Into the table with a click amid its rows, then to its first row.
            subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"],
                           check=True)
            j.key("ctrl+Home")

        self.focused.clear()

        def at(row):
            # The first row may have had the focus before the keys.
            return self.focused_row(table) == row or (row == 0 and any(
                t.getAccessibleAt(0, c).getState().contains(j._a11y.STATE_FOCUSED) for c in range(columns)))

        # Input that comes while the list reads its rows is set aside (a
        # beep): given again while the focus has not moved.
        j.keys_until(into_first_row, lambda: at(0), f"the focus on row 0 of {what}")
        read = 0
        started = time.monotonic()
        for row in range(rows):
            if row > 0:
                j.keys_until(("Down",), lambda: at(row), f"the focus on row {row} of {what}",
                             unchanged=lambda: self.focused_row(table) in (None, row - 1))
            names = [t.getAccessibleAt(row, column).name for column in range(columns)]
            if not any(names):
                raise JourneyError(f"row {row} of {what} reads as nothing")
            read += len(names)
            self.focused.clear()
        j.step(f"{rows} rows of {what} read: {read} cells in {time.monotonic() - started:.0f} s")
        return read


def answers_again(j, window, main, limit, what):
    """The seconds until the window has closed and the program answers
    again; a JourneyError past limit."""
    sent = time.monotonic()
    deadline = sent + scaled(MEASURE_LIMIT)
    while time.monotonic() < deadline:
        try:
            # Both calls wait while the program is busy.
            main.getState()
            state = window.getState()
            closed = not state.contains(j._a11y.STATE_SHOWING)
        except Exception as error:
            closed = "UnknownObject" in str(error) or "No such" in str(error) or "defunct" in str(error).lower()
        if closed:
            try:
                main.getState()
            except Exception:
                continue
            took = time.monotonic() - sent
            j.step(f"{what}: {took:.2f} s")
            if took > scaled(limit):
                raise JourneyError(f"{what} took {took:.1f} s, wanted within {limit:g} s")
            return took
        time.sleep(0.02)
    raise JourneyError(f"{what}: not done after {MEASURE_LIMIT} s")


def check_filter_boxes(j, main):
    """Each filter box has the name of the caption shown above it."""
    boxes = j.find_all(main, "combo box")
    buttons = j.find_all(main, "push button")

    def extents(acc):
        return acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)

    found = 0
    for box in boxes:
        x, y, w, h = extents(box)
        # The caption: the button whose middle is over the box, just above it.
        above = [b for b in buttons if x <= extents(b)[0] + extents(b)[2] // 2 < x + w
                 and 0 <= y - (extents(b)[1] + extents(b)[3]) <= 8]
        if len(above) != 1 or not above[0].name:
            continue
        caption = above[0].name
        if j.find(main, "combo box", caption, timeout=5).path != box.path:
            raise JourneyError(f'the filter box below "{caption}" is not found by that name; it is named "{box.name}"')
        found += 1
    if found != 3:
        raise JourneyError(f"{found} filter boxes found by their captions, wanted 3 (combo boxes: "
                           f"{[b.name for b in boxes]})")
    j.step("the three filter boxes found by their captions")


def check_title_press(j, main, table):
    """The title "Förnamn" pressed through its action sorts the list by
    first name: the list's first row is the register's first card in that
    order."""
    t = table.queryTable()
    titles = {t.getColumnHeader(c).name: c for c in range(t.nColumns) if t.getColumnHeader(c) is not None}
    if "Förnamn" not in titles:
        raise JourneyError(f'the card list has no title "Förnamn"; it has {sorted(titles)}')
    first = register_sql(j, "SELECT IFNULL(FNAMN, '') FROM QzData WHERE STATUS > -1 "
                            "ORDER BY FNAMN COLLATE SWEDISH LIMIT 1;")[0][0]
    before = t.getAccessibleAt(0, titles["Förnamn"]).name
    if before == first:
        raise JourneyError(f"the list starts with first name {first!r} before it is sorted by first name")
    title = t.getColumnHeader(titles["Förnamn"])
    try:
        actions = j.actions(title)
    except NotImplementedError:
        actions = []
    press = [name for name in actions if name.lower() == "press"]
    if not press:
        raise JourneyError(f'the title "Förnamn" offers the actions {actions}, wanted "press"')
    j.step('the title "Förnamn" pressed through its action')
    # Pressed while the list still reads, the title is set aside: pressed
    # again while the list starts as it did (once sorted, a second press
    # would reverse it).
    j.keys_until(lambda: j.press(title, press[0]), lambda: t.getAccessibleAt(0, titles["Förnamn"]).name == first,
                 f'the list sorted by first name, starting with "{first}" (it started with "{before}")',
                 again_after=10, unchanged=lambda: t.getAccessibleAt(0, titles["Förnamn"]).name == before)
    j.shot("sorted-by-first-name", main)


def main():
    kund = dict(KUND, **{"Beställningsläge": "1"})
    with Journey("readaloud", ini={"Kund": kund}, time_limit=900) as j:
        j.step(f"a register of {CARDS} cards")
        os.makedirs(os.path.join(j.folder, "Db"))
        subprocess.run([MAKE_REGISTER, "--cards", str(CARDS), "--sqlite", os.path.join(j.folder, "Db", "Morvik.sqlite")],
                       check=True, timeout=scaled(600), stdout=subprocess.DEVNULL)
        ready = int(register_sql(j, "SELECT COUNT(*) FROM QzData WHERE STATUS = 2;")[0][0])
        reader = Reader(j)
        main_window = j.start()
        table = j.find(main_window, "table", "Kortlista")

        check_filter_boxes(j, main_window)
        check_title_press(j, main_window, table)

        j.press(j.find(main_window, "push button", "Beställ"))
        send = j.window("Skicka QZ-kort")
        batch = j.find(send, "table")
        j.wait_for(lambda: batch.queryTable().nRows == ready, f"the {ready} cards ready for production in the list")
        reader.read_rows(batch, min(ready, BATCH_ROWS), "the batch window")
        j.shot("batch-read", send)
        j.step("Escape")
        j.key("Escape")
        answers_again(j, send, main_window, CLOSE_LIMIT,
                      f"the batch window closed after {min(ready, BATCH_ROWS)} of its {ready} rows read")

        table = j.find(main_window, "table", "Kortlista")
        reader.read_rows(table, MAIN_ROWS, "the card list")
        j.shot("list-read", main_window)
        program = j.program
        j.menu(main_window, "Arkiv", "Avsluta")
        chosen = time.monotonic()
        try:
            code = program.wait(timeout=scaled(MEASURE_LIMIT))
        except subprocess.TimeoutExpired:
            raise JourneyError(f"the program still ran {MEASURE_LIMIT} s after Avsluta") from None
        took = time.monotonic() - chosen
        j.program = None
        j.step(f"the program ended {took:.2f} s after Avsluta, {MAIN_ROWS} rows of the list read")
        if code != 0:
            raise JourneyError(f"the program ended with {code} on Avsluta")
        if took > scaled(END_LIMIT):
            raise JourneyError(f"the program ended {took:.1f} s after Avsluta, wanted within {END_LIMIT:g} s")


if __name__ == "__main__":
    main()
