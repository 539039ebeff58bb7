"""A search in "Alla fält" on a register of 20,000 cards on PostgreSQL, with
the server holding one of its statements (a view in the card table's place
whose gate sleeps in the statement it is told of, once):

1. "L", one letter, with the server holding the count of the cards found
   4 s: the list shows its first cards while the tally line says
   "Antal kort: räknas...", and then the count of every card found.
2. "Berg" with the server holding the statement that reads the list's
   first cards 3 s: "Söker..." with "Avbryt" shows, and then the cards.
3. "Lund" with its count held and then cancelled by the server: the list
   keeps its first cards and says "Antal kort: okänt"; Ctrl+End in the
   list counts again and goes to the last of every card found.

    tests/pg/with-pg.sh /usr/bin/python3 tests/journeys/cardsearch.py
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cardlist import cell, selected_row  # noqa: E402
from cards import KUND  # noqa: E402
from harness import Journey, JourneyError  # noqa: E402
from pgfailures import psql, wait_window  # noqa: E402

CARDS = 20000
# Every fifth card is a Lind, a Berg, an Ek, a Lund, a Holm; no first name
# begins with L.
SURNAMES = ("Lind", "Berg", "Ek", "Lund", "Holm")
FIRST_NAMES = ("Anna", "Per", "Eva", "Olle")
# The list reads its cards a window at a time.
WINDOW = 1000
COUNT_HELD_S = 4
LIST_HELD_S = 3


def sql_array(words):
    return "ARRAY[" + ", ".join(f"'{w}'" for w in words) + "]"


def put_cards(j):
    """The cards, put into the register beside the program."""
    psql(j, "INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, ENAMN, FNAMN, "
            f"GILTIGTTOM) SELECT 1000 + i, 1000 + i, 1, 1, i % 2, 1 + i % 2, -1, "
            f"({sql_array(SURNAMES)})[1 + i % 5], ({sql_array(FIRST_NAMES)})[1 + i % 4], '2030-01-01' "
            f"FROM generate_series(0, {CARDS - 1}) i")


def gate_card_table(j):
    """The card table behind a view whose gate holds the next statement
    that matches a pattern of card_holds for its seconds."""
    psql(j, "CREATE TABLE card_holds (pattern text, seconds float8); "
            "CREATE FUNCTION card_gate() RETURNS boolean AS $$ DECLARE h record; BEGIN "
            "FOR h IN SELECT * FROM card_holds LOOP IF current_query() ILIKE h.pattern THEN "
            "DELETE FROM card_holds WHERE pattern = h.pattern; PERFORM pg_sleep(h.seconds); RETURN true; "
            "END IF; END LOOP; RETURN true; END $$ LANGUAGE plpgsql; "
            "ALTER TABLE QzData RENAME TO qzdata_gated; "
            "CREATE VIEW QzData AS SELECT * FROM qzdata_gated WHERE (SELECT card_gate())")


def hold_next(j, pattern, seconds):
    psql(j, f"DELETE FROM card_holds; INSERT INTO card_holds VALUES ('{pattern}', {seconds})")


def counting_sessions(j):
    """The sessions in which the server counts the cards of a list of the
    journey's register."""
    database = "journey_" + re.sub(r"\W", "_", j.name)
    query = ("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() "
             "AND datname = current_database() AND query ILIKE 'SELECT COUNT(*), SUM(%'")
    out = subprocess.run(["psql", "-At", "-v", "ON_ERROR_STOP=1", "-d", database, "-c", query], capture_output=True,
                         text=True, timeout=60)
    if out.returncode != 0:
        raise JourneyError(f"psql failed on the register: {out.stderr.strip()}")
    return int(out.stdout.strip() or 0)


def rows_of(table):
    return table.queryTable().nRows


def first_surname(table):
    """What the list's first row reads in the column "Efternamn"."""
    cells = table.queryTable()
    for column in range(cells.nColumns):
        header = cells.getColumnHeader(column)
        if header is not None and header.name == "Efternamn":
            cell = cells.getAccessibleAt(0, column)
            return cell.name if cell is not None else ""
    raise JourneyError('the card list has no column "Efternamn"')


def search(j, main, text):
    j.set_text(j.find(main, "text", "Alla fält"), text)
    began = time.time()
    j.press(j.find(main, "push button", "Hämta"))
    return began


def main():
    with Journey("cardsearch", ini={"Kund": dict(KUND)}, database="postgresql", time_limit=240) as j:
        put_cards(j)
        j.step(f"{CARDS} cards put into the register")
        main_window = j.start()
        table = j.find(main_window, "table", "Kortlista")
        tally = j.find(main_window, "label", re.compile(r"Antal kort:"))
        j.wait_for(lambda: f"Antal kort: {CARDS}" in j.text(tally), f'the tally line "Antal kort: {CARDS}"')
        gate_card_table(j)

        # 1: one letter; the count held.
        starting = sum(1 for s in SURNAMES if s.startswith("L")) * CARDS // len(SURNAMES)
        hold_next(j, "%sum(case when kon%", COUNT_HELD_S)
        j.step(f'"Alla fält" = "L", the server holding the count {COUNT_HELD_S} s')
        search(j, main_window, "L")
        j.wait_for(lambda: rows_of(table) == WINDOW, f"the list's first {WINDOW} cards")
        said = j.text(tally)
        j.shot("one-letter-cards-first", main_window)
        if said != "Antal kort: räknas...":
            raise JourneyError(f'the tally line says {said!r} while the first cards show, wanted it to say '
                               '"Antal kort: räknas..."')
        first = first_surname(table)
        if not first.startswith("L"):
            raise JourneyError(f"the list of \"L\" begins with the card of {first!r}")
        j.wait_for(lambda: f"Antal kort: {starting}" in j.text(tally), f'the tally line "Antal kort: {starting}"')
        j.wait_for(lambda: rows_of(table) == starting, f"the list's {starting} rows once counted")
        j.shot("one-letter-counted", main_window)

        # 2: the statement of the first cards held.
        berg = CARDS // len(SURNAMES)
        hold_next(j, "%morvik_rows%limit%", LIST_HELD_S)
        j.step(f'"Alla fält" = "Berg", the server holding the list\'s first cards {LIST_HELD_S} s')
        began = search(j, main_window, "Berg")
        waiting = wait_window(j, "Söker...", began)
        j.shot("held-search-waiting", waiting)
        j.wait_for(lambda: f"Antal kort: {berg}" in j.text(tally), f'the tally line "Antal kort: {berg}"')
        j.wait_for(lambda: not j._shown(waiting), 'the "Söker..." window to close', 10)
        took = time.time() - began
        j.step(f"the cards of Berg after {took:.1f} s")
        if took < LIST_HELD_S:
            raise JourneyError(f"the search ended after {took:.1f} s, before the server could have held it")
        if first_surname(table) != "Berg":
            raise JourneyError(f"the list of \"Berg\" begins with the card of {first_surname(table)!r}")
        j.shot("held-search-found", main_window)

        # 3: the count cut off by the server, then taken again by Ctrl+End.
        lund = CARDS // len(SURNAMES)
        hold_next(j, "%sum(case when kon%", 60)
        j.step('"Alla fält" = "Lund", the server holding its count until it cancels it')
        search(j, main_window, "Lund")
        j.wait_for(lambda: rows_of(table) == WINDOW and first_surname(table) == "Lund",
                   f"the list's first {WINDOW} cards of Lund")
        j.wait_for(lambda: counting_sessions(j) == 1, "the server counting the cards of Lund")
        psql(j, "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                "AND datname = current_database() AND query ILIKE 'SELECT COUNT(*), SUM(%'")
        j.wait_for(lambda: j.text(tally) == "Antal kort: okänt", 'the tally line "Antal kort: okänt"')
        # The cancelled statement's gate gave its hold back (its DELETE was
        # rolled back): taken away here.
        psql(j, "DELETE FROM card_holds")
        if rows_of(table) != WINDOW:
            raise JourneyError(f"the list has {rows_of(table)} rows after its count failed, wanted the "
                               f"{WINDOW} it read")
        j.shot("count-cancelled", main_window)
        j.click(cell(table, 0, "Efternamn"))
        j.keys_until(("ctrl+End",), lambda: rows_of(table) == lund and selected_row(table) == lund - 1,
                     f"the last of the {lund} cards of Lund selected after Ctrl+End")
        j.wait_for(lambda: f"Antal kort: {lund}" in j.text(tally), f'the tally line "Antal kort: {lund}"')
        j.shot("counted-again", main_window)


if __name__ == "__main__":
    main()
