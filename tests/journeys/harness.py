"""Journeys through the running program: drive the built `morvik` as a person
does, through its real windows, and check what comes out.

A journey is a script run by Debian's /usr/bin/python3 (CTest: journey.<name>).
It imports this module, which starts everything in a private session and ends
everything it started, by process id, when the journey ends or its time runs
out:

    from harness import Journey, JourneyError

    with Journey("firstday", ini={"Kund": {"Kommunkod": "0780"}}) as j:
        main = j.start()                        # a fresh program folder; the main
                                                # window once the login is done
        box = j.message_box("har inte lagt in")  # a message box, found by its text
        j.press(j.find(box, "push button", "OK"))
        ...
        j.shot("card-saved")                    # build/test-shots/journey.firstday.card-saved.png

What it offers (every wait is for a condition, bounded by a time-out; a
widget that is not found fails the journey, naming what was looked for, the
window it looked in and what was there):

- Time limits: a wait for what is to come (a widget, a window, a box, a
  window closing) has STEP_LIMIT seconds unless the call names its own
  limit; the whole journey has its time_limit (under ctest at most the
  test's TIMEOUT less half a minute). Each is multiplied by
  MORVIK_TEST_TIME_SCALE (1 when unset), which ctest applies to the tests'
  TIMEOUT too (cmake/TestTimeScale.cmake); scaled(seconds) gives a journey's
  own limits (a process's wait) the same factor. A journey that runs out of
  its time names the wait it was in (JourneyOutOfTime, a JourneyError that
  every later wait raises again, so that a step that catches JourneyError
  to try another way does not hide it).

- Journey(name, ini=..., database="sqlite"|"postgresql", time_limit=...):
  build/journeys/<name>/ becomes the program folder (Keys.ini from data/,
  morvik.ini with the given sections). `j.folder` is its path. With
  program_folder=... the program runs in that existing folder instead (an
  installed program's), which the journey leaves as it is; build/journeys/
  <name>/ then holds only the journey's own files. The journey
  runs on its own Xvfb display inside dbus-run-session with the
  accessibility bus; the module re-runs the script there by itself.
- j.start(login=True, env=None, program=None, folder=None): starts the program
  (MORVIK_PROGRAM_FOLDER: folder, else the journey's, as `make run` does)
  and, with login, answers the first-run box and the login dialog as "SYS";
  returns the main window. j.login(user, password) logs in at a login
  dialog that is showing. A second start keeps the first program running
  (a second workstation): j.program is the one the look-ups go to,
  j.use(program) turns them to another, j.adopt(pid) to a program the
  journey did not start itself (one that a program restarted).
- j.window(title) waits for a top-level window of the program by title (text
  or compiled regex); j.gone(window) waits until it has closed.
- j.find(root, role, name, ...) and j.find_all(...) search below root by role
  ("push button", "text", "menu item", ...) and accessible name (text or
  regex), outside tables, lists and trees unless into_tables=True (a walk
  through the cells of a large table costs minutes on a busy machine);
  j.wait_for(predicate, what) waits for anything.
- j.press(widget, action=None) runs a widget's action without waiting for
  it to return (a command that opens a modal window returns only when that
  window closes); j.menu(window, "Alternativ", "Utfärdare...") chooses a
  menu item by its path; j.popup_menu(open) runs open (a click) and returns
  the pop-up menu it shows, j.popup_items(menu) its items;
  j.set_text(widget, text) types through the editable-text interface;
  j.text(widget) reads what a widget shows; j.click(widget) and
  j.key("Delete") go through xdotool for the few things the accessibility
  interface cannot do.
- j.choose(combo, item) opens a combo box's list and clicks the item.
- j.message_box(text) waits for a message box holding text and returns it;
  j.answer(box, "OK") presses its button; j.box_text(box) is its text and
  j.box_icon(box) names its icon ("Fel" for an error). j.choose_file(path) answers the
  file dialog that is showing (caption optional).
- j.shot(step, window=None) saves a screenshot; j.step(text) logs a step.
- pdf_pages(path) -> [(width_pt, height_pt)], pdf_text(path),
  pdf_barcodes(path, page, dpi), xlsx_rows(path): the outputs read back;
  register_rows(j, sql) reads the journey's register where no window shows
  what is checked; personnr(birth, serial) makes a valid identity number.

Steps several journeys share (a new person through the card editor, with
pictures from files) are in cards.py. Each journey also needs a line in
CMakeLists.txt here (morvik_add_journey).
"""

import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD_DIR = os.environ.get("MORVIK_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
INNER_FLAG = "MORVIK_JOURNEY_INNER"
SYSTEM_PYTHON = "/usr/bin/python3"


def _time_scale():
    text = os.environ.get("MORVIK_TEST_TIME_SCALE", "").strip() or "1"
    if not re.fullmatch(r"[0-9]+(\.[0-9]{0,2})?", text) or float(text) <= 0:
        raise SystemExit(f'MORVIK_TEST_TIME_SCALE="{text}" is not a positive number with at most two decimals')
    return float(text)


# The factor of every time limit (see the module's text).
TIME_SCALE = _time_scale()

# The limit of a wait for what is to come, on a quiet or a busy machine: a
# wait ends as soon as its state is there, so only a failing step takes it.
STEP_LIMIT = 60


def scaled(seconds):
    """seconds multiplied by MORVIK_TEST_TIME_SCALE."""
    return seconds * TIME_SCALE


class JourneyError(AssertionError):
    """A step of the journey did not find what it needed."""


class JourneyOutOfTime(JourneyError):
    """The journey ran out of its time. Raised again by every later wait, so
    that a step that catches a JourneyError to try something else does not
    hide it."""


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


# ---------------------------------------------------------------- start-up


def _reexec_inside_session():
    """Runs this script again inside dbus-run-session (once)."""
    if os.environ.get(INNER_FLAG):
        return
    env = dict(os.environ)
    env[INNER_FLAG] = "1"
    env["QT_QPA_PLATFORM"] = "xcb"
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    cmd = ["dbus-run-session", "--", SYSTEM_PYTHON, os.path.abspath(sys.argv[0])] + sys.argv[1:]
    proc = subprocess.Popen(cmd, env=env, start_new_session=True)
    try:
        sys.exit(proc.wait())
    except KeyboardInterrupt:
        os.killpg(proc.pid, signal.SIGTERM)
        raise


def _start_xvfb(messages):
    # With -displayfd Xvfb writes no lock file: its abstract socket, which it
    # binds first and which every root on the machine shares, is what keeps
    # a second X server off the display. What it says goes to `messages`.
    # -noreset: by default the server resets when its last client leaves
    # (the bus launcher, a screenshot, xdotool), and on a busy machine the
    # reset (keymaps compiled again) lasts long enough that the program,
    # connecting then, is turned away ("could not connect to display").
    read_fd, write_fd = os.pipe()
    with open(messages, "wb") as err:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1400x1000x24", "-nolisten", "tcp", "-noreset",
             "-dpi", "96"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=err)
    os.close(write_fd)
    number = b""
    deadline = time.time() + scaled(STEP_LIMIT)
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.strip():
        proc.kill()
        raise JourneyError("Xvfb did not report its display")
    return proc, ":" + number.decode().strip()


# ---------------------------------------------------------------- accessibility helpers

# Buttons that check, or carry a menu, are buttons to a journey too.
# (A tool button that checks is a "check box", one with a drop-down menu a
# "push button menu" or a "push button".)
_ROLE_ALIASES = {"push button": {"push button", "toggle button", "push button menu", "button", "check box"}}


def _role_matches(acc, role):
    if role is None:
        return True
    return _role_name(acc) in _ROLE_ALIASES.get(role, {role})


def _role_name(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return "?"


def _name(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def _matches(value, wanted):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return bool(wanted.search(value))
    return value == wanted


def _describe(wanted):
    if wanted is None:
        return "any"
    if isinstance(wanted, re.Pattern):
        return f"/{wanted.pattern}/"
    return f'"{wanted}"'


class _Adopted:
    """A program of the journey that is not its child: what Popen offers of
    it, by process id."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None
        self.args = ["morvik"]

    def poll(self):
        if self.returncode is None:
            try:
                with open(f"/proc/{self.pid}/stat") as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
                if state == "Z":
                    self.returncode = 0
            except OSError:
                self.returncode = 0
        return self.returncode

    def terminate(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGTERM)

    def kill(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGKILL)

    def wait(self, timeout=None):
        deadline = time.time() + (timeout if timeout is not None else 1e9)
        while self.poll() is None:
            if time.time() > deadline:
                raise subprocess.TimeoutExpired(self.args, timeout)
            time.sleep(0.05)
        return self.returncode


class Journey:
    def __init__(self, name, ini=None, database="sqlite", time_limit=240, keep_folder=False, program_folder=None):
        _reexec_inside_session()
        self.name = name
        self.ini = ini or {}
        self.database = database
        self.time_limit = time_limit
        self.procs = []
        self.program = None
        self.others = []  # programs started before the current one, still ended at the end
        self.folder = os.path.join(BUILD_DIR, "journeys", name)
        self.program_folder = program_folder or self.folder
        self.shots = os.path.join(BUILD_DIR, "test-shots")
        self.started = time.time()
        self.steps = 0
        self._a11y = None
        self._gio_bus = None
        self._popups = None
        self._window_tests = {}
        self._waiting = []  # what the waits under way wait for, innermost last
        self._out_of_time_text = None  # set once the journey has run out of its time

    # -------------------------------------------------------- context

    def __enter__(self):
        signal.signal(signal.SIGALRM, self._out_of_time)
        signal.alarm(self._budget())
        signal.signal(signal.SIGTERM, self._terminated)
        os.makedirs(self.shots, exist_ok=True)
        self._make_folder()
        # Folders of the journey's own: the single-instance lock, settings
        # and caches of one journey never meet another's or a user's.
        for variable, sub in (("XDG_RUNTIME_DIR", ".runtime"), ("XDG_CONFIG_HOME", ".config"),
                              ("XDG_CACHE_HOME", ".cache")):
            path = os.path.join(self.folder, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            os.environ[variable] = path
        xvfb, display = _start_xvfb(os.path.join(self.folder, "xvfb.txt"))
        self.procs.append(xvfb)
        os.environ["DISPLAY"] = display
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        log(f"journey {self.name}: display {display}, program folder {self.program_folder}")
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(launcher)
        self._wait_a11y_bus()
        import pyatspi  # noqa: imported here: it needs the display and the bus
        self._a11y = pyatspi
        # Pop-up menus are found by the event that says they show. Listened
        # to before any program starts, so that each program knows from its
        # start that the event is wanted (one told later learns it after a
        # while, which a busy machine makes long).
        self._popups = []

        def on_showing(event):
            # What shows is kept unasked: the events of every window shown
            # come here, and asking each one's role would cost a call each.
            if event.detail1 == 1:
                self._popups.append(event.source)
        self._on_showing = on_showing  # kept as long as the journey
        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        return self

    def __exit__(self, kind, value, tb):
        signal.alarm(0)
        if kind is not None:
            log(f"journey {self.name} FAILED: {value}")
            try:
                self.shot("failure")
            except Exception:
                pass
            self._dump_log()
        self.stop()
        if kind is None:
            log(f"journey {self.name} passed in {time.time() - self.started:.0f} s")
        return False

    def _budget(self):
        """The journey's seconds: its time_limit, scaled; under ctest (which
        names the test's TIMEOUT in MORVIK_JOURNEY_TIMEOUT) at most half a
        minute less than ctest gives it, so that the journey, not ctest,
        ends it and says what it waited for."""
        budget = scaled(self.time_limit)
        timeout = os.environ.get("MORVIK_JOURNEY_TIMEOUT")
        if timeout:
            budget = min(budget, scaled(float(timeout)) - 30)
        return max(1, math.ceil(budget))

    def _out_of_time(self, *_):
        waiting = f" waiting for {self._waiting[-1]}" if self._waiting else ""
        self._out_of_time_text = f"the journey ran out of its {self._budget()} s in step {self.steps}{waiting}"
        raise JourneyOutOfTime(self._out_of_time_text)

    def _terminated(self, *_):
        self.stop()
        sys.exit(1)

    def stop(self):
        """Ends everything the journey started, by process id, newest first."""
        procs = ([self.program] if self.program else []) + list(reversed(self.others)) + list(reversed(self.procs))
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
        for proc in procs:
            try:
                proc.wait(timeout=scaled(5))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout=scaled(5))
        self.procs = []
        self.program = None
        self.others = []

    def _dump_log(self):
        # Whether the journey's own servers still run: an X server that
        # ended says nothing in xvfb.txt when it was killed.
        for proc in self.procs:
            code = proc.poll()
            state = "running" if code is None else (
                f"ended by signal {-code}" if code < 0 else f"ended with exit code {code}")
            log(f"{os.path.basename(proc.args[0])} (pid {proc.pid}): {state}")
        for name in ("log.txt", "printlog.txt", "xvfb.txt"):
            path = os.path.join(self.folder if name == "xvfb.txt" else self.program_folder, name)
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    tail = f.readlines()[-30:]
                log(f"{name} (end):\n" + "".join(tail))

    def _make_folder(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        if self.program_folder != self.folder:
            return
        shutil.copy(os.path.join(SOURCE_DIR, "data", "Keys.ini"), os.path.join(self.folder, "Keys.ini"))
        # An empty log file makes the program log what it does.
        open(os.path.join(self.folder, "log.txt"), "w").close()
        sections = dict(self.ini)
        if self.database == "postgresql":
            sections.setdefault("Databas", {}).update(self._postgresql_database())
        with open(os.path.join(self.folder, "morvik.ini"), "w", encoding="utf-8") as f:
            for section, values in sections.items():
                f.write(f"[{section}]\n")
                for key, value in values.items():
                    f.write(f"{key}={value}\n")
                f.write("\n")

    def _postgresql_database(self):
        description = os.environ.get("MORVIK_TEST_PG")
        if not description:
            raise JourneyError("no PostgreSQL server: run the journey through tests/pg/with-pg.sh")
        database = "journey_" + re.sub(r"\W", "_", self.name)
        subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-c", f"DROP DATABASE IF EXISTS {database}"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-c",
                        f"CREATE DATABASE {database} TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                        f"ICU_LOCALE 'sv-SE' LOCALE 'C.UTF-8'"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-d", database, "-f",
                        os.path.join(SOURCE_DIR, "database", "schema", "postgresql.sql")],
                       check=True, stdout=subprocess.DEVNULL)
        description = re.sub(r"PgSqlDatabase=[^;]*;", f"PgSqlDatabase={database};", description)
        return {"Namn": description, "Login": os.environ["MORVIK_TEST_PG_USER"],
                "Lösenord": os.environ["MORVIK_TEST_PG_PASSWORD"]}

    def _wait_a11y_bus(self):
        deadline = time.time() + scaled(STEP_LIMIT)
        while time.time() < deadline:
            out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                  "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
            if out.returncode == 0 and "unix:" in out.stdout:
                self._bus_address = re.search(r'"(.*)"', out.stdout).group(1)
                return
            time.sleep(0.1)
        raise JourneyError("the accessibility bus did not start")

    # -------------------------------------------------------- the program

    def start(self, login=True, args=(), env=None, program=None, folder=None):
        program = program or os.path.join(BUILD_DIR, "app", "morvik")
        if not os.path.exists(program):
            raise JourneyError(f"{program} is not built")
        environment = dict(os.environ)
        environment.update({
            "MORVIK_PROGRAM_FOLDER": folder or self.program_folder,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
        })
        environment.update(env or {})
        self.step("start the program")
        if self.program is not None and self.program.poll() is None:
            self.others.append(self.program)
        self.program = subprocess.Popen([program, *args], env=environment, cwd=folder or self.folder)
        if not login:
            return None
        self.first_login()
        return self.main_window()

    def use(self, program):
        """Turns the look-ups to another program the journey runs."""
        if program is self.program:
            return
        if self.program is not None:
            self.others.append(self.program)
        if program in self.others:
            self.others.remove(program)
        self.program = program
        self._window_tests = {}

    def adopt(self, pid):
        """Turns the look-ups to a program the journey did not start (one a
        program restarted); it is ended with the others at the end."""
        self.use(_Adopted(pid))
        return self.program

    def first_login(self):
        box = self.message_box("har inte lagt in någon användare", timeout=max(STEP_LIMIT, 60))
        self.step("the first-run box says how to log in")
        self.answer(box, "OK")
        self.login(None, None)

    def login(self, user, password):
        dialog = self.window_with("text", "Användarnamn:")
        if user is not None:
            self.set_text(self.find(dialog, "text", "Användarnamn:"), user)
            self.set_text(self.find(dialog, "password text", "Lösenord:"), password)
        self.press(self.find(dialog, "push button", "OK"))
        self.gone(dialog)

    def main_window(self, timeout=STEP_LIMIT):
        return self.window(re.compile(r"^Morvik"), role="frame", timeout=timeout)

    def app(self, timeout=STEP_LIMIT):
        """The program's accessible application object."""
        pid = self.program.pid

        def found():
            if self.program.poll() is not None:
                raise JourneyError(f"the program ended with exit code {self.program.returncode}")
            desktop = self._a11y.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:
                    continue
            return None

        return self.wait_for(found, "the program on the accessibility bus", timeout)

    # -------------------------------------------------------- finding

    def wait_for(self, predicate, what, timeout=STEP_LIMIT, interval=0.1):
        """predicate()'s first true value, asked every interval until timeout
        (multiplied by MORVIK_TEST_TIME_SCALE) has passed."""
        limit = scaled(timeout)
        deadline = time.time() + limit
        self._waiting.append(what)
        try:
            while True:
                if self._out_of_time_text:
                    raise JourneyOutOfTime(self._out_of_time_text)
                value = predicate()
                if value:
                    return value
                if time.time() > deadline:
                    raise JourneyError(f"waited {limit:g} s in vain for {what}")
                time.sleep(interval)
        finally:
            self._waiting.pop()

    def windows(self):
        app = self.app()
        result = []
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None:
                result.append(child)
        return result

    def _shown(self, win):
        return self._shown_now(self._live(win))

    def _shown_now(self, win):
        try:
            state = win.getState()
            return state.contains(self._a11y.STATE_SHOWING) or state.contains(self._a11y.STATE_VISIBLE)
        except Exception:
            return False

    def _wait_window(self, test, what, timeout):
        """The first shown top-level window that passes test; the failure
        names the windows the program shows."""
        try:
            window = self.wait_for(lambda: next((w for w in self.windows() if self._shown(w) and test(w)), None),
                                   what, timeout)
            self._window_tests[window.path] = test
            return window
        except JourneyOutOfTime:
            raise
        except JourneyError as error:
            shown = ", ".join(f'{_role_name(w)} "{_name(w)}"' for w in self.windows())
            raise JourneyError(f"{error}; the program shows: {shown or 'no window'}") from None

    def window(self, title, role=None, timeout=STEP_LIMIT):
        """A top-level window of the program whose title matches."""
        return self._wait_window(lambda w: _matches(_name(w), title) and (role is None or _role_name(w) == role),
                                 f"the window {_describe(title)}", timeout)

    def window_with(self, role, name, timeout=STEP_LIMIT):
        """A top-level window of the program that holds a widget of that role
        and accessible name."""
        return self._wait_window(lambda w: bool(self.find_all(w, role, name)),
                                 f"a window with {role} {_describe(name)}", timeout)

    def gone(self, window, timeout=STEP_LIMIT):
        def closed():
            try:
                state = self._live(window).getState()
                return not state.contains(self._a11y.STATE_SHOWING) and not state.contains(
                    self._a11y.STATE_VISIBLE)
            except Exception:
                return True
            return False
        self.wait_for(closed, f'the window "{_name(window)}" to close', timeout)

    def _walk(self, root, showing, into_tables, limit=4000):
        a11y = self._a11y
        queue = [root]
        seen = 0
        while queue and seen < limit:
            node = queue.pop(0)
            try:
                count = node.childCount
            except Exception:
                continue
            role = _role_name(node)
            if node is not root and not into_tables and role in ("table", "tree table", "tree"):
                continue
            for i in range(count):
                try:
                    child = node.getChildAtIndex(i)
                except Exception:
                    continue
                if child is None:
                    continue
                seen += 1
                if showing:
                    try:
                        if not child.getState().contains(a11y.STATE_SHOWING):
                            continue
                    except Exception:
                        continue
                yield child
                queue.append(child)

    def _live(self, acc):
        """acc, or the window that has taken its place. While a window opens
        on a busy machine, Qt may replace the accessible object of the window
        found by its title with a new one (the old one's path then answers
        "No such object path"); a person sees one window all along, so the
        journey looks it up again by what found it."""
        try:
            acc.getRoleName()
            return acc
        except Exception:
            pass
        test = self._window_tests.get(getattr(acc, "path", None))
        if test is None:
            return acc
        try:
            again = next((w for w in self.windows() if self._shown_now(w) and test(w)), None)
        except Exception:
            again = None
        if again is None:
            return acc
        self._window_tests[again.path] = test
        return again

    def find_all(self, root, role=None, name=None, showing=True, into_tables=False):
        root = self._live(root)
        return [acc for acc in self._walk(root, showing, into_tables)
                if _role_matches(acc, role) and _matches(_name(acc), name)]

    def find(self, root, role=None, name=None, index=0, timeout=STEP_LIMIT, showing=True, into_tables=False):
        """The index-th widget below root with the role and accessible name."""
        def found():
            hits = self.find_all(root, role, name, showing, into_tables)
            return hits[index] if len(hits) > index else None
        try:
            return self.wait_for(found, f"{role or 'a widget'} {_describe(name)}", timeout)
        except JourneyOutOfTime:
            raise
        except JourneyError:
            root = self._live(root)
            try:
                root.getRoleName()
            except Exception as error:
                shown = ", ".join(f'{_role_name(w)} "{_name(w)}"' for w in self.windows())
                raise JourneyError(f'{role or "a widget"} {_describe(name)} not found: the window or widget '
                                   f'searched does not answer ({error}); the program shows: {shown}') from None
            there = sorted({f'{_role_name(a)} "{_name(a)}"' for a in self._walk(root, showing, into_tables)
                            if _name(a)})
            raise JourneyError(
                f'{role or "a widget"} {_describe(name)} (#{index}) not found in {_role_name(root)} '
                f'"{_name(root)}"; there are: {"; ".join(there[:80])}') from None

    def exists(self, root, role=None, name=None, showing=True):
        return bool(self.find_all(root, role, name, showing))

    # -------------------------------------------------------- acting

    def step(self, text):
        self.steps += 1
        log(f"step {self.steps}: {text}")

    def actions(self, acc):
        action = acc.queryAction()
        return [action.getName(i) for i in range(action.nActions)]

    def press(self, acc, action=None):
        """Runs the widget's action (the first, or the one named) without
        waiting for it to return."""
        names = self.actions(acc)
        if action is None:
            preferred = [n for n in names if n.lower() in ("press", "click", "activate", "toggle")]
            if not preferred and _role_name(acc) in _ROLE_ALIASES["push button"]:
                # A tool button with a drop-down menu offers only its menu:
                # its own part, left of the arrow, takes a real click.
                if not self.is_enabled(acc):
                    raise JourneyError(f'{_role_name(acc)} "{_name(acc)}" is disabled')
                x, y, w, h = acc.queryComponent().getExtents(self._a11y.DESKTOP_COORDS)
                subprocess.run(["xdotool", "mousemove", "--sync", str(x + max(4, (w - 14) // 2)),
                                str(y + h // 2), "click", "1"], check=True)
                return
            if not names:
                raise JourneyError(f'{_role_name(acc)} "{_name(acc)}" has no action')
            action = preferred[0] if preferred else names[0]
        if action not in names:
            raise JourneyError(f'{_role_name(acc)} "{_name(acc)}" has no action "{action}" ({names})')
        if not acc.getState().contains(self._a11y.STATE_ENABLED):
            raise JourneyError(f'{_role_name(acc)} "{_name(acc)}" is disabled')
        self._call_async(acc, "org.a11y.atspi.Action", "DoAction", "(i)", (names.index(action),))

    def _call_async(self, acc, interface, method, signature, args):
        from gi.repository import Gio, GLib
        if self._gio_bus is None:
            self._gio_bus = Gio.DBusConnection.new_for_address_sync(
                self._bus_address,
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
        self._gio_bus.call(acc.app.bus_name, acc.path, interface, method, GLib.Variant(signature, args), None,
                           Gio.DBusCallFlags.NONE, 120000, None, None, None)
        self._gio_bus.flush_sync(None)

    def menu(self, window, *path):
        """Chooses the menu item at path ("Alternativ", "Utfärdare...")."""
        bar = self.find(window, "menu bar", None)
        node = bar
        for depth, label in enumerate(path):
            node = self.find(node, None, label, showing=False)
            if depth == len(path) - 1:
                self.step(f'menu {" > ".join(path)}')
                self.press(node)
        return node

    def popup_menu(self, open_menu, what="a pop-up menu", timeout=STEP_LIMIT):
        """Runs open_menu() (a click that opens a pop-up menu: a tool button's
        arrow, a right click) and returns the menu that shows. Qt keeps pop-up
        menus out of the application's windows, so the menu is found by the
        event that says it shows."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def pump():
            while context.pending():
                context.iteration(False)

        pump()
        self._popups.clear()
        open_menu()

        def shown():
            # The event is the proof: a menu shown again may keep the state
            # it had when it closed for a while.
            pump()
            return next((shown for shown in reversed(self._popups) if _role_name(shown) == "popup menu"), None)
        return self.wait_for(shown, what, timeout, interval=0.05)

    def popup_items(self, menu):
        """The shown items of a pop-up menu, enabled or not."""
        return [item for item in (menu.getChildAtIndex(i) for i in range(menu.childCount))
                if item is not None and _role_name(item) == "menu item" and _name(item) and self._shown(item)]

    def choose(self, combo, item):
        """Chooses an item of a combo box: opens its list and clicks the item."""
        self.step(f'choose {_describe(item)} in combo box "{_name(combo)}"')
        names = self.actions(combo)
        self.press(combo, next((n for n in names if n.lower() in ("press", "show menu", "open")), names[0]))

        def shown_item():
            for win in self.windows():
                for hit in self.find_all(win, "list item", item):
                    return hit
            return None
        hit = self.wait_for(shown_item, f"the item {_describe(item)} in the open list")
        wanted = _name(hit)
        self.click(hit)
        self.wait_for(lambda: _name(combo) == wanted or self.text(combo) == wanted,
                      f'"{wanted}" chosen in the combo box')

    def is_enabled(self, acc):
        return acc.getState().contains(self._a11y.STATE_ENABLED)

    def is_checked(self, acc):
        state = acc.getState()
        return state.contains(self._a11y.STATE_CHECKED) or state.contains(self._a11y.STATE_PRESSED)

    def set_text(self, acc, text):
        """Types text into an edit through the editable-text interface."""
        try:
            editable = acc.queryEditableText()
        except NotImplementedError:
            raise JourneyError(f'{_role_name(acc)} "{_name(acc)}" cannot be typed into') from None
        editable.setTextContents(text)
        if _role_name(acc) == "password text":  # it does not show what it holds
            return
        self.wait_for(lambda: self.text(acc) == text, f'"{text}" in {_role_name(acc)} "{_name(acc)}"')

    def text(self, acc):
        """What the widget shows: its text, or its name; a rich-text label's
        markup taken off."""
        try:
            text = acc.queryText().getText(0, -1)
        except NotImplementedError:
            text = _name(acc)
        if _role_name(acc) == "label" and re.search(r"<[a-zA-Z/][^>]*>", text):
            text = re.sub(r"<[^>]+>", "", text).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
        return text

    def focus(self, acc):
        acc.queryComponent().grabFocus()

    def center(self, acc):
        x, y, w, h = acc.queryComponent().getExtents(self._a11y.DESKTOP_COORDS)
        return x + w // 2, y + h // 2

    def click(self, acc, double=False):
        """A real mouse click in the middle of the widget (xdotool)."""
        x, y = self.center(acc)
        cmd = ["xdotool", "mousemove", "--sync", str(x), str(y), "click"]
        if double:
            cmd += ["--repeat", "2", "--delay", "80"]
        subprocess.run(cmd + ["1"], check=True)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True)

    def keys_until(self, keys, reached, what, timeout=STEP_LIMIT, again_after=3, unchanged=None):
        """Presses keys (xdotool; or calls keys, a function that clicks and
        presses) until reached() is true. While the program waits for its
        register it sets input aside (with a beep): input that did nothing
        within again_after seconds is given again, for keys that move on
        (Down) only while unchanged() says that nothing moved."""
        limit = scaled(timeout)
        deadline = time.time() + limit
        pressed = False
        named = "the input" if callable(keys) else " ".join(keys)
        while True:
            if not pressed or unchanged is None or unchanged():
                if pressed:
                    self.step(f"{named} again: set aside while the program waited")
                if callable(keys):
                    keys()
                else:
                    self.key(*keys)
                pressed = True
            try:
                return self.wait_for(reached, what, timeout=min(again_after, max(0.5, deadline - time.time())),
                                     interval=0.01)
            except JourneyError:
                if time.time() > deadline:
                    raise JourneyError(f"waited {limit:g} s in vain for {what} after {named}") from None

    def type_keys(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    # -------------------------------------------------------- dialogs

    def message_box(self, text, timeout=STEP_LIMIT):
        """A dialog showing a label that holds text (a part, or a regex)."""
        pattern = text if isinstance(text, re.Pattern) else re.compile(re.escape(text))

        def found():
            for win in self.windows():
                if _role_name(win) not in ("dialog", "alert", "frame", "window"):
                    continue
                try:
                    if not win.getState().contains(self._a11y.STATE_SHOWING):
                        continue
                except Exception:
                    continue
                for label in self.find_all(win, "label"):
                    if pattern.search(self.text(label)):
                        return win
            return None
        try:
            return self.wait_for(found, f"a message box with {_describe(pattern)}", timeout)
        except JourneyOutOfTime:
            raise
        except JourneyError as error:
            shown = []
            for win in self.windows():
                texts = [self.text(l) for l in self.find_all(win, "label") if self.text(l)]
                shown.append(f'{_role_name(win)} "{_name(win)}": {texts[:6]}')
            raise JourneyError(f"{error}; windows: {shown}") from None

    def box_text(self, box):
        return "\n".join(self.text(l) for l in self.find_all(box, "label") if self.text(l))

    def box_icon(self, box):
        """The name of the message box's icon: "Fel", "Varning", "Fråga",
        "Information", or "" for a box without one."""
        return next((_name(image) for image in self.find_all(box, "image")), "")

    def answer(self, box, button="OK"):
        self.press(self.find(box, "push button", button))
        self.gone(box)

    def file_dialog(self, caption=None, timeout=STEP_LIMIT):
        title = caption if caption is not None else re.compile(".")

        def found():
            for win in self.windows():
                if _role_name(win) != "dialog" or not _matches(_name(win), title):
                    continue
                if self.find_all(win, "text", re.compile(r"^File name:|^Filnamn:")):
                    return win
            return None
        return self.wait_for(found, f"a file dialog {_describe(title)}", timeout)

    def choose_file(self, path, caption=None, button=re.compile(r"^(Open|Save|Öppna|Spara)$")):
        """Answers the real file dialog: the file's full path into its name
        field, then its open or save button."""
        dialog = self.file_dialog(caption)
        self.step(f'file dialog "{_name(dialog)}": {path}')
        edit = self.find(dialog, "text", re.compile(r"^File name:|^Filnamn:"))
        self.set_text(edit, path)
        ok = self.find(dialog, "push button", button)
        self.wait_for(lambda: self.is_enabled(ok), f'the button "{_name(ok)}" of the file dialog to be enabled')
        self.press(ok)
        self.gone(dialog)

    # -------------------------------------------------------- pictures

    def shot(self, step, window=None):
        """A screenshot of the screen (or of the window's area)."""
        from PIL import ImageGrab
        path = os.path.join(self.shots, f"journey.{self.name}.{step}.png")
        image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])
        if window is not None:
            try:
                x, y, w, h = window.queryComponent().getExtents(self._a11y.DESKTOP_COORDS)
                if w > 0 and h > 0:
                    image = image.crop((max(x, 0), max(y, 0), x + w, y + h))
            except Exception:
                pass
        image.save(path)
        log(f"screenshot {path}")
        return path


# ---------------------------------------------------------------- outputs


def register_rows(journey, sql):
    """Rows of a query on the journey's register (SQLite file or PostgreSQL),
    read by the database's own client, for checks the windows do not show."""
    if journey.database == "postgresql":
        database = "journey_" + re.sub(r"\W", "_", journey.name)
        out = subprocess.run(["psql", "-d", database, "-At", "-F", "\t", "-c", sql], capture_output=True,
                             text=True, check=True)
        return [line.split("\t") for line in out.stdout.splitlines() if line]
    import sqlite3
    # The register's sort indexes use the program's own collation, which this
    # client lacks: the query reads the tables without them.
    sql = re.sub(r"\b(from\s+\w+)", r"\1 NOT INDEXED", sql, flags=re.IGNORECASE)
    path = os.path.join(journey.program_folder, "Db", "Morvik.sqlite")
    connection = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        return [["" if v is None else str(v) for v in row] for row in connection.execute(sql)]
    finally:
        connection.close()


def personnr(birth, serial):
    """A valid Swedish personal identity number YYMMDD-NNNC (serial: 3 digits)."""
    digits = birth + serial
    total = 0
    for i, ch in enumerate(digits):
        product = int(ch) * (2 if i % 2 == 0 else 1)
        total += product - 9 if product > 9 else product
    return f"{birth}-{serial}{(10 - total % 10) % 10}"



def pdf_pages(path):
    """The page sizes of a PDF in points, page by page."""
    out = subprocess.run(["pdfinfo", "-f", "1", "-l", "9999", path], capture_output=True, text=True, check=True)
    sizes = []
    for line in out.stdout.splitlines():
        m = re.match(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", line)
        if m:
            sizes.append((float(m.group(1)), float(m.group(2))))
    return sizes


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


def pdf_barcodes(path, page=1, dpi=600):
    """The barcode texts zbarimg reads on one page rendered at dpi."""
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "page")
        subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-png", "-singlefile",
                        path, base], check=True)
        out = subprocess.run(["zbarimg", "--quiet", "--raw", base + ".png"], capture_output=True, text=True)
        return [line for line in out.stdout.splitlines() if line]


def xlsx_rows(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    return [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]


def near(value, wanted, tolerance=1.0):
    return abs(value - wanted) <= tolerance


def declared_png(path, width, height):
    """A PNG whose header declares width x height pixels (its data is short:
    only the header is ever read of it)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(64))) + chunk(b"IEND", b""))
