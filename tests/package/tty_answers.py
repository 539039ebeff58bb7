#!/usr/bin/python3
"""Runs a command on a terminal of its own and answers it as a person at the
keyboard does: waits for each prompt to appear, then types the answer and
Enter.

    tty_answers.py PROMPT ANSWER [PROMPT ANSWER ...] -- COMMAND [ARGUMENT ...]

PROMPT is a regular expression, looked for in what the command has written
since the last answer (line ends as "\\n"); ANSWER is typed as it is ("" for
Enter alone). Everything the terminal showed goes to standard output. The
exit status is the command's; 99 when a prompt did not come: the command
ended, or wrote nothing new for TIMEOUT seconds (environment, default 120).
"""
import codecs
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time


def main():
    args = sys.argv[1:]
    if "--" not in args:
        sys.exit(__doc__)
    split = args.index("--")
    pairs, command = args[:split], args[split + 1:]
    if len(pairs) % 2 or not command:
        sys.exit(__doc__)
    steps = [(re.compile(pairs[i]), pairs[i + 1]) for i in range(0, len(pairs), 2)]
    timeout = float(os.environ.get("TIMEOUT", "120"))

    pid, master = pty.fork()
    if pid == 0:
        # A screen large enough that no frontend pages its text.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 200, 0, 0))
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)

    seen = ""
    decoder = codecs.getincrementaldecoder("utf-8")("replace")
    start = 0
    ended = False

    def read_more(limit):
        """What the terminal shows within limit seconds; False once the command ended."""
        nonlocal seen
        ready, _, _ = select.select([master], [], [], limit)
        if not ready:
            return True
        try:
            chunk = os.read(master, 65536)
        except OSError:
            return False
        if not chunk:
            return False
        text = decoder.decode(chunk).replace("\r", "")
        sys.stdout.write(text)
        sys.stdout.flush()
        seen += text
        return True

    for prompt, answer in steps:
        # Waits for the prompt itself; the limit restarts whenever the
        # command writes something, so a busy machine only makes it slower.
        deadline = time.monotonic() + timeout
        while True:
            found = prompt.search(seen, start)
            if found:
                start = found.end()
                break
            before = len(seen)
            if ended or not read_more(max(0.0, deadline - time.monotonic())):
                ended = True
                print(f"\ntty_answers: the command ended before the prompt {prompt.pattern!r}", file=sys.stderr)
                os.waitpid(pid, 0)
                sys.exit(99)
            if len(seen) > before:
                deadline = time.monotonic() + timeout
            elif time.monotonic() >= deadline:
                print(f"\ntty_answers: no prompt {prompt.pattern!r} within {timeout:.0f} s", file=sys.stderr)
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                sys.exit(99)
        os.write(master, answer.encode("utf-8") + b"\r")
        start = len(seen)

    # The rest, up to the command's end.
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        before = len(seen)
        if not read_more(max(0.0, deadline - time.monotonic())):
            break
        if len(seen) > before:
            deadline = time.monotonic() + timeout
    else:
        print(f"\ntty_answers: the command did not end within {timeout:.0f} s of its last output", file=sys.stderr)
        os.kill(pid, 9)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 98)


if __name__ == "__main__":
    main()
