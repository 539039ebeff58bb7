"""Keeping the register: a search that empties the card list leaves nothing
of the card shown before (note, earlier cards, log); a stored value of a
pick-list data field is deleted in its open list; a click on the title of
"Telefon", a column without a sort index, sorts the list by it and makes
the register its index, once.

    /usr/bin/python3 tests/journeys/maintenance.py
    /usr/bin/python3 tests/journeys/maintenance.py --busy

The second: the program opens its register while another program (Debian's
sqlite3) reads it, so the register keeps its rollback journal; that program
then holds it while "Packa och reparera" checks it: the message says the
register is busy (not damaged), and once it is free the same command packs
it. Then the register file is replaced by a text file: the message at the
start names it as the system writes the path, ".../Db/Morvik.sqlite".
"""

import os
import re
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import BUILD_DIR, Journey, JourneyError, personnr, register_rows, scaled  # noqa: E402

SQLITE3 = "/usr/bin/sqlite3"
EXTENSION = os.path.join(BUILD_DIR, "database", "sqlite_extension", "morvik-sqlite")

# Extra1 is a pick list of three stored values.
PROPERTIES = "18\t2\tGöteborg;Stockholm;Växjö;\r\n"


def table_rows(j, table):
    try:
        return table.queryTable().nRows
    except NotImplementedError:
        return table.childCount


def surnames(j, table):
    """The surnames of the card list, top to bottom."""
    cells = table.queryTable()
    column = next((c for c in range(cells.nColumns) if _header(cells, c) == "Efternamn"), None)
    if column is None:
        raise JourneyError("the card list has no column \"Efternamn\"")
    return [cells.getAccessibleAt(row, column).name for row in range(cells.nRows)]


def _header(cells, column):
    header = cells.getColumnHeader(column)
    return header.name if header is not None else cells.getColumnDescription(column)


def main():
    with Journey("maintenance", ini={"Kund": dict(KUND)}) as j:
        with open(os.path.join(j.folder, "properties.cfg"), "w", encoding="cp1252", newline="") as f:
            f.write(PROPERTIES)
        main_window = j.start()
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"), note="Ringer före besök.",
                   phone="070-222 22 22")

        # The card's panes show it.
        j.press(j.find(main_window, "page tab", "Info"))
        # The count stands in the label after "Personens kort:".
        caption = j.find(main_window, "label", "Personens kort:")
        count = caption.parent.getChildAtIndex(caption.getIndexInParent() + 1)
        j.wait_for(lambda: j.text(count) == "1", 'the count "1" of the person\'s cards')
        j.press(j.find(main_window, "page tab", "Anteckningar"))
        memo = j.find(main_window, "text", "Personens anteckningar")
        j.wait_for(lambda: j.text(memo) == "Ringer före besök.", "the person's note on the notes page")
        j.shot("card-shown", main_window)

        # A search that finds nothing empties the list and every pane beside it.
        box = j.find(main_window, "combo box", index=0)
        j.set_text(j.find(box, "text"), "Zzzz")
        j.press(j.find(main_window, "push button", "Hämta"))
        tally = j.find(main_window, "label", re.compile(r"Antal kort:"))
        j.wait_for(lambda: "Antal kort: 0" in j.text(tally), 'the tally line "Antal kort: 0"')
        j.wait_for(lambda: j.text(memo) == "", "the person's note to be cleared beside the empty list")
        j.press(j.find(main_window, "page tab", "Info"))
        j.wait_for(lambda: j.text(count) in ("", "0"), "the count of the person's cards to be cleared")
        j.press(j.find(main_window, "page tab", "Logg"))
        log = j.find(main_window, "table", index=1)
        if table_rows(j, log):
            raise JourneyError(f"the log page still lists {table_rows(j, log)} entries beside the empty list")
        j.shot("list-emptied", main_window)

        # Back to the card; its data field's pick list loses a value.
        j.set_text(j.find(box, "text"), "")
        j.press(j.find(main_window, "push button", "Hämta"))
        j.wait_for(lambda: "Antal kort: 1" in j.text(tally), 'the tally line "Antal kort: 1"')
        j.menu(main_window, "Data", "Datafält...")
        fields = j.window("Synliga datafält")
        lists = j.find_all(fields, "list")
        if len(lists) < 2:
            raise JourneyError(f"the data-field dialog shows {len(lists)} lists, wanted the list's and the others'")
        extra = j.find(lists[1], "list item", re.compile(r"\b1$"), into_tables=True)  # Extra1 by its caption
        left, top, width, height = extra.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(left + 10), str(top + height // 2), "click", "1"],
                       check=True)
        j.wait_for(lambda: j.is_checked(extra), f"\"{extra.name}\" to be ticked")
        j.press(j.find(fields, "push button", "OK"))
        j.gone(fields)

        j.press(j.find(main_window, "push button", "Ändra"))
        editor = j.window("Ändra kort")
        pick = j.wait_for(lambda: next((c for c in j.find_all(editor, "combo box")
                                        if j.find_all(c, "list item", "Stockholm", showing=False,
                                                      into_tables=True)), None), "the pick list of Extra1")
        names = j.actions(pick)
        j.press(pick, next((n for n in names if n.lower() in ("press", "show menu", "open")), names[0]))
        item = j.wait_for(lambda: next((i for w in j.windows() for i in j.find_all(w, "list item", "Stockholm")),
                                       None), "Stockholm in the open pick list")
        subprocess.run(["xdotool", "mousemove", "--sync", *map(str, j.center(item))], check=True)
        j.shot("pick-list-open", editor)
        j.key("Delete")
        j.wait_for(lambda: not any(j.find_all(w, "list item", "Stockholm") for w in j.windows()),
                   "Stockholm to leave the open pick list")
        j.key("Escape")
        j.press(j.find(editor, "push button", "Avbryt"))
        j.gone(editor)
        # The definitions are written back when the editor closes.
        with open(os.path.join(j.folder, "properties.cfg"), encoding="cp1252") as f:
            stored = f.read()
        if "Stockholm" in stored or "Göteborg" not in stored:
            raise JourneyError(f"properties.cfg after the deletion: {stored!r}")

        # The list sorted by "Telefon", which has no sort index: the first
        # click makes one, the list follows the numbers, the second click
        # reverses them.
        new_person(j, main_window, "Berg", "Anna", personnr("650303", "128"), phone="070-111 11 11")
        j.wait_for(lambda: "Antal kort: 2" in j.text(tally), 'the tally line "Antal kort: 2"')
        if register_rows(j, "SELECT name FROM sqlite_master WHERE name = 'idx_sort_telefon'"):
            raise JourneyError("the register has a sort index of Telefon before the list was sorted by it")
        table = j.find(main_window, "table", index=0)
        title = j.find(table, "table column header", "Telefon", into_tables=True)
        # The column lies to the right of the list's view (which comes back
        # to its left edge when the list is read again): the current cell
        # moved there brings it in. A title's place stays where it was
        # before the view scrolled; the column's cells tell where it is now.
        left, _, width, _ = table.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
        title_y = j.center(title)[1]

        def click_title():
            j.click(j.find(table, "table cell", "Lind", into_tables=True))
            # The list read again has cells of its own.
            for _ in range(12):
                phone = j.find(table, "table cell", "070-222 22 22", showing=False, into_tables=True)
                if left < j.center(phone)[0] < left + width - 20:
                    break
                j.key("Right")
            subprocess.run(["xdotool", "mousemove", "--sync", str(j.center(phone)[0]), str(title_y), "click", "1"],
                           check=True)

        click_title()
        j.wait_for(lambda: surnames(j, table) == ["Berg", "Lind"], "Berg (070-111 ...) above Lind (070-222 ...)")
        j.shot("sorted-by-telephone", main_window)
        if register_rows(j, "SELECT name FROM sqlite_master WHERE name = 'idx_sort_telefon'") != [["idx_sort_telefon"]]:
            raise JourneyError("the click on \"Telefon\" made the register no sort index of it")
        with open(os.path.join(j.folder, "log.txt"), encoding="cp1252") as f:
            log = f.read()
        if "Registret fick index för kortlistans sortering på TELEFON." not in log:
            raise JourneyError(f"log.txt does not tell of the sort index: {log!r}")
        click_title()
        j.wait_for(lambda: surnames(j, table) == ["Lind", "Berg"], "Lind above Berg in the reverse order")
        j.step("the list sorted by Telefon both ways, the register given its sort index")


class OtherProgram:
    """Debian's sqlite3 with the program's extension on the register, kept
    running: each call runs statements and returns once sqlite3 has printed
    the word that follows them."""

    def __init__(self, register):
        self.proc = subprocess.Popen([SQLITE3, "-batch", "-bail", "-cmd", f".load {EXTENSION}", "-cmd",
                                      f".timeout {round(scaled(10000))}", register],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True)
        self.said = ""

    def run(self, sql, word, timeout=30):
        self.proc.stdin.write(f"{sql}\nSELECT '{word}';\n")
        self.proc.stdin.flush()
        limit = scaled(timeout)
        deadline = time.time() + limit
        while word not in self.said.splitlines():
            if self.proc.poll() is not None:
                raise JourneyError(f"sqlite3 ended on {sql!r}: {self.said!r}")
            ready, _, _ = select.select([self.proc.stdout], [], [], max(0.0, deadline - time.time()))
            if not ready:
                raise JourneyError(f"sqlite3 did not finish {sql!r} within {limit:g} s: {self.said!r}")
            self.said += os.read(self.proc.stdout.fileno(), 4096).decode()

    def end(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=scaled(30))


def shell(register, sql):
    out = subprocess.run([SQLITE3, "-batch", "-bail", "-cmd", f".load {EXTENSION}", "-cmd",
                          f".timeout {round(scaled(10000))}", register, sql],
                         capture_output=True, text=True, timeout=scaled(60))
    if out.returncode != 0:
        raise JourneyError(f"sqlite3 failed on the register: {out.stderr.strip()}")
    return out.stdout.strip()


def pack(j, main_window):
    j.menu(main_window, "Data", "Systemunderhåll", "Packa och reparera")


def busy():
    with Journey("maintenance.busy", ini={"Kund": dict(KUND)}) as j:
        main_window = j.start()
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))
        j.menu(main_window, "Arkiv", "Avsluta")
        j.step("the program ends")
        j.program.wait(timeout=scaled(30))
        register = os.path.join(j.folder, "Db", "Morvik.sqlite")
        shell(register, "PRAGMA journal_mode = DELETE;")

        other = OtherProgram(register)
        try:
            j.step("sqlite3 reads the register while the program opens it")
            other.run("BEGIN; SELECT COUNT(*) FROM QzData;", "reading")
            main_window = j.start()
            other.run("COMMIT;", "done")
            mode = shell(register, "PRAGMA journal_mode;")
            if mode != "delete":
                raise JourneyError(f"the register's journal after an opening beside a reader: {mode!r}, "
                                   f"wanted the rollback journal kept")

            j.step("sqlite3 holds the register while the pack checks it")
            other.run("BEGIN EXCLUSIVE;", "holding")
            pack(j, main_window)
            # The check waits the busy time (10 s) first.
            box = j.message_box("Registret är upptaget", timeout=60)
            text = j.box_text(box)
            j.shot("pack-busy", box)
            other.run("ROLLBACK;", "free")
            if text != "Registret är upptaget av en annan arbetsstation. Försök igen om en stund.":
                raise JourneyError(f"the pack's message while another program holds the register: {text!r}")
            j.answer(box, "OK")
        finally:
            other.end()
        pack(j, main_window)
        box = j.message_box("Databasen är kontrollerad och packad.", timeout=60)
        j.shot("packed", box)
        j.answer(box, "OK")
        if shell(register, "PRAGMA integrity_check;") != "ok":
            raise JourneyError("the register after the pack fails its integrity check")
        j.menu(main_window, "Arkiv", "Avsluta")
        j.step("the program ends")
        j.program.wait(timeout=scaled(30))

        j.step("the register's file is a text file: the message names it")
        shutil.move(register, register + ".kopia")
        with open(register, "w", encoding="utf-8") as f:
            f.write("ID_KORT;ENAMN\n1;Lind\n")
        j.start(login=False)
        j.first_login()
        box = j.message_box("Kunde inte öppna databasen", timeout=60)
        text = j.box_text(box)
        j.shot("not-a-register", box)
        wanted = f"Filen är ingen SQLite-databas: {register}"
        if wanted not in text or "\\" in text:
            raise JourneyError(f"the message about the register reads {text!r}; wanted it to hold {wanted!r}")
        j.answer(box, "OK")


if __name__ == "__main__":
    busy() if "--busy" in sys.argv else main()
