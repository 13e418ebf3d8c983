#!/usr/bin/env python3
"""Random taps, drags, keys and typing on whatever the artist app shows, over its automation port.

Runs the demo hosts and the app (ideally a sanitizer build) on free loopback ports, once per fault mode, and
sends random events to the controls the stage tree shows. Most launches first log in as the demo fan on hosts
without faults, which then start again with the mode's faults, so that the events reach the hub and its
sections rather than the member screen alone, and then take the menu's way to a section not shown yet; a
press on the way to the exit screen (the exit drawer's button, the member screen's exit) is let through
only now and then, so that a launch lasts, and half the presses go to controls not pressed yet.
Each mode has its share of --seconds once its first launch is up. Fails on:
  - a crash (the app ends other than through its own Exit),
  - a sanitizer report in the app's output (but the web engine's own, see sanitizer.py),
  - an automation answer that kept the event thread busy for more than --slow-ms (its CPU time, so that a
    shared machine's queue for a core does not count), or was later than --blocked-ms other than by the
    thread's wait for a core (the scheduler's own figures), a drag's own duration aside,
  - a screen from which no event led anywhere else, once it has had --dead-end events,
  - a mode that made fewer than --min-events events or showed fewer than --min-classes clip classes.
Standard library only. Writes a summary line per mode, with the clip classes it showed, and the classes of all
modes together at the end; exits 0 only when every mode passed.

  tools/monkey/monkey.py --app build/asan-app/src/qt/artist-app \\
      --hosts build/asan-app/tools/demo-hosts/demo-hosts --events 100000
"""

import argparse
import collections
import os
import random
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apprun  # noqa: E402
import sanitizer  # noqa: E402

FAULT_MODES = {
    "none": [],
    "delay": ["delay=600"],
    "drop": ["drop"],
    "malformed": ["malformed"],
    "no-status": ["no-status"],
    "http500": ["http500"],
    "mixed": ["app:delay=300", "network:malformed", "ads:drop", "radio:http500", "company:no-status"],
}

TEXTS = ["fan@example.com", "demo-pass", "", " ", "a" * 300, "é" * 50, "🎵 night drive", "x' OR 1=1 --",
         "<b>bold</b>&amp;", "%00%ff", "line\nbreak", "\t", "1234567890" * 10, "Nova Lark", "*", "+&=?"]
KEYS = [13, 27, 8, 9, 127, 32, 65, 97, 0x263A]
PRESS_KEYS = (13, 32)  # Enter and Space press the control with the keyboard focus

DEMO_FAN = ("fan@example.com", "demo-pass")
MEMBER = "AppRoot/MemberScreen"
# Controls that lead to the exit screen: the exit drawer's button and the member screen's exit. Once there,
# the launch ends anyway (its countdown, or its close button when no advert counts down).
WAYS_OUT = ("AppRoot/ext/ebtn", MEMBER + "/exx2")


def shown_nodes(node, out):
    if not node.get("shown"):
        return
    out.append(node)
    for child in node.get("children", []):
        shown_nodes(child, out)


# The clip whose frames are the app's sections, and the presses that lead from its menu to each; after a
# login the run takes the way to a section it has not shown yet, so that a long run reaches them all.
SECTIONS_CLIP = "HubScreen"
HUB = "AppRoot/" + SECTIONS_CLIP
DRAWER = HUB + "/chang"
SECTION_WAYS = {
    # The live section on to its stream, the album list on to its first album: the live player and the
    # album module are the deepest screens.
    "vid": [HUB + "/vid"], "Live": [HUB + "/liv", HUB + "/StreamInfoScreen/flyer", HUB + "/StreamInfoScreen/sbut"],
    "photos": [HUB + "/photo"], "bio": [HUB + "/bio2"],
    "app": [HUB + "/artist"], "radio": [HUB + "/radio_btn"], "appinfo": [HUB + "/order"],
    "gallery": [HUB + "/gallery_btn"], "about": [HUB + "/about_btn"],
    "list": [DRAWER + "/chag_btn", DRAWER + "/my_list", HUB + "/album_list/kinetic/content/album_0"],
    "music": [DRAWER + "/chag_btn", DRAWER + "/art_list"],
    "music_back": [DRAWER + "/chag_btn", DRAWER + "/closs"],
}


def clip_classes(nodes):
    return {n["class"] for n in nodes if n.get("kind") == "clip" and n.get("class")}


def sections(nodes):
    return {str(n.get("label") or n.get("frame")) for n in nodes if n.get("class") == SECTIONS_CLIP}


def screen_of(root, web_open):
    """The screen a fan would name: the shown clips near the root and their labels (deeper clips animate)."""
    parts = []

    def walk(node, depth):
        if not node.get("shown") or node.get("kind") != "clip":
            return
        parts.append("%s@%s" % (node["path"], node.get("label") or node.get("frame")))
        if depth < 2:
            for child in node.get("children", []):
                walk(child, depth + 1)

    walk(root, 0)
    if web_open:
        parts.append("webview")
    return " | ".join(parts)


class Failure(Exception):
    pass


class Run:
    def __init__(self, args, mode, events, rng):
        self.args, self.mode, self.events, self.rng = args, mode, events, rng
        self.scratch = apprun.scratch("monkey-%s-" % mode)
        self.hosts = self.app = self.auto = None
        self.launches = 0
        self.sent = 0
        self.slowest = (0.0, None)
        self.busiest = 0.0
        self.slow_answers = 0
        self.screens = {}  # screen -> [events sent from it, whether one led elsewhere]
        self.classes = set()  # clip classes shown
        self.sections = set()  # frames of the sections clip shown
        self.pressed = set()  # controls pressed in this run
        self.logins = 0
        self.screen = None
        self.recent = collections.deque(maxlen=4)
        self.launched_at = time.monotonic()
        self.deadline = None
        self.faults = FAULT_MODES[mode]
        self.hosts_faulty = False

    def start_hosts(self, faulty):
        """The demo hosts on this run's ports, with or without the mode's faults; their data stays."""
        faults = self.faults if faulty else []
        data = os.path.join(self.scratch, "hosts")
        if self.hosts is None:
            self.hosts, self.base = apprun.start_hosts(self.args.hosts, data, faults)
        else:
            self.hosts.stop()
            self.hosts = None
            # The ports were free a moment ago; the last run's listening sockets may linger a little.
            for _ in range(40):
                args = [self.args.hosts, "--base-port", str(self.base), "--data-dir", data, "--exit-with-parent"]
                for rule in faults:
                    args += ["--fault", rule]
                child = apprun.Child(args)
                if child.wait_for_output("demo-hosts ready", 60):
                    self.hosts = child
                    break
                child.stop()
                time.sleep(0.25)
            if self.hosts is None:
                raise RuntimeError("the demo hosts did not start again on port %d" % self.base)
        self.hosts_faulty = bool(faults)

    def launch(self):
        if self.app:
            self.app.stop()
        # The first launch always logs in, so that every mode goes past the member screen at least once.
        log_in = self.args.login_share > 0 and (self.launches == 0 or self.rng.random() < self.args.login_share)
        if self.faults and self.hosts_faulty == log_in:
            self.start_hosts(faulty=not log_in)
        app_data = os.path.join(self.scratch, "app")  # kept across launches, as a fan's device keeps it
        self.app, port = apprun.start_app(self.args.app, self.base, app_data, os.path.join(self.scratch, "home"))
        self.auto = apprun.Automation(port, timeout=30)
        self.launches += 1
        try:
            if log_in and self.log_in():
                self.logins += 1
                self.go_to_a_new_section()
        except (OSError, ValueError):
            pass  # the app went: the next look tells how
        if self.faults and not self.hosts_faulty:
            self.start_hosts(faulty=True)
        self.launched_at = time.monotonic()

    def go_to_a_new_section(self):
        """Presses the way from the menu to a section not shown yet in this run, each control once it shows."""
        unseen = sorted(label for label in SECTION_WAYS if label not in self.sections)
        if not unseen:
            return
        for path in SECTION_WAYS[self.rng.choice(unseen)]:
            deadline = time.monotonic() + 5
            while not self.auto.call({"cmd": "get", "path": path}).get("shown"):
                if time.monotonic() > deadline:
                    return
                time.sleep(0.1)
            self.auto.call({"cmd": "press", "path": path})

    def log_in(self):
        """As the demo fan, from the welcome or the login frame; a credential kept from an earlier launch may
        log in by itself. True once the app shows its hub."""
        deadline = time.monotonic() + 30
        typed = False
        while time.monotonic() < deadline:
            root = self.auto.call({"cmd": "get", "path": "AppRoot"})
            if root.get("label") == "start":
                return True
            label = self.auto.call({"cmd": "get", "path": MEMBER}).get("label")
            if label == "welcome":
                self.auto.call({"cmd": "press", "path": MEMBER + "/log_btn"})
                typed = False
            elif label == "login" and not typed:
                self.auto.call({"cmd": "type", "path": MEMBER + "/email", "text": DEMO_FAN[0]})
                self.auto.call({"cmd": "type", "path": MEMBER + "/password_txt", "text": DEMO_FAN[1]})
                self.auto.call({"cmd": "press", "path": MEMBER + "/submit_btn"})
                typed = True
            time.sleep(0.2)
        return False

    def check_output(self):
        report = sanitizer.first_unexpected(self.app.output(), finished=not self.app.running())
        if report:
            raise Failure("sanitizer report:\n" + report[:6000])

    def call(self, command, allowance=0.0):
        try:
            cpu_before, queued_before = apprun.main_thread_schedule(self.app.proc.pid)
            answer = self.auto.call(command)
            cpu_after, queued_after = apprun.main_thread_schedule(self.app.proc.pid)
        except (OSError, ValueError) as error:
            return self.ended(command, error)
        busy = cpu_after - cpu_before
        queued = queued_after - queued_before
        took = answer["_seconds"] - allowance
        if took > self.slowest[0]:
            self.slowest = (took, command.get("cmd"))
        self.busiest = max(self.busiest, busy)
        if took * 1000 > self.args.slow_ms:
            self.slow_answers += 1
        # On a shared machine an answer can be late only because the event thread waited for a core: a stall
        # is the thread busy past --slow-ms, or blocked (late, less its wait for a core) past --blocked-ms.
        blocked = took - queued
        if busy * 1000 > self.args.slow_ms or blocked * 1000 > self.args.blocked_ms:
            raise Failure("%s answered in %.0f ms, the event thread busy %.0f ms and waiting for a core %.0f ms "
                          "(limits %d busy, %d blocked), %.1f s after launch, on %s; before it: %s" %
                          (command, took * 1000, busy * 1000, queued * 1000, self.args.slow_ms,
                           self.args.blocked_ms, time.monotonic() - self.launched_at, self.screen,
                           list(self.recent)))
        self.recent.append(command)
        return answer

    def ended(self, command, error):
        """The connection broke: the app quit through its own Exit (status 0), or crashed."""
        for _ in range(100):
            if not self.app.running():
                break
            time.sleep(0.1)
        self.check_output()
        if self.app.running():
            raise Failure("automation broke (%s) after %s while the app still runs" % (error, command))
        status = self.app.proc.returncode
        if status != 0:
            raise Failure("the app ended with status %s after %s:\n%s" %
                          (status, command, self.app.output()[-6000:]))
        return None

    def look(self):
        tree = self.call({"cmd": "tree"})
        if tree is None:
            return None, None
        web = self.call({"cmd": "webview"})
        if web is None:
            return None, None
        nodes = []
        shown_nodes(tree["root"], nodes)
        self.classes |= clip_classes(nodes)
        self.sections |= sections(nodes)
        self.screen = screen_of(tree["root"], web.get("open"))
        return nodes, self.screen

    def leads_out(self, command):
        """Whether the command would press a way out of the app; Enter and Space press the focused control."""
        if command["cmd"] == "press":
            return command["path"] in WAYS_OUT
        if command["cmd"] == "key" and command["code"] in PRESS_KEYS:
            focus = self.call({"cmd": "focus"})
            return focus is not None and focus.get("path") in WAYS_OUT
        return False

    def pick(self, nodes, web_open):
        rng = self.rng
        tappable = [n for n in nodes if n["kind"] in ("button", "list", "picture", "input")]
        inputs = [n for n in nodes if n["kind"] == "input"]
        anything = [n for n in nodes if n["kind"] != "shape"] or nodes
        roll = rng.random()
        if web_open and roll < 0.15:
            return {"cmd": "webback"}, 0.0
        if roll < 0.55 and tappable:
            # Half the presses go to a control not pressed yet in this run, so that the run goes deeper
            # instead of wearing the same ways back.
            fresh = [n for n in tappable if n["path"] not in self.pressed]
            target = rng.choice(fresh if fresh and rng.random() < 0.5 else tappable)["path"]
            return {"cmd": "press", "path": target}, 0.0
        if roll < 0.68 and inputs:
            return {"cmd": "type", "path": rng.choice(inputs)["path"], "text": rng.choice(TEXTS)}, 0.0
        if roll < 0.78:
            return {"cmd": "key", "code": rng.choice(KEYS)}, 0.0
        if roll < 0.90 and anything:
            ms = rng.choice([0, 16, 50, 120, 300])
            return ({"cmd": "drag", "path": rng.choice(anything)["path"], "dx": rng.uniform(-400, 400),
                     "dy": rng.uniform(-600, 600), "ms": ms}, ms / 1000.0 + 0.05)
        if anything:
            return {"cmd": "press", "path": rng.choice(anything)["path"]}, 0.0
        return {"cmd": "key", "code": 27}, 0.0

    def run(self):
        try:
            self.start_hosts(faulty=self.args.login_share <= 0)  # the first launch logs in
            self.launch()
            # The mode's time runs from its first launch: starting the hosts and the app may take long under load.
            if self.args.seconds_per_mode:
                self.deadline = time.monotonic() + self.args.seconds_per_mode
            nodes, screen = self.look()
            while self.sent < self.events and (self.deadline is None or time.monotonic() < self.deadline):
                if nodes is None:
                    self.launch()
                    nodes, screen = self.look()
                    continue
                command, allowance = self.pick(nodes, "webview" in screen)
                if self.leads_out(command) and self.rng.random() >= self.args.exit_share:
                    continue
                answer = self.call(command, allowance)
                self.sent += 1
                if command["cmd"] == "press":
                    self.pressed.add(command["path"])
                record = self.screens.setdefault(screen, [0, False])
                record[0] += 1
                if answer is None:  # the app quit through its own Exit: that led somewhere
                    record[1] = True
                    nodes = None
                    continue
                if self.sent % self.args.look_every == 0 or command["cmd"] in ("press", "key", "webback"):
                    nodes, after = self.look()
                    # A screen the app quits from by itself (the exit countdown) leads out of the app.
                    if after is None or after != screen:
                        record[1] = True
                    screen = after if after is not None else screen
                if self.sent % 200 == 0:
                    self.check_output()
                    self.dead_ends(final=False)
            self.check_output()
            self.dead_ends(final=True)
            self.floors()
        finally:
            if self.auto and self.app and self.app.running():
                try:
                    self.auto.call({"cmd": "quit"})
                except (OSError, ValueError):
                    pass
            if self.app:
                self.app.stop()
            if self.hosts:
                self.hosts.stop()
            if not self.args.keep:
                shutil.rmtree(self.scratch, ignore_errors=True)

    def floors(self):
        """A mode that made few events, or saw few screens, checked little: it does not pass."""
        if self.sent < self.args.min_events:
            raise Failure("only %d events (at least %d wanted)" % (self.sent, self.args.min_events))
        if len(self.classes) < self.args.min_classes:
            raise Failure("only %d clip classes shown (at least %d wanted): %s" %
                          (len(self.classes), self.args.min_classes, ", ".join(sorted(self.classes))))

    def dead_ends(self, final):
        for screen, (count, left) in self.screens.items():
            if not left and count >= self.args.dead_end:
                raise Failure("no event in %d led away from the screen: %s" % (count, screen))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--hosts", required=True)
    parser.add_argument("--events", type=int, default=2000, help="events in all, shared by the modes")
    parser.add_argument("--seconds", type=float, default=0, help="stop after this long in all (0: no limit)")
    parser.add_argument("--modes", default=",".join(FAULT_MODES), help="fault modes, comma-separated")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--slow-ms", type=int, default=250,
                        help="the most an answer may keep the event thread busy")
    parser.add_argument("--blocked-ms", type=int, default=1000,
                        help="the most an answer may be late other than by waiting for a core")
    parser.add_argument("--dead-end", type=int, default=300, help="events on one screen before it is a dead end")
    parser.add_argument("--look-every", type=int, default=5, help="read the tree after this many events")
    parser.add_argument("--min-events", type=int, default=0, help="fewest events a mode must make to pass")
    parser.add_argument("--min-classes", type=int, default=0,
                        help="fewest clip classes a mode must show to pass")
    parser.add_argument("--login-share", type=float, default=0.8,
                        help="share of launches that log in as the demo fan first")
    parser.add_argument("--exit-share", type=float, default=0.02,
                        help="share of presses on a way to the exit screen that are let through")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folders")
    args = parser.parse_args()
    apprun.stop_on_signals()

    modes = [m for m in args.modes.split(",") if m]
    unknown = [m for m in modes if m not in FAULT_MODES]
    if unknown:
        parser.error("unknown fault modes: " + ", ".join(unknown))
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    args.seconds_per_mode = args.seconds / len(modes) if args.seconds else 0
    print("monkey: seed %d, %d events over %s" % (seed, args.events, ", ".join(modes)), flush=True)
    failed = 0
    total = 0
    reached = set()
    reached_sections = set()
    for index, mode in enumerate(modes):
        rng = random.Random(seed + index)
        run = Run(args, mode, args.events // len(modes), rng)
        started = time.monotonic()
        try:
            run.run()
            verdict = "passed"
        except Failure as failure:
            verdict = "FAILED: %s" % failure
            failed += 1
        except RuntimeError as error:
            verdict = "FAILED to start: %s" % error
            failed += 1
        except apprun.Stopped as stopped:
            print("monkey: %s: stopped by %s after %d events" % (mode, stopped, run.sent), flush=True)
            return 1
        total += run.sent
        reached |= run.classes
        reached_sections |= run.sections
        print("monkey: %-9s %6d events in %5.0f s, %d launches (%d logged in), %d screens, %d clip classes, "
              "slowest answer %.0f ms (%s), %d over %d ms, event thread busy at most %.0f ms, load %.1f: %s" %
              (mode, run.sent, time.monotonic() - started, run.launches, run.logins, len(run.screens),
               len(run.classes), run.slowest[0] * 1000, run.slowest[1], run.slow_answers, args.slow_ms,
               run.busiest * 1000, os.getloadavg()[0], verdict), flush=True)
    print("monkey: %d clip classes shown: %s" % (len(reached), ", ".join(sorted(reached))), flush=True)
    print("monkey: %d frames of the %s shown: %s" % (len(reached_sections), SECTIONS_CLIP,
                                                  ", ".join(sorted(reached_sections))), flush=True)
    print("monkey: %d events, %d passed, %d failed" % (total, len(modes) - failed, failed), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
