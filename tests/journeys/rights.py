"""Rights: a user of the type "Låg" (no rights without a rights file) is made
under "Användare...", logs in and finds every command the rights table
withholds disabled, the batch print and the "Dokument" button's templates
included; the first user again finds them enabled.

    /usr/bin/python3 tests/journeys/rights.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, personnr  # noqa: E402

# Commands a "Låg" user may not use: toolbar buttons and menu item paths.
BUTTONS = ["Ny person", "Ändra", "Nytt kort", "Skriv ut", "Dokument", "Rapporter"]
MENU_ITEMS = [("Arkiv", "Skriv ut alla klara för utskrift..."), ("Arkiv", "Dokument..."),
              ("Arkiv", "Ny person..."), ("Verktyg", "Statistik..."), ("Alternativ", "Utfärdare..."),
              ("Alternativ", "Utskrift...")]


def menu_item(j, window, menu, item):
    bar = j.find(window, "menu bar")
    return j.find(j.find(bar, None, menu, showing=False), None, item, showing=False)


def check_commands(j, window, enabled, step):
    wrong = []
    for name in BUTTONS:
        button = j.find(window, "push button", name)
        if j.is_enabled(button) != enabled:
            wrong.append(f'button "{name}"')
    for menu, item in MENU_ITEMS:
        if j.is_enabled(menu_item(j, window, menu, item)) != enabled:
            wrong.append(f'"{menu} > {item}"')
    j.shot(step, window)
    if wrong:
        raise JourneyError(f'{"disabled" if enabled else "enabled"} against the rights: {", ".join(wrong)}')
    j.step(f"every command checked is {'enabled' if enabled else 'disabled'}")


def log_out(j, main_window):
    j.menu(main_window, "Arkiv", "Logga ut")


def main():
    with Journey("rights", ini={"Kund": dict(KUND)}) as j:
        main_window = j.start()
        # A card in the list: the card commands depend on rights alone.
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))

        j.menu(main_window, "Verktyg", "Användare...")
        users = j.window("Användare")
        j.press(j.find(users, "push button", "Ny"))
        editor = j.window("Ny användare")
        j.set_text(j.find(editor, "text", "Användare (signatur)"), "lena")
        j.set_text(j.find(editor, "text", "Namn"), "Lena Låg")
        j.choose(j.find(editor, "combo box", index=0), "Låg")  # "Behörighet"
        j.press(j.find(editor, "push button", "...", index=-1))  # beside "Lösenord"
        password = j.window("Nytt lösenord")
        j.set_text(j.find(password, "password text", "Nytt lösenord:"), "Hemligt1")
        j.set_text(j.find(password, "password text", "Bekräfta nytt lösenord:"), "Hemligt1")
        j.press(j.find(password, "push button", "OK"))
        j.gone(password)
        j.shot("new-user", editor)
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor)
        j.press(j.find(users, "push button", "OK"))
        j.gone(users)

        log_out(j, main_window)
        j.login("lena", "Hemligt1")
        main_window = j.main_window()
        check_commands(j, main_window, False, "low-user")

        log_out(j, main_window)
        j.login("SYS", "907381")
        main_window = j.main_window()
        check_commands(j, main_window, True, "first-user")


if __name__ == "__main__":
    main()
