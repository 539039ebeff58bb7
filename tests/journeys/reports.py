"""Reports and statistics: a stored report made in the report manager and
editor, previewed and printed to "PDF-fil", written with "Skapa fil" to an
Excel workbook and a text file in the Rapporter folder, then by a rule on the
empty value; the statistics chart printed to "PDF-fil" on a landscape page,
from its window and from its preview.

    /usr/bin/python3 tests/journeys/reports.py
"""

import datetime
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, near, pdf_pages, pdf_text, personnr, xlsx_rows  # noqa: E402

REPORT = "Alla kort"


def edit_report(j, manager, printer, new=False):
    if new:
        j.press(j.find(manager, "push button", "Ny"))
        ask = j.window("Ny rapport")
        j.set_text(j.find(ask, "text", index=0), REPORT)
        j.press(j.find(ask, "push button", "OK"))
        j.gone(ask)
    else:
        j.click(j.find(manager, None, REPORT, into_tables=True))
        j.press(j.find(manager, "push button", "Ändra"))
    editor = j.window(re.compile(r"rapport"))
    combo = j.find(editor, "combo box", re.compile(r"^\(Standardskrivare\)$|^\(Skapa fil\)$|^PDF-fil$"))
    j.choose(combo, printer)
    j.shot(f"editor-{printer.strip('()').replace(' ', '-')}", editor)
    j.press(j.find(editor, "push button", "OK"))
    j.gone(editor)


def run_report(j, manager):
    j.click(j.find(manager, None, REPORT, into_tables=True))
    j.press(j.find(manager, "push button", "Rapport"))


def print_from_preview(j, pdf, step):
    preview = j.window("Förhandsgranska")
    j.shot(step, preview)
    j.press(j.find(preview, "push button", "Skriv ut"))
    j.choose_file(pdf, caption="Spara PDF-fil")
    j.wait_for(lambda: os.path.exists(pdf), f"the file {pdf}")


def main():
    with Journey("reports", ini={"Kund": dict(KUND)}) as j:
        main_window = j.start()
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))
        new_person(j, main_window, "Berg", "Anna", personnr("900101", "234"))

        j.menu(main_window, "Arkiv", "Rapporter...")
        manager = j.window("Rapporter")
        edit_report(j, manager, "PDF-fil", new=True)

        # Preview, then "Skriv ut" there: the list to "PDF-fil".
        run_report(j, manager)
        pdf = os.path.join(j.folder, "rapport.pdf")
        print_from_preview(j, pdf, "report-preview")
        text = pdf_text(pdf)
        for name in ("Lind", "Berg"):
            if name not in text:
                raise JourneyError(f"the printed report lacks the row of {name}: {text!r}")
        j.step(f"the report printed to {pdf}")

        # "Skapa fil": the file is proposed in the Rapporter folder.
        edit_report(j, manager, "(Skapa fil)")
        folder = os.path.join(j.folder, "Rapporter")
        for ext in ("xlsx", "txt"):
            run_report(j, manager)
            dialog = j.file_dialog()
            name_edit = j.find(dialog, "text", re.compile(r"^File name:|^Filnamn:"))
            proposed = j.text(name_edit)
            if "\\" in proposed or not proposed.endswith(f"{REPORT}.txt"):
                raise JourneyError(f'"Skapa fil" proposes "{proposed}", wanted "{REPORT}.txt" in the Rapporter '
                                   "folder")
            target = os.path.join(folder, f"{REPORT}.{ext}")
            j.choose_file(target)
            j.wait_for(lambda: os.path.exists(target), f"the file {target}")
        stray = [n for n in os.listdir(j.folder) if "\\" in n]
        if stray:
            raise JourneyError(f"files with a backslash in their names: {stray}")
        rows = xlsx_rows(os.path.join(folder, f"{REPORT}.xlsx"))
        names = {cell for row in rows[1:] for cell in row}
        if not {"Lind", "Berg"} <= names or len(rows) != 3:
            raise JourneyError(f"the workbook holds {rows}")
        with open(os.path.join(folder, f"{REPORT}.txt"), encoding="cp1252") as f:
            lines = f.read().splitlines()
        if len(lines) != 3 or not any("Lind" in line for line in lines):
            raise JourneyError(f"the text file holds {lines}")
        j.step("the workbook and the text file hold the two cards")

        # A rule "Telefon = \"\"" (the empty value): both cards, whose
        # telephone the card editor saved as an empty text, are selected.
        j.click(j.find(manager, None, REPORT, into_tables=True))
        j.press(j.find(manager, "push button", "Ändra"))
        editor = j.window(re.compile(r"rapport"))
        j.press(j.find(editor, "push button", "Ny"))
        rule = j.window("Ny regel")
        # Chosen by typing its name: the editor's list of fields behind the
        # dialog has an item "Telefon" too.
        field = j.find(rule, "combo box", index=0)
        j.focus(field)
        j.type_keys("Telefon")
        j.wait_for(lambda: j.text(field) == "Telefon", '"Telefon" chosen as the rule\'s field')
        j.set_text(j.find(rule, "text", "Värde"), '""')
        j.shot("rule-empty-telephone", rule)
        j.press(j.find(rule, "push button", "OK"))
        j.gone(rule)
        j.shot("editor-rule", editor)
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor)
        run_report(j, manager)
        j.file_dialog()
        target = os.path.join(folder, "utan-telefon.txt")
        j.choose_file(target)
        j.wait_for(lambda: os.path.exists(target), f"the file {target}")
        with open(target, encoding="cp1252") as f:
            lines = f.read().splitlines()
        if len(lines) != 3 or not all(any(name in line for line in lines) for name in ("Lind", "Berg")):
            raise JourneyError(f'the report with the rule Telefon = "" holds {lines}')
        j.step('the rule Telefon = "" selects the two cards saved without a telephone')
        j.press(j.find(manager, "push button", "Stäng"))
        j.gone(manager)

        # Statistics on "PDF-fil": from the window and from its preview.
        year = str(datetime.date.today().year)
        j.menu(main_window, "Verktyg", "Statistik...")
        stats = j.window("Statistik")
        j.choose(j.find_all(stats, "combo box")[-1], "PDF-fil")  # "Skrivare", after "År" and "Skala"
        j.shot("statistics", stats)
        chart = os.path.join(j.folder, "statistik.pdf")
        j.press(j.find(stats, "push button", "Skriv ut"))
        j.choose_file(chart, caption="Spara PDF-fil")
        j.wait_for(lambda: os.path.exists(chart), f"the file {chart}")
        from_preview = os.path.join(j.folder, "statistik-granskad.pdf")
        j.press(j.find(stats, "push button", "Granska"))
        print_from_preview(j, from_preview, "statistics-preview")
        for path in (chart, from_preview):
            pages = pdf_pages(path)
            if len(pages) != 1 or not (near(pages[0][0], 842) and near(pages[0][1], 595)):
                raise JourneyError(f"{path}: pages {pages}, wanted one page of 842 x 595 pt")
            text = pdf_text(path)
            if "Statistik" not in text or year not in text:
                raise JourneyError(f'{path}: "Statistik" or {year} missing from {text!r}')
        j.step("the statistics chart printed on landscape pages of 842 x 595 pt")
        j.press(j.find(stats, "push button", "Stäng"))
        j.gone(stats)


if __name__ == "__main__":
    main()
