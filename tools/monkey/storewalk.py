#!/usr/bin/env python3
"""Walks the store's web pages on a (sanitizer) build: the road the random monkey seldom takes.

Logs in as the demo fan, opens the store's "Mix", then, --rounds times, its purchase page in the page viewer and
closes it (tapping "Get it" again at once), and the merch and program pages; every page is loaded and closed
in the real web engine. Fails when a step does not come within its time, the app ends, or the output holds a
sanitizer report other than the web engine's known one (sanitizer.py). Standard library only.

  tools/monkey/storewalk.py --app build/asan-qt/src/qt/artist-app \\
      --hosts build/asan-qt/tools/demo-hosts/demo-hosts --rounds 3
"""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apprun  # noqa: E402
import sanitizer  # noqa: E402

HUB = "AppRoot/HubScreen"
STORE = HUB + "/StoreScreen"
MIX = STORE + "/catalogue/kinetic/content/product_0"


class Walk:
    def __init__(self, auto, step_seconds):
        self.auto, self.step_seconds = auto, step_seconds

    def must(self, command):
        answer = self.auto.call(command)
        if not answer.get("ok"):
            raise RuntimeError("%s failed: %s" % (command, answer))
        return answer

    def press(self, path):
        self.must({"cmd": "press", "path": path})

    def wait(self, what, test):
        deadline = time.monotonic() + self.step_seconds
        last = None
        while time.monotonic() < deadline:
            last = test()
            if last is True:
                return
            time.sleep(0.1)
        raise RuntimeError("no %s within %.0f s (last: %s)" % (what, self.step_seconds, last))

    def wait_for(self, path, key, value):
        def test():
            answer = self.auto.call({"cmd": "get", "path": path})
            return True if answer.get(key) == value else answer
        self.wait("%s %s %r" % (path, key, value), test)

    def wait_for_page(self, part):
        def test():
            page = self.must({"cmd": "webview"}).get("embedded", {})
            shown = page.get("open") and not page.get("loading") and part in page.get("url", "")
            return True if shown else page
        self.wait("page with " + part, test)

    def log_in(self):
        self.wait_for("AppRoot/MemberScreen", "frame", 2)
        self.press("AppRoot/MemberScreen/log_btn")
        self.wait_for("AppRoot/MemberScreen", "label", "login")
        self.must({"cmd": "type", "path": "AppRoot/MemberScreen/email", "text": "fan@example.com"})
        self.must({"cmd": "type", "path": "AppRoot/MemberScreen/password_txt", "text": "demo-pass"})
        self.press("AppRoot/MemberScreen/submit_btn")
        self.wait_for(HUB, "frame", 1)

    def open_mix(self):
        self.press(HUB + "/chang/chag_btn")
        self.wait_for(HUB + "/chang", "label", "open")
        self.press(HUB + "/chang/art_list")
        self.wait_for(HUB, "label", "music")
        self.wait_for(MIX, "shown", True)
        self.press(MIX)
        self.wait_for(STORE + "/typp", "text", "Mix")

    def purchase_page_twice(self):
        for _ in range(2):
            self.press(STORE + "/dload")
            self.wait_for_page("/out_login.php")
            self.press(STORE + "/bbc")
            self.wait_for(STORE, "label", "detail")

    def member_pages(self):
        self.press(STORE + "/bbkk2")
        self.wait_for(HUB, "frame", 1)
        self.press(HUB + "/order")
        self.wait_for_page("*merch")
        self.press(HUB + "/MerchPage/bbc")
        self.wait_for(HUB, "frame", 1)
        self.press(HUB + "/chang/chag_btn")
        self.wait_for(HUB + "/chang", "label", "open")
        self.press(HUB + "/chang/closs")
        self.wait_for_page("*program")
        self.press(HUB + "/ProgramPage/bbc")
        self.wait_for(HUB, "frame", 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--hosts", required=True)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--step-seconds", type=float, default=60, help="the longest wait for one step")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    apprun.stop_on_signals()

    scratch = apprun.scratch("storewalk-")
    hosts = app = None
    verdict, pages = "passed", 0
    try:
        hosts, base = apprun.start_hosts(args.hosts, os.path.join(scratch, "hosts"))
        app, port = apprun.start_app(args.app, base, os.path.join(scratch, "app"), os.path.join(scratch, "home"))
        walk = Walk(apprun.Automation(port, timeout=args.step_seconds), args.step_seconds)
        walk.log_in()
        for _ in range(args.rounds):
            walk.open_mix()
            walk.purchase_page_twice()
            walk.member_pages()
            pages += 4
    except (RuntimeError, OSError, ValueError) as error:
        verdict = "FAILED: %s" % error
    finally:
        if app:
            time.sleep(1)  # the last page's teardown prints its report, if any
            report = sanitizer.first_unexpected(app.output(), finished=not app.running())
            if report:
                verdict = "FAILED: sanitizer report:\n" + report[:6000]
            elif not app.running():
                verdict = "FAILED: the app ended with status %s:\n%s" % (app.proc.returncode, app.output()[-4000:])
            known = sum(1 for text, _ in sanitizer.reports(app.output())
                        if sanitizer.is_web_engine_page_delete(text))
            app.stop()
        else:
            known = 0
        if hosts:
            hosts.stop()
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    print("storewalk: %d pages opened and closed, %d known web engine reports let by: %s" %
          (pages, known, verdict), flush=True)
    return 0 if verdict == "passed" else 1


if __name__ == "__main__":
    sys.exit(main())
