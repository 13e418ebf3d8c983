"""Starts the demo hosts and the artist app on free loopback ports and talks to the app's automation port.

Shared by the monkey and the soak. Standard library only. Every wait is bounded; every process started here
is stopped (SIGTERM, then SIGKILL) when the run ends.
"""

import collections
import json
import os
import random
import re
import signal
import socket
import subprocess
import tempfile
import threading
import time

import sanitizer


class Stopped(Exception):
    """SIGTERM or SIGINT arrived: the run ends, and the processes it started are stopped on the way out."""


def stop_on_signals():
    def stop(signum, _frame):
        raise Stopped("signal %d" % signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)


class Child:
    """A child process whose output is collected on a thread, so that a chatty child never blocks."""

    def __init__(self, args, env=None):
        self.args = args
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                                     stdin=subprocess.DEVNULL)
        self._lock = threading.Lock()
        self._output = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in iter(self.proc.stdout.readline, b""):
            with self._lock:
                self._output.append(raw.decode("utf-8", "replace"))

    def output(self):
        with self._lock:
            return "".join(self._output)

    def wait_for_output(self, needle, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if needle in self.output():
                return True
            if self.proc.poll() is not None:
                time.sleep(0.1)
                return needle in self.output()
            time.sleep(0.05)
        return False

    def running(self):
        return self.proc.poll() is None

    def stop(self, grace=10):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(grace)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(10)
        self._reader.join(5)
        return self.proc.returncode


# A run of the demo hosts takes six ports from its base (five hosts, then the RTMP server); the default run,
# the one scripts/run-app.sh starts, begins at 47801. Runs of our own keep clear of its six.
DEFAULT_BASE_PORT = 47801
PORTS_PER_RUN = 6
# Below Linux's temporary client ports (32768-60999), which a closing connection may still hold.
OWN_BASE_LOW, OWN_BASE_HIGH = 20000, 32000


def base_port_beside_default(rng, low=OWN_BASE_LOW, high=OWN_BASE_HIGH):
    clashes = 2 * PORTS_PER_RUN - 1
    base = rng.randint(low, high - clashes)
    return base if base < DEFAULT_BASE_PORT - (PORTS_PER_RUN - 1) else base + clashes


def start_hosts(binary, data_dir, faults=()):
    """The demo hosts on a free range of five ports; returns (child, base port)."""
    rng = random.Random()
    for _ in range(10):
        base = base_port_beside_default(rng)
        args = [binary, "--base-port", str(base), "--data-dir", data_dir, "--exit-with-parent"]
        for rule in faults:
            args += ["--fault", rule]
        child = Child(args)
        if child.wait_for_output("demo-hosts ready", 120):
            return child, base
        child.stop()
        if "cannot listen" not in child.output():
            raise RuntimeError("demo-hosts did not start:\n" + child.output())
    raise RuntimeError("no free port range for the demo hosts")


def app_environment(home):
    env = dict(os.environ)
    for sub in ("home", "runtime", "cache", "config", "data"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    env.update({
        "QT_QPA_PLATFORM": "offscreen",
        "HOME": os.path.join(home, "home"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        # Sanitizer reports go to the output. Errors of instrumented code end the process; one found in the
        # allocator lets it run on, for the web engine's known report (sanitizer.py), and fails the run.
        "ASAN_OPTIONS": env.get("ASAN_OPTIONS", sanitizer.ASAN_OPTIONS),
        "UBSAN_OPTIONS": env.get("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"),
    })
    for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    else:
        env.pop("QTWEBENGINE_DISABLE_SANDBOX", None)
    return env


# Where a run's automation listens, and the secret a connection must say hello with.
AutomationPort = collections.namedtuple("AutomationPort", "number secret")


def start_app(binary, base_port, data_dir, home, extra=()):
    """artist-app against hosts at base_port, with automation on a free port; returns (child, AutomationPort)."""
    args = [binary, "--automation", "127.0.0.1:0", "--data-dir", data_dir, "--no-position", "--debug-log",
            "--hosts-base-port", str(base_port)] + list(extra)
    child = Child(args, env=app_environment(home))
    marker = "automation listening on 127.0.0.1:"
    if not child.wait_for_output(marker, 60):
        child.stop()
        raise RuntimeError("artist-app did not open automation:\n" + child.output()[-4000:])
    # "automation listening on 127.0.0.1:PORT secret HEX", printed in one write.
    found = re.search(re.escape(marker) + r"(\d+) secret ([0-9a-f]+)\n", child.output())
    if not found:
        child.stop()
        raise RuntimeError("artist-app's automation line has no port and secret:\n" + child.output()[-4000:])
    return child, AutomationPort(int(found.group(1)), found.group(2))


class Automation:
    """One JSON object per line each way, opened by a hello with the port's secret. Every call is bounded and
    timed."""

    def __init__(self, port, timeout=15):
        self.sock = socket.create_connection(("127.0.0.1", port.number), timeout=timeout)
        self.sock.settimeout(timeout)
        self.buffer = b""
        self.slowest = 0.0
        hello = self.call({"cmd": "hello", "secret": port.secret})
        if not hello.get("ok"):
            self.close()
            raise ConnectionError("automation refused the hello: %s" % hello.get("error"))
        # The hello is no command of the run: only what comes after it is timed.
        self.slowest = 0.0
        self.slowest_command = None

    def close(self):
        self.sock.close()

    def call(self, command):
        started = time.monotonic()
        self.sock.sendall(json.dumps(command).encode() + b"\n")
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("automation closed the connection")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        took = time.monotonic() - started
        if took > self.slowest:
            self.slowest, self.slowest_command = took, command.get("cmd")
        answer = json.loads(line)
        answer["_seconds"] = took
        return answer


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main_thread_schedule(pid):
    """(seconds on a core, seconds runnable but waiting for one) of the process's main thread, the Qt event
    thread, from the scheduler's own accounting."""
    with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as stat:
        on_cpu, waiting = stat.read().split()[:2]
    return int(on_cpu) / 1e9, int(waiting) / 1e9


def open_file_kinds(pid):
    """How many of each kind the open files are ("socket", "eventfd", "pipe", or the file's path)."""
    kinds = {}
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        kind = re.sub(r"^anon_inode:\[?([a-z_]+)\]?$", r"\1", re.sub(r":\[\d+\]$", "", target))
        kinds[kind] = kinds.get(kind, 0) + 1
    return kinds


def open_files(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def scratch(prefix):
    return tempfile.mkdtemp(prefix=prefix)
