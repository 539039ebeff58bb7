"""One member of the group morvik at work on the installed package's one
register in /var/lib/morvik, which another member's program made: logs in
(the first-run login), finds the other member's card in the card list and,
with --saves, saves a new person's card there.

    /usr/bin/python3 two_members.py --sees Lind --saves Berg Eva --code 0780
    /usr/bin/python3 two_members.py --sees Berg

--program and --folder name another program and program folder (a build
tree's, to try the script). Uses the journeys' harness (harness.py, cards.py beside it); MORVIK_BUILD_DIR
names a writable folder for the journey's own files and screenshots.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cards import new_person  # noqa: E402
from harness import Journey, personnr  # noqa: E402

FOLDER = "/var/lib/morvik"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sees", required=True, help="a surname the card list must show")
    parser.add_argument("--saves", nargs=2, metavar=("SURNAME", "FIRST"))
    parser.add_argument("--code", default="0780")
    parser.add_argument("--program", default="/usr/bin/morvik")
    parser.add_argument("--folder", default=FOLDER)
    args = parser.parse_args()
    name = "package.member-saves" if args.saves else "package.member-sees"
    with Journey(name, program_folder=args.folder, time_limit=200) as j:
        main_window = j.start(program=args.program)
        j.find(main_window, "table cell", args.sees, into_tables=True, timeout=30)
        j.step(f'the card list shows the other member\'s card "{args.sees}"')
        j.shot("sees", main_window)
        if args.saves:
            surname, first = args.saves
            new_person(j, main_window, surname, first, personnr("760412", "216"), code=args.code)
            j.find(main_window, "table cell", surname, into_tables=True, timeout=30)
            j.step(f'the card "{surname}" is saved on the register')
            j.shot("saved", main_window)


if __name__ == "__main__":
    main()
