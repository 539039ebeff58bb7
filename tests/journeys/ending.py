"""A logout or a shutdown ends the program within moments, whatever it is
doing, and leaves the register whole.

    /usr/bin/python3 tests/journeys/ending.py

SIGTERM while a box of the start-up is open (the register named in the ini
file cannot be opened): the program ends, instead of opening its main window
afterwards and running on. SIGHUP while "Skriv ut alla klara för utskrift..."
prints 300 cards to "PDF-fil": the batch stops after the card under way and
the program ends; no PDF file is left and no card is marked printed, as when
a failed card stops a batch. SIGHUP while "Packa och reparera" checks a large
register: the pack is broken off and the program ends; the register is as
it was (not compacted, its cards unchanged) and passes its integrity check.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, set_issuer  # noqa: E402
from harness import BUILD_DIR, SOURCE_DIR, Journey, JourneyError, scaled  # noqa: E402

SQLITE3 = "/usr/bin/sqlite3"
EXTENSION = os.path.join(BUILD_DIR, "database", "sqlite_extension", "morvik-sqlite")
MAKE_REGISTER = os.path.join(BUILD_DIR, "bench", "make-register")
# How long the program may take to end after the signal.
END_LIMIT = 5.0
# The register the pack works on: the generator's cards, copied over and
# over under new ids, to enough cards that the pack as a whole takes well
# over END_LIMIT (about ten seconds on a quiet machine), so that a pack run
# to its end is seen.
PACK_SEED_CARDS = 2000
PACK_COPIES = 100
BATCH_CARDS = 300


def shell(register, sql):
    """Debian's sqlite3 with the program's extension (the register's sort
    indexes need its collation)."""
    out = subprocess.run([SQLITE3, "-batch", "-bail", "-cmd", f".load {EXTENSION}", "-cmd",
                          f".timeout {round(scaled(10000))}", register, sql],
                         capture_output=True, text=True, timeout=scaled(600))
    if out.returncode != 0:
        raise JourneyError(f"sqlite3 failed on {register}: {out.stderr.strip()}")
    return out.stdout.strip()


def program_folder(j, name, cards=0):
    """A program folder of its own beside the journey's, with a register of
    cards made by the register generator."""
    folder = os.path.join(j.folder, name)
    os.makedirs(os.path.join(folder, "Db"))
    shutil.copy(os.path.join(SOURCE_DIR, "data", "Keys.ini"), os.path.join(folder, "Keys.ini"))
    open(os.path.join(folder, "log.txt"), "w").close()
    with open(os.path.join(folder, "morvik.ini"), "w", encoding="utf-8") as f:
        f.write("[Kund]\n" + "".join(f"{k}={v}\n" for k, v in KUND.items()))
    register = os.path.join(folder, "Db", "Morvik.sqlite")
    j.step(f"a register of {cards} cards for {name}")
    subprocess.run([MAKE_REGISTER, "--cards", str(cards), "--sqlite", register], check=True, timeout=scaled(900),
                   stdout=subprocess.DEVNULL)
    return folder, register


def camera_pictures(folder):
    """A photo as a camera takes it (2000 x 1500 pixels, a JPEG of some
    hundred kilobytes) and a signature pad's signature."""
    from PIL import Image, ImageDraw, ImageFilter
    photo = Image.effect_noise((1500, 2000), 40).convert("RGB")
    draw = ImageDraw.Draw(photo)
    draw.ellipse((400, 300, 1100, 1100), fill=(230, 190, 160))
    draw.rectangle((300, 1200, 1200, 2000), fill=(40, 60, 120))
    photo = photo.filter(ImageFilter.GaussianBlur(2))
    signature = Image.new("RGB", (1200, 300), (255, 255, 255))
    ImageDraw.Draw(signature).line((40, 240, 300, 60, 520, 220, 760, 80, 1120, 200), fill=(0, 0, 0), width=12)
    paths = os.path.join(folder, "foto.jpg"), os.path.join(folder, "signatur.jpg")
    photo.save(paths[0], quality=90)
    signature.save(paths[1], quality=90)
    return paths


def end_by(j, number, what):
    """Sends the signal to the program; it must end within END_LIMIT, with
    exit code 0 (as "Avsluta" ends it). The seconds it took."""
    program = j.program
    j.step(f"{signal.Signals(number).name} {what}")
    sent = time.monotonic()
    program.send_signal(number)
    try:
        code = program.wait(timeout=END_LIMIT)
    except subprocess.TimeoutExpired:
        # Still running: how long it takes after all, for the message.
        try:
            program.wait(timeout=scaled(300))
            late = f"it ended {time.monotonic() - sent:.0f} s after the signal"
        except subprocess.TimeoutExpired:
            late = "it was still running 300 s later"
        raise JourneyError(f"the program did not end within {END_LIMIT:.0f} s of "
                           f"{signal.Signals(number).name} {what}: {late}") from None
    took = time.monotonic() - sent
    if code != 0:
        raise JourneyError(f"the program ended with {code} on {signal.Signals(number).name}, not as Avsluta")
    j.step(f"the program ended {took:.1f} s after the signal")
    return took


def captions_of(dump):
    """The window titles of the caption dump (MORVIK_CAPTION_DUMP): each window
    the program shows writes its captions there, read here without asking the
    program (whose main thread is busy during a pack)."""
    if not os.path.exists(dump):
        return set()
    with open(dump, encoding="utf-8", errors="replace") as f:
        return {line.split("\t", 1)[0] for line in f if "\t" in line}


def start_up_box(j):
    j.step("the ini file names a register that is not there")
    j.start(login=False)
    j.first_login()
    box = j.message_box("Kunde inte öppna databasen", timeout=60)
    j.shot("start-up-box", box)
    end_by(j, signal.SIGTERM, 'while the start-up box "Kunde inte öppna databasen" is open')


def batch(j):
    folder, register = program_folder(j, "batch", BATCH_CARDS)
    # Every card ready for print, on the shipped layout, none printed before,
    # each holder with a photo and a signature to print.
    photo, signature = camera_pictures(folder)
    shell(register, "UPDATE QzData SET STATUS = 2, LAYOUT = -1, UTSKRIVET = NULL; DELETE FROM Log WHERE LogType = 4; "
                    f"INSERT OR REPLACE INTO Images (im_ID_Person, Photo, Signature) SELECT DISTINCT ID_PERSON, "
                    f"readfile('{photo}'), readfile('{signature}') FROM QzData NOT INDEXED;")
    main = j.start(folder=folder)
    set_issuer(j, main, "Växjö kommun")
    j.menu(main, "Arkiv", "Skriv ut alla klara för utskrift...")
    dialog = j.window("Skriv ut klara för utskrift")
    j.press(j.find(dialog, "push button", "OK"))
    pdf = os.path.join(folder, "kort.pdf")
    j.choose_file(pdf, caption="Spara PDF-fil")
    progress = j.window(re.compile(r"^Skriver ut kort"), timeout=60)

    def printed():
        for label in j.find_all(progress, "label"):
            count = re.match(rf"^(\d+)/{BATCH_CARDS}$", j.text(label))
            if count:
                return int(count.group(1))
        return 0
    # Some cards into the batch, and many still to come.
    done = j.wait_for(lambda: (lambda count: count if count >= 5 else 0)(printed()),
                      f"five of the {BATCH_CARDS} cards printed", 120)
    j.shot("batch-under-way", progress)
    end_by(j, signal.SIGHUP, f"after {done} of {BATCH_CARDS} cards")
    left = glob.glob(os.path.join(folder, "kort*"))
    if left:
        raise JourneyError(f"the batch stopped by the end left {left}")
    marked = shell(register, "SELECT COUNT(*) FROM QzData NOT INDEXED WHERE STATUS <> 2 OR UTSKRIVET IS NOT NULL;")
    logged = shell(register, "SELECT COUNT(*) FROM Log WHERE LogType = 4;")
    if marked != "0" or logged != "0":
        raise JourneyError(f"no file, but {marked} cards marked printed and {logged} print log rows")
    check = shell(register, "PRAGMA integrity_check;")
    if check != "ok":
        raise JourneyError(f"the register after the batch: {check}")


def pack(j):
    folder, register = program_folder(j, "pack", PACK_SEED_CARDS)
    columns = [row.split("|")[1] for row in shell(register, "PRAGMA table_info(QzData);").splitlines()]
    rest = ", ".join(c for c in columns if c.upper() not in ("ID_KORT", "ID_PERSON"))
    j.step(f"the register's cards copied to {PACK_SEED_CARDS * PACK_COPIES} cards, and pages for the pack to "
           f"compact away")
    shell(register, f"""
        PRAGMA cache_size = -500000; PRAGMA synchronous = OFF;
        CREATE TEMP TABLE Kort AS SELECT * FROM QzData ORDER BY ID_KORT;
        WITH RECURSIVE Kopia(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM Kopia WHERE n < {PACK_COPIES - 1})
        INSERT INTO QzData (ID_KORT, ID_PERSON, {rest})
          SELECT ID_KORT + n * 1000000, ID_PERSON + n * 1000000, {rest} FROM Kopia, Kort ORDER BY n, ID_KORT;
        CREATE TABLE Fyllnad (Data BLOB);
        WITH RECURSIVE Rad(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM Rad WHERE n < 5000)
        INSERT INTO Fyllnad SELECT zeroblob(4000) FROM Rad;
        DROP TABLE Fyllnad;""")
    dump = os.path.join(folder, "captions.txt")
    main = j.start(folder=folder, env={"MORVIK_CAPTION_DUMP": dump})
    # What the register holds once the program has it open (the start adds
    # what the card list needs).
    cards = "SELECT COUNT(*), SUM(PFILTER), SUM(STATUS), SUM(ID_PERSON), SUM(LENGTH(ENAMN)) FROM QzData NOT INDEXED;"
    free = "PRAGMA freelist_count;"
    cards_before, free_before = shell(register, cards), int(shell(register, free))
    if free_before < 1000:
        raise JourneyError(f"the register has {free_before} free pages, too few to see whether the pack compacted it")
    j.menu(main, "Data", "Systemunderhåll", "Packa och reparera")
    j.wait_for(lambda: "Packa och reparera" in captions_of(dump), 'the progress window "Packa och reparera"', 60)
    started = time.monotonic()
    j.shot("pack-under-way")
    end_by(j, signal.SIGHUP, "while the pack checks the register")
    j.step(f"the pack had run {time.monotonic() - started:.1f} s when the program had ended")
    cards_after, free_after = shell(register, cards), int(shell(register, free))
    if cards_after != cards_before:
        raise JourneyError(f"the cards after the pack broken off: {cards_after}, before {cards_before}")
    # The settings the program saves as it ends may take a few free pages; a
    # compaction takes them all.
    if free_after < free_before - 64:
        raise JourneyError(f"the register was compacted: {free_after} free pages, before {free_before}")
    check = shell(register, "PRAGMA integrity_check;")
    if check != "ok":
        raise JourneyError(f"the register after the pack broken off: {check}")


def main():
    ini = {"Kund": dict(KUND), "Databas": {"Namn": "Db\\Saknas.sqlite"}}
    with Journey("ending", ini=ini, time_limit=600) as j:
        start_up_box(j)
        batch(j)
        pack(j)


if __name__ == "__main__":
    main()
