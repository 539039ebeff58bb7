"""Ordering cards from the card producer: order mode, the order settings'
folder route, a card ready for production sent with "Beställ": the order file
is written to the folder (enciphered: its name and size are checked), the
summary says "1 av 1 filer skickade." and the card is marked sent.

    /usr/bin/python3 tests/journeys/orders.py
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, capture_from_files, make_pictures, new_person  # noqa: E402
from harness import Journey, JourneyError, personnr, register_rows  # noqa: E402


def main():
    kund = dict(KUND, **{"Beställningsläge": "1"})
    with Journey("orders", ini={"Kund": kund}) as j:
        outbox = os.path.join(j.folder, "Beställningar")
        main_window = j.start()

        j.menu(main_window, "Alternativ", "Beställning...")
        settings = j.window("Inställningar för beställning")
        j.press(j.find(settings, "radio button", "Kopiera filer"))
        j.wait_for(lambda: j.exists(settings, "label", "Kopiera filer till"), "the folder page of the order settings")
        folder_edit = j.find(settings, "text", index=0)
        j.set_text(folder_edit, outbox)
        j.shot("order-settings", settings)
        j.press(j.find(settings, "push button", "OK"))
        j.gone(settings)

        # A card goes to the producer with its photo and signature.
        capture_from_files(j, main_window)
        permit = new_person(j, main_window, "Lind", "Per", personnr("811218", "987"),
                            pictures=make_pictures(j.folder))
        number = permit.split("-")[1]
        j.press(j.find(main_window, "push button", "Beställ"))
        send = j.window("Skicka QZ-kort")
        j.shot("send", send)
        j.press(j.find(send, "push button", "OK"))
        box = j.message_box("filer skickade")
        text = j.box_text(box)
        j.shot("sent", box)
        j.answer(box, "OK")
        if "1 av 1 filer skickade." not in text:
            raise JourneyError(f'the summary reads "{text}", wanted "1 av 1 filer skickade."')
        files = os.listdir(outbox) if os.path.isdir(outbox) else []
        wanted = re.compile(rf"^qz{KUND['Kundnummer']}-.+fp\.prn$", re.IGNORECASE)
        orders = [name for name in files if wanted.match(name)]
        if len(orders) != 1 or os.path.getsize(os.path.join(outbox, orders[0])) < 100:
            raise JourneyError(f"the order folder holds {files}, wanted one order file for {number}")
        j.step(f"order file {orders[0]}, {os.path.getsize(os.path.join(outbox, orders[0]))} bytes")
        rows = [r[1:] for r in register_rows(j, "select ENAMN, STATUS from QzData") if r[0] == "Lind"]
        if rows != [["1"]]:
            raise JourneyError(f"the sent card is not marked sent: {rows}")


if __name__ == "__main__":
    main()
