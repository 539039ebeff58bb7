"""The installed package's first start, as an office user meets it: runs a
launcher (/usr/bin/morvik or /usr/bin/morvik-designer) on a private Xvfb
display with the accessibility bus, and waits until the program shows its
first-run box ("Du har inte lagt in någon användare ännu ..."), found
through the accessibility tree. With --designer it goes on as the user of
the designer's launcher does: OK in the box, OK in the login dialog, the
layout manager "Layouter" with the permit card morvikFP chosen, its button
"Ändra", and the designer's window on morvikFP.vxb. With --denied GROUP it
is the start of a user who may not use the program folder: the program's
box names the folder /var/lib/morvik, the group GROUP to be in and the new
login needed, and after its OK the program ends with a status other than
0. Saves a screenshot of the last window reached and ends everything it
started, by process id.

    /usr/bin/python3 first_run.py <launcher> <screenshot.png> [--designer | --denied GROUP]

Exit code 0 when every step was reached, 1 otherwise (with what the program
showed). Needs Xvfb, dbus-run-session, at-spi2-core, python3-pyatspi and
python3-pil; runs as the user whose first start it is.
"""

import os
import re
import signal
import subprocess
import shutil
import sys
import tempfile
import time

INNER = "MORVIK_FIRST_RUN_INNER"
FIRST_RUN_TEXT = re.compile("har inte lagt in någon användare")
TIME_LIMIT = 120


def fail(text):
    print(f"first-run: {text}", flush=True)
    sys.exit(1)


def reexec_in_session():
    """Runs this script again inside a D-Bus session of its own (once)."""
    if os.environ.get(INNER):
        return
    env = dict(os.environ, **{INNER: "1"})
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
        env.pop(name, None)
    proc = subprocess.Popen(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(sys.argv[0])] + sys.argv[1:],
                            env=env, start_new_session=True)
    sys.exit(proc.wait())


def start_xvfb():
    # -noreset: a server that resets when its last client leaves turns away
    # a program that connects during the reset.
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.time() + 30
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.strip():
        proc.kill()
        fail("Xvfb did not report its display")
    return proc, ":" + number.decode().strip()


def wait_for(predicate, what, timeout):
    deadline = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() > deadline:
            fail(f"waited {timeout} s in vain for {what}")
        time.sleep(0.2)


def descendants(root, limit=4000):
    """Every accessible below root, breadth first (table cells too)."""
    queue, seen = [root], 0
    while queue and seen < limit:
        node = queue.pop(0)
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        for child in children:
            if child is not None:
                seen += 1
                yield child
                queue.append(child)


def role_and_name(acc):
    try:
        return acc.getRoleName(), acc.name or ""
    except Exception:
        return "?", ""


def labels(root):
    found = []
    for acc in descendants(root):
        role, text = role_and_name(acc)
        if role == "label":
            try:
                iface = acc.queryText()
                text = iface.getText(0, iface.characterCount) or text
            except Exception:
                pass
            found.append(text)
    return found


def find(root, role, name):
    """The first accessible below root with the name (and the role, unless None)."""
    for acc in descendants(root):
        got_role, got_name = role_and_name(acc)
        if got_name == name and role in (None, got_role):
            return acc
    return None


def press(acc, bus_address):
    """Runs a button's action without waiting for it to return: a button
    that opens a modal window returns only when that window closes."""
    from gi.repository import Gio, GLib
    action = acc.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = next((names.index(n) for n in ("press", "click", "activate") if n in names), 0)
    bus = Gio.DBusConnection.new_for_address_sync(
        bus_address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    bus.call(acc.app.bus_name, acc.path, "org.a11y.atspi.Action", "DoAction",
             GLib.Variant("(i)", (index,)), None, Gio.DBusCallFlags.NONE, 120000, None, None, None)
    bus.flush_sync(None)


def main():
    if len(sys.argv) not in (3, 4, 5) or not (sys.argv[3:] in ([], ["--designer"]) or
                                             (len(sys.argv) == 5 and sys.argv[3] == "--denied")):
        fail("usage: first_run.py <launcher> <screenshot.png> [--designer | --denied GROUP]")
    launcher, shot, designer = sys.argv[1], sys.argv[2], sys.argv[3:] == ["--designer"]
    denied_group = sys.argv[4] if sys.argv[3:4] == ["--denied"] else None
    reexec_in_session()
    procs = []
    program = None
    signal.signal(signal.SIGALRM, lambda *_: fail(f"ran out of its {TIME_LIMIT} s"))
    signal.alarm(TIME_LIMIT)
    # Private runtime, configuration and cache folders: the accessibility
    # bus's socket lives there, and another session of the same user must
    # not find or remove it.
    private = tempfile.mkdtemp(prefix="morvik-first-run.")
    for variable, sub in (("XDG_RUNTIME_DIR", "runtime"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache")):
        path = os.path.join(private, sub)
        os.makedirs(path, mode=0o700)
        os.environ[variable] = path
    try:
        xvfb, display = start_xvfb()
        procs.append(xvfb)
        os.environ["DISPLAY"] = display
        procs.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        def bus_address():
            out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                  "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
            found = re.search(r'"(unix:[^"]*)"', out.stdout) if out.returncode == 0 else None
            return found.group(1) if found else None

        a11y_bus = wait_for(bus_address, "the accessibility bus", 20)
        import pyatspi  # needs the display and the bus

        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
        # The launcher sets the program folder itself.
        env.pop("MORVIK_PROGRAM_FOLDER", None)
        program = subprocess.Popen([launcher], env=env, cwd=os.path.expanduser("~"))

        def application():
            if program.poll() is not None:
                fail(f"{launcher} ended with exit code {program.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == program.pid:
                        return app
                except Exception:
                    continue
            return None

        app = wait_for(application, f"{launcher} on the accessibility bus", 60)

        def windows():
            application()
            return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None]

        def shown(acc):
            try:
                state = acc.getState()
                return state.contains(pyatspi.STATE_SHOWING) or state.contains(pyatspi.STATE_VISIBLE)
            except Exception:
                return False

        def reach(test, what, timeout=60):
            """The first shown window that passes test; the failure names
            what the program shows."""
            try:
                return wait_for(lambda: next((w for w in windows() if shown(w) and test(w)), None), what, timeout)
            except SystemExit:
                listed = [f'{w.getRoleName()} "{w.name}": {labels(w)[:4]}' for w in windows() if shown(w)]
                print(f"first-run: the program shows {listed or 'no window'}", flush=True)
                raise

        def button(window, name):
            found = wait_for(lambda: find(window, "push button", name), f'the button "{name}" in "{window.name}"', 10)
            press(found, a11y_bus)
            return found

        from PIL import ImageGrab
        if denied_group:
            # The folder, the group and the new login, in one box.
            wanted = [re.compile(re.escape(part)) for part in (
                "Programmappen /var/lib/morvik får inte läsas och skrivas", f"gruppen {denied_group}",
                "logga ut och logga in igen")]
            box = reach(lambda w: all(any(p.search(text) for text in labels(w)) for p in wanted),
                        f"the box naming /var/lib/morvik and the group {denied_group}")
            print(f"first-run: {launcher} says {labels(box)[:2]}", flush=True)
            image = ImageGrab.grab(xdisplay=display)
            image.save(shot)
            button(box, "OK")
            try:
                code = program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                fail(f"{launcher} did not end after the box's OK")
            if code == 0:
                fail(f"{launcher} ended with exit code 0 after telling the user the folder may not be used")
            print(f"first-run: {launcher} ended with exit code {code}", flush=True)
            return
        box = reach(lambda w: any(FIRST_RUN_TEXT.search(text) for text in labels(w)), "the first-run box")
        print(f"first-run: {launcher} reached the first-run box", flush=True)
        last = box
        if designer:
            button(box, "OK")
            login = reach(lambda w: find(w, "text", "Användarnamn:") is not None, "the login dialog")
            button(login, "OK")
            manager = reach(lambda w: w.name == "Layouter", 'the layout manager "Layouter"')
            permit = wait_for(lambda: find(manager, None, "morvikFP"),
                              'the permit card "morvikFP" in the layout manager', 10)
            if not permit.getState().contains(pyatspi.STATE_SELECTED):
                fail('the layout manager does not have the permit card "morvikFP" chosen')
            print('first-run: the layout manager "Layouter" shows with "morvikFP" chosen', flush=True)
            button(manager, "Ändra")
            last = reach(lambda w: re.search(r"morvikFP\.vxb", w.name or ""), "the designer on morvikFP.vxb")
            print(f'first-run: the designer "{last.name}" shows the permit card', flush=True)
        image = ImageGrab.grab(xdisplay=display)
        x, y, w, h = last.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if w > 0 and h > 0:  # a window not yet placed is shot with the whole screen
            image = image.crop((max(x, 0), max(y, 0), x + w, y + h))
        image.save(shot)
        print(f"first-run: screenshot {shot}", flush=True)
    finally:
        signal.alarm(0)
        for proc in ([program] if program else []) + list(reversed(procs)):
            if proc.poll() is None:
                proc.terminate()
        for proc in ([program] if program else []) + list(reversed(procs)):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout=5)
        shutil.rmtree(private, ignore_errors=True)


if __name__ == "__main__":
    main()
