"""Started with "Layouter" (as the designer's launcher starts it), the
layout manager shows. The permit card's layout changed from the running
program: "Verktyg" >
"Layouter...", the permit card opened in the designer, its heading
changed and moved with the arrow keys; the card view and the printed card
("PDF-fil") carry the change. Then, in the designer again: a click of the
text tool on an empty part of the card, Enter in the X box, and the tool
bar's overflow button in a narrow window.

    /usr/bin/python3 tests/journeys/designer.py
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, near, pdf_pages, pdf_text, personnr  # noqa: E402

CARD_PT = (242.6, 153.1)  # 85,60 x 54,00 mm
HEADING = "PARKERINGSTILLSTÅND"
CHANGED = HEADING + " 2"
PX_PER_MM = 4  # the designer at 100 %


def extents(j, acc):
    return acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)


def layout_manager(j):
    """The layout manager, the permit card's layout chosen."""
    manager = j.window("Layouter")
    entry = j.find(manager, None, "morvikFP", into_tables=True)
    if not entry.getState().contains(j._a11y.STATE_SELECTED):
        raise JourneyError("the layout manager does not have the permit card morvikFP chosen")
    return manager


def open_permit_card(j, main):
    j.menu(main, "Verktyg", "Layouter...")
    manager = layout_manager(j)
    j.press(j.find(manager, "push button", "Ändra"))
    designer = j.window(re.compile(r"morvikFP\.vxb"))
    return manager, designer


def dark_share(j, box):
    """The share of dark pixels on the screen in box (x, y, w, h)."""
    from PIL import ImageGrab
    x, y, w, h = box
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).crop((x, y, x + w, y + h)).convert("L")
    return sum(1 for value in image.getdata() if value < 96) / float(w * h)


def edit_text(j, text):
    editor = j.window("Redigera")
    j.set_text(j.find(editor, "text"), text)
    j.press(j.find(editor, "push button", "OK"))
    j.gone(editor)


def main():
    with Journey("designer", ini={"Kund": dict(KUND)}, time_limit=150) as j:
        # Started as the designer's launcher starts it: the layout manager
        # comes up after the login.
        main_window = j.start(args=("Layouter",))
        manager = layout_manager(j)
        j.press(j.find(manager, "push button", "Stäng"))
        j.gone(manager)
        j.menu(main_window, "Alternativ", "Utfärdare...")
        issuer = j.window("Utfärdare")
        edits = j.find_all(issuer, "text")
        j.set_text(edits[1], "Växjö kommun")
        j.press(j.find(issuer, "push button", "OK"))
        j.gone(issuer)
        permit = new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))
        j.press(j.find(main_window, "page tab", "Kort"))
        j.find(main_window, None, HEADING)

        # The heading changed and moved 2 mm to the right.
        manager, designer = open_permit_card(j, main_window)
        heading = j.find(designer, None, HEADING)
        # The barcode the card prints (55 x 14 mm at 3 x 35 mm; the heading
        # at 3 x 1,8 mm) shows with its test data, not as an empty box.
        hx, hy, _, _ = extents(j, heading)
        barcode = (hx + 2, hy - round(1.8 * PX_PER_MM) + 35 * PX_PER_MM + 2, 55 * PX_PER_MM - 4, 14 * PX_PER_MM - 4)
        share = dark_share(j, barcode)
        if share < 0.2:
            j.shot("no-barcode", designer)
            raise JourneyError(f"the designer shows no barcode where the card prints one ({share:.0%} dark)")
        j.step(f"the designer shows the card's barcode ({share:.0%} of its box dark)")
        j.click(heading, double=True)
        edit_text(j, CHANGED)
        changed = j.find(designer, None, CHANGED)
        x_box = j.find(designer, "text", "X:")
        j.wait_for(lambda: j.text(x_box) == "3,00", 'the X box showing the heading at "3,00"')
        left = extents(j, changed)[0]
        j.key("Right", "Right")
        j.wait_for(lambda: j.text(x_box) == "5,00", 'the X box at "5,00" after two steps right')
        j.wait_for(lambda: extents(j, changed)[0] == left + 2 * PX_PER_MM, "the heading 2 mm further right")
        j.shot("changed", designer)
        j.press(j.find(designer, "push button", "OK"))
        j.gone(designer)
        j.press(j.find(manager, "push button", "Stäng"))
        j.gone(manager)
        j.find(main_window, None, CHANGED)
        j.shot("card-view", main_window)

        pdf = os.path.join(j.folder, "kort.pdf")
        j.press(j.find(main_window, "push button", "Skriv ut"))
        j.choose_file(pdf, caption="Spara PDF-fil")
        j.wait_for(lambda: os.path.exists(pdf), f"the file {pdf}")
        for width, height in pdf_pages(pdf):
            if not (near(width, CARD_PT[0]) and near(height, CARD_PT[1])):
                raise JourneyError(f"{pdf}: a page of {width} x {height} pt, wanted {CARD_PT[0]} x {CARD_PT[1]}")
        text = pdf_text(pdf)
        if CHANGED not in text:
            raise JourneyError(f'{pdf}: "{CHANGED}" is not in its text: {text!r}')
        j.step(f"the card {permit} printed with {CHANGED!r} on pages of {CARD_PT[0]} x {CARD_PT[1]} pt")

        # The designer again: a new text where the text tool's click was.
        manager, designer = open_permit_card(j, main_window)
        changed = j.find(designer, None, CHANGED)
        x, y, _, _ = extents(j, changed)
        # The heading stands at 5,00 x 1,80 mm; 72 x 44 mm is empty.
        at = (x - 5 * PX_PER_MM + 72 * PX_PER_MM, y - round(1.8 * PX_PER_MM) + 44 * PX_PER_MM)
        j.click(j.find(designer, "push button", "Fast text"))
        subprocess.run(["xdotool", "mousemove", "--sync", str(at[0] - 30), str(at[1] - 20)], check=True)
        subprocess.run(["xdotool", "mousemove", "--sync", str(at[0]), str(at[1]), "click", "1"], check=True)
        edit_text(j, "Ny text")
        new = j.find(designer, None, "Ny text")
        nx, ny, nw, nh = extents(j, new)
        if nw < 8 or nh < 8 or not (nx <= at[0] <= nx + nw and ny <= at[1] <= ny + nh):
            raise JourneyError(f"the new text is at {nx},{ny} {nw} x {nh}, wanted a visible text around {at}")
        j.shot("new-text", designer)

        # Enter in the X box moves the new text and leaves the designer open.
        x_box = j.find(designer, "text", "X:")
        j.set_text(x_box, "10,00")
        j.focus(x_box)
        j.key("Return")
        j.wait_for(lambda: extents(j, new)[0] != nx, "the new text moved by the X box")
        if not j._shown(designer):
            raise JourneyError("Enter in the X box closed the designer")
        j.wait_for(lambda: j.text(x_box) == "10,00", 'the X box keeping "10,00"')

        # A narrow window: the overflow button offers the hidden commands.
        subprocess.run(["xdotool", "search", "--name", r"morvikFP\.vxb", "windowsize", "%@", "520", "520"],
                       check=True)
        overflow = j.find(designer, "push button", ">>")
        # Its items are reached with the arrow keys: one of them sets the
        # bar's hidden "Skriv inte ut" on the new text.
        not_print = j.find(designer, "check box", "Skriv inte ut", showing=False)
        if j.is_checked(not_print):
            raise JourneyError('"Skriv inte ut" is set on the new text before the overflow menu')
        for steps in range(1, 10):
            menu = j.popup_menu(lambda: j.press(overflow), "the overflow menu")
            if steps == 1:
                j.shot("overflow", designer)
            j.key(*(["Down"] * steps), "Return")
            # The menu closes once the program has taken the keys; the
            # item's state is then what the item made it.
            j.wait_for(lambda: not j._shown(menu), "the overflow menu to close")
            if j.is_checked(not_print):
                break
        else:
            raise JourneyError('no item of the overflow menu sets "Skriv inte ut"')
        j.step(f'the overflow menu\'s item {steps} sets "Skriv inte ut"')
        j.press(j.find(designer, "push button", "Avbryt"))
        j.gone(designer)
        j.press(j.find(manager, "push button", "Stäng"))
        j.gone(manager)


if __name__ == "__main__":
    main()
