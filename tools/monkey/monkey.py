#!/usr/bin/env python3
"""Random taps, drags, keys and typing on whatever the artist app shows, over its automation port.

Runs the demo hosts and the app (ideally a sanitizer build) on free loopback ports, once per fault mode, and
sends random events to the controls the stage tree shows. Fails on:
  - a crash (the app ends other than through its own Exit),
  - a sanitizer report in the app's output (but the web engine's own, see sanitizer.py),
  - an automation answer that kept the event thread busy for more than --slow-ms (its CPU time, so that a
    shared machine's queue for a core does not count), or was later than --blocked-ms other than by the
    thread's wait for a core (the scheduler's own figures), a drag's own duration aside,
  - a screen from which no event led anywhere else, once it has had --dead-end events.
Standard library only. Writes a summary line per mode and exits 0 only when every mode passed.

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


def shown_nodes(node, out):
    if not node.get("shown"):
        return
    out.append(node)
    for child in node.get("children", []):
        shown_nodes(child, out)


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
        self.screen = None
        self.recent = collections.deque(maxlen=4)
        self.launched_at = time.monotonic()
        self.deadline = time.monotonic() + args.seconds_per_mode if args.seconds_per_mode else None

    def launch(self):
        if self.app:
            self.app.stop()
        app_data = os.path.join(self.scratch, "app")  # kept across launches, as a fan's device keeps it
        self.app, port = apprun.start_app(self.args.app, self.base, app_data, os.path.join(self.scratch, "home"))
        self.auto = apprun.Automation(port, timeout=30)
        self.launches += 1
        self.launched_at = time.monotonic()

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
                          (command.get("cmd"), took * 1000, busy * 1000, queued * 1000, self.args.slow_ms,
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
        self.screen = screen_of(tree["root"], web.get("open"))
        return nodes, self.screen

    def pick(self, nodes, web_open):
        rng = self.rng
        tappable = [n for n in nodes if n["kind"] in ("button", "list", "picture", "input")]
        inputs = [n for n in nodes if n["kind"] == "input"]
        anything = [n for n in nodes if n["kind"] != "shape"] or nodes
        roll = rng.random()
        if web_open and roll < 0.15:
            return {"cmd": "webback"}, 0.0
        if roll < 0.55 and tappable:
            return {"cmd": "press", "path": rng.choice(tappable)["path"]}, 0.0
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
        self.hosts, self.base = apprun.start_hosts(self.args.hosts, os.path.join(self.scratch, "hosts"),
                                                   FAULT_MODES[self.mode])
        try:
            self.launch()
            nodes, screen = self.look()
            while self.sent < self.events and (self.deadline is None or time.monotonic() < self.deadline):
                if nodes is None:
                    self.launch()
                    nodes, screen = self.look()
                    continue
                command, allowance = self.pick(nodes, "webview" in screen)
                answer = self.call(command, allowance)
                self.sent += 1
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
        finally:
            if self.auto and self.app and self.app.running():
                try:
                    self.auto.call({"cmd": "quit"})
                except (OSError, ValueError):
                    pass
            if self.app:
                self.app.stop()
            self.hosts.stop()
            if not self.args.keep:
                shutil.rmtree(self.scratch, ignore_errors=True)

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
        print("monkey: %-9s %6d events in %5.0f s, %d launches, %d screens, slowest answer %.0f ms (%s), "
              "%d over %d ms, event thread busy at most %.0f ms, load %.1f: %s" %
              (mode, run.sent, time.monotonic() - started, run.launches, len(run.screens),
               run.slowest[0] * 1000, run.slowest[1], run.slow_answers, args.slow_ms, run.busiest * 1000,
               os.getloadavg()[0], verdict), flush=True)
    print("monkey: %d events, %d passed, %d failed" % (total, len(modes) - failed, failed), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
