"""When the machines fail: a register that another program writes while the
program runs, a full disk, a restart, a move to PostgreSQL; or two
workstations on one register.

    tests/pg/with-pg.sh /usr/bin/python3 tests/journeys/robustness.py
    /usr/bin/python3 tests/journeys/robustness.py --two-stations

The first: Debian's sqlite3 with the program's extension writes the register
between the program's saves; the disk of the program folder fills (every
write there fails, as on a full disk: build/tests/support/full-disk.so)
while a new person is saved: the message says so and that nothing was
saved, the editor stays open with what was typed, the list has no such
card; with room again the same OK saves it with the next free permit
number. "Avancerade inställningar" restarts the program: the old one has
ended before the new one opens the register, and a card saved in the new
one is there. OK double-clicked on a new person while another program
holds the register's write lock: "Sparar..." shows, the second click is set
aside, the card is stored once and no box follows. "Databas..." carries the register to PostgreSQL, "Avsluta"
ends; the SQLite register passes its integrity check and holds every card
saved, the PostgreSQL one too.

The second: a photo file declaring 60000 x 60000 pixels is refused with its
name and the limit, a PNG and a BMP alike; a photo from a PDF whose page
takes long shows a progress window, and its "Avbryt" stops the reading
without a word. Then two programs (two workstations: program folders
and users of their own) on one register. B opens a card; A saves a note on it; B changes
the address and saves: A's note stays. B opens it again, A changes the
note, B changes it too: B is told of the conflict, its editor stays open
with its text, and A's note stays.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, capture_from_files, filled_new_person, new_person  # noqa: E402
from harness import (BUILD_DIR, SOURCE_DIR, STEP_LIMIT, Journey, JourneyError, declared_png, personnr,  # noqa: E402
                     register_rows, scaled)

SQLITE3 = "/usr/bin/sqlite3"
EXTENSION = os.path.join(BUILD_DIR, "database", "sqlite_extension", "morvik-sqlite")
FULL_DISK = os.path.join(BUILD_DIR, "tests", "support", "full-disk.so")
PROGRAM = os.path.realpath(os.path.join(BUILD_DIR, "app", "morvik"))
# How long another program holds the register: within the program's own wait
# for a busy register (10 s), past the second after which it shows its wait.
HELD_S = 5


def shell(register, sql):
    """Debian's sqlite3 with the extension: the statements, then its end."""
    out = subprocess.run([SQLITE3, "-batch", "-bail", "-cmd", f".load {EXTENSION}", "-cmd",
                          f".timeout {round(scaled(10000))}", register, sql],
                         capture_output=True, text=True, timeout=scaled(STEP_LIMIT))
    if out.returncode != 0:
        raise JourneyError(f"sqlite3 failed on the register: {out.stderr.strip()}")
    return out.stdout.strip()


def hold_register(register, seconds):
    """Another program that holds the register's write lock (a write
    transaction of its own) for seconds, returned once it holds it."""
    holder = subprocess.Popen(
        ["/usr/bin/python3", "-c",
         "import sqlite3, sys, time\n"
         "db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=float(sys.argv[3]))\n"
         "db.execute('BEGIN IMMEDIATE')\n"
         "db.execute(\"INSERT INTO Settings (Workstation, Section, Name, Value) VALUES ('python3', '', 'lås', 'x')\")\n"
         "print('held', flush=True)\n"
         "time.sleep(float(sys.argv[2]))\n"
         "db.execute('COMMIT')\n"
         "db.close()\n", register, str(seconds), str(scaled(30))],
        stdout=subprocess.PIPE, text=True)
    if holder.stdout.readline().strip() != "held":
        raise JourneyError("the other program could not take the register for itself")
    return holder


def tally(j, main):
    line = j.find(main, "label", re.compile(r"Antal kort:"))
    return j.text(line)


def wait_tally(j, main, count):
    j.wait_for(lambda: f"Antal kort: {count}" in tally(j, main), f'the tally line "Antal kort: {count}"')


def list_rows(j, main):
    """The rows of the main window's card list."""
    table = j.find(main, "table", index=0)
    try:
        return table.queryTable().nRows
    except NotImplementedError:
        return table.childCount


def shown_dialogs(j):
    """The names of the program's windows that show."""
    names = []
    for window in j.windows():
        try:
            if window.getState().contains(j._a11y.STATE_SHOWING):
                names.append(window.name)
        except Exception:  # noqa: BLE001 - a window closing under the look
            continue
    return names


def editor_text(j, editor, name):
    return j.text(j.find(editor, "text", name))


def morvik_processes():
    found = set()
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath(f"/proc/{entry}/exe") == PROGRAM:
                    found.add(int(entry))
            except OSError:
                pass
    return found


def restart(j, main):
    """ "Avancerade inställningar" (the menu shows it with Shift held), a new
    setting, then Yes to the restart; the new program once the old one has
    ended."""
    old = j.program
    before = morvik_processes()
    subprocess.run(["xdotool", "keydown", "Shift_L"], check=True)
    try:
        data = j.find(j.find(main, "menu bar", None), None, "Data", showing=False)
        menu = j.popup_menu(lambda: j.click(data), "the menu Data")
        maintenance = j.wait_for(lambda: next((i for i in j.find_all(menu, None, "Systemunderhåll")), None),
                                 "Systemunderhåll in the menu Data")
        submenu = j.popup_menu(lambda: j.click(maintenance), "the menu Systemunderhåll")
        item = j.wait_for(lambda: next((i for i in j.popup_items(submenu) if i.name == "Avancerade inställningar"),
                                       None), "the menu item Avancerade inställningar (with Shift held)")
    finally:
        subprocess.run(["xdotool", "keyup", "Shift_L"], check=True)
    j.step("menu Data > Systemunderhåll > Avancerade inställningar")
    j.press(item)
    settings = j.window("Db Ini Settings")
    j.press(j.find(settings, "push button", "New"))
    setting = j.window("New setting")
    texts = j.find_all(setting, "text")
    if len(texts) < 4:
        raise JourneyError(f"the new setting shows {len(texts)} text fields, wanted 4")
    j.set_text(texts[2], "Journey")
    j.set_text(texts[3], "1")
    j.press(j.find(setting, "push button", "OK"))
    j.gone(setting)
    j.press(j.find(settings, "push button", "Close"))
    j.gone(settings)
    box = j.message_box("Vill du starta om programmet nu?")
    j.shot("restart-question", box)
    j.answer(box, "Ja")
    j.step("the old program ends before the new one opens the register")
    try:
        old.wait(timeout=scaled(STEP_LIMIT))
    except subprocess.TimeoutExpired:
        raise JourneyError(f"the program that was restarted had not ended {scaled(STEP_LIMIT):g} s later") from None
    new = j.wait_for(lambda: next(iter(morvik_processes() - before), None), "the restarted program")
    j.adopt(new)
    j.first_login()
    return j.main_window()


def robustness():
    ini = {"Kund": dict(KUND)}
    with Journey("robustness", ini=ini, time_limit=480) as j:
        flag = os.path.join(j.folder, "disk-full")
        env = {"LD_PRELOAD": FULL_DISK, "MORVIK_FULL_DISK_FOLDER": j.folder, "MORVIK_FULL_DISK_FLAG": flag}
        main = j.start(env=env)
        register = os.path.join(j.folder, "Db", "Morvik.sqlite")

        # 0: sqlite3 reads and writes the register between the program's saves.
        first = new_person(j, main, "Ek", "Eva", personnr("811218", "987"))
        for round in range(3):
            j.step(f"sqlite3 writes the register while the program runs ({round + 1})")
            shell(register, f"INSERT INTO Settings (Workstation, Section, Name, Value) "
                            f"VALUES ('sqlite3', '', 'rad {round}', 'x'); SELECT COUNT(*) FROM QzData;")
            # The program opens connections of its own beside its register's
            # (the info panel counts on one after each search).
            j.press(j.find(main, "push button", "Hämta"))
            wait_tally(j, main, 1)
        second = new_person(j, main, "Alm", "Per", personnr("900101", "123"))
        wait_tally(j, main, 2)
        # Every card the program saved is in the file, for another program.
        seen = shell(register, "SELECT ENAMN FROM QzData NOT INDEXED ORDER BY ID_KORT;").split()
        if seen != ["Ek", "Alm"]:
            raise JourneyError(f"sqlite3 finds these cards in the register after the program's saves: {seen}")

        # 1: the disk fills while a new person is saved.
        open(flag, "w").close()
        editor = filled_new_person(j, main, "Ask", "Stina", personnr("750505", "246"))
        j.step("OK on a full disk")
        j.press(j.find(editor, "push button", "OK"))
        box = j.message_box("Disken är full")
        text = j.box_text(box)
        j.shot("disk-full", box)
        if box.name == "String":
            raise JourneyError(f'the full disk\'s message is in a box titled "String": {text!r}')
        if "Inget sparades." not in text:
            raise JourneyError(f"the full disk's message does not say that nothing was saved: {text!r}")
        j.answer(box, "OK")
        if editor_text(j, editor, "Efternamn") != "Ask" or editor_text(j, editor, "Förnamn") != "Stina":
            raise JourneyError("the editor lost what was typed after the failed save")
        j.shot("editor-kept", editor)
        wait_tally(j, main, 2)
        if list_rows(j, main) != 2:
            raise JourneyError(f"the card list shows {list_rows(j, main)} rows after the failed save, wanted 2")
        if any(row[0] == "Ask" for row in register_rows(j, "SELECT ENAMN FROM QzData")):
            raise JourneyError("the card of the failed save is in the register")
        os.remove(flag)
        j.step("room on the disk again: the same OK")
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor)
        wait_tally(j, main, 3)
        numbers = {row[0]: row[1] for row in register_rows(j, "SELECT ENAMN, TILLSTNR FROM QzData")}
        if numbers != {"Ek": "00001", "Alm": "00002", "Ask": "00003"}:
            raise JourneyError(f"the permit numbers after the full disk: {numbers}")
        j.shot("saved-after-room", main)

        # 0: the restart; the new program saves a card.
        main = restart(j, main)
        new_person(j, main, "Lind", "Karl", personnr("660606", "135"))
        wait_tally(j, main, 4)
        shell(register, "INSERT INTO Settings (Workstation, Section, Name, Value) "
                        "VALUES ('sqlite3', '', 'efter omstart', 'x');")

        # Another program writing to the register while a save waits for it;
        # OK double-clicked: the second click comes while the save waits.
        j.step(f'another program writes to the register for {HELD_S} s; OK double-clicked on a new person: '
               f'"Sparar..." with "Avbryt", the editor answers, then one card and no box')
        editor = filled_new_person(j, main, "Holm", "Anna", personnr("710707", "242"))
        holder = hold_register(register, HELD_S)
        began = time.time()
        j.click(j.find(editor, "push button", "OK"), double=True)
        waiting = j.window("Sparar...", timeout=HELD_S)
        j.step(f'"Sparar..." shown after {time.time() - began:.1f} s')
        j.find(waiting, "push button", "Avbryt")
        j.shot("held-register-waiting", waiting)
        asked = time.time()
        surname = editor_text(j, editor, "Efternamn")
        j.step(f"the editor's surname read in {time.time() - asked:.1f} s while the save waited")
        if surname != "Holm":
            raise JourneyError(f"the editor shows the surname {surname!r} while it saves, wanted Holm")
        if holder.poll() is not None:
            raise JourneyError("the other program let the register go before the editor was read")
        holder.wait(timeout=scaled(STEP_LIMIT))
        j.gone(editor)
        took = time.time() - began
        if took < HELD_S - 1:
            raise JourneyError(f"the save ended after {took:.1f} s, while the register was held {HELD_S} s")
        j.step(f"the editor closed after {took:.1f} s")
        if register_rows(j, "SELECT count(*) FROM QzData WHERE ENAMN = 'Holm'") != [["1"]]:
            raise JourneyError("the held save did not store Anna Holm exactly once")
        wait_tally(j, main, 5)
        boxes = [name for name in shown_dialogs(j) if name != main.name]
        if boxes:
            raise JourneyError(f"the double-clicked OK left these windows: {boxes}")
        j.shot("held-register-saved", main)

        # The register carried to PostgreSQL.
        server = re.search(r"PgSqlServer=([^;]*)", os.environ["MORVIK_TEST_PG"]).group(1)
        database = "journey_robustness_pg"
        subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-c", f"DROP DATABASE IF EXISTS {database}"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-c",
                        f"CREATE DATABASE {database} TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                        f"ICU_LOCALE 'sv-SE' LOCALE 'C.UTF-8'"], check=True, stdout=subprocess.DEVNULL)
        j.menu(main, "Data", "Databas...")
        choose = j.window("Databasanslutning")
        j.click(j.find(choose, "list item", "PostgreSQL", into_tables=True))
        edits = j.find_all(choose, "text")
        if len(edits) != 3:
            raise JourneyError(f"the database dialog shows {len(edits)} text fields, wanted server, database and "
                               f"user")
        j.set_text(edits[0], server)
        j.set_text(edits[1], database)
        j.set_text(edits[2], os.environ["MORVIK_TEST_PG_USER"])
        j.set_text(j.find(choose, "password text"), os.environ["MORVIK_TEST_PG_PASSWORD"])
        j.shot("to-postgresql", choose)
        j.press(j.find(choose, "push button", "OK"))
        j.gone(choose, timeout=120)
        wait_tally(j, main, 5)
        j.shot("on-postgresql", main)
        rows = subprocess.run(["psql", "-d", database, "-At", "-c", "SELECT ENAMN FROM QzData ORDER BY ID_KORT"],
                              capture_output=True, text=True, check=True).stdout.split()
        if rows != ["Ek", "Alm", "Ask", "Lind", "Holm"]:
            raise JourneyError(f"the cards on PostgreSQL: {rows}")

        j.menu(main, "Arkiv", "Avsluta")
        j.step("the program ends")
        j.program.wait(timeout=scaled(STEP_LIMIT))
        check = shell(register, "PRAGMA integrity_check;")
        if check != "ok":
            raise JourneyError(f"the SQLite register after the run: {check}")
        cards = shell(register, "SELECT ENAMN FROM QzData NOT INDEXED ORDER BY ID_KORT;").split()
        if cards != ["Ek", "Alm", "Ask", "Lind", "Holm"]:
            raise JourneyError(f"the cards in the SQLite register after the run: {cards}")
        written = shell(register, "SELECT COUNT(*) FROM Settings WHERE Workstation = 'sqlite3';")
        if written != "4":
            raise JourneyError(f"sqlite3's rows in the register: {written}, wanted 4")
        del first, second


def second_folder(j, name, register):
    """The program folder of a second workstation, on the first one's register."""
    folder = os.path.join(j.folder, name)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(SOURCE_DIR, "data", "Keys.ini"), os.path.join(folder, "Keys.ini"))
    open(os.path.join(folder, "log.txt"), "w").close()
    with open(os.path.join(folder, "morvik.ini"), "w", encoding="utf-8") as f:
        f.write("[Kund]\n" + "".join(f"{k}={v}\n" for k, v in KUND.items()))
        f.write(f"\n[Databas]\nNamn={register}\n")
    for sub in (".runtime", ".config", ".cache"):
        os.makedirs(os.path.join(folder, sub), mode=0o700, exist_ok=True)
    return folder


def open_editor(j, main, surname):
    j.set_text(j.find(j.find(main, "combo box", index=0), "text"), surname)
    j.press(j.find(main, "push button", "Hämta"))
    wait_tally(j, main, 1)
    j.press(j.find(main, "push button", "Ändra"))
    return j.window("Ändra kort")


def write_note(j, editor, text):
    j.press(j.find(editor, "page tab", "Anteckningar"))
    j.set_text(j.find(editor, "text", "Person"), text)


def note_meanwhile(j, a, b, note):
    """B opens the card Berg; A, on its own card list, saves the note on it;
    B's editor, still open, is returned (the look-ups turned to B)."""
    b_editor = open_editor(j, b[1], "Berg")
    j.use(a[0])
    a_editor = open_editor(j, a[1], "Berg")
    write_note(j, a_editor, note)
    j.press(j.find(a_editor, "push button", "OK"))
    j.gone(a_editor)
    j.use(b[0])
    return b_editor


def heavy_pdf(path, strokes=3_000_000):
    """A one-page PDF whose drawing takes the PDF helper longer than its
    CPU time allows: millions of strokes across the page."""
    content = zlib.compress(b"0 0 m 595 842 l S\n" * strokes, 1)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
               b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(content) + content + b"\nendstream"]
    pdf = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 5\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    pdf += b"trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with open(path, "wb") as f:
        f.write(pdf)


def two_stations():
    with Journey("robustness.twostations", ini={"Kund": dict(KUND)}, time_limit=300) as j:
        a_main = j.start()
        a = j.program

        j.step("a photo file declaring 60000 x 60000 pixels is refused, with its name and the limit")
        capture_from_files(j, a_main)
        huge = os.path.join(j.folder, "jätte.png")
        declared_png(huge, 60000, 60000)
        j.press(j.find(a_main, "push button", "Ny person"))
        editor = j.window("Ny person")
        j.press(j.find(editor, "push button", "Importera"))
        j.choose_file(huge, caption="Öppna")
        box = j.message_box("är för stor")
        text = j.box_text(box)
        j.shot("picture-too-large", box)
        j.answer(box, "OK")
        if text != "Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 miljoner bildpunkter kan " \
                   "läsas in.":
            raise JourneyError(f'the box reads "{text}"')
        signature = j.file_dialog("Öppna")  # the signature's file is asked for next
        j.press(j.find(signature, "push button", re.compile(r"^(Cancel|Avbryt)$")))
        j.gone(signature)

        j.step("a BMP declaring 60000 x 60000 pixels gets the same message")
        bmp = os.path.join(j.folder, "jätte.bmp")
        with open(bmp, "wb") as f:
            f.write(b"BM" + struct.pack("<IIIIiiHH", 118, 0, 54, 40, 60000, 60000, 1, 24) + bytes(88))
        j.press(j.find(editor, "push button", "Importera"))
        j.choose_file(bmp, caption="Öppna")
        box = j.message_box("är för stor")
        text = j.box_text(box)
        j.shot("bmp-too-large", box)
        j.answer(box, "OK")
        if text != "Bilden jätte.bmp är för stor (60000 x 60000 bildpunkter): högst 100 miljoner bildpunkter kan " \
                   "läsas in.":
            raise JourneyError(f'the box reads "{text}"')
        signature = j.file_dialog("Öppna")
        j.press(j.find(signature, "push button", re.compile(r"^(Cancel|Avbryt)$")))
        j.gone(signature)

        j.step("a photo from a PDF whose page takes long: a progress window, and its Avbryt stops the reading")
        heavy = os.path.join(j.folder, "tung.pdf")
        heavy_pdf(heavy)
        j.press(j.find(editor, "push button", "Importera"))
        j.choose_file(heavy, caption="Öppna")
        progress = j.window("Läser sidan ur PDF-filen tung.pdf...", timeout=60)
        j.shot("pdf-progress", progress)
        j.press(j.find(progress, "push button", "Avbryt"))
        j.gone(progress)
        # No photo and no message: the signature's file is asked for next.
        signature = j.file_dialog("Öppna")
        said = [j.text(label) for win in j.windows() for label in j.find_all(win, "label")
                if "kunde inte läsas" in j.text(label)]
        if said:
            raise JourneyError(f"the cancelled reading of the PDF was told as a failure: {said}")
        j.press(j.find(signature, "push button", re.compile(r"^(Cancel|Avbryt)$")))
        j.gone(signature)
        j.press(j.find(editor, "push button", "Avbryt"))
        j.gone(editor)

        new_person(j, a_main, "Berg", "Anna", personnr("811218", "987"))
        register = os.path.join(j.folder, "Db", "Morvik.sqlite")
        folder = second_folder(j, "station-b", register)
        b_env = {"XDG_RUNTIME_DIR": os.path.join(folder, ".runtime"),
                 "XDG_CONFIG_HOME": os.path.join(folder, ".config"), "XDG_CACHE_HOME": os.path.join(folder, ".cache")}
        b_main = j.start(folder=folder, env=b_env)
        b = j.program

        j.step("B opens the card; A saves a note on it; B changes the address and saves")
        b_editor = note_meanwhile(j, (a, a_main), (b, b_main), "Ringer före besök.")
        j.set_text(j.find(b_editor, "text", "Utdelningsadress"), "Lillgatan 2")
        j.press(j.find(b_editor, "push button", "OK"))
        j.gone(b_editor)
        rows = register_rows(j, "SELECT Data FROM Notes WHERE NoteType = 1") + \
            register_rows(j, "SELECT UTADRESS FROM QzData")
        if rows != [["Ringer före besök."], ["Lillgatan 2"]]:
            raise JourneyError(f"after B's save of the address: {rows} (A's note and B's address wanted)")
        j.shot("note-kept")

        j.step("both change the note: B is told, and keeps its text")
        b_editor = note_meanwhile(j, (a, a_main), (b, b_main), "A: ringer efter tre.")
        write_note(j, b_editor, "B: ringer före nio.")
        j.press(j.find(b_editor, "push button", "OK"))
        box = j.message_box("har ändrats eller tagits bort av en annan användare")
        if "Inget sparades." not in j.box_text(box):
            raise JourneyError(f"the conflict's message: {j.box_text(box)!r}")
        j.shot("conflict", box)
        j.answer(box, "OK")
        if j.text(j.find(b_editor, "text", "Person")) != "B: ringer före nio.":
            raise JourneyError("B's editor lost its text after the conflict")
        j.shot("conflict-editor-kept", b_editor)
        j.press(j.find(b_editor, "push button", "Avbryt"))
        j.gone(b_editor)
        rows = register_rows(j, "SELECT Data FROM Notes WHERE NoteType = 1")
        if rows != [["A: ringer efter tre."]]:
            raise JourneyError(f"the note after the conflict: {rows}")


if __name__ == "__main__":
    two_stations() if "--two-stations" in sys.argv else robustness()
