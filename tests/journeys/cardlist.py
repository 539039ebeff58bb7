"""The card list as a screen reader and a caseworker meet it: the column
chooser ("Data" > "Datafält...") shows every column's check box, in two
columns, with no scroll bar; the card list's table says its name and as many
rows as the list shows, and its coded cells (status, sex, passage, layout)
read as the words and pictures they show; the log page reads its events as
words; the list of 300 cards put into the register beside the program reads
all 301 rows, far down too; in a list of thousands of cards the last card,
selected, stays selected and in sight, at its place in the new order, after
a click on the title "Förnamn" (a place counted while the list is shown).

    /usr/bin/python3 tests/journeys/cardlist.py
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import BUILD_DIR, STEP_LIMIT, Journey, JourneyError, personnr, scaled  # noqa: E402

CODED = ("Status", "Kön", "Gäller för", "Typ")
# 300 cards of 150 holders put straight into the register: statuses 1 to 6
# in turn, both sexes, passenger and driver, the newest layout.
IMPORTED = 300
# Then more cards than the list holds at once (three windows of 1,000), with
# first names in another order than their surnames.
MANY = 3600
FIRST_NAMES = ("Örjan", "Anna", "Viktor", "Åsa", "Bertil", "Märta", "Gustav", "Ebba", "Östen", "Cecilia", "Ulf")


def extents(j, acc):
    return acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)


def check_column_chooser(j, main):
    j.menu(main, "Data", "Datafält...")
    dialog = j.window("Synliga datafält")
    j.shot("column-chooser", dialog)
    columns = j.find(dialog, "list", index=0)
    items = j.find_all(columns, "list item", showing=False, into_tables=True)
    if len(items) != 24:
        raise JourneyError(f"the column chooser lists {len(items)} columns, wanted the list's 24")
    left, top, width, height = extents(j, columns)
    hidden = []
    for item in items:
        x, y, w, h = extents(j, item)
        if not j._shown(item) or x < left or y < top or x + w > left + width or y + h > top + height:
            hidden.append(f"{item.name} at {x},{y} {w}x{h}")
    if hidden:
        raise JourneyError(f"columns out of sight in the column chooser's list at {left},{top} "
                           f"{width}x{height}: {'; '.join(hidden)}")
    bars = [b for b in j.find_all(columns, "scroll bar") if j._shown(b)]
    if bars:
        raise JourneyError(f"the column chooser's list shows {len(bars)} scroll bar(s)")
    lefts = sorted({extents(j, item)[0] for item in items})
    if len(lefts) != 2:
        raise JourneyError(f"the column chooser lays its check boxes in {len(lefts)} columns (at x {lefts}), "
                           "wanted two")
    j.step("all 24 columns in sight, in two columns")
    j.answer(dialog, "Avbryt")


def card_list(j, main, rows):
    """The card list's table, once it and the tally line say rows."""
    table = j.find(main, "table", "Kortlista")
    tally = j.find(main, "label", re.compile(r"Antal kort:"))
    j.wait_for(lambda: f"Antal kort: {rows}" in j.text(tally), f'the tally line "Antal kort: {rows}"')
    reported = table.queryTable().nRows
    if reported != rows:
        raise JourneyError(f'the table "Kortlista" reports {reported} rows while the list shows {rows}')
    return table


def columns_of(table):
    t = table.queryTable()
    return {t.getColumnHeader(c).name: c for c in range(t.nColumns) if t.getColumnHeader(c) is not None}


def cell(table, row, title):
    columns = columns_of(table)
    if title not in columns:
        raise JourneyError(f'the table "{table.name}" has no column "{title}"; it has {sorted(columns)}')
    return table.queryTable().getAccessibleAt(row, columns[title])


def row_words(table, row, titles):
    """The cells of a row that the titles name: title -> what a screen
    reader reads."""
    return {title: cell(table, row, title).name for title in titles}


def check_words(found, wanted, where):
    wrong = {title: found[title] for title in wanted if found[title] != wanted[title]}
    if wrong:
        raise JourneyError(f"{where} reads {wrong}, where it shows {({t: wanted[t] for t in wrong})}")


def swedish_sqlite(j, sql, readonly=False):
    """SQL through Debian's sqlite3 on the journey's register, with the
    register's own SQLite extension (its collation keeps the indexes and
    sorts as the list does); its output lines, fields split at tabs."""
    extension = os.path.join(BUILD_DIR, "database", "sqlite_extension", "morvik-sqlite")
    command = ["sqlite3", "-batch", "-separator", "\t"] + (["-readonly"] if readonly else [])
    out = subprocess.run(command + [os.path.join(j.folder, "Db", "Morvik.sqlite"), "-cmd", f".load {extension}"],
                         input=sql, text=True, check=True, capture_output=True)
    return [line.split("\t") for line in out.stdout.splitlines() if line]


def import_cards(j):
    """Cards put into the register while the program is closed."""
    lines = ["BEGIN;"]
    for i in range(IMPORTED):
        lines.append("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, ENAMN, FNAMN, "
                     f"GILTIGTTOM) VALUES ({1000 + i}, {1000 + i // 2}, {i % 2}, {1 + i % 6}, {i % 2}, {1 + i % 2}, "
                     f"-1, 'Import{i:03d}', 'Nils', '2030-01-01');")
    lines.append("COMMIT;")
    swedish_sqlite(j, "\n".join(lines))


def import_many_cards(j):
    lines = ["BEGIN;"]
    for i in range(MANY):
        lines.append("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, ENAMN, FNAMN, "
                     f"GILTIGTTOM) VALUES ({5000 + i}, {5000 + i}, 1, {1 + i % 6}, {i % 2}, {1 + i % 2}, -1, "
                     f"'Lång{i:04d}', '{FIRST_NAMES[i % len(FIRST_NAMES)]}', '2030-01-01');")
    lines.append("COMMIT;")
    swedish_sqlite(j, "\n".join(lines))


def selected_row(table):
    rows = table.queryTable().getSelectedRows()
    return rows[0] if len(rows) == 1 else None


def check_kept_card_after_a_title_click(j, main_window, rows):
    """The last card of the list selected, then the list sorted by first
    name: the card stays selected and in sight, at its place in that order
    (counted by the client here, through the register's collation)."""
    table = card_list(j, main_window, rows)
    j.click(cell(table, 0, "Efternamn"))
    # Ctrl+End goes to the last column too; Home back to the first. Keys
    # that come while the list reads its rows are set aside: pressed again.
    left, top, width, height = extents(j, table)
    j.keys_until(("ctrl+End", "Home"),
                 lambda: selected_row(table) == rows - 1
                 and left <= extents(j, cell(table, rows - 1, "Efternamn"))[0] < left + width,
                 "the last card selected after Ctrl+End and the list scrolled back to its first columns")
    surname = cell(table, rows - 1, "Efternamn").name
    if not surname.startswith("Lång"):
        raise JourneyError(f"the list's last card is {surname!r}, wanted one of the {MANY} cards put in last")
    card = f"(SELECT ID_KORT FROM QzData WHERE ENAMN = '{surname}')"
    first = f"(SELECT FNAMN FROM QzData WHERE ID_KORT = {card})"
    place = int(swedish_sqlite(j, f"SELECT COUNT(*) FROM QzData WHERE (status > -1) AND (FNAMN IS NULL OR "
                                  f"FNAMN COLLATE SWEDISH < {first} OR (FNAMN COLLATE SWEDISH = {first} AND "
                                  f"ID_KORT < {card}));", readonly=True)[0][0])
    # A title's place is where its column was first laid out: the list is
    # scrolled to its first columns.
    # A click that comes while the list still reads is set aside: clicked
    # again while the list stands as it stood (a second click once it has
    # sorted would reverse the order).
    title = table.queryTable().getColumnHeader(columns_of(table)["Förnamn"])
    j.keys_until(lambda: j.click(title), lambda: selected_row(table) == place,
                 f"{surname} selected at its place {place} in first-name order", timeout=60, again_after=10,
                 unchanged=lambda: place != rows - 1 and selected_row(table) == rows - 1)
    j.wait_for(lambda: selected_row(table) is not None
               and cell(table, selected_row(table), "Efternamn").name == surname,
               f"{surname} selected after the click on \"Förnamn\"")

    def in_sight():
        x, y, w, h = extents(j, cell(table, place, "Efternamn"))
        return top <= y and y + h <= top + height and left <= x < left + width

    j.wait_for(in_sight, f"{surname}'s row in sight in the list")
    j.shot("kept-card-at-its-place", main_window)


def main():
    with Journey("cardlist", ini={"Kund": dict(KUND)}) as j:
        main_window = j.start()
        # Lind and Ek are men, Berg a woman (the identity number's second
        # last digit); every new card is a driver's of the newest layout.
        for surname, first, birth, serial in (("Lind", "Per", "811218", "981"), ("Berg", "Anna", "750302", "982"),
                                              ("Ek", "Olle", "600101", "973")):
            new_person(j, main_window, surname, first, personnr(birth, serial))

        j.step("the column chooser")
        check_column_chooser(j, main_window)

        j.step("the card list through the accessibility tree")
        table = card_list(j, main_window, 3)
        names = {row_words(table, row, ["Efternamn"])["Efternamn"]: row for row in range(3)}
        for surname, sex in (("Lind", "Man"), ("Berg", "Kvinna"), ("Ek", "Man")):
            check_words(row_words(table, names[surname], CODED),
                        {"Status": "Ej utskrivet", "Kön": sex, "Gäller för": "Förare", "Typ": "Morvik 2010"},
                        f"the card list's row of {surname}")
        j.shot("card-list", main_window)

        j.step("a change to Lind's card, and its log")
        j.click(cell(table, names["Lind"], "Efternamn"))
        j.press(j.find(main_window, "push button", "Ändra"))
        editor = j.window("Ändra kort")
        j.set_text(j.find(editor, "text", "Förnamn"), "Pelle")
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor)
        j.press(j.find(main_window, "page tab", "Logg"))
        log = j.find(main_window, "table", "Logg")
        j.wait_for(lambda: log.queryTable().nRows == 2, "the two events of Lind's card on the log page")
        heard = [row_words(log, row, ["Händelse"])["Händelse"] for row in range(2)]
        if heard != ["Ändrat", "Skapat"]:
            raise JourneyError(f'the log page reads its events as {heard}, where it shows ["Ändrat", "Skapat"]')
        j.shot("log-page", main_window)

        j.step(f"{IMPORTED} cards put into the register")
        j.program.terminate()
        j.program.wait(timeout=scaled(STEP_LIMIT))
        j.program = None
        import_cards(j)
        main_window = j.start()
        table = card_list(j, main_window, IMPORTED + 3)
        found = {}
        for row in (0, IMPORTED // 2, IMPORTED - 50, IMPORTED + 2):
            words = row_words(table, row, ("Efternamn",) + CODED)
            found[words.pop("Efternamn")] = words
        for surname, words in found.items():
            if not surname.startswith("Import"):
                continue
            i = int(surname[6:])
            # Valid, blocked and cancelled cards the block service has not
            # been told of carry its "*".
            status = ["Giltigt, *", "Ej utskrivet", "Spärrat, *", "Makulerat, *", "Ansökan", "Avslag"][i % 6]
            check_words(words, {"Status": status, "Kön": ["Kvinna", "Man"][i % 2],
                                "Gäller för": ["Passagerare", "Förare"][i % 2], "Typ": "Morvik 2010"},
                        f"the card list's row of {surname}")
        if sum(surname.startswith("Import") for surname in found) < 2:
            raise JourneyError(f"rows read far down the list: {sorted(found)}, wanted imported cards")
        j.shot("imported", main_window)

        j.step(f"{MANY} more cards: the last card kept across a click on a column title")
        j.program.terminate()
        j.program.wait(timeout=scaled(20))
        j.program = None
        import_many_cards(j)
        main_window = j.start()
        check_kept_card_after_a_title_click(j, main_window, IMPORTED + 3 + MANY)


if __name__ == "__main__":
    main()
