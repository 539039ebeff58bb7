"""Online services that cannot reach their server: the update check and the
block service's update of one card, against an address whose name does not
resolve or (--refused) a local port where nothing listens. Each says in
Swedish, under the error icon, what failed: never "no update" and never the
network library's English text.

    /usr/bin/python3 tests/journeys/online.py [--refused]
"""

import os
import re
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, personnr  # noqa: E402

UPDATE_FAILED = "Kunde inte ansluta till uppdateringsservern"
BLOCK_SERVICE_FAILED = "Kunde inte synkronisera med spärrtjänsten."


def refusing_port():
    """A loopback port where nothing listens: a connection is refused."""
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def error_box(j, beginning, wanted, step):
    """The message box that begins with beginning: its whole text must be
    wanted, under the error icon."""
    box = j.message_box(beginning, timeout=60)
    text = j.box_text(box).replace("\r\n", "\n")
    icon = j.box_icon(box)
    j.shot(step, box)
    j.answer(box, "OK")
    if text != wanted:
        raise JourneyError(f'the {step} box reads "{text}", wanted "{wanted}"')
    if icon != "Fel":
        raise JourneyError(f'the {step} box shows the icon "{icon}", wanted the error icon "Fel"')


def update_check(j, main_window, reason):
    j.menu(main_window, "Hjälp", "Uppdatera online...")
    wizard = j.window(re.compile(r"^Uppdatera"))
    j.press(j.find(wizard, "push button", "Nästa"))
    error_box(j, UPDATE_FAILED, f"{UPDATE_FAILED}.\n\n{reason}", "update")
    # The wizard's last page says the same, not "no update".
    j.find(wizard, "label", UPDATE_FAILED)
    if j.exists(wizard, "label", "Kunde inte hitta någon uppdatering"):
        raise JourneyError('the update wizard says "Kunde inte hitta någon uppdatering" for a server not reached')
    next_button = j.find(wizard, "push button", "Nästa")
    j.wait_for(lambda: not j.is_enabled(next_button), 'the button "Nästa" disabled after the failed check')
    j.shot("update-page", wizard)
    j.press(j.find(wizard, "push button", "Avbryt"))
    j.gone(wizard)


def main():
    refused = "--refused" in sys.argv[1:]
    if refused:
        name, host, server = "online.refused", f"127.0.0.1:{refusing_port()}", "127.0.0.1"
        reason = f"Servern {server} kunde inte nås."
    else:
        name, host = "online", "morvik-journey.invalid"
        reason = f"Servern {host} hittades inte (namnet kunde inte slås upp)."
    kund = dict(KUND, OnlineServer=host, VudarUvavServer=host, DovaRer="journey-reference")
    with Journey(name, ini={"Kund": kund}) as j:
        main_window = j.start()
        update_check(j, main_window, reason)
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))
        j.menu(main_window, "Verktyg", "Uppdatera denna post")
        error_box(j, BLOCK_SERVICE_FAILED, f"{BLOCK_SERVICE_FAILED}\n\n{reason}", "block-service")


if __name__ == "__main__":
    main()
