"""Saves on PostgreSQL when the server or the network fails the program,
and two long commands there: "Ersätt..." and "Packa och reparera".
The program reaches the tests' server through a relay
(build/tests/support/pg_relay) that can break a connection right after it
passed a COMMIT, or stop passing anything; what the register holds is read
back with psql.

    tests/pg/with-pg.sh /usr/bin/python3 tests/journeys/pgfailures.py

1. A new person is saved while the relay breaks the connection right after
   the server answered the save's COMMIT (the server committed; the answer
   never reaches the program): the box says that the card was saved after
   all, the editor closes, and the register holds the person once.
2. The register refuses the holder's pictures (a trigger on Images raises
   the server's own disk-full error): OK on a changed surname and a new
   signature tells the full disk and "Inget sparades.", the editor stays
   open with the change, and the register holds the card as it was. With
   the trigger gone the same OK saves it.
3. The relay passes nothing while a changed address is saved: "Sparar..."
   shows with "Avbryt"; "Avbryt" ends the wait within seconds, the box says
   that the wait was cancelled and that nothing was saved, the editor stays
   open with the change; once the relay passes again, OK saves it, once.
4. "Ersätt..." of the address in one statement that the server holds for a
   while (a trigger sleeps in it): the status window tells of the work, the
   statement runs to its end, the count of changed cards is told and the
   register holds the new address.
5. "Packa och reparera" twice: the second pack finds nothing to give back
   and says that the tables take as much room as before.
6. A new person whose save the server holds 40 s (a trigger sleeps in it):
   "Sparar..." with "Avbryt" shows within about a second, the editor
   answers meanwhile, and the save completes after the 40 s with the person
   once. The same with "Avbryt" pressed: the box says that the wait was
   cancelled and that nothing was saved, the editor keeps what was typed,
   and OK saves the person once after the trigger is dropped.
7. A search in "Alla fält" that the server holds 40 s (a view in the card
   table's place whose gate sleeps once): "Söker..." shows, the main window
   answers meanwhile (its "Arkiv" menu opens), and then the list holds the
   cards found. The same search with "Avbryt" pressed leaves the list as it
   was and says that the wait was cancelled.
8. A search the server holds a few seconds, with a click on the title
   "Förnamn" and a click on another row while it waits: both are set
   aside, the list holds every card in the order the same search gives
   unheld, and the holder's cards beside the list are the selected card's
   holder's.
9. A new person whose COMMIT the server holds past the cancel's grace (a
   deferred trigger that ignores a cancel, its server process stopped):
   "Avbryt" is pressed; once the server process goes on again and ends the
   session, the box says within seconds that the wait was cancelled and
   that nothing was saved, the editor keeps what was typed, and the
   register holds no card of the person (the program did not save it again
   on its own). OK then saves the person once.
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, filled_new_person  # noqa: E402
from harness import BUILD_DIR, Journey, JourneyError, personnr, register_rows  # noqa: E402

RELAY = os.path.join(BUILD_DIR, "tests", "support", "pg_relay")

# The program waits for the server as long as it works; "Avbryt" ends the
# wait at once, or 5 s later when the server does not give the statement up
# (DbConnection::kCancelGraceMs). The rest is room for a busy machine.
CANCEL_GRACE_S = 5
TOLD_WITHIN_S = 60
# How long the server holds a save or a search in steps 6 and 7.
HELD_S = 40
# The window of a wait shows after about a second; a busy machine gets room.
WAIT_SHOWN_WITHIN_S = 10
CANCELLED = "Väntan på databasservern avbröts innan den hade utfört åtgärden."
# How soon after the server ends a held session the outcome of a cancelled
# COMMIT is told.
TOLD_AFTER_RELEASE_S = 10

FOUND_SAVED = ("Förbindelsen med databasservern bröts medan kortet sparades, men kortet finns i registret: "
               "det sparades.")
DISK_FULL = "Disken är full: registret kan inte skrivas."
NOTHING_SAVED = "Inget sparades."


class Relay:
    """The relay program on a free loopback port; its mode is switched by
    signals, and each switch is awaited in the state line it writes."""

    def __init__(self, j):
        if not os.path.exists(RELAY):
            raise JourneyError(f"{RELAY} is not built")
        self.j = j
        self.state_file = os.path.join(j.folder, "relay-state")
        port_file = os.path.join(j.folder, "relay-port")
        self.proc = subprocess.Popen([RELAY, "--port-file", port_file, "--state-file", self.state_file,
                                      "--seconds", "900"], stdout=subprocess.DEVNULL)
        j.procs.append(self.proc)
        j.wait_for(lambda: os.path.exists(port_file), "the relay's port file", 10)
        with open(port_file) as f:
            self.port = int(f.read().strip())
        self.wait_state(mode="pass")

    def state(self):
        try:
            with open(self.state_file) as f:
                return dict(pair.split("=", 1) for pair in f.read().split())
        except FileNotFoundError:
            return {}

    def wait_state(self, **wanted):
        if self.proc.poll() is not None:
            raise JourneyError(f"the relay ended with exit code {self.proc.returncode}")
        wanted = {key.replace("_", "-"): str(value) for key, value in wanted.items()}
        self.j.wait_for(lambda: all(self.state().get(k) == v for k, v in wanted.items()),
                        f"the relay's state {wanted} (it is {self.state()})", 10)
        return self.state()

    def switch(self, signal_number, mode, what):
        self.j.step(what)
        self.proc.send_signal(signal_number)
        self.wait_state(mode=mode)

    def break_after_commit(self):
        self.switch(signal.SIGUSR1, "after-commit",
                    "the relay breaks the connection that passes the next COMMIT, once the server answered it")

    def stall(self):
        self.switch(signal.SIGUSR2, "stall", "the relay passes nothing")

    def passing(self):
        self.switch(signal.SIGHUP, "pass", "the relay passes everything again")


def move_register_behind(j, port):
    """The program's register description points at the relay."""
    ini = os.path.join(j.folder, "morvik.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    text, moved = re.subn(r"PgSqlServer=[^;]*;", f"PgSqlServer=127.0.0.1:{port};", text)
    if moved != 1:
        raise JourneyError(f"no PostgreSQL register in {ini}")
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text)


def psql(j, sql):
    """Statements on the journey's register as its owner (beside the program)."""
    database = "journey_" + re.sub(r"\W", "_", j.name)
    out = subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-d", database, "-c", sql], capture_output=True,
                         text=True, timeout=60)
    if out.returncode != 0:
        raise JourneyError(f"psql failed on the register: {out.stderr.strip()}")


def editor_text(j, editor, name):
    return j.text(j.find(editor, "text", name))


def box_while_busy(j, text, timeout):
    """The message box holding text, asked for again and again while the
    program's window thread waits on the server: its accessibility answers
    may then fail or time out until the wait ends."""
    deadline = time.time() + timeout
    while True:
        try:
            return j.message_box(text, timeout=2)
        except Exception as error:  # noqa: BLE001 - a program that does not answer yet
            if time.time() > deadline:
                raise JourneyError(f"waited {timeout} s in vain for the box with {text!r}: {error}") from None


def import_menu_item(j, editor, item):
    """Chooses an item of the editor's "Importera" drop-down menu."""
    button = j.find(editor, "push button", "Importera")
    names = j.actions(button)
    show = next((n for n in names if n.lower().replace(" ", "") == "showmenu"), None)
    if show:
        opener = lambda: j.press(button, show)  # noqa: E731
    else:
        def opener():  # the arrow at the button's right edge
            x, y, w, h = button.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
            subprocess.run(["xdotool", "mousemove", "--sync", str(x + w - 5), str(y + h // 2), "click", "1"],
                           check=True)
    menu = j.popup_menu(opener, 'the menu of "Importera"', 10)
    entry = next((i for i in j.popup_items(menu) if i.name == item), None)
    if entry is None:
        raise JourneyError(f'the menu of "Importera" has no item "{item}": {[i.name for i in j.popup_items(menu)]}')
    j.step(f"Importera > {item}")
    j.click(entry)
    j.wait_for(lambda: not j._shown(menu), 'the menu of "Importera" to close', 5)


def wait_window(j, caption, began):
    """The window of a wait for the database, with its "Avbryt", shown soon
    after began."""
    window = j.window(caption, timeout=WAIT_SHOWN_WITHIN_S + 5)
    shown = time.time() - began
    j.step(f'"{caption}" shown after {shown:.1f} s')
    if shown > WAIT_SHOWN_WITHIN_S:
        raise JourneyError(f'"{caption}" showed after {shown:.0f} s, wanted about a second')
    j.find(window, "push button", "Avbryt")
    return window


def answers_within(j, what, read, seconds=5):
    """Read() (an accessibility call into the program) answers within
    seconds while the program waits for the server: its window thread runs."""
    began = time.time()
    value = read()
    took = time.time() - began
    j.step(f"{what} answered in {took:.1f} s")
    if took > seconds:
        raise JourneyError(f"{what} answered after {took:.0f} s while the program waited: its window did not answer")
    return value


def listed(j, main, surnames, timeout):
    """Waits until the card list shows the cards of these surnames, no more."""
    table = j.find(main, "table", "Kortlista")

    def shown():
        cells = table.queryTable()
        rows = cells.nRows
        found = [cells.getAccessibleAt(row, column) for row in range(rows) for column in range(cells.nColumns)]
        # A cell that is gone by the time it is asked for: the list is
        # changing under the look; look again.
        if any(cell is None for cell in found):
            return False
        names = sorted(cell.name for cell in found)
        return all(name in names for name in surnames) and rows == len(surnames)
    j.wait_for(shown, f"the card list to show the cards of {surnames}", timeout)


def tally(j, main, count):
    line = j.find(main, "label", re.compile(r"Antal kort:"))
    j.wait_for(lambda: f"Antal kort: {count}" in j.text(line), f'the tally line "Antal kort: {count}"', 20)


def main():
    with Journey("pgfailures", ini={"Kund": dict(KUND)}, database="postgresql", time_limit=600) as j:
        relay = Relay(j)
        move_register_behind(j, relay.port)
        j.step(f"the program reaches the register through the relay on port {relay.port}")
        main_window = j.start()

        # 1: the answer to the save's COMMIT is lost.
        j.press(j.find(main_window, "push button", "Ny person"))
        editor = j.window("Ny person")
        j.set_text(j.find(editor, "text", "Efternamn"), "Nyström")
        j.set_text(j.find(editor, "text", "Förnamn"), "Eva")
        j.set_text(j.find(editor, "text", "Personnr/Födelseår"), personnr("620303", "482"))
        j.press(j.find(editor, "push button", "Förare"))
        relay.break_after_commit()
        j.step("OK on the new person")
        j.press(j.find(editor, "push button", "OK"))
        box = j.message_box(FOUND_SAVED, timeout=60)
        text = j.box_text(box)
        j.shot("lost-answer-found-saved", box)
        if NOTHING_SAVED in text:
            raise JourneyError(f"the message of a committed save says that nothing was saved: {text!r}")
        state = relay.wait_state(mode="pass")
        if state.get("after-commit") != "1":
            raise JourneyError(f"the relay broke {state.get('after-commit')} connections after a COMMIT, wanted 1")
        j.answer(box, "OK")
        j.gone(editor)
        rows = register_rows(j, "SELECT ENAMN, FNAMN, ID_KORT FROM QzData")
        if [row[:2] for row in rows] != [["Nyström", "Eva"]]:
            raise JourneyError(f"the register holds {rows} after the save whose answer was lost, wanted Eva "
                               "Nyström once")
        card = rows[0][2]
        logged = register_rows(j, f"SELECT count(*) FROM Log WHERE id = {card}")
        if logged != [["1"]]:
            raise JourneyError(f"the card log holds {logged} rows of the card, wanted the one of its creation")
        tally(j, main_window, 1)
        j.shot("lost-answer-one-card", main_window)

        # 2: the register refuses the holder's pictures.
        psql(j, "CREATE FUNCTION refuse_pictures() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                "'could not extend file' USING ERRCODE = 'disk_full'; END $$ LANGUAGE plpgsql; "
                "CREATE TRIGGER refuse_pictures BEFORE INSERT OR UPDATE ON Images FOR EACH ROW "
                "EXECUTE FUNCTION refuse_pictures()")
        j.step("the register refuses pictures (disk full)")
        j.press(j.find(main_window, "push button", "Ändra"))
        editor = j.window("Ändra kort")
        j.set_text(j.find(editor, "text", "Efternamn"), "Nordin")
        import_menu_item(j, editor, "Kan ej underteckna")
        j.shot("refused-picture-editor", editor)
        j.step("OK on the new surname and signature")
        j.press(j.find(editor, "push button", "OK"))
        box = j.message_box(NOTHING_SAVED, timeout=30)
        text = j.box_text(box)
        j.shot("refused-picture-told", box)
        if not text.startswith(DISK_FULL):
            raise JourneyError(f"the message of the refused picture does not begin with the full disk: {text!r}")
        j.answer(box, "OK")
        if editor_text(j, editor, "Efternamn") != "Nordin":
            raise JourneyError("the editor lost the new surname after the failed save")
        j.shot("refused-picture-editor-kept", editor)
        rows = register_rows(j, "SELECT ENAMN FROM QzData")
        pictures = register_rows(j, "SELECT count(*) FROM Images")
        logged = register_rows(j, "SELECT count(*) FROM Log")
        if rows != [["Nyström"]] or pictures != [["0"]] or logged != [["1"]]:
            raise JourneyError(f"after the refused picture the register holds the surnames {rows}, "
                               f"{pictures[0][0]} pictures and {logged[0][0]} log rows; wanted it as it was")
        psql(j, "DROP TRIGGER refuse_pictures ON Images")
        j.step("the register takes pictures again: the same OK")
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor, timeout=30)
        rows = register_rows(j, "SELECT ENAMN FROM QzData")
        pictures = register_rows(j, "SELECT count(*) FROM Images WHERE Signature IS NOT NULL")
        if rows != [["Nordin"]] or pictures != [["1"]]:
            raise JourneyError(f"after OK again the register holds the surnames {rows} and {pictures[0][0]} "
                               "signatures, wanted Nordin with one")

        # 3: the server does not answer.
        j.press(j.find(main_window, "push button", "Ändra"))
        editor = j.window("Ändra kort")
        j.set_text(j.find(editor, "text", "Utdelningsadress"), "Lillgatan 2")
        relay.stall()
        j.step("OK on the new address")
        began = time.time()
        j.press(j.find(editor, "push button", "OK"))
        waiting = wait_window(j, "Sparar...", began)
        j.shot("stalled-waiting", waiting)
        j.step("Avbryt")
        began = time.time()
        j.press(j.find(waiting, "push button", "Avbryt"))
        box = j.message_box(NOTHING_SAVED, timeout=TOLD_WITHIN_S)
        took = time.time() - began
        text = j.box_text(box)
        j.shot("stalled-told", box)
        j.step(f"told {took:.0f} s after Avbryt (the cancel's grace {CANCEL_GRACE_S} s)")
        if text.replace("\r\n", "\n") not in (CANCELLED + "\n\n" + NOTHING_SAVED, CANCELLED + "\n" + NOTHING_SAVED):
            raise JourneyError(f"the message of the cancelled save reads {text!r}, wanted the cancel and "
                               f"{NOTHING_SAVED!r}")
        j.answer(box, "OK")
        if editor_text(j, editor, "Utdelningsadress") != "Lillgatan 2":
            raise JourneyError("the editor lost the new address after the failed save")
        j.shot("stalled-editor-kept", editor)
        relay.passing()
        j.step("OK once the server answers again")
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor, timeout=60)
        rows = register_rows(j, "SELECT ENAMN, UTADRESS FROM QzData")
        if rows != [["Nordin", "Lillgatan 2"]]:
            raise JourneyError(f"after OK again the register holds {rows}, wanted Nordin at Lillgatan 2 once")
        tally(j, main_window, 1)
        j.shot("stalled-saved-after", main_window)

        # 4: "Ersätt..." in one statement that the server holds.
        held = 8
        psql(j, f"CREATE FUNCTION slow_statement() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep({held}); "
                "RETURN NULL; END $$ LANGUAGE plpgsql; CREATE TRIGGER slow_statement BEFORE UPDATE ON QzData "
                "FOR EACH STATEMENT EXECUTE FUNCTION slow_statement()")
        j.step(f"the server holds every change of the card table {held} s")
        j.menu(main_window, "Data", "Ersätt...")
        dialog = j.window("Ersätt värde")
        j.choose(j.find(dialog, "combo box"), "Adress")
        edits = j.find_all(dialog, "text")
        if len(edits) != 2:
            raise JourneyError(f'"Ersätt värde" shows {len(edits)} text fields, wanted the two values')
        j.set_text(edits[0], "Lillgatan 2")
        j.set_text(edits[1], "Storgatan 3")
        j.shot("replace-asked", dialog)
        j.press(j.find(dialog, "push button", "OK"))
        question = j.message_box("Ersätt i fältet")
        began = time.time()
        j.answer(question, "OK")
        # The window thread now waits on the server and its accessibility
        # does not answer: the status window is only seen on the screen.
        time.sleep(3)
        j.shot("replace-under-way")
        box = box_while_busy(j, re.compile(r"post(er)? har ändrats\."), held + TOLD_WITHIN_S)
        took = time.time() - began
        text = j.box_text(box)
        j.shot("replace-told", box)
        j.step(f"told after {took:.0f} s: {text!r}")
        if text != "1 post har ändrats.":
            raise JourneyError(f'"Ersätt..." told {text!r}, wanted "1 post har ändrats."')
        if took < held:
            raise JourneyError(f"the count came after {took:.0f} s, before the statement held {held} s could end")
        j.answer(box, "OK")
        psql(j, "DROP TRIGGER slow_statement ON QzData")
        rows = register_rows(j, "SELECT ENAMN, UTADRESS FROM QzData")
        if rows != [["Nordin", "Storgatan 3"]]:
            raise JourneyError(f'after "Ersätt..." the register holds {rows}, wanted Nordin at Storgatan 3')

        # 5: a pack, and a second one that finds the tables as they were.
        for _ in range(2):
            j.menu(main_window, "Data", "Systemunderhåll", "Packa och reparera")
            box = j.message_box("Databasen är packad.", timeout=60)
            text = j.box_text(box)
            j.shot("packed-again", box)
            j.answer(box, "OK")
        if not re.search(r"; de tar lika mycket plats som förut: [\d\s]+ kB\.$", text):
            raise JourneyError(f"the second pack's message reads {text!r}; wanted the tables to take as much room "
                               "as before")

        # 6: a save the server holds 40 s, waited for and then cancelled.
        psql(j, f"CREATE FUNCTION held_save() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep({HELD_S}); "
                "RETURN NULL; END $$ LANGUAGE plpgsql; CREATE TRIGGER held_save BEFORE INSERT ON QzData "
                "FOR EACH STATEMENT EXECUTE FUNCTION held_save()")
        j.step(f"the server holds every new card {HELD_S} s")
        editor = filled_new_person(j, main_window, "Holm", "Anna", personnr("710707", "242"))
        j.step("OK on the new person")
        began = time.time()
        j.press(j.find(editor, "push button", "OK"))
        waiting = wait_window(j, "Sparar...", began)
        j.shot("held-save-waiting", waiting)
        surname = answers_within(j, "the editor's surname", lambda: editor_text(j, editor, "Efternamn"))
        if surname != "Holm":
            raise JourneyError(f"the editor shows the surname {surname!r} while it saves, wanted Holm")
        j.gone(editor, timeout=HELD_S + TOLD_WITHIN_S)
        took = time.time() - began
        j.step(f"the editor closed after {took:.0f} s")
        if took < HELD_S:
            raise JourneyError(f"the save ended after {took:.0f} s, before the server could have held it {HELD_S} s")
        rows = register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Holm'")
        if rows != [["1"]]:
            raise JourneyError(f"the register holds {rows[0][0]} cards of Anna Holm after the held save, wanted 1")
        tally(j, main_window, 2)
        j.shot("held-save-done", main_window)

        editor = filled_new_person(j, main_window, "Lind", "Per", personnr("550505", "133"))
        j.step("OK on the new person, then Avbryt")
        began = time.time()
        j.press(j.find(editor, "push button", "OK"))
        waiting = wait_window(j, "Sparar...", began)
        j.press(j.find(waiting, "push button", "Avbryt"))
        box = j.message_box(NOTHING_SAVED, timeout=TOLD_WITHIN_S)
        text = j.box_text(box)
        j.shot("held-save-cancelled", box)
        if text.replace("\r\n", "\n") not in (CANCELLED + "\n\n" + NOTHING_SAVED, CANCELLED + "\n" + NOTHING_SAVED):
            raise JourneyError(f"the message of the cancelled save reads {text!r}, wanted the cancel and "
                               f"{NOTHING_SAVED!r}")
        j.answer(box, "OK")
        if editor_text(j, editor, "Efternamn") != "Lind" or editor_text(j, editor, "Förnamn") != "Per":
            raise JourneyError("the editor lost what was typed after the cancelled save")
        j.shot("held-save-editor-kept", editor)
        if register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Lind'") != [["0"]]:
            raise JourneyError("the cancelled save stored Per Lind")
        psql(j, "DROP TRIGGER held_save ON QzData")
        j.step("the server takes new cards at once again: the same OK")
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor, timeout=TOLD_WITHIN_S)
        rows = register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Lind'")
        if rows != [["1"]]:
            raise JourneyError(f"the register holds {rows[0][0]} cards of Per Lind after OK again, wanted 1")
        tally(j, main_window, 3)

        # 7: a search in "Alla fält" the server holds 40 s, then cancelled.
        psql(j, "CREATE TABLE held_once (n int); "
                "CREATE FUNCTION held_gate() RETURNS boolean AS $$ DECLARE s int; BEGIN "
                "DELETE FROM held_once RETURNING n INTO s; IF s IS NOT NULL THEN PERFORM pg_sleep(s); END IF; "
                "RETURN true; END $$ LANGUAGE plpgsql; "
                "ALTER TABLE QzData RENAME TO qzdata_held; "
                "CREATE VIEW QzData AS SELECT * FROM qzdata_held WHERE (SELECT held_gate())")
        search = j.find(main_window, "text", "Alla fält")
        fetch = j.find(main_window, "push button", "Hämta")
        psql(j, f"INSERT INTO held_once VALUES ({HELD_S})")
        j.step(f'the server holds the next search {HELD_S} s; "Alla fält" = "Lind"')
        j.set_text(search, "Lind")
        began = time.time()
        j.press(fetch)
        waiting = wait_window(j, "Söker...", began)
        j.shot("held-search-waiting", waiting)
        archive = answers_within(j, 'the "Arkiv" menu', lambda: j.menu(main_window, "Arkiv"))
        leave = j.find(archive, None, "Avsluta", showing=False)
        j.wait_for(lambda: j._shown(leave), 'the "Arkiv" menu to open while the search waits', 5)
        j.shot("held-search-menu-open")
        j.key("Escape")
        listed(j, main_window, ["Lind"], HELD_S + TOLD_WITHIN_S)
        took = time.time() - began
        j.step(f"the list holds the card found after {took:.0f} s")
        if took < HELD_S:
            raise JourneyError(f"the search ended after {took:.0f} s, before the server could have held it {HELD_S} s")
        j.wait_for(lambda: not j._shown(waiting), 'the "Söker..." window to close', 10)
        j.shot("held-search-found", main_window)

        psql(j, f"INSERT INTO held_once VALUES ({HELD_S})")
        j.step(f'the server holds the next search {HELD_S} s; "Alla fält" empty, then Avbryt')
        j.set_text(search, "")
        began = time.time()
        j.press(fetch)
        waiting = wait_window(j, "Söker...", began)
        j.press(j.find(waiting, "push button", "Avbryt"))
        box = j.message_box(CANCELLED, timeout=TOLD_WITHIN_S)
        j.shot("held-search-cancelled", box)
        j.answer(box, "OK")
        # The list is the one of "Lind" still, not all three cards, nor none.
        listed(j, main_window, ["Lind"], 5)
        tally(j, main_window, 1)
        j.shot("held-search-list-kept", main_window)
        psql(j, "DELETE FROM held_once")

        # 8: a title click and a click on another row during a held search.
        table = j.find(main_window, "table", "Kortlista")
        cells = table.queryTable()
        titles = {cells.getColumnHeader(c).name: c for c in range(cells.nColumns)}
        first_name_title = cells.getColumnHeader(titles["Förnamn"])
        surname_column = titles["Efternamn"]
        row_cell = cells.getAccessibleAt(0, surname_column)
        clicks_held = 6
        psql(j, f"INSERT INTO held_once VALUES ({clicks_held})")
        j.step(f'the server holds the next search {clicks_held} s; "Alla fält" empty; a click on "Förnamn" '
               "and on a row meanwhile")
        j.set_text(search, "")
        began = time.time()
        j.press(fetch)
        time.sleep(0.5)
        j.click(first_name_title)
        j.click(row_cell)
        if time.time() - began > clicks_held:
            raise JourneyError("the clicks came after the held search could have ended")
        listed(j, main_window, ["Holm", "Lind", "Nordin"], clicks_held + TOLD_WITHIN_S)
        j.shot("held-search-clicked", main_window)

        def order():
            t = table.queryTable()
            return [t.getAccessibleAt(row, surname_column).name for row in range(t.nRows)]

        held_order = order()
        j.press(fetch)
        j.wait_for(lambda: order() == held_order, f"the unheld search's order to be the held one's {held_order}", 20)

        def selected_surname():
            rows = table.queryTable().getSelectedRows()
            return table.queryTable().getAccessibleAt(rows[0], surname_column).name if len(rows) == 1 else None

        holders_cards = j.find(main_window, "table", "Personens kort")

        def card_view_shows_the_holder():
            surname = selected_surname()
            t = holders_cards.queryTable()
            names = [t.getAccessibleAt(row, c).name for row in range(t.nRows) for c in range(t.nColumns)]
            return surname is not None and t.nRows > 0 and surname in names
        j.wait_for(card_view_shows_the_holder, "the holder's cards beside the list to be the selected card's "
                   "holder's", 20)
        j.shot("held-search-card-view", main_window)
        psql(j, "DELETE FROM held_once")
        psql(j, "DROP VIEW QzData; ALTER TABLE qzdata_held RENAME TO QzData")

        # 9: "Avbryt" during a COMMIT that the server holds past the grace.
        cancelled_commit(j, main_window)


def held_commit_process(j, timeout):
    """The server process of the journey's register that sleeps in a
    COMMIT's trigger."""
    found = []

    def sleeping():
        rows = register_rows(j, "SELECT pid FROM pg_stat_activity WHERE wait_event = 'PgSleep' "
                                "AND datname = current_database()")
        found[:] = [int(row[0]) for row in rows]
        return len(found) == 1
    j.wait_for(sleeping, "the server process that holds the COMMIT", timeout)
    return found[0]


def cancelled_commit(j, main_window):
    # The first COMMIT that writes a log row from now on sleeps in a
    # trigger deferred to it, and sleeps on when asked to cancel. The
    # sequence counts also in a transaction that is taken back: a second try
    # is not held.
    psql(j, "CREATE SEQUENCE commit_held; "
            "CREATE FUNCTION hold_commit() RETURNS trigger AS $$ DECLARE "
            "until timestamptz := clock_timestamp() + interval '120 seconds'; BEGIN "
            "IF nextval('commit_held') = 1 THEN "
            "WHILE clock_timestamp() < until LOOP BEGIN PERFORM pg_sleep(0.05); "
            "EXCEPTION WHEN query_canceled THEN NULL; END; END LOOP; END IF; RETURN NULL; END $$ "
            "LANGUAGE plpgsql; CREATE CONSTRAINT TRIGGER hold_commit AFTER INSERT ON Log DEFERRABLE "
            "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION hold_commit()")
    j.step("the server holds the next COMMIT and ignores a cancel of it")
    editor = filled_new_person(j, main_window, "Sjöberg", "Karin", personnr("640404", "355"))
    j.step("OK on the new person")
    began = time.time()
    j.press(j.find(editor, "push button", "OK"))
    waiting = wait_window(j, "Sparar...", began)
    held = held_commit_process(j, 30)
    # The server process stops where it is, as one whose disk stalls under
    # the commit: it answers neither the cancel nor the end of its session
    # until it goes on.
    os.kill(held, signal.SIGSTOP)
    j.step(f"the server process {held} that holds the COMMIT is stopped")
    try:
        j.shot("held-commit-waiting", waiting)
        j.step("Avbryt")
        j.press(j.find(waiting, "push button", "Avbryt"))
        time.sleep(CANCEL_GRACE_S + 3)
        j.shot("held-commit-after-grace")
        if register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Sjöberg'") != [["0"]]:
            raise JourneyError("Karin Sjöberg was stored while the server held her COMMIT")
    finally:
        os.kill(held, signal.SIGCONT)
    released = time.time()
    j.step(f"the server process {held} goes on, and ends its session as it was asked to")
    box = box_while_busy(j, NOTHING_SAVED, TOLD_WITHIN_S)
    took = time.time() - released
    text = j.box_text(box)
    j.shot("held-commit-told", box)
    j.step(f"told {took:.1f} s after the server process went on")
    if text.replace("\r\n", "\n") not in (CANCELLED + "\n\n" + NOTHING_SAVED, CANCELLED + "\n" + NOTHING_SAVED):
        raise JourneyError(f"the message of the cancelled COMMIT reads {text!r}, wanted the cancel and "
                           f"{NOTHING_SAVED!r}")
    if took > TOLD_AFTER_RELEASE_S:
        raise JourneyError(f"the cancelled COMMIT was told {took:.0f} s after the server ended its session, "
                           f"wanted within {TOLD_AFTER_RELEASE_S} s")
    j.answer(box, "OK")
    if editor_text(j, editor, "Efternamn") != "Sjöberg" or editor_text(j, editor, "Förnamn") != "Karin":
        raise JourneyError("the editor lost what was typed after the cancelled COMMIT")
    j.shot("held-commit-editor-kept", editor)
    rows = register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Sjöberg'")
    if rows != [["0"]]:
        raise JourneyError(f"the register holds {rows[0][0]} cards of Karin Sjöberg after the cancelled COMMIT, "
                           "wanted none")
    psql(j, "DROP TRIGGER hold_commit ON Log")
    j.step("the same OK once the server commits at once again")
    j.press(j.find(editor, "push button", "OK"))
    j.gone(editor, timeout=TOLD_WITHIN_S)
    rows = register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Sjöberg'")
    if rows != [["1"]]:
        raise JourneyError(f"the register holds {rows[0][0]} cards of Karin Sjöberg after OK again, wanted 1")


if __name__ == "__main__":
    main()
