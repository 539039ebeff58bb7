"""Online services that cannot reach their server: the update check against
an address whose name does not resolve and against a local port that refuses,
the block service's update of one card against the same: each says in
Swedish what failed, never "no update" and never the network library's
English text.

    /usr/bin/python3 tests/journeys/online.py [--refused]
"""

import os
import re
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, personnr  # noqa: E402

ENGLISH = re.compile(r"Could not|resolve host|Connection refused|Failed to connect|Error:", re.IGNORECASE)
NOT_REACHED = re.compile(r"kunde inte nå|kunde inte ansluta|hittades inte|svarar inte|vägrade|inte nås", re.IGNORECASE)


def refusing_port():
    """A loopback port where nothing listens: a connection is refused."""
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def check_text(what, text):
    if ENGLISH.search(text) or not NOT_REACHED.search(text) or text.strip() == "Kunde inte hitta någon uppdatering":
        raise JourneyError(f'{what} reads "{text}": wanted a Swedish text of what failed')


def update_check(j, main_window, step):
    j.menu(main_window, "Hjälp", "Uppdatera online...")
    wizard = j.window(re.compile(r"^Uppdatera"))
    j.press(j.find(wizard, "push button", "Nästa"))
    j.wait_for(lambda: not j.is_enabled(j.find(wizard, "push button", "Nästa")) and
               j.is_enabled(j.find(wizard, "push button", "Föregående")), "the update check to end", 60)
    text = "\n".join(j.text(label) for label in j.find_all(wizard, "label") if j.text(label))
    j.shot(step, wizard)
    j.press(j.find(wizard, "push button", "Avbryt"))
    j.gone(wizard)
    check_text(f"the update check ({step})", text)


def block_service_update(j, main_window, step):
    j.menu(main_window, "Verktyg", "Uppdatera denna post")
    box = j.message_box(re.compile(r"."), timeout=60)
    text = j.box_text(box)
    j.shot(step, box)
    j.answer(box, "OK")
    check_text(f"the block service ({step})", text)


def main():
    refused = "--refused" in sys.argv[1:]
    name, host = ("online.refused", f"127.0.0.1:{refusing_port()}") if refused else \
        ("online", "morvik-journey.invalid")
    kund = dict(KUND, OnlineServer=host, VudarUvavServer=host, DovaRer="journey-reference")
    with Journey(name, ini={"Kund": kund}) as j:
        main_window = j.start()
        update_check(j, main_window, "update")
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))
        block_service_update(j, main_window, "block-service")


if __name__ == "__main__":
    main()
