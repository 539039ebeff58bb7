"""A card printed on the office's card printer: a private CUPS server
(tests/cups/private-cupsd.sh) with the card printer queue "Kortskrivare"
(CR80 cards, the trays "Kortmagasin 1" and "Kortmagasin 2"); under
"Alternativ" → "Utskrift..." the queue and its second tray are chosen; "Skriv
ut" sends the card to the queue as one job of front and back on card-sized
pages, from the chosen tray, and the card is marked printed. Then the queue
refuses jobs (cupsreject): the print says it could not be sent, and the
card's log gets no second entry. Last, with the municipality code gone from
the ini file, the print says how to set it: dpkg-reconfigure on an installed
program, else the ini file named.

    /usr/bin/python3 tests/journeys/cups.py
"""

import glob
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person, set_issuer  # noqa: E402
from harness import (SOURCE_DIR, Journey, JourneyError, near, pdf_pages, pdf_text, personnr,  # noqa: E402
                     register_rows)

QUEUE = "Kortskrivare"
CARD_PT = (242.6, 153.1)  # 85,60 x 54,00 mm


def start_cups(j):
    """The private CUPS server, ended with the journey; the program's
    environment for it and the folder its back-end writes the jobs into."""
    server = os.path.join(j.folder, "cups")
    jobs = os.path.join(j.folder, "queue")
    os.makedirs(jobs)
    log = open(os.path.join(j.folder, "cupsd.txt"), "wb")
    cupsd = subprocess.Popen([os.path.join(SOURCE_DIR, "tests", "cups", "private-cupsd.sh"), server, jobs, QUEUE],
                             stdout=log, stderr=subprocess.STDOUT)
    j.procs.append(cupsd)
    env = {"CUPS_SERVER": os.path.join(server, "cups.sock"), "CUPS_SERVERROOT": server}
    j.wait_for(lambda: subprocess.run(["lpstat", "-p", QUEUE], env=dict(os.environ, **env), capture_output=True)
               .returncode == 0, "the private CUPS server with its queue", 30)
    j.step(f"the private CUPS server runs with the queue {QUEUE}")
    return env, jobs


def printed_jobs(folder):
    """The jobs the back-end wrote: (options, document) by job id."""
    jobs = {}
    for description in glob.glob(os.path.join(folder, "job-*.txt")):
        number = int(re.search(r"job-(\d+)\.txt$", description).group(1))
        with open(description, encoding="utf-8") as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        options = dict(item.split("=", 1) if "=" in item else (item, "") for item in shlex.split(fields["options"]))
        jobs[number] = (options, os.path.join(folder, f"job-{number}.pdf"))
    return jobs


def main():
    with Journey("cups", ini={"Kund": dict(KUND)}, time_limit=240) as j:
        env, queue = start_cups(j)
        main_window = j.start(env=env)

        set_issuer(j, main_window, "Växjö kommun")
        permit = new_person(j, main_window, "Ek", "Maja", personnr("750603", "246"))

        # The card printer and its second tray, by the names of its PPD.
        j.menu(main_window, "Alternativ", "Utskrift...")
        settings = j.window("Utskrift")
        j.choose(j.find(settings, "combo box", index=0), QUEUE)
        trays = j.find(settings, "combo box", index=1)
        j.choose(trays, "Kortmagasin 2")
        j.shot("printer-settings", settings)
        j.press(j.find(settings, "push button", "OK"))
        j.gone(settings)

        j.press(j.find(main_window, "push button", "Skriv ut"))
        jobs = j.wait_for(lambda: printed_jobs(queue), f"a job of the queue {QUEUE} in {queue}")
        if len(jobs) != 1:
            raise JourneyError(f"the card went to the queue as {len(jobs)} jobs, wanted one")
        options, document = next(iter(jobs.values()))
        if options.get("InputSlot") != "Tray2" or options.get("media") != "CR80":
            raise JourneyError(f"the job's options are {options}, wanted InputSlot=Tray2 (Kortmagasin 2), media=CR80")
        pages = pdf_pages(document)
        if len(pages) != 2 or not all(near(w, CARD_PT[0]) and near(h, CARD_PT[1]) for w, h in pages):
            raise JourneyError(f"the job's pages are {pages}, wanted front and back of {CARD_PT} pt")
        if permit not in pdf_text(document).replace("\n", " "):
            raise JourneyError(f"the permit number {permit} is not in the job's text")
        j.step(f"one job on {QUEUE}: InputSlot=Tray2, media=CR80, 2 pages of {CARD_PT} pt with {permit}")
        j.wait_for(lambda: [r for r in register_rows(j, "select STATUS from QzData where ENAMN = 'Ek'") if r == ["1"]],
                   "the printed card marked valid", 10)
        j.shot("printed", main_window)

        # The queue refuses jobs: the program says so and logs no print.
        subprocess.run(["cupsreject", QUEUE], env=dict(os.environ, **env), check=True)
        j.press(j.find(main_window, "push button", "Skriv ut"))
        box = j.message_box("Utskriften kunde inte skickas till skrivaren")
        text = j.box_text(box)
        if f"Utskriften kunde inte skickas till skrivaren {QUEUE}" not in text:
            raise JourneyError(f'the message says "{text}"')
        j.shot("refused", box)
        j.answer(box, "OK")
        logs = register_rows(j, "select LogType from Log where LogType = 4")
        if len(logs) != 1:
            raise JourneyError(f"{len(logs)} print log entries, wanted only the first print's")
        if len(printed_jobs(queue)) != 1:
            raise JourneyError("the refused print reached the queue")

        # No municipality code: the message says where it is set.
        ini = os.path.join(j.folder, "morvik.ini")
        with open(ini, encoding="utf-8") as f:
            text = f.read()
        with open(ini, "w", encoding="utf-8") as f:
            f.write(re.sub(r"(?m)^Kommunkod=.*\n", "", text))
        j.press(j.find(main_window, "push button", "Skriv ut"))
        box = j.message_box("Kommunkod saknas")
        text = j.box_text(box)
        for wanted in ("sudo dpkg-reconfigure morvik", f"ini-fil {ini}, avsnitt Kund, nyckel Kommunkod"):
            if wanted not in text:
                raise JourneyError(f'the message "{text}" does not say "{wanted}"')
        j.shot("no-municipality-code", box)
        j.answer(box, "OK")


if __name__ == "__main__":
    main()
