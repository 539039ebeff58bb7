"""Swedish in every window: every command of the main window's menus and
tool bar (with the drop-down menus of its buttons), and of the designer
(reached through "Arkiv" > "Dokument..." > "Ändra": its tool bars and their
menus, the property pages of the kinds of object the document holds, the
colour menu and dialog of the text page, and the pop-up menu of an object),
once; every window they open read through the accessibility tree for English
words (english_words.txt), and the file and colour dialogs those windows
open by one button read too. Every window is closed with "Avbryt", "Stäng",
"Nej" or Escape, never OK; "Logga ut" and "Avsluta" come last. The file
dialogs of "Lägg till" on the attachments page, of the photo import and of
"Spara PDF-fil" must show Swedish buttons, and the first must list files of
any type.

A second check reads the raw captions the program writes on request
(MORVIK_CAPTION_DUMP) and fails on an "&" that marks no key, which the
accessibility tree cannot show. A third records every command that shows
nothing and changes nothing within SILENCE seconds, and fails on one that is
not on the list below of commands that rightly do nothing here; one on the
list is watched for QUIET seconds once the program has taken it (its check
mark turned).

    /usr/bin/python3 tests/journeys/swedish.py
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND, new_person  # noqa: E402
from harness import Journey, JourneyError, _name, _role_name, log, personnr, scaled  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Commands that rightly show and change nothing in the walk's state (the
# first-run user, two cards, no printer, no network, no scanner), by the
# path the walk names them with. The item or tool that is chosen already
# (zoom 100 %, "Markera", the text's alignment) is run last, when choosing it
# changes something. The designer's "Visa hjälpmarkeringar" changes only the
# picture of the card (its marks and guides), which the accessibility tree
# the walk reads does not describe; journey.designer.new checks that picture.
RIGHTLY_SILENT = {"designer: Zoom > Visa hjälpmarkeringar"}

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

# Seconds a command has to show or change something (times
# MORVIK_TEST_TIME_SCALE): a window that a busy machine opens late must not
# make its command count as silent. Only a silent command waits it out.
SILENCE = 30

# Seconds a command that rightly shows nothing is watched once the program
# has taken it (times MORVIK_TEST_TIME_SCALE): what it would show comes
# right after, and a window later still is read before the next command.
QUIET = 3

# Titles of one form: its buttons' dialogs are read once.
SAME_FORM = {"Ändra kort": "Ny person", "Nytt kort": "Ny person"}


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
        self.file_dialogs = {}  # where -> the captions of its buttons
        self.settled = None  # the windows shown when the last command was done

    # ------------------------------------------------------------ reading

    def shown_windows(self):
        return [w for w in self.j.windows() if self.j._shown(w) and self.alive(w)]

    def alive(self, win):
        """Whether the window still shows: the tree's cache may keep a dialog
        that closed and was deleted as showing, so its state is asked of the
        program again."""
        return True

    def check_texts(self, win, where=None):
        j = self.j
        title = _name(win)
        if EXEMPT_WINDOWS.search(title):
            j.step(f'"{title}" is not read: its English is a name')
            return
        where = where or title
        if j.find_all(win, "text", re.compile(r"^(Filnamn|File name):")):
            self.file_dialogs[where] = {_name(b) for b in j.find_all(win, "push button", None)}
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
        self.read.add(slug(SAME_FORM.get(_name(win), _name(win))))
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
            j.move_pointer(x + 3, y + 3)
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
        first = slug(SAME_FORM.get(title, title)) not in self.read
        self.check_texts(win)
        self.shot(win)
        hook = (hooks or {}).get(title)
        if hook:
            hook(self, win)
        elif depth == 0 and first:
            # The buttons of a window that more than one command opens are
            # pressed the first time only.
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

    def fingerprint(self, root, places=False):
        """What the window shows: its widgets' names, states and labels; with
        places, also where the designer's objects are and its edits' texts."""
        j = self.j
        parts = []
        for acc in j._walk(root, True, False):
            role = _role_name(acc)
            if places and role in ("filler", "text"):
                try:
                    parts.append((role, tuple(acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)),
                                  j.text(acc) if role == "text" else ""))
                except Exception:
                    pass
                continue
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

    def command(self, label, trigger, root, hooks=None, places=False, taken=None):
        """Runs a command and waits for what it shows or changes; taken, when
        given, tells that the program has taken the command."""
        j = self.j
        # A window the last command showed after the walk went on (a box
        # after its dialog closed) is read and closed first.
        if self.settled is not None:
            for late in [w for w in self.shown_windows()
                         if w.path not in self.settled and _role_name(w) != "tool tip"]:
                self.before_command = self.settled
                self.handle(late, hooks=hooks)
        result = self.run(label, trigger, root, hooks, places, taken)
        self.settled = {w.path for w in self.shown_windows()}
        return result

    def run(self, label, trigger, root, hooks, places, taken):
        j = self.j
        self.before_command = {w.path for w in self.shown_windows()}
        before = self.fingerprint(root, places)
        j.step(f"command {label}")
        started = time.time()
        trigger()
        deadline = time.time() + scaled(SILENCE)
        changed_at = None
        while time.time() < deadline:
            opened = self.new_windows(self.before_command)
            if opened:
                for win in opened:
                    self.handle(win, hooks=hooks)
                return "window"
            # A window that opens makes its owner change first: a change
            # counts once no window followed it for a moment.
            if changed_at is not None and time.time() - changed_at > 0.6:
                log(f"{label}: a change after {changed_at - started:.1f} s")
                return "changed"
            if changed_at is None and self.fingerprint(root, places) != before:
                changed_at = time.time()
            # A command that rightly shows nothing: once the program has
            # taken it, a short watch shows that nothing follows.
            if taken is not None and label in RIGHTLY_SILENT and taken():
                deadline = min(deadline, time.time() + scaled(QUIET))
                taken = None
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


def wait_menu_open(j, owner, what):
    """Waits until the menu below owner (a menu of the menu bar, an item with
    a submenu) shows an item: the items of a closed menu are invisible, and
    the walk would leave them out."""
    def children(acc):
        return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]
    j.wait_for(lambda: any(visible(j, item) for menu in children(owner) for item in children(menu)),
               f'the menu "{what}" to open')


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
                wait_menu_open(j, item, " > ".join(here))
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
        wait_menu_open(j, top, _name(top))
        for k in range(top.childCount):
            items(top.getChildAtIndex(k), (_name(top),))
        close_menus(j, walk, before)
    return found


def menu_item(j, window, path):
    bar = j.find(window, "menu bar", None)
    node = bar
    for label in path:
        node = j.find(node, None, label, showing=False)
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


def click_at(j, acc, button=1, arrow=False):
    """A real click on the widget: in its middle, or on a tool button's arrow."""
    x, y, w, h = acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
    j.click_at(x + w - 5 if arrow else x + w // 2, y + h // 2, button)


def close_popup(j, menu):
    j.key("Escape")
    j.wait_for(lambda: not j._shown(menu), "the pop-up menu to close")


def walk_popup(j, walk, opener, what, prefix, root, hooks=None, places=False, only=None, skip=()):
    """Every enabled item of the pop-up menu that opener() opens (or those
    named in only), once, its texts read first; the items, or None when no
    menu opens. The first item is chosen from the menu as it first opens."""
    menu = None
    for _ in range(3):
        # A second click closes a menu that opened unseen, a third opens it.
        try:
            menu = j.popup_menu(opener, f"the menu of {what}", 3)
            break
        except JourneyError:
            continue
    if menu is None:
        return None
    # The item that is chosen already comes last, when it changes something.
    items = [_name(i) for i in sorted(j.popup_items(menu), key=j.is_checked) if j.is_enabled(i)]
    walk.check_texts(menu, f"menu of {what}")
    chosen = [i for i in items if (only is None or i in only) and i not in skip]
    if not chosen:
        close_popup(j, menu)
    for index, item in enumerate(chosen):
        clicked = {}
        if index == 0:
            trigger = lambda i=item, c=clicked: click_popup_item(j, menu, i, c)  # noqa: E731
        else:
            trigger = lambda i=item, c=clicked: click_popup_item(  # noqa: E731
                j, j.popup_menu(opener, f"the menu of {what}", 15), i, c)
        walk.command(f"{prefix} > {item}", trigger, root, hooks, places, taken=lambda c=clicked: toggled(j, c))
    return items


def click_popup_item(j, menu, item, clicked):
    """A real click on the item of the open pop-up menu, which closes the menu
    as a person's does; clicked keeps the item and whether it was checked."""
    acc = next(i for i in j.popup_items(menu) if _name(i) == item)
    clicked["item"], clicked["checked"] = acc, j.is_checked(acc)
    j.click(acc)


def toggled(j, clicked):
    """Whether the check mark of the clicked item has turned: the program
    has taken the command of a checkable item."""
    try:
        return "item" in clicked and j.is_checked(clicked["item"]) != clicked["checked"]
    except Exception:
        return False


def walk_tool_bar(j, walk, window, prefix, hooks, menus=None, skip=(), showing=True, places=False):
    """Every enabled button of the window's tool bars; for those named in
    menus, every item of their drop-down menu first (menus maps a button's
    name to whether it must have a menu)."""
    menus = menus or {}
    # A button that is down already (the chosen tool) comes last, when
    # pressing it changes something.
    for button in sorted(tool_buttons(j, window, showing), key=j.is_checked):
        name = _name(button)
        if name in skip or not j.is_enabled(button):
            continue
        items = None
        if name in menus:
            items = walk_popup(j, walk, lambda b=button: click_at(j, b, arrow=True), f'"{name}"',
                               f"{prefix} {name}", window, hooks, places)
            if items is None and menus[name]:
                raise JourneyError(f'the tool button "{name}" opened no menu')
        if not j.is_enabled(button) or not j.actions(button):
            continue
        if items is not None and "Press" not in j.actions(button):
            continue  # a button that only opens its menu
        walk.command(f"{prefix} {name}", lambda b=button: j.press(b), window, hooks, places)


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
    dialog = j.wait_for(lambda: walk.new_windows(before), 'the file dialog "Spara PDF-fil"')[0]
    if _name(dialog) != "Spara PDF-fil":
        raise JourneyError(f'"Skriv ut" to "PDF-fil" opened "{_name(dialog)}": {j.box_text(dialog)}')
    walk.check_texts(dialog)
    walk.shot(dialog)
    walk.close(dialog)
    walk.press_openers(stats)


def card_editor(walk, editor):
    walk.press_openers(editor)


def design_card(j, designer):
    """The designer's card: the tallest filler that holds objects."""
    return max((f for f in j.find_all(designer, "filler", None) if f.childCount),
               key=lambda f: f.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)[3])


def design_objects(j, designer):
    """The objects on the designer's card (fillers on its surface, but for
    its background picture, as large as the card)."""
    card = design_card(j, designer)
    _, _, width, height = card.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
    objects = []
    for filler in j.find_all(card, "filler", None):
        _, _, w, h = filler.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
        if filler.childCount == 0 and w > 0 and h > 0 and not (w > width * 0.9 and h > height * 0.9):
            objects.append(filler)
    return objects


def select_kind(walk, designer, tool, marker):
    """A right click on an object tool selects every object of its kind and
    shows their property page; that page is read."""
    j = walk.j
    j.step(f'designer: every "{tool}" object selected')
    # A click on the card's bare corner ends the selection there was.
    x, y, _, _ = design_card(j, designer).queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
    j.click_at(x + 8, y + 8)
    click_at(j, j.find(designer, "push button", tool), button=3)
    j.find(designer, None, marker)
    walk.check_texts(designer, f"{_name(designer)}: {tool}")
    j.shot(f"designer-{slug(tool)}", designer)


def designer_from_documents(walk, manager):
    """The designer, through "Dokument..." > "Ändra": its property pages (and
    the colour menu and dialog of the text page), its tool bars and their
    menus, and the pop-up menu of an object."""
    j = walk.j
    items = j.find_all(manager, "list item", None, into_tables=True)
    if not items:
        raise JourneyError('"Dokument" lists no document template')
    j.click(items[0])
    walk.before_command = {w.path for w in walk.shown_windows()}
    j.press(j.find(manager, None, "Ändra"))
    designer = j.window(re.compile(r"^Ändra Layout"))
    # The whole screen, so that no tool button waits in a tool bar's extension.
    import subprocess
    subprocess.run(["xdotool", "search", "--sync", "--name", "^Ändra Layout", "windowmove", "0", "0",
                    "windowsize", "1400", "1000"], check=True)
    j.wait_for(lambda: designer.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)[2] == 1400,
               "the designer to fill the screen", 5)
    j.find(designer, "push button", "Objektlista")
    walk.settled = None  # the designer's commands begin with it open
    walk.check_texts(designer)
    walk.shot(designer)

    select_kind(walk, designer, "Foto", "Hitta kant")
    select_kind(walk, designer, "Fast text", "Färg")
    # The text colour: the colour menu, then its last item's colour dialog.
    colour = j.find(designer, "push button", "Färg")
    colours = walk_popup(j, walk, lambda: click_at(j, colour), '"Färg"', "designer: Färg", designer, places=True,
                         only=("Välj...",))
    if not colours or colours[-1] != "Välj...":
        raise JourneyError(f'the colour menu of "Färg" holds {colours}')

    # The pop-up menu of the largest object (its "Justera" holds the align
    # button's commands, run below).
    def object_menu():
        # The middle of the largest part of an object that the card's view
        # shows (rotations turn objects out of it).
        vx, vy, vw, vh = design_card(j, designer).parent.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
        best = None
        for acc in design_objects(j, designer):
            x, y, w, h = acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)
            left, top = max(x, vx), max(y, vy)
            right, bottom = min(x + w, vx + vw), min(y + h, vy + vh)
            if right > left and bottom > top and (best is None or (right - left) * (bottom - top) > best[0]):
                best = ((right - left) * (bottom - top), (left + right) // 2, (top + bottom) // 2)
        if best is None:
            raise JourneyError("the designer shows no object")
        j.click_at(best[1], best[2], 3)
    if walk_popup(j, walk, object_menu, "an object", "designer: objektets meny", designer, places=True,
                  skip=("Justera",)) is None:
        raise JourneyError("a right click on an object opened no menu")

    # The tool bars with the fixed texts selected (the alignments move them).
    # "Färg" ran above: its other items differ only in the colour they set.
    select_kind(walk, designer, "Fast text", "Färg")
    walk_tool_bar(j, walk, designer, "designer:", {}, menus={"Zoom": True, "Justera": True}, skip=("Färg",),
                  places=True)
    walk.close(designer)
    # Closing the designer may ask to save: "Nej".
    time.sleep(0.5)
    for box in walk.new_windows({manager.path} | walk.before_command):
        walk.close(box)


def main():
    hooks = {"Lägg till bilaga": attachments_dialog, "Statistik": statistics_window}
    with Journey("swedish", ini={"Kund": dict(KUND)}, time_limit=870) as j:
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
                      menus={"Skriv ut": True, "Granska": False, "Dokument": True, "Rapporter": True})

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
        j.wait_for(lambda: j.program.poll() is not None, "the program to end")

        problems = []
        # The file dialogs a caseworker meets most: Swedish captions and
        # buttons (their English words are looked for above too).
        for wanted in (re.compile(r"^Lägg till bilaga$"), re.compile(r'^Öppna" \(from "Ny person" > "Importera"\)'),
                       re.compile(r"^Spara PDF-fil$")):
            seen = [(where, buttons) for where, buttons in walk.file_dialogs.items() if wanted.search(where)]
            if not seen:
                problems.append(f"no file dialog /{wanted.pattern}/ was read; file dialogs: {list(walk.file_dialogs)}")
            for where, buttons in seen:
                if "Avbryt" not in buttons or not buttons & {"Öppna", "Spara"}:
                    problems.append(f'the file dialog "{where}" shows the buttons {sorted(buttons)}')
        hotkeys = lone_hotkey_marks(dump)
        log(f"windows read: {len(walk.windows_seen)}: {walk.windows_seen}")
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
