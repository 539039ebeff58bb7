"""Swedish in every window: every command of the main window's menus and
tool bar, and of the designer's tool bars and their menus, once; every
window they open read through the accessibility tree for English words
(english_words.txt), and the file, colour and font dialogs those windows
open by one button read too. Every window is closed with "Avbryt", "Stäng",
"Nej" or Escape, never OK; "Logga ut" and "Avsluta" come last.

A second check reads the raw captions the program writes on request
(MORVIK_CAPTION_DUMP) and fails on an "&" that marks no key, which the
accessibility tree cannot show. A third records every command that shows
nothing and changes nothing within 10 s, and fails on one that is not on
the list below of commands that rightly do nothing here.

    /usr/bin/python3 tests/journeys/swedish.py
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, _name, _role_name, log, personnr  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Commands that rightly show and change nothing in the walk's state (the
# first-run user, two cards, no printer, no network, no scanner), by the
# path the walk names them with.
RIGHTLY_SILENT = {
    # The object tool that is already chosen: choosing it again changes nothing.
    "designer: Markera",
}

# Windows whose English is a name: the administrator's settings-table editor.
EXEMPT_WINDOWS = re.compile(r"^Db Ini Settings")

# Buttons of an opened window that open a file, colour or font dialog (or a
# window that does), pressed once in every window that shows them.
OPENERS = re.compile(r"^(\.\.\.|Bläddra.*|Importera|Lägg till|Teckensnitt.*|Färg.*|Välj.*|Öppna.*)$")

# Roles whose names are the register's data or a file's name, not captions.
DATA_ROLES = {"table cell", "list item", "tree item", "text", "password text", "spin button", "paragraph",
              "document text", "editbar", "combo box"}

# Commands the walk never runs: they empty or rewrite the register and show
# only to an administrator (hidden from the first-run user's menus).
NEVER_RUN = {"Packa och reparera", "Avancerade inställningar", "Töm databaser..."}

SILENCE = 10  # seconds a command has to show or change something


def english_pattern():
    words = []
    with open(os.path.join(HERE, "english_words.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                words.append(line)
    alternatives = "|".join(re.escape(w).replace(r"\ ", r"\s+") for w in sorted(words, key=len, reverse=True))
    return re.compile(rf"(?<!\w)({alternatives})(?!\w)", re.IGNORECASE)


ENGLISH = english_pattern()


def slug(text):
    text = re.sub(r"[^\wåäöÅÄÖ]+", "-", text).strip("-")
    return text[:40] or "window"


def lone_hotkey_marks(dump):
    """The lines of the raw-caption dump whose caption holds an "&" that
    marks no key: one before a space or at the caption's end."""
    faults = []
    with open(dump, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 4:
                continue
            title, kind, name, caption = parts
            if re.search(r"(?<!&)(&&)*&(\s|$)", caption.replace("\\t", "\t").replace("\\n", "\n")):
                faults.append(f'window "{title}": {kind} {name}: "{caption}"')
    return faults


class Walk:
    def __init__(self, j):
        self.j = j
        self.faults = []
        self.silent = []
        self.read = set()
        self.windows_seen = []

    # ------------------------------------------------------------ reading

    def shown_windows(self):
        return [w for w in self.j.windows() if self.j._shown(w)]

    def check_texts(self, win, where=None):
        j = self.j
        title = _name(win)
        if EXEMPT_WINDOWS.search(title):
            j.step(f'"{title}" is not read: its English is a name')
            return
        where = where or title
        entries = [("window title", title)]
        for acc in j._walk(win, True, True):
            role = _role_name(acc)
            if role in DATA_ROLES:
                continue
            name = _name(acc)
            if name:
                entries.append((f'{role} "{name}"', name))
            try:
                tip = acc.description or ""
            except Exception:
                tip = ""
            if tip:
                entries.append((f'tool tip of {role} "{name}"', tip))
            if role == "label":
                entries.append((f'label "{name}"', j.text(acc)))
        for bar in j.find_all(win, "menu bar", None):
            for acc in j._walk(bar, False, False):
                if _role_name(acc) in ("menu", "menu item"):
                    entries.append((f'menu item "{_name(acc)}"', _name(acc)))
        for widget, text in entries:
            hit = ENGLISH.search(text or "")
            if hit:
                fault = f'window "{where}": {widget}: "{text}" holds the English "{hit.group(0)}"'
                if fault not in self.faults:
                    log("ENGLISH " + fault)
                    self.faults.append(fault)

    def shot(self, win):
        title = slug(_name(win))
        if title in self.read:
            return
        self.read.add(title)
        self.windows_seen.append(_name(win))
        self.j.shot(title, win)

    # ------------------------------------------------------------ closing

    def close(self, win):
        j = self.j
        if not j._shown(win):
            return
        for caption in ("Avbryt", "Stäng", "Nej"):
            buttons = [b for b in j.find_all(win, "push button", caption) if j.is_enabled(b)]
            if buttons:
                j.press(buttons[-1])
                try:
                    j.gone(win, timeout=10)
                    return
                except JourneyError:
                    break
        try:
            x, y, w, h = win.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
            import subprocess
            subprocess.run(["xdotool", "mousemove", "--sync", str(x + 3), str(y + 3)], check=True)
        except Exception:
            pass
        j.key("Escape")
        j.gone(win, timeout=10)

    # ------------------------------------------------------------ windows

    def new_windows(self, before):
        return [w for w in self.shown_windows() if w.path not in before and _role_name(w) != "tool tip"]

    def handle(self, win, depth=0, hooks=None):
        j = self.j
        title = _name(win)
        j.step(f'window "{title}" ({_role_name(win)})')
        time.sleep(0.3)  # its children are made
        self.check_texts(win)
        self.shot(win)
        hook = (hooks or {}).get(title)
        if hook:
            hook(self, win)
        elif depth == 0:
            self.press_openers(win)
        self.close(win)
        # A command may show one window after another.
        for _ in range(3):
            time.sleep(0.5)
            more = self.new_windows(self.before_command)
            if not more:
                break
            for other in more:
                self.handle(other, depth + 1)

    def press_openers(self, win):
        j = self.j
        done = set()
        for button in j.find_all(win, "push button", OPENERS):
            name = _name(button)
            if name in done or not j.is_enabled(button):
                continue
            done.add(name)
            before = {w.path for w in self.shown_windows()}
            j.step(f'"{_name(win)}": the button "{name}"')
            j.press(button)
            try:
                opened = j.wait_for(lambda: self.new_windows(before), f'a window from "{name}"', 5)
            except JourneyError:
                continue
            for other in opened:
                j.step(f'window "{_name(other)}" from "{name}"')
                time.sleep(0.3)
                self.check_texts(other, f'{_name(other)}" (from "{_name(win)}" > "{name}")')
                self.shot(other)
                self.close(other)
                # a window after it (a dialog the first one led to)
                time.sleep(0.5)
                for last in self.new_windows(before):
                    if last.path != win.path:
                        self.check_texts(last)
                        self.shot(last)
                        self.close(last)

    # ------------------------------------------------------------ commands

    def fingerprint(self, root):
        j = self.j
        parts = []
        for acc in j._walk(root, True, False):
            role = _role_name(acc)
            if role in ("text", "password text"):
                continue
            state = ""
            try:
                st = acc.getState()
                state = ("c" if st.contains(j._a11y.STATE_CHECKED) or st.contains(j._a11y.STATE_PRESSED) else "") + \
                        ("e" if st.contains(j._a11y.STATE_ENABLED) else "")
            except Exception:
                pass
            text = j.text(acc) if role == "label" else ""
            parts.append((role, _name(acc), state, text))
        return parts

    def command(self, label, trigger, root, hooks=None):
        """Runs a command and waits for what it shows or changes."""
        j = self.j
        self.before_command = {w.path for w in self.shown_windows()}
        before = self.fingerprint(root)
        j.step(f"command {label}")
        trigger()
        deadline = time.time() + SILENCE
        last_print = 0
        while time.time() < deadline:
            opened = self.new_windows(self.before_command)
            if opened:
                for win in opened:
                    self.handle(win, hooks=hooks)
                return "window"
            if time.time() - last_print > 1.5:
                last_print = time.time()
                if self.fingerprint(root) != before:
                    return "changed"
            time.sleep(0.2)
        log(f"SILENT {label}")
        self.silent.append(label)
        return "silent"


# ---------------------------------------------------------------- the walk


def visible(j, acc):
    try:
        state = acc.getState()
        return state.contains(j._a11y.STATE_VISIBLE) or state.contains(j._a11y.STATE_SHOWING)
    except Exception:
        return False


def close_menus(j, walk, before):
    for _ in range(4):
        if not walk.new_windows(before):
            return
        j.key("Escape")
        time.sleep(0.3)


def menu_commands(j, walk, window, skip=()):
    """The paths of every visible, enabled item of the window's menu bar:
    each menu is opened to see which of its items show."""
    bar = j.find(window, "menu bar", None)
    found = []

    def items(menu, path):
        for i in range(menu.childCount):
            item = menu.getChildAtIndex(i)
            if item is None or not _name(item) or _role_name(item) == "separator":
                continue
            if not visible(j, item) or not j.is_enabled(item) or _name(item) in NEVER_RUN:
                continue
            here = path + (_name(item),)
            if item.childCount:
                j.click(item)  # opens the submenu
                time.sleep(0.5)
                for k in range(item.childCount):
                    items(item.getChildAtIndex(k), here)
            elif " > ".join(here) not in skip:
                found.append(here)

    for i in range(bar.childCount):
        top = bar.getChildAtIndex(i)
        if top is None or not _name(top) or not visible(j, top):
            continue
        before = {w.path for w in walk.shown_windows()}
        j.press(top, "ShowMenu")
        time.sleep(0.7)
        for k in range(top.childCount):
            items(top.getChildAtIndex(k), (_name(top),))
        close_menus(j, walk, before)
    return found


def menu_item(j, window, path):
    bar = j.find(window, "menu bar", None)
    node = bar
    for label in path:
        node = j.find(node, None, label, showing=False, timeout=5)
    return node


def tool_buttons(j, window, showing=True):
    """The buttons of the window's tool bars (also those a narrow window
    keeps in a bar's extension menu, unless showing)."""
    buttons = []
    for bar in j.find_all(window, "tool bar", None, showing=showing):
        for acc in j._walk(bar, showing, False):
            if _role_name(acc) in ("push button", "toggle button", "push button menu", "button", "check box") \
                    and _name(acc):
                buttons.append(acc)
    return buttons


def shown_popup_menu(j, walk):
    """A drop-down menu that shows: a window of its own, or one the
    accessibility tree keeps below the window that owns it."""
    for win in walk.shown_windows():
        candidates = [win] if _role_name(win) == "popup menu" else j.find_all(win, "popup menu", None)
        for menu in candidates:
            if j._shown(menu) and j.find_all(menu, "menu item", None):
                return menu
    return None


def open_popup(j, walk, button):
    """Opens a tool button's menu by a click on its arrow; the menu."""
    before = {w.path for w in walk.shown_windows()}
    x, y, w, h = button.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
    import subprocess
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w - 5), str(y + h // 2), "click", "1"], check=True)
    try:
        menu = j.wait_for(lambda: shown_popup_menu(j, walk), f'the menu of "{_name(button)}"', 3)
    except JourneyError:
        close_menus(j, walk, before)
        return None, before
    return menu, before


def popup_items(j, walk, button, has_menu):
    """The captions of a tool button's menu items; None without a menu."""
    if not has_menu:
        return None
    menu, before = open_popup(j, walk, button)
    if menu is None:
        return None
    items = [_name(i) for i in j.find_all(menu, "menu item", None) if _name(i) and j.is_enabled(i)]
    walk.check_texts(menu, f'menu of "{_name(button)}"')
    j.key("Escape")
    j.wait_for(lambda: not shown_popup_menu(j, walk), f'the menu of "{_name(button)}" to close', 5)
    return items


def choose_popup_item(j, walk, button, item):
    menu, _ = open_popup(j, walk, button)
    if menu is None:
        raise JourneyError(f'the menu of "{_name(button)}" did not open')
    j.press(j.find(menu, "menu item", item))


def walk_tool_bar(j, walk, window, prefix, hooks, menus=(), skip=(), showing=True):
    """Every enabled button of the window's tool bars; for those named in
    menus, every item of their drop-down menu first."""
    for button in tool_buttons(j, window, showing):
        name = _name(button)
        if name in skip or not j.is_enabled(button):
            continue
        items = popup_items(j, walk, button, name in menus)
        for item in items or []:
            walk.command(f"{prefix} {name} > {item}", lambda b=button, i=item: choose_popup_item(j, walk, b, i),
                         window, hooks)
        if not j.is_enabled(button) or not j.actions(button):
            continue
        walk.command(f"{prefix} {name}", lambda b=button: j.press(b), window, hooks)


# -------------------------------------------------------- windows' own steps


def attachments_dialog(walk, dialog):
    """The attachments' file dialog lists a file of any type."""
    j = walk.j
    folder = os.path.join(j.folder, "bilagor")
    os.makedirs(folder, exist_ok=True)
    for name in ("intyg.xyz", "LASMIG"):
        open(os.path.join(folder, name), "w").close()
    edit = j.find(dialog, "text", re.compile(r"^Filnamn:|^File name:"))
    j.set_text(edit, folder)
    j.press(j.find(dialog, "push button", re.compile(r"^(Öppna|Välj|Open|Choose)$")))
    j.wait_for(lambda: {"intyg.xyz", "LASMIG"} <= {_name(a) for a in j.find_all(dialog, None, None,
                                                                                  into_tables=True)},
               "the attachment dialog to list intyg.xyz and LASMIG", 10)
    j.step("the attachment dialog lists files of any type")
    walk.check_texts(dialog)
    j.shot("attachment-files", dialog)


def statistics_window(walk, stats):
    """ "Spara PDF-fil": the statistics printed to "PDF-fil"."""
    j = walk.j
    j.choose(j.find_all(stats, "combo box")[-1], "PDF-fil")
    before = {w.path for w in walk.shown_windows()}
    j.press(j.find(stats, "push button", "Skriv ut"))
    dialog = j.wait_for(lambda: walk.new_windows(before), 'the file dialog "Spara PDF-fil"', 15)[0]
    if _name(dialog) != "Spara PDF-fil":
        raise JourneyError(f'"Skriv ut" to "PDF-fil" opened "{_name(dialog)}": {j.box_text(dialog)}')
    walk.check_texts(dialog)
    walk.shot(dialog)
    walk.close(dialog)
    walk.press_openers(stats)


def card_editor(walk, editor):
    walk.press_openers(editor)


def designer_from_documents(walk, manager):
    """The designer, through "Dokument..." > "Ändra": its tool bars and
    their menus."""
    j = walk.j
    items = j.find_all(manager, "list item", None, into_tables=True)
    if not items:
        raise JourneyError('"Dokument" lists no document template')
    j.click(items[0])
    walk.before_command = {w.path for w in walk.shown_windows()}
    j.press(j.find(manager, None, "Ändra"))
    designer = j.window(re.compile(r"^Ändra Layout"), timeout=30)
    time.sleep(1)
    walk.check_texts(designer)
    walk.shot(designer)
    walk_tool_bar(j, walk, designer, "designer:", {}, menus=("Ny", "Zoom", "Justera"))
    walk.close(designer)
    # Closing the designer may ask to save: "Nej".
    time.sleep(0.5)
    for box in walk.new_windows({manager.path} | walk.before_command):
        walk.close(box)


def main():
    hooks = {"Lägg till bilaga": attachments_dialog, "Statistik": statistics_window}
    with Journey("swedish", ini={"Kund": dict(KUND)}, time_limit=1500) as j:
        dump = os.path.join(j.folder, "captions.txt")
        # A document template for the designer to open.
        import shutil
        for folder in ("Dokument", "Layout"):
            shutil.copytree(os.path.join(HERE, "..", "..", "data", folder), os.path.join(j.folder, folder))
        main_window = j.start(env={"MORVIK_CAPTION_DUMP": dump})
        new_person(j, main_window, "Lind", "Per", personnr("811218", "987"))
        new_person(j, main_window, "Berg", "Anna", personnr("900101", "234"))
        walk = Walk(j)
        walk.check_texts(main_window)
        walk.shot(main_window)

        last = ("Arkiv > Logga ut", "Arkiv > Avsluta")
        for path in menu_commands(j, walk, main_window, skip=last):
            label = " > ".join(path)
            window_hooks = dict(hooks)
            if label == "Arkiv > Dokument...":
                window_hooks["Dokument"] = designer_from_documents
            walk.command(label, lambda p=path: j.press(menu_item(j, main_window, p)), main_window, window_hooks)
        walk_tool_bar(j, walk, main_window, "verktygsfältet:", hooks,
                      menus=("Skriv ut", "Granska", "Dokument", "Rapporter"))

        # The attachments page of the main window.
        j.press(j.find(main_window, "page tab", "Bilagor"))
        walk.command("Bilagor > Lägg till", lambda: j.press(j.find(main_window, "push button", "Lägg till")),
                     main_window, hooks)

        unexpected = [c for c in walk.silent if c not in RIGHTLY_SILENT]
        j.step("Arkiv > Logga ut, then Arkiv > Avsluta")
        j.menu(main_window, "Arkiv", "Logga ut")
        j.first_login()
        main_window = j.main_window()
        j.menu(main_window, "Arkiv", "Avsluta")
        j.wait_for(lambda: j.program.poll() is not None, "the program to end", 30)

        hotkeys = lone_hotkey_marks(dump)
        log(f"windows read: {len(walk.windows_seen)}: {walk.windows_seen}")
        problems = []
        if walk.faults:
            problems.append("English texts:\n  " + "\n  ".join(walk.faults))
        if hotkeys:
            problems.append('captions with a lone "&":\n  ' + "\n  ".join(hotkeys))
        if unexpected:
            problems.append("commands that showed and changed nothing:\n  " + "\n  ".join(unexpected))
        if problems:
            raise JourneyError("\n".join(problems))


if __name__ == "__main__":
    main()
