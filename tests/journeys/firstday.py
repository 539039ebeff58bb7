"""A new office's first day: first start, the first-run login, the issuer,
capture from files, a new person with photo and signature, the permit card
printed to "PDF-fil" (page size, text, barcode), the card marked printed and
logged; a second card printed with "Skriv ut alla klara för utskrift...".

    /usr/bin/python3 tests/journeys/firstday.py [--database postgresql]
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KOMMUNKOD, KUND, capture_from_files, make_pictures, new_person  # noqa: E402
from harness import (Journey, JourneyError, near, pdf_barcodes, pdf_pages, pdf_text, personnr,  # noqa: E402
                     register_rows)

CARD_PT = (242.6, 153.1)  # 85,60 x 54,00 mm


def check_card_pdf(j, pdf, permit):
    pages = pdf_pages(pdf)
    if len(pages) != 2:
        raise JourneyError(f"{pdf}: {len(pages)} pages, wanted front and back")
    for width, height in pages:
        if not (near(width, CARD_PT[0]) and near(height, CARD_PT[1])):
            raise JourneyError(f"{pdf}: a page of {width} x {height} pt, wanted {CARD_PT[0]} x {CARD_PT[1]} "
                               "(85,60 x 54,00 mm)")
    text = pdf_text(pdf)
    if permit not in text.replace("\n", " "):
        raise JourneyError(f"{pdf}: the permit number {permit} is not in its text: {text!r}")
    codes = pdf_barcodes(pdf, 1, 600)
    number = KOMMUNKOD + permit.split("-")[1]
    if number not in codes:
        raise JourneyError(f"{pdf}: zbarimg read {codes}, wanted the barcode {number}")
    j.step(f"{os.path.basename(pdf)}: 2 pages of {CARD_PT[0]} x {CARD_PT[1]} pt, text with {permit}, barcode {number}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--database", default="sqlite")
    args = parser.parse_args()
    name = "firstday" if args.database == "sqlite" else "firstday.pg"
    ini = {"Kund": dict(KUND)}
    with Journey(name, ini=ini, database=args.database, time_limit=280) as j:
        pictures = make_pictures(j.folder)
        main_window = j.start()
        j.shot("logged-in", main_window)

        j.menu(main_window, "Alternativ", "Utfärdare...")
        issuer = j.window("Utfärdare")
        edits = j.find_all(issuer, "text")
        if len(edits) < 3:
            raise JourneyError(f'the issuer dialog shows {len(edits)} edits, wanted the logo and two rows')
        j.set_text(edits[1], "Växjö kommun")
        j.set_text(edits[2], "Omsorgsförvaltningen")
        j.shot("issuer", issuer)
        j.press(j.find(issuer, "push button", "OK"))
        j.gone(issuer)

        capture_from_files(j, main_window)

        permit = new_person(j, main_window, "Lind", "Per", personnr("811218", "987"), pictures)
        j.step(f"saved the card {permit}")
        tally = j.find(main_window, "label", re.compile(r"Antal kort:"))
        j.wait_for(lambda: "Antal kort: 1" in j.text(tally), 'the tally line "Antal kort: 1"')
        j.find(j.find(main_window, "table", index=0), "table cell", "Lind", into_tables=True)
        j.press(j.find(main_window, "page tab", "Kort"))
        j.shot("card-view", main_window)

        # The card printed to "PDF-fil", the only printer of a machine without any.
        pdf = os.path.join(j.folder, "kort1.pdf")
        j.press(j.find(main_window, "push button", "Skriv ut"))
        j.choose_file(pdf, caption="Spara PDF-fil")
        j.wait_for(lambda: os.path.exists(pdf), f"the file {pdf}")
        check_card_pdf(j, pdf, permit)
        j.shot("printed", main_window)
        rows = [r[1:] for r in register_rows(j, "select ENAMN, STATUS, UTSKRIVET from QzData") if r[0] == "Lind"]
        if not rows or rows[0][0] != "1" or not rows[0][1]:
            raise JourneyError(f"the printed card is not marked printed: {rows}")
        logs = register_rows(j, "select LogType from Log where LogType = 4")
        if len(logs) != 1:
            raise JourneyError(f"the print wrote {len(logs)} log entries of type 4, wanted 1")
        j.press(j.find(main_window, "page tab", "Logg"))
        j.shot("card-log", main_window)

        # A second card, printed with every card ready for print.
        second = new_person(j, main_window, "Berg", "Anna", personnr("900101", "234"), pictures)
        j.menu(main_window, "Arkiv", "Skriv ut alla klara för utskrift...")
        batch = j.window("Skriv ut klara för utskrift")
        j.shot("batch", batch)
        j.press(j.find(batch, "push button", "OK"))
        pdf2 = os.path.join(j.folder, "kort2.pdf")
        j.choose_file(pdf2, caption="Spara PDF-fil")
        j.gone(batch)
        j.wait_for(lambda: os.path.exists(pdf2), f"the file {pdf2}")
        check_card_pdf(j, pdf2, second)
        rows = register_rows(j, "select STATUS from QzData where STATUS = 2")
        if rows:
            raise JourneyError(f"{len(rows)} cards are still not printed after the batch print")
        j.shot("batch-printed", main_window)


if __name__ == "__main__":
    main()
