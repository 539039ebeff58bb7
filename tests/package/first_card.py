"""The installed package's first permit card, as an office user prints it:
/usr/bin/morvik in its program folder /var/lib/morvik, whose ini file the
package wrote from the preseeded answers. The first-run login, the issuer,
a new person, and "Skriv ut" on "PDF-fil": the card's permit text begins
with the municipality code. With --title CODE it only logs in and checks
that the main window's title shows the issuer with that code. With
--pdf-folder FOLDER the card's PDF file goes into FOLDER (kort-<user>.pdf)
instead of the journey's own folder.

    /usr/bin/python3 first_card.py --code 0780 --name "Växjö kommun"
    /usr/bin/python3 first_card.py --code 0780 --name "Växjö kommun" --pdf-folder /srv/kontoret
    /usr/bin/python3 first_card.py --title --code 1480 --name "Göteborgs stad"

Uses the journeys' harness (harness.py, cards.py beside it); MORVIK_BUILD_DIR
names a writable folder for the journey's own files and screenshots.
"""

import argparse
import os
import pwd
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import new_person, set_issuer  # noqa: E402
from harness import Journey, JourneyError, pdf_text, personnr  # noqa: E402

FOLDER = "/var/lib/morvik"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--code", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--title", action="store_true")
    parser.add_argument("--pdf-folder")
    args = parser.parse_args()
    name = "package.issuer-title" if args.title else "package.first-card"
    with Journey(name, program_folder=FOLDER, time_limit=200) as j:
        main_window = j.start(program="/usr/bin/morvik")
        issuer = f"({args.code} - {args.name})"
        title = j.wait_for(lambda: main_window.name if issuer in (main_window.name or "") else None,
                           f'the issuer "{issuer}" in the main window\'s title', 10)
        j.step(f'the main window "{title}"')
        if args.title:
            j.shot("main-window", main_window)
            return

        set_issuer(j, main_window, args.name)
        # Another person for a second card, so that no number is taken twice.
        person = ("Ek", "Lisa", personnr("790412", "246")) if args.pdf_folder else ("Lind", "Per", personnr("811218", "987"))
        permit = new_person(j, main_window, *person, code=args.code)

        pdf = (os.path.join(args.pdf_folder, f"kort-{pwd.getpwuid(os.getuid()).pw_name}.pdf")
               if args.pdf_folder else os.path.join(j.folder, "kort1.pdf"))
        j.press(j.find(main_window, "push button", "Skriv ut"))
        j.choose_file(pdf, caption="Spara PDF-fil")
        j.wait_for(lambda: os.path.exists(pdf), f"the file {pdf}", 30)
        text = pdf_text(pdf).replace("\n", " ")
        if not re.match(re.escape(args.code) + r"-\d{5}-", permit) or permit not in text:
            raise JourneyError(f"the card's permit text {permit!r} (in the PDF: {permit in text}) does not begin "
                               f"with the municipality code {args.code}")
        j.step(f"the first card, printed to PDF-fil, holds the permit text {permit}")
        j.shot("printed", main_window)


if __name__ == "__main__":
    main()
