"""Saves on PostgreSQL when the network fails the program: the program
reaches the server through a relay (build/tests/support/pg_relay) that can
break a connection or stop passing anything.

    tests/pg/with-pg.sh /usr/bin/python3 tests/journeys/lostanswer.py

A new person is saved while the relay breaks the connection right after the
server answered the COMMIT (the answer never reaches the program): the
program says that the card was saved after all, the editor closes, and the
register holds the card once. Then the card is changed while the relay
passes nothing: OK ends, within the program's statement limit, in the
message that the server does not answer and nothing was saved, the editor
open with the change; once the relay passes again, OK saves the change.
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND  # noqa: E402
from harness import BUILD_DIR, Journey, JourneyError, personnr, register_rows  # noqa: E402

RELAY = os.path.join(BUILD_DIR, "tests", "support", "pg_relay")


def start_relay(j):
    """The relay on a free loopback port, and the program's register moved
    behind it."""
    if not os.path.exists(RELAY):
        raise JourneyError(f"{RELAY} is not built")
    port_file = os.path.join(j.folder, "relay-port")
    relay = subprocess.Popen([RELAY, "--port-file", port_file, "--seconds", "600"], stdout=subprocess.DEVNULL)
    j.procs.append(relay)
    j.wait_for(lambda: os.path.exists(port_file), "the relay's port file", 10)
    with open(port_file) as f:
        port = f.read().strip()
    ini = os.path.join(j.folder, "morvik.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    text, moved = re.subn(r"PgSqlServer=[^;]*;", f"PgSqlServer=127.0.0.1:{port};", text)
    if moved != 1:
        raise JourneyError(f"no PostgreSQL register in {ini}")
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text)
    j.step(f"the relay passes the program's connections on from port {port}")
    return relay


def editor_text(j, editor, name):
    return j.text(j.find(editor, "text", name))


def main():
    with Journey("lostanswer.pg", ini={"Kund": dict(KUND)}, database="postgresql", time_limit=300) as j:
        relay = start_relay(j)
        main_window = j.start()

        j.press(j.find(main_window, "push button", "Ny person"))
        editor = j.window("Ny person")
        j.set_text(j.find(editor, "text", "Efternamn"), "Nyström")
        j.set_text(j.find(editor, "text", "Förnamn"), "Eva")
        j.set_text(j.find(editor, "text", "Personnr/Födelseår"), personnr("620303", "482"))
        j.press(j.find(editor, "push button", "Förare"))
        relay.send_signal(signal.SIGUSR1)
        j.step("OK while the answer to the COMMIT will be lost")
        j.press(j.find(editor, "push button", "OK"))
        box = j.message_box("det sparades", timeout=60)
        text = j.box_text(box)
        j.shot("found-saved", box)
        if "Inget sparades" in text:
            raise JourneyError(f"the message of a committed save says that nothing was saved: {text!r}")
        j.answer(box, "OK")
        j.gone(editor)
        rows = register_rows(j, "select ENAMN from QzData")
        if rows != [["Nyström"]]:
            raise JourneyError(f"the register holds {rows} after the save whose answer was lost, wanted one card")
        tally = j.find(main_window, "label", re.compile(r"Antal kort:"))
        j.wait_for(lambda: "Antal kort: 1" in j.text(tally), 'the tally line "Antal kort: 1"')
        j.shot("one-card", main_window)

        j.press(j.find(main_window, "push button", "Ändra"))
        editor = j.window("Ändra kort")
        j.set_text(j.find(editor, "text", "Utdelningsadress"), "Lillgatan 2")
        relay.send_signal(signal.SIGUSR2)
        j.step("OK while the server does not answer")
        began = time.time()
        j.press(j.find(editor, "push button", "OK"))
        box = j.message_box("Databasservern svarar inte", timeout=90)
        took = time.time() - began
        text = j.box_text(box)
        j.shot("server-gone", box)
        if "Inget sparades." not in text:
            raise JourneyError(f"the message of the stalled save does not say that nothing was saved: {text!r}")
        j.step(f"told after {took:.0f} s")
        j.answer(box, "OK")
        if editor_text(j, editor, "Utdelningsadress") != "Lillgatan 2":
            raise JourneyError("the editor lost the change after the failed save")
        relay.send_signal(signal.SIGHUP)
        j.step("OK once the server answers again")
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor, timeout=60)
        rows = register_rows(j, "select UTADRESS from QzData")
        if rows != [["Lillgatan 2"]]:
            raise JourneyError(f"the register holds the address {rows} after OK again, wanted Lillgatan 2")
        j.shot("changed", main_window)


if __name__ == "__main__":
    main()
