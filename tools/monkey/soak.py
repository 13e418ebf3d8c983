#!/usr/bin/env python3
"""Keeps the artist app busy for a long time and fails when its memory or open files grow.

Starts the demo hosts and the app on free loopback ports, logs in with the demo fan account, and stays on
one screen while it works by itself:
  --screen hub    the hub's menu; every --refresh-every seconds it opens the biography and comes back;
  --screen radio  the radio (AppRoot/HubScreen/radio_btn), playing, its comment wall refreshing; every
                  --refresh-every seconds it leaves by back_rad and comes back, as a listener does.
Each round waits on the menu until its advert has been shown (a new advert request each time, and an
impression), and the run fails when a round's advert does not come.
Every --sample seconds it reads the app's resident memory and open files (/proc). After --warm-up seconds the
first samples set the baseline; the run fails when the last samples' memory passes the baseline by more than
--max-growth-kib, or when the open files of the last samples all pass the baseline (a connection open at one
sample is no growth), or when the app stops answering.
Standard library only.
"""

import argparse
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apprun  # noqa: E402

HUB = "AppRoot/HubScreen"


def wait_for(auto, path, test, what, timeout=30):
    deadline = time.monotonic() + timeout
    answer = None
    while time.monotonic() < deadline:
        answer = auto.call({"cmd": "get", "path": path})
        if answer.get("ok") and test(answer):
            return answer
        time.sleep(0.2)
    raise RuntimeError("%s: %s did not come (last answer %s)" % (what, path, answer))


def must(auto, command):
    answer = auto.call(command)
    if not answer.get("ok"):
        raise RuntimeError("%s failed: %s" % (command, answer.get("error")))
    return answer


def shown(answer):
    return answer.get("shown")


def log_in(auto):
    member = "AppRoot/MemberScreen"
    wait_for(auto, member + "/log_btn", shown, "welcome screen")
    must(auto, {"cmd": "press", "path": member + "/log_btn"})
    wait_for(auto, member + "/email", shown, "login form")
    must(auto, {"cmd": "type", "path": member + "/email", "text": "fan@example.com"})
    must(auto, {"cmd": "type", "path": member + "/password_txt", "text": "demo-pass"})
    must(auto, {"cmd": "press", "path": member + "/submit_btn"})
    wait_for(auto, "AppRoot", lambda a: a.get("label") == "start", "hub after login")
    wait_for(auto, HUB, shown, "hub")


def open_radio(auto):
    wait_for(auto, HUB + "/radio_btn", shown, "radio button on the hub menu")
    must(auto, {"cmd": "press", "path": HUB + "/radio_btn"})
    wait_for(auto, HUB + "/back_rad", shown, "radio screen")


def leave_radio(auto):
    must(auto, {"cmd": "press", "path": HUB + "/back_rad"})
    wait_for(auto, HUB + "/radio_btn", shown, "hub menu after the radio")


def visit_biography(auto):
    wait_for(auto, HUB + "/bio2", shown, "biography button on the hub menu")
    must(auto, {"cmd": "press", "path": HUB + "/bio2"})
    wait_for(auto, HUB + "/bicc", shown, "biography")
    must(auto, {"cmd": "press", "path": HUB + "/bicc"})
    wait_for(auto, HUB + "/bio2", shown, "hub menu after the biography")


def menu_advert_shown(auto):
    """Waits on the menu until its advert has arrived and is drawn: leaving at once would drop its reply."""
    wait_for(auto, HUB + "/advert", lambda a: a.get("shown") and a.get("loaded"), "the hub menu's advert")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--hosts", required=True)
    parser.add_argument("--seconds", type=float, default=3600)
    parser.add_argument("--screen", choices=("hub", "radio"), default="hub")
    parser.add_argument("--sample", type=float, default=10)
    parser.add_argument("--warm-up", type=float, default=60)
    parser.add_argument("--refresh-every", type=float, default=120)
    parser.add_argument("--max-growth-kib", type=int, default=5 * 1024)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    apprun.stop_on_signals()

    scratch = apprun.scratch("soak-")
    hosts, base = apprun.start_hosts(args.hosts, os.path.join(scratch, "hosts"))
    app = auto = None
    samples = []  # (seconds, rss KiB, open files)
    verdict = "passed"
    try:
        app, port = apprun.start_app(args.app, base, os.path.join(scratch, "app"), os.path.join(scratch, "home"))
        auto = apprun.Automation(port, timeout=30)
        log_in(auto)
        if args.screen == "radio":
            open_radio(auto)
        started = time.monotonic()
        last_round = started
        rounds = 0
        while True:
            now = time.monotonic() - started
            if not app.running():
                raise RuntimeError("the app ended with status %s:\n%s" % (app.proc.returncode, app.output()[-4000:]))
            # The app must still answer: a stalled event thread is a failure too.
            must(auto, {"cmd": "get", "path": HUB})
            samples.append((now, apprun.resident_kib(app.proc.pid), apprun.open_files(app.proc.pid)))
            print("soak: %6.0f s  rss %7d KiB  files %4d" % samples[-1], flush=True)
            if len(samples) == 1 or samples[-1][2] != samples[-2][2]:
                print("soak: open files now %s" % apprun.open_file_kinds(app.proc.pid), flush=True)
            if now >= args.seconds:
                break
            if time.monotonic() - last_round >= args.refresh_every:
                if args.screen == "radio":
                    leave_radio(auto)
                    menu_advert_shown(auto)
                    open_radio(auto)
                else:
                    visit_biography(auto)
                    menu_advert_shown(auto)
                rounds += 1
                last_round = time.monotonic()
            time.sleep(max(0.0, started + len(samples) * args.sample - time.monotonic()))

        settled = [s for s in samples if s[0] >= args.warm_up]
        if len(settled) < 4:
            raise RuntimeError("too few samples after the warm-up: run longer than --warm-up")
        base_rss = statistics.median(s[1] for s in settled[:3])
        end_rss = statistics.median(s[1] for s in settled[-3:])
        # A connection the app has open for a moment at one sample is no growth; files that stay are.
        base_files = max(s[2] for s in settled[:3])
        end_files = min(s[2] for s in settled[-3:])
        most_files = max(s[2] for s in settled)
        print("soak: memory %d KiB -> %d KiB (%+d KiB, limit %+d); open files %d -> %d (at most %d); "
              "%d rounds, each with a new menu advert" %
              (base_rss, end_rss, end_rss - base_rss, args.max_growth_kib, base_files, end_files, most_files,
               rounds), flush=True)
        if end_rss - base_rss > args.max_growth_kib:
            verdict = "FAILED: memory grew by %d KiB" % (end_rss - base_rss)
        elif end_files > base_files:
            verdict = "FAILED: open files grew from %d to %d" % (base_files, end_files)
    except (RuntimeError, OSError, ValueError, apprun.Stopped) as error:
        verdict = "FAILED: %s" % error
    finally:
        if auto and app and app.running():
            try:
                auto.call({"cmd": "quit"})
            except (OSError, ValueError):
                pass
        if app:
            app.stop()
        hosts.stop()
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    print("soak: %s screen, %.0f s: %s" % (args.screen, samples[-1][0] if samples else 0, verdict), flush=True)
    return 0 if verdict == "passed" else 1


if __name__ == "__main__":
    sys.exit(main())
