"""A card layout from nothing: "Verktyg" > "Layouter..." > "Ny", a card
layout of 85,60 x 54,00 mm, on which a fixed text, a text of the data field
Efternamn, a picture from a PNG file, a Code 128 barcode of the permit
number, a rectangle with a fill and a rich text with a bold word and a word
in a second colour are each placed by a click (the picture at once, where
the click that opened its file dialog was; a file that holds no picture and
one past the picture limit are refused first). One is moved, one resized by its
handle, two aligned; undo and redo; copy and paste; OK. Then:

- the card surface of the designer, grabbed from the screen with its design
  aids off ("Visa hjälpmarkeringar"), against the saved layout printed by
  `layoutctl render` at the designer's resolution (101,6 dpi) with the
  values the designer shows: the same pixels, object by object;
- the saved layout opened again ("Ändra"): each object's position boxes
  against its line in the file;
- "Ny" again for a document template ("Mall") and a list layout ("Lista"):
  each shows its page with every tool enabled, and OK writes it;
- `layoutctl edit` on the saved layout: the designer on the display, OK
  saves it unchanged and ends with 0.

    /usr/bin/python3 tests/journeys/designer_new.py
"""

import os
import re
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import KUND  # noqa: E402
from harness import BUILD_DIR, STEP_LIMIT, Journey, JourneyError, declared_png, scaled  # noqa: E402

PX_PER_MM = 4  # the designer at 100 %
NAME = "Kontorskort"
LAYOUTCTL = os.path.join(BUILD_DIR, "tools", "layoutctl")


def write_png(path, width, height):
    """A picture of its own: four coloured quarters and a dark cross."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            if abs(x - width // 2) < 3 or abs(y - height // 2) < 3:
                pixel = (30, 30, 40)
            elif x < width // 2:
                pixel = (200, 40, 40) if y < height // 2 else (40, 120, 200)
            else:
                pixel = (250, 200, 30) if y < height // 2 else (40, 160, 70)
            row += bytes(pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def labelled(j, root, label):
    """The combo box that the label names (a combo box is read by its item
    and labelled through its relation), or whose tip is the label."""
    def found():
        for box in j.find_all(root, "combo box"):
            if (box.description or "") == label:
                return box
            for relation in box.getRelationSet():
                if relation.getRelationType() != j._a11y.RELATION_LABELLED_BY:
                    continue
                if any((relation.getTarget(i).name or "") == label for i in range(relation.getNTargets())):
                    return box
        return None
    return j.wait_for(found, f'a combo box labelled "{label}"')


def extents(j, acc):
    return acc.queryComponent().getExtents(j._a11y.DESKTOP_COORDS)


def mouse(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def card_point(card, mm):
    """The screen point of a place on the card, in millimetres."""
    return card[0] + round(mm[0] * PX_PER_MM), card[1] + round(mm[1] * PX_PER_MM)


def move_to(point):
    """The pointer to the point (xdotool's --sync waits long for a movement
    when the pointer is there already)."""
    mouse("mousemove", point[0], point[1])
    time.sleep(0.1)


def click_at(point, keys=()):
    for key in keys:
        mouse("keydown", key)
    move_to(point)
    mouse("click", "1")
    for key in reversed(keys):
        mouse("keyup", key)
    time.sleep(0.2)


def drag(start, end):
    """A press, a movement in steps and a release, as a hand makes them."""
    move_to(start)
    mouse("mousedown", "1")
    steps = 6
    for i in range(1, steps + 1):
        mouse("mousemove", start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.05)
    mouse("mouseup", "1")
    time.sleep(0.3)


def boxes(j, designer):
    return tuple(j.text(j.find(designer, "text", label)) for label in ("X:", "Y:", "B:", "H:"))


def wait_boxes(j, designer, what, test):
    return j.wait_for(lambda: test(boxes(j, designer)) and boxes(j, designer), what)


def mm(text):
    return float(text.replace(",", "."))


def edit_text(j, text):
    editor = j.window("Redigera")
    j.set_text(j.find(editor, "text"), text)
    j.press(j.find(editor, "push button", "OK"))
    j.gone(editor)


def tool(j, designer, name):
    button = j.find(designer, "push button", name)
    if not j.is_enabled(button):
        raise JourneyError(f'the tool "{name}" is disabled')
    j.click(button)


def layout_lines(path):
    """The lines of a saved layout (a container's text block)."""
    with open(path, "rb") as f:
        data = f.read()
    if b"\xfe" in data:
        header, rest = data.split(b"\xfe", 1)
        data = rest[:int(header.split(b"\t")[0])]
    return [line for line in data.decode("cp1252").split("\r\n") if line]


def key_value(line, key):
    match = re.search("(?:^|\t)" + key + "([^\t]*)", line)
    return match.group(1) if match else None


def pixels(line):
    """The object's box in card pixels at 100 %."""
    values = [mm(key_value(line, k) or "0") for k in ("lft", "top", "wid", "hei")]
    return tuple(int(round(v * PX_PER_MM)) for v in values)


def main():
    with Journey("designer.new", ini={"Kund": dict(KUND)}, time_limit=280) as j:
        picture = os.path.join(j.folder, "logotyp.png")
        write_png(picture, 96, 64)
        main_window = j.start()

        # "Ny": the name and kind, read by their labels; then the size.
        j.menu(main_window, "Verktyg", "Layouter...")
        manager = j.window("Layouter")
        j.press(j.find(manager, "push button", "Ny"))
        new = j.window("Ny layout")
        j.set_text(j.find(new, "text", "Namn:"), NAME)
        kind = labelled(j, new, "Typ:")
        if "Framsida" not in (j.text(kind), kind.name):
            raise JourneyError(f'"Ny layout" offers "{j.text(kind)}" first, not "Framsida"')
        j.shot("new-layout", new)
        j.press(j.find(new, "push button", "OK"))
        j.gone(new)
        properties = j.window("Layoutegenskaper")
        j.choose(labelled(j, properties, "Storlek"), "Egen")
        j.set_text(j.find(properties, "text", "Bredd"), "85,60")
        j.set_text(j.find(properties, "text", "Höjd"), "54,00")
        j.shot("properties", properties)
        j.press(j.find(properties, "push button", "OK"))
        j.gone(properties)

        # The designer shows the layout page with every tool enabled.
        designer = j.window(re.compile(r"^Ny Layout - Kontorskort\.vxb"))
        surface = j.find(designer, None, "Layoutyta")
        for name in ("Fast text", "Rtf-text", "Streckkod", "Figur", "Fast bild", "Layoutegenskaper", "Objektlista"):
            if not j.is_enabled(j.find(designer, "push button", name)):
                j.shot("dead", designer)
                raise JourneyError(f'"{name}" is disabled on the new layout')
        card = extents(j, surface)
        if abs(card[2] - 342) > 1 or abs(card[3] - 216) > 1:
            raise JourneyError(f"the card is {card[2]} x {card[3]} pixels, wanted 342 x 216 (85,60 x 54,00 mm)")
        j.step("the new card layout shows its page, 85,60 x 54,00 mm, with its tools")

        # A fixed text, centred where the card was clicked.
        tool(j, designer, "Fast text")
        click_at(card_point(card, (22, 5)))
        edit_text(j, NAME)
        x, y, w, h = wait_boxes(j, designer, "the fixed text's position", lambda b: b[2] != "5,00")
        if abs(mm(x) + mm(w) / 2 - 22) > 1.5 or abs(mm(y) + mm(h) / 2 - 5) > 1.5:
            raise JourneyError(f"the fixed text is at {x}, {y} ({w} x {h}), not centred on 22 x 5 mm")
        # A text of the field Efternamn.
        tool(j, designer, "Fast text")
        click_at(card_point(card, (22, 13)))
        edit_text(j, "{Efternamn[DB]}")
        wait_boxes(j, designer, "the data text's position", lambda b: b[1] != "" and mm(b[1]) > 8)
        # A file that holds no picture: said, and no object is left (the
        # saved layout's objects are checked below).
        damaged = os.path.join(j.folder, "trasig.png")
        with open(damaged, "wb") as f:
            f.write(b"ingen bild")
        tool(j, designer, "Fast bild")
        click_at(card_point(card, (68, 12)))
        j.choose_file(damaged, caption="Öppna bild")
        box = j.message_box("Kunde inte öppna " + damaged)
        j.step("a file without a picture: " + j.box_text(box))
        j.answer(box)
        # A picture past the limit (its header declares 60000 x 60000
        # pixels): refused unread, with its name and the limit.
        huge = os.path.join(j.folder, "jätte.png")
        declared_png(huge, 60000, 60000)
        tool(j, designer, "Fast bild")
        click_at(card_point(card, (68, 12)))
        j.choose_file(huge, caption="Öppna bild")
        box = j.message_box("Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 miljoner "
                            "bildpunkter kan läsas in.")
        j.step("a picture past the limit: " + j.box_text(box))
        j.answer(box)
        # A picture from a PNG file: the click opens the chooser, the picture
        # lands there at once, 96 x 64 pixels.
        tool(j, designer, "Fast bild")
        click_at(card_point(card, (68, 12)))
        j.choose_file(picture, caption="Öppna bild")
        x, y, w, h = wait_boxes(j, designer, "the picture's position", lambda b: b[2] == "24,00")
        if (w, h) != ("24,00", "16,00") or abs(mm(x) + 12 - 68) > 1.5 or abs(mm(y) + 8 - 12) > 1.5:
            raise JourneyError(f"the picture is at {x}, {y} ({w} x {h}), wanted 24 x 16 mm around 68 x 12 mm")
        j.step(f"the picture landed at once at {x}, {y}")
        # A Code 128 barcode of the permit number.
        tool(j, designer, "Streckkod")
        click_at(card_point(card, (30, 47)))
        j.choose(labelled(j, designer, "Typ:"), "Code128")
        j.press(j.find(designer, "push button", "Text"))
        edit_text(j, "{TillstNr[DB]}")
        # A rectangle with a fill.
        tool(j, designer, "Figur")
        click_at(card_point(card, (72, 38)))
        j.choose(labelled(j, designer, "Fyllnadsfärg"), "Gul")
        # A rich text: one word bold, one in a second colour.
        tool(j, designer, "Rtf-text")
        click_at(card_point(card, (30, 28)))
        rich = wait_boxes(j, designer, "the rich text's position", lambda b: b[2] == "46,25")
        click_at(card_point(card, (mm(rich[0]) + 3, mm(rich[1]) + 3)))  # its handle: the editor opens
        editor = j.wait_for(lambda: next((e for e in j.find_all(designer, "text")
                                          if "Rtf-text" in j.text(e)), None), "the rich text's editor", 10)
        j.step("the rich text's editor opened")
        j.set_text(editor, "Kort för parkering")
        text = editor.queryText()
        text.setSelection(0, 0, 4) if text.getNSelections() else text.addSelection(0, 4)
        j.click(j.find(designer, "push button", "F"))
        text.setSelection(0, 9, 18) if text.getNSelections() else text.addSelection(9, 18)
        colours = j.popup_menu(lambda: j.press(j.find(designer, "push button", "Färg")), "the colour menu")
        j.press(next(i for i in j.popup_items(colours) if j.text(i) == "Röd"))
        j.step('"Kort" made bold, "parkering" red')
        click_at(card_point(card, (80, 2)))  # beside every object: the editor closes
        j.shot("placed", designer)

        # Moved by its handle: the fixed text 2 mm to the right.
        fixed = card_point(card, (22, 5))
        click_at(fixed)
        before = boxes(j, designer)
        drag(fixed, (fixed[0] + 2 * PX_PER_MM, fixed[1]))
        moved = wait_boxes(j, designer, "the fixed text moved", lambda b: b[0] != before[0])
        if abs(mm(moved[0]) - mm(before[0]) - 2) > 0.3:
            raise JourneyError(f"the fixed text moved from X {before[0]} to {moved[0]}, not 2 mm")
        j.step(f"the fixed text dragged from X {before[0]} to {moved[0]}")
        # Resized by the bottom right square of its handle: the rectangle.
        click_at(card_point(card, (72, 38)))
        shape = boxes(j, designer)
        corner = card_point(card, (mm(shape[0]) + mm(shape[2]), mm(shape[1]) + mm(shape[3])))
        drag((corner[0] - 2, corner[1] - 2), (corner[0] - 2 + 16, corner[1] - 2 + 8))
        resized = wait_boxes(j, designer, "the rectangle resized", lambda b: b[2] != shape[2])
        if (round(mm(resized[2]) - mm(shape[2]), 2), round(mm(resized[3]) - mm(shape[3]), 2)) != (4.0, 2.0):
            raise JourneyError(f"the rectangle went from {shape[2]} x {shape[3]} to {resized[2]} x {resized[3]}")
        j.step(f"the rectangle resized by its handle from {shape[2]} x {shape[3]} to {resized[2]} x {resized[3]}")
        # Two aligned: the data text to the fixed text's left edge.
        click_at(card_point(card, (mm(moved[0]) + 1, mm(moved[1]) + 1)))
        data = j.find(designer, None, re.compile(r"Efternamn"))
        dx, dy, dw, dh = extents(j, data)
        click_at((dx + 3, dy + dh // 2), keys=("shift",))
        # "Justera" itself repeats its item, "Justera vänster" at first.
        j.press(j.find(designer, "push button", "Justera"))
        j.wait_for(lambda: extents(j, data)[0] == card[0] + round(mm(moved[0]) * PX_PER_MM),
                   "the data text at the fixed text's left edge", 10)
        # Undo and redo of the alignment.
        j.press(j.find(designer, "push button", "Ångra"))
        j.wait_for(lambda: extents(j, data)[0] == dx, "the alignment undone")
        j.press(j.find(designer, "push button", "Gör om"))
        j.wait_for(lambda: extents(j, data)[0] == card[0] + round(mm(moved[0]) * PX_PER_MM),
                   "the alignment done again", 10)
        j.step("the data text aligned left with the fixed text; undone and done again")
        # Copy and paste of the rectangle.
        click_at(card_point(card, (72, 38)))
        j.key("ctrl+c")
        time.sleep(0.3)
        j.key("ctrl+v")
        j.wait_for(lambda: boxes(j, designer) != resized, "the pasted copy chosen")
        j.step(f"the rectangle copied and pasted: the copy at {boxes(j, designer)}")
        j.shot("edited", designer)

        # The surface with its design aids off, nothing selected, grabbed.
        click_at(card_point(card, (84, 53)))
        aids = j.popup_menu(lambda: j.press(j.find(designer, "push button", "Zoom")), "the zoom menu")
        j.press(next(i for i in j.popup_items(aids) if j.text(i) == "Visa hjälpmarkeringar"))
        j.key("Escape")
        j.wait_for(lambda: not j._shown(aids), "the zoom menu closed")
        move_to((card[0] + card[2] + 60, card[1] + card[3] + 40))
        time.sleep(0.5)
        from PIL import Image, ImageChops, ImageGrab
        grab = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).crop(
            (card[0], card[1], card[0] + card[2], card[1] + card[3])).convert("RGB")
        grab.save(os.path.join(j.shots, "journey.designer.new.surface.png"))
        j.press(j.find(designer, "push button", "OK"))
        j.gone(designer)

        saved = os.path.join(j.folder, "Layout", NAME + ".vxb")
        if not os.path.exists(saved):
            raise JourneyError(f"{saved} was not written")
        lines = layout_lines(saved)
        objects = lines[1:]
        kinds = [key_value(line, "typ") for line in objects]
        if sorted(kinds) != sorted(["ftx", "dtx", "fim", "bam", "shp", "rtf", "shp"]):
            raise JourneyError(f"the saved layout holds {kinds}")
        barcode = next(line for line in objects if key_value(line, "typ") == "bam")
        if key_value(barcode, "btp").lower() != "code128" or "tillstnr" not in key_value(barcode, "dat").lower():
            raise JourneyError(f"the barcode line is {barcode!r}")
        rtf = key_value(next(line for line in objects if key_value(line, "typ") == "rtf"), "dat")
        if not re.search(r"\\b(?![a-z])", rtf) or "\\red255\\green0\\blue0" not in rtf:
            raise JourneyError(f"the rich text has no bold or no red: {rtf!r}")
        j.step(f"saved {saved}: {', '.join(kinds)}")

        # The print at the designer's resolution with the values it showed.
        data_text = next(line for line in objects if key_value(line, "typ") == "dtx")
        field = key_value(data_text, "dat").split("[")[0]
        permit = re.search(r'kd[^"]*"([^"]+)"', key_value(barcode, "dat")).group(1)
        variables = os.path.join(j.folder, "visade.vars")
        with open(variables, "w", encoding="utf-8-sig", newline="\r\n") as f:
            f.write(f"{field}\t«Efternamn»\n{permit}\t{key_value(barcode, 'tdt')}\n")
        printed_png = os.path.join(j.folder, "utskrift.png")
        subprocess.run([LAYOUTCTL, "render", "--dpi", "101.6", "--vars", variables, saved, printed_png],
                       check=True, env=dict(os.environ, MORVIK_PROGRAM_FOLDER=j.folder))
        printed = Image.open(printed_png).convert("RGB")
        printed.save(os.path.join(j.shots, "journey.designer.new.print.png"))
        if printed.size != grab.size:
            raise JourneyError(f"the print is {printed.size}, the designer's card {grab.size}")
        report = []
        for line in objects:
            left, top, width, height = pixels(line)
            box = (max(left, 0), max(top, 0), min(left + width, grab.size[0]), min(top + height, grab.size[1]))
            difference = ImageChops.difference(grab.crop(box), printed.crop(box)).convert("L")
            differing = sum(1 for value in difference.getdata() if value > 0)
            report.append((key_value(line, "typ"), box, differing))
        j.step("pixels differing, designer against print: " +
               "; ".join(f"{typ} {box}: {n}" for typ, box, n in report))
        if any(n for _, _, n in report):
            ImageChops.difference(grab, printed).save(os.path.join(j.shots, "journey.designer.new.difference.png"))
            raise JourneyError(f"the designer's card and the print differ: {report}")

        # Opened again: each object's position boxes as its line.
        manager = j.window("Layouter")
        entry = j.find(manager, None, NAME, into_tables=True)
        j.click(entry)
        j.press(j.find(manager, "push button", "Ändra"))
        designer = j.window(re.compile(r"^Ändra Layout - Kontorskort\.vxb"))
        card = extents(j, j.find(designer, None, "Layoutyta"))
        for index, line in enumerate(objects):
            left, top, width, height = pixels(line)
            later = [pixels(other) for other in objects[index + 1:]]
            point = next(((px, py) for py in range(top + 2, top + height - 1, 3) for px in range(left + 2, left + width - 1, 3)
                          if not any(l <= px < l + w and t <= py < t + h for l, t, w, h in later)), None)
            if point is None:
                raise JourneyError(f"no place on {line[:60]!r} that no later object covers")
            click_at((card[0] + point[0], card[1] + point[1]))
            wanted = tuple(key_value(line, k) for k in ("lft", "top", "wid", "hei"))
            shown = j.wait_for(lambda: boxes(j, designer) == wanted and boxes(j, designer),
                               f"the position boxes {wanted} of {key_value(line, 'typ')}", 5)
            j.step(f"{key_value(line, 'typ')}: the boxes show {shown}")
        j.press(j.find(designer, "push button", "Avbryt"))
        j.gone(designer)

        # A document template and a list layout by the same road: each
        # shows its page with every tool enabled; OK saves it.
        for name, kind, suffix, properties in (("Kontorsmall", "Mall", "vxm", None),
                                                ("Kontorslista", "Lista", "vxl", "Listlayoutegenskaper")):
            j.press(j.find(manager, "push button", "Ny"))
            new = j.window("Ny layout")
            j.set_text(j.find(new, "text", "Namn:"), name)
            j.choose(labelled(j, new, "Typ:"), kind)
            j.press(j.find(new, "push button", "OK"))
            j.gone(new)
            if properties:
                dialog = j.window(properties)
                j.press(j.find(dialog, "push button", "OK"))
                j.gone(dialog)
            designer = j.window(re.compile(r"^Ny \w+ - " + name + r"\." + suffix))
            page = extents(j, j.find(designer, None, "Layoutyta"))
            for tool_name in ("Fast text", "Rtf-text", "Figur", "Fast bild", "Layoutegenskaper", "Objektlista"):
                if not j.is_enabled(j.find(designer, "push button", tool_name)):
                    j.shot("dead-" + suffix, designer)
                    raise JourneyError(f'"{tool_name}" is disabled on the new {kind.lower()}')
            j.shot("new-" + suffix, designer)
            j.press(j.find(designer, "push button", "OK"))
            j.gone(designer)
            written = os.path.join(j.folder, "Layout", f"{name}.{suffix}")
            if not os.path.exists(written):
                raise JourneyError(f"{written} was not written")
            j.step(f'"Ny" {kind}: its page of {page[2]} x {page[3]} pixels with every tool; OK wrote {written}')
        j.press(j.find(manager, "push button", "Stäng"))
        j.gone(manager)

        # layoutctl edit: the designer on the display; OK saves, unchanged.
        with open(saved, "rb") as f:
            bytes_before = f.read()
        j.program.terminate()
        j.program.wait(timeout=scaled(STEP_LIMIT))
        j.program = None
        j.start(login=False, program=LAYOUTCTL, args=("edit", saved))
        edit = j.window(re.compile(r"^Ändra Layout - Kontorskort\.vxb"))
        j.shot("layoutctl-edit", edit)
        j.press(j.find(edit, "push button", "OK"))
        j.wait_for(lambda: j.program.poll() is not None, "layoutctl edit to end")
        if j.program.returncode != 0:
            raise JourneyError(f"layoutctl edit ended with {j.program.returncode}")
        with open(saved, "rb") as f:
            if f.read() != bytes_before:
                raise JourneyError("layoutctl edit's OK changed the untouched layout")
        j.step("layoutctl edit opened the designer; OK saved the layout unchanged and ended with 0")


if __name__ == "__main__":
    main()
