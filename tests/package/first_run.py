"""The installed package's first start, as an office user meets it: runs a
launcher (/usr/bin/morvik or /usr/bin/morvik-designer) on a private Xvfb
display with the accessibility bus, and waits until the program shows its
first-run box ("Du har inte lagt in någon användare ännu ..."), found
through the accessibility tree. Saves a screenshot and ends everything it
started, by process id.

    /usr/bin/python3 first_run.py <launcher> <screenshot.png>

Exit code 0 when the box was reached, 1 otherwise (with what the program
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
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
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


def labels(pyatspi, root):
    found = []

    def walk(acc, depth):
        if acc is None or depth > 12:
            return
        try:
            if acc.getRoleName() == "label":
                text = acc.name or ""
                try:
                    iface = acc.queryText()
                    text = iface.getText(0, iface.characterCount) or text
                except Exception:
                    pass
                found.append(text)
            for i in range(acc.childCount):
                walk(acc.getChildAtIndex(i), depth + 1)
        except Exception:
            pass

    walk(root, 0)
    return found


def main():
    if len(sys.argv) != 3:
        fail("usage: first_run.py <launcher> <screenshot.png>")
    launcher, shot = sys.argv[1], sys.argv[2]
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

        def bus_up():
            out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                  "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
            return out.returncode == 0 and "unix:" in out.stdout

        wait_for(bus_up, "the accessibility bus", 20)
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

        def first_run_box():
            application()
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None and any(FIRST_RUN_TEXT.search(text) for text in labels(pyatspi, window)):
                    return window
            return None

        try:
            wait_for(first_run_box, "the first-run box", 60)
        except SystemExit:
            shown = [f"{w.getRoleName()} \"{w.name}\": {labels(pyatspi, w)[:4]}"
                     for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None]
            print(f"first-run: the program shows {shown or 'no window'}", flush=True)
            raise
        from PIL import ImageGrab
        ImageGrab.grab(xdisplay=display).save(shot)
        print(f"first-run: {launcher} reached the first-run box ({shot})", flush=True)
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
