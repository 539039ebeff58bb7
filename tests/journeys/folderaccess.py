"""A start the program refuses, as a user meets it: a key file in the
program folder that is a named pipe (no program writes to it), then an ini
file larger than 1 MiB. Each time a Swedish box says what cannot be used
(the file and the folder; the file and the limit), the program does not
wait for a writer of the pipe, and after the box's OK it ends with a
status other than 0. With the files mended, the program starts as usual.

    /usr/bin/python3 tests/journeys/folderaccess.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Journey, JourneyError  # noqa: E402


def refused(j, text, step):
    j.start(login=False)
    box = j.message_box(text)
    j.step(f"the box says: {j.box_text(box)!r}")
    if j.box_icon(box) != "Fel":
        raise JourneyError(f'the box shows the icon "{j.box_icon(box)}", not "Fel"')
    j.shot(step, box)
    j.answer(box, "OK")
    j.wait_for(lambda: j.program.poll() is not None, "the program's end after the box's OK", 30)
    if j.program.returncode == 0:
        raise JourneyError("the program ended with exit code 0 after a start it refused")
    j.step(f"the program ended with exit code {j.program.returncode}")


def main():
    with Journey("folderaccess", time_limit=180) as j:
        folder = j.program_folder
        keys = os.path.join(folder, "Keys.ini")
        kept = keys + ".kept"
        os.rename(keys, kept)
        os.mkfifo(keys, 0o660)
        refused(j, f"Filen Keys.ini i programmappen {folder} kan inte läsas: den är ingen vanlig fil.", "pipe")
        os.remove(keys)
        os.rename(kept, keys)

        ini = os.path.join(folder, "morvik.ini")
        with open(ini, "rb") as f:
            text = f.read()
        # 1.05 MiB: its size as it is, not rounded up to whole MB.
        with open(ini, "wb") as f:
            f.write(text + b";" * (round(1.05 * (1 << 20)) - len(text)))
        refused(j, "Filen morvik.ini är för stor (1,05 MB): högst 1 MB kan läsas in.", "large-ini")
        with open(ini, "wb") as f:
            f.write(text)

        main_window = j.start()
        j.step(f'with the files mended the program starts: "{main_window.name}"')
        j.shot("started", main_window)


if __name__ == "__main__":
    main()
