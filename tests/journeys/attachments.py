"""Attachments: a file added through the real file dialog, opened by a double
click and by "Granska" with a viewer the desktop associates with its type (a
stand-in script that records what it opens), then with no program for the
type: a Swedish message says so. A file past the attachment limit is refused
unread; so are a new person's files that became a named pipe (a reader of
it would wait for ever) or grew past the limit before he is saved, with
their names and why. SIGTERM (a logout) ends the program as "Avsluta" does, removing
the opened copy with its temporary folder; the folder of a killed run is
removed by the next start.

    /usr/bin/python3 tests/journeys/attachments.py
"""

import glob
import os
import re
import shutil
import signal
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import STEP_LIMIT, Journey, JourneyError, personnr, register_rows, scaled  # noqa: E402


SANE_TEST_SCANNER = "Noname frontend-tester (test:0)"


def sane_test_scanners(folder, env):
    """SANE's test backend as the machine's only scanners."""
    config = os.path.join(folder, "sane.d")
    shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "capture", "sane", "default"),
                    config)
    env["SANE_CONFIG_DIR"] = config


def desktop_with_viewer(folder):
    """A viewer on PATH and the desktop's association of text files with it."""
    bin_dir = os.path.join(folder, "bin")
    data = os.path.join(folder, "xdg-data")
    config = os.path.join(folder, "xdg-config")
    for path in (bin_dir, os.path.join(data, "applications"), config):
        os.makedirs(path, exist_ok=True)
    record = os.path.join(folder, "opened.txt")
    viewer = os.path.join(bin_dir, "journey-viewer")
    with open(viewer, "w") as f:
        # The content first: the journey reads it once the name is there.
        f.write(f'#!/bin/sh\nfor f in "$@"; do cat "$f" >> "{record}.content"; '
                f'printf "%s\\n" "$f" >> "{record}"; done\n')
    os.chmod(viewer, os.stat(viewer).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    with open(os.path.join(data, "applications", "journey-viewer.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Journey viewer\nExec=journey-viewer %f\n"
                "MimeType=text/plain;\n")
    associations = os.path.join(config, "mimeapps.list")
    with open(associations, "w") as f:
        f.write("[Default Applications]\ntext/plain=journey-viewer.desktop\n")
    # The opener (xdg-open) of no particular desktop: the desktop's hints
    # blanked, the associations of this folder first (its own and the
    # system-wide configuration), a web browser that fails (an unset one
    # falls back to any browser installed, which takes a file of any type)
    # and mail-cap rules of its own (none).
    mailcap = os.path.join(folder, "mailcap")
    open(mailcap, "w").close()
    env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""), "XDG_DATA_HOME": data,
           "XDG_CONFIG_HOME": config, "XDG_CONFIG_DIRS": config,
           "XDG_DATA_DIRS": data + ":/usr/local/share:/usr/share",
           "XDG_CURRENT_DESKTOP": "", "DESKTOP_SESSION": "", "DESKTOP": "", "KDE_FULL_SESSION": "",
           "GNOME_DESKTOP_SESSION_ID": "", "MATE_DESKTOP_SESSION_ID": "", "LXQT_SESSION_CONFIG": "",
           "BROWSER": "false", "MAILCAPS": mailcap}
    return env, record


def opened(record):
    if not os.path.exists(record):
        return []
    with open(record) as f:
        return f.read().splitlines()


def main():
    with Journey("attachments", ini={"Kund": dict(KUND)}) as j:
        env, record = desktop_with_viewer(j.folder)
        sane_test_scanners(j.folder, env)
        document = os.path.join(j.folder, "intyg.txt")
        with open(document, "w") as f:
            f.write("Läkarintyg för Per Lind\n")
        main_window = j.start(env=env)
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))

        j.press(j.find(main_window, "page tab", "Bilagor"))
        add = j.find(main_window, "push button", "Lägg till")
        tools = add.parent
        j.press(add)
        j.choose_file(document)
        item = j.find(main_window, "list item", "intyg.txt", into_tables=True)
        j.shot("added", main_window)

        j.step("open the attachment by a double click")
        j.click(item, double=True)
        j.wait_for(lambda: len(opened(record)) >= 1, "the viewer to open the attachment")
        with open(record + ".content", encoding="utf-8") as f:
            if "Läkarintyg för Per Lind" not in f.read():
                raise JourneyError("the viewer was given a file without the attachment's content")
        if os.path.basename(opened(record)[0]) != "intyg.txt":
            raise JourneyError(f"the viewer opened {opened(record)[0]}, not a copy named intyg.txt")

        j.step('open it by "Granska" (the double click left it selected)')
        j.press(j.find(tools, "push button", "Granska"))
        j.wait_for(lambda: len(opened(record)) >= 2, 'the viewer to open the attachment for "Granska"')

        j.step("no program for the file's type")
        # Bytes of no known type: neither the desktop nor the mail-cap rules
        # have a program for them.
        unknown = os.path.join(j.folder, "mätdata.mvj")
        with open(unknown, "wb") as f:
            f.write(bytes(range(256)) * 4)
        j.press(add)
        j.choose_file(unknown)
        other = j.find(main_window, "list item", "mätdata.mvj", into_tables=True)
        j.click(other)
        j.press(j.find(tools, "push button", "Granska"))
        box = j.message_box(re.compile(r"inget program som kan öppna filen"))
        text = j.box_text(box)
        j.shot("no-program", box)
        j.answer(box, "OK")
        if text != "Det finns inget program som kan öppna filen mätdata.mvj.":
            raise JourneyError(f'the box reads "{text}", wanted "Det finns inget program som kan öppna filen '
                               'mätdata.mvj."')
        if len(opened(record)) != 2:
            raise JourneyError(f"the viewer was run {len(opened(record))} times, wanted 2")

        j.step("a file past the attachment limit is refused unread")
        large = os.path.join(j.folder, "journal.pdf")
        with open(large, "wb") as f:
            f.truncate((200 << 20) + 1)  # sparse: nothing of its size is written
        j.press(add)
        j.choose_file(large)
        box = j.message_box("är för stor")
        text = j.box_text(box)
        j.shot("too-large", box)
        j.answer(box, "OK")
        if text != "Filen journal.pdf är för stor (200,01 MB): högst 200 MB kan läsas in.":
            raise JourneyError(f'the box reads "{text}"')
        if j.exists(main_window, "list item", "journal.pdf"):
            raise JourneyError("the file past the limit is listed as an attachment")

        j.step("a scanned page that cannot be stored as a PDF file is told, and nothing is added")
        # The program writes the scanned page into its temporary folder
        # first: a folder of that name stands in the way there.
        pid = j.program.pid
        temporary = glob.glob(os.path.join(tempfile.gettempdir(), f"morvik-{pid}-*"))
        if len(temporary) != 1:
            raise JourneyError(f"the program's temporary folder is not one: {temporary}")
        in_the_way = os.path.join(temporary[0], "Intyg.pdf")
        os.makedirs(in_the_way)
        scanners = j.popup_menu(lambda: j.press(add, action=j.actions(add)[0]), 'the drop-down of "Lägg till"')
        j.press(next(item for item in j.popup_items(scanners) if j.text(item) == SANE_TEST_SCANNER
                     or item.name == SANE_TEST_SCANNER))
        device = j.window(SANE_TEST_SCANNER)
        j.shot("scanner", device)
        j.press(j.find(device, "push button", "Skanna"))
        dialog = j.window("Spara bilaga", timeout=60)
        j.set_text(j.find(dialog, "text", None), "Intyg")
        j.shot("scan-named", dialog)
        j.press(j.find(dialog, "push button", "OK"))
        box = j.message_box(re.compile(r"kunde inte sparas som PDF-filen"))
        text = j.box_text(box)
        j.shot("scan-not-stored", box)
        j.answer(box, "OK")
        wanted = f"Den skannade sidan kunde inte sparas som PDF-filen {in_the_way}. Bilagan lades inte till."
        if text != wanted:
            raise JourneyError(f'the box reads "{text}", wanted "{wanted}"')
        if j.exists(main_window, "list item", "Intyg.pdf"):
            raise JourneyError("the scan that was not stored is listed as an attachment")
        if register_rows(j, "SELECT COUNT(*) FROM Attachments WHERE FileName = 'Intyg.pdf'") != [["0"]]:
            raise JourneyError("the register holds the scan that was not stored")
        os.rmdir(in_the_way)

        # A logout ends the program with SIGTERM: it ends as "Avsluta" does,
        # and the copy of the opened attachment goes with its temporary folder.
        pid = j.program.pid
        folders = [f for f in glob.glob(os.path.join(tempfile.gettempdir(), f"morvik-{pid}-*"))]
        if not any(os.path.exists(os.path.join(f, "intyg.txt")) for f in folders):
            raise JourneyError(f"no opened copy of the attachment in the program's temporary folder: {folders}")
        j.step("SIGTERM, as at a logout")
        j.program.send_signal(signal.SIGTERM)
        code = j.program.wait(timeout=scaled(STEP_LIMIT))
        if code != 0:
            raise JourneyError(f"the program ended with {code} on SIGTERM, not as Avsluta")
        if any(os.path.exists(f) for f in folders):
            raise JourneyError(f"the temporary folder with the attachment's text stayed: {folders}")

        # A run that was killed leaves its folder; the next start removes it.
        main_window = j.start(env=env)
        j.press(j.find(main_window, "page tab", "Bilagor"))
        item = j.find(main_window, "list item", "intyg.txt", into_tables=True)
        j.click(item, double=True)
        j.wait_for(lambda: len(opened(record)) >= 3, "the viewer to open the attachment again")
        pid = j.program.pid
        left = glob.glob(os.path.join(tempfile.gettempdir(), f"morvik-{pid}-*"))
        j.step("kill -9, then a new start")
        j.program.kill()
        j.program.wait(timeout=scaled(STEP_LIMIT))
        if not left or not all(os.path.exists(f) for f in left):
            raise JourneyError(f"the killed run left no temporary folder to remove: {left}")
        main_window = j.start(env=env)
        if any(os.path.exists(f) for f in left):
            raise JourneyError(f"the next start left the killed run's temporary folder: {left}")

        j.step("a new person's files that became a pipe and grew past the limit before he is saved")
        j.press(j.find(main_window, "push button", "Ny person"))
        editor = j.window("Ny person")
        j.set_text(j.find(editor, "text", "Efternamn"), "Strand")
        j.set_text(j.find(editor, "text", "Förnamn"), "Ola")
        j.set_text(j.find(editor, "text", "Personnr/Födelseår"), personnr("790312", "123"))
        j.press(j.find(editor, "push button", "Förare"))
        j.press(j.find(editor, "page tab", "Bilagor"))
        referral, scan = os.path.join(j.folder, "remiss.pdf"), os.path.join(j.folder, "röntgen.pdf")
        for path in (referral, scan):
            with open(path, "wb") as f:
                f.write(b"%PDF-1.4 " + os.path.basename(path).encode())
            j.press(j.find(editor, "push button", "Lägg till"))
            j.choose_file(path)
            j.find(editor, "list item", os.path.basename(path), into_tables=True, timeout=20)
        j.shot("pending", editor)
        # Meanwhile the one became a named pipe (a reader of it would wait for
        # ever) and the other grew past the attachment limit.
        os.remove(referral)
        os.mkfifo(referral)
        os.truncate(scan, (200 << 20) + 1)
        j.press(j.find(editor, "push button", "OK"))
        box = j.message_box("kunde inte sparas", timeout=30)
        text = j.box_text(box)
        j.shot("pending-refused", box)
        j.answer(box, "OK")
        j.gone(editor)
        wanted = ("Dessa bilagor kunde inte sparas:\nFilen remiss.pdf kan inte läsas in: den är ingen vanlig fil.\n"
                  "Filen röntgen.pdf är för stor (200,01 MB): högst 200 MB kan läsas in.")
        if text != wanted:
            raise JourneyError(f'the box reads "{text}", wanted "{wanted}"')
        rows = sorted(register_rows(j, "SELECT FileName FROM Attachments"))
        if rows != [["intyg.txt"], ["mätdata.mvj"]]:
            raise JourneyError(f"the register's attachments: {rows}")


if __name__ == "__main__":
    main()
