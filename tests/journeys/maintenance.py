"""Keeping the register: a search that empties the card list leaves nothing
of the card shown before (note, earlier cards, log); a stored value of a
pick-list data field is deleted in its open list; a click on the title of
"Telefon", a column without a sort index, sorts the list by it and makes
the register its index, once.

    /usr/bin/python3 tests/journeys/maintenance.py
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, personnr, register_rows  # noqa: E402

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


if __name__ == "__main__":
    main()
