"""Steps on cards that several journeys take: a new person through the card
editor, pictures to capture from files."""

import os
import re

from harness import JourneyError

KOMMUNKOD = "0780"
# The ini section a journey needs to print and number permit cards.
KUND = {"Kundnummer": "12345678", "Kommunkod": KOMMUNKOD, "Kommunnamn": "Växjö kommun"}


def make_pictures(folder):
    from PIL import Image, ImageDraw
    photo = Image.new("RGB", (300, 400), (200, 210, 230))
    draw = ImageDraw.Draw(photo)
    draw.ellipse((80, 60, 220, 220), fill=(230, 190, 160))
    draw.rectangle((60, 240, 240, 400), fill=(40, 60, 120))
    signature = Image.new("RGB", (600, 150), (255, 255, 255))
    draw = ImageDraw.Draw(signature)
    draw.line((20, 120, 150, 30, 260, 110, 380, 40, 560, 100), fill=(0, 0, 0), width=6)
    paths = os.path.join(folder, "foto.jpg"), os.path.join(folder, "signatur.jpg")
    photo.save(paths[0])
    signature.save(paths[1])
    return paths


def set_issuer(j, main, row):
    """The issuer's first text row ("Alternativ" → "Utfärdare..."), which a
    card needs before it prints."""
    j.menu(main, "Alternativ", "Utfärdare...")
    issuer = j.window("Utfärdare")
    j.set_text(j.find_all(issuer, "text")[1], row)
    j.press(j.find(issuer, "push button", "OK"))
    j.gone(issuer)


def capture_from_files(j, main):
    """Photo and signature captured from image files ("Alternativ" → "Foto &
    signatur...": "Fil" on both pages)."""
    j.menu(main, "Alternativ", "Foto & signatur...")
    capture = j.window("Importera bild")
    j.choose(j.find(capture, "combo box", index=0), re.compile(r"^Fil$"))
    j.press(j.find(capture, "page tab", "Signatur"))
    j.choose(j.find(capture, "combo box", index=0), re.compile(r"^Fil$"))
    j.shot("capture-by-file", capture)
    j.press(j.find(capture, "push button", "OK"))
    j.gone(capture)


def filled_new_person(j, main, surname, first, number):
    """The card editor of a new person, a driver, filled in and not saved."""
    j.press(j.find(main, "push button", "Ny person"))
    editor = j.window("Ny person")
    j.set_text(j.find(editor, "text", "Efternamn"), surname)
    j.set_text(j.find(editor, "text", "Förnamn"), first)
    j.set_text(j.find(editor, "text", "Personnr/Födelseår"), number)
    j.press(j.find(editor, "push button", "Förare"))
    return editor


def new_person(j, main, surname, first, number, pictures=None, note=None, code=KOMMUNKOD, phone=None):
    j.press(j.find(main, "push button", "Ny person"))
    editor = j.window("Ny person")
    j.step("the card editor of a new person")
    barcode = j.wait_for(lambda: next((l for l in j.find_all(editor, "label")
                                       if re.match(r"^\d{4}-\d{5}", j.text(l))), None),
                         "the permit barcode text in the card editor")
    if not j.text(barcode).startswith(code + "-"):
        raise JourneyError(f'the permit number "{j.text(barcode)}" does not begin with the municipality code '
                           f"{code}")
    j.set_text(j.find(editor, "text", "Efternamn"), surname)
    j.set_text(j.find(editor, "text", "Förnamn"), first)
    j.set_text(j.find(editor, "text", "Personnr/Födelseår"), number)
    if phone:
        j.set_text(j.find(editor, "text", "Telefon"), phone)
    j.press(j.find(editor, "push button", "Förare"))
    j.wait_for(lambda: j.text(barcode).endswith("-F"), "the driver's letter in the permit barcode text")
    permit = j.text(barcode)
    if note:
        j.press(j.find(editor, "page tab", "Anteckningar"))
        j.set_text(j.find(editor, "text", "Person"), note)
    if not pictures:
        j.press(j.find(editor, "push button", "OK"))
        j.gone(editor)
        return permit
    # Photo and signature from files, through the capture dialog.
    j.press(j.find(editor, "push button", "Importera"))
    j.choose_file(pictures[0], caption="Öppna")
    capture = j.window(re.compile(r"^Importera Foto"))
    j.shot(f"photo-{surname}", capture)
    j.press(j.find(capture, "push button", "OK"))
    j.gone(capture)
    j.choose_file(pictures[1], caption="Öppna")
    capture = j.window(re.compile(r"^Importera Signatur"))
    j.press(j.find(capture, "push button", "OK"))
    j.gone(capture)
    j.shot(f"editor-{surname}", editor)
    j.press(j.find(editor, "push button", "OK"))
    j.gone(editor)
    return permit
