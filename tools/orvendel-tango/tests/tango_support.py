"""The device server as a child process of a test, beside the simulator of
the module's tests: both on free loopback ports, no Tango database."""

import importlib.util
import json
import os
import pathlib
import socket
import subprocess
import threading
import time

import tango

REPO = pathlib.Path(os.environ.get("ORVENDEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[3]))
BIN = pathlib.Path(os.environ.get("ORVENDEL_BIN_DIR", REPO / "build" / "bin"))

# The simulator and the laser records come from the module's test support.
_spec = importlib.util.spec_from_file_location("module_support", REPO / "python" / "tests" / "conftest.py")
module_support = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(module_support)
Simulator = module_support.Simulator
laser_record = module_support.laser_record
write_image = module_support.write_image
hex_line = module_support.hex_line
journal_lines = module_support.journal_lines

DEVICES = [f"orvendel/laser/{i}" for i in range(4)]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(laser_file, *extra, env=None):
    """The server's process and its standard error, once it has ended (a
    refused start) or printed its ready line (None then)."""
    return subprocess.Popen(
        [str(BIN / "orvendel-tango"), "--laser-file", str(laser_file), *extra],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)


class TangoServer:
    """orvendel-tango serving a laser file on a free port."""

    def __init__(self, laser_file, *extra, env=None):
        self.port = free_port()
        self.proc = start_server(laser_file, "--port", str(self.port), *extra, env=env)
        self.ready = None
        self.output = []
        deadline = time.monotonic() + 30
        for line in self.proc.stdout:
            self.output.append(line)
            if line.startswith("ready "):
                self.ready = line.split()[1:]
                break
            if time.monotonic() > deadline:
                break
        if self.ready is None:
            self.stop()
            raise AssertionError(f"orvendel-tango gave no ready line: {self.output} {self.proc.stderr.read()}")
        # Keep reading, so that a full pipe never stops the server.
        self._drain = threading.Thread(target=self._read_rest, daemon=True)
        self._drain.start()

    def _read_rest(self):
        for line in self.proc.stdout:
            self.output.append(line)

    def address(self, index):
        return f"tango://127.0.0.1:{self.port}/{DEVICES[index]}#dbase=no"

    def proxy(self, index):
        device = tango.DeviceProxy(self.address(index))
        device.set_timeout_millis(10000)
        return device

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()


def dry_run(laser_file, laser, mode, freq, end=None, scan=None):
    """The lines `orvendelctl load --dry-run` prints: one command each."""
    words = [str(BIN / "orvendelctl"), "load", "--laser-file", str(laser_file), "--laser", str(laser),
             "--mode", mode, "--freq", str(freq), "--dry-run"]
    if end is not None:
        words += ["--end-freq", str(end)]
    if scan is not None:
        words += ["--scan-time", str(scan)]
    done = subprocess.run(words, capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def plan_json(laser_file, laser, mode, freq, end, scan):
    words = [str(BIN / "orvendelctl"), "plan", "--laser-file", str(laser_file), "--laser", str(laser),
             "--mode", mode, "--freq", str(freq), "--end-freq", str(end), "--scan-time", str(scan), "--json"]
    done = subprocess.run(words, capture_output=True, text=True, timeout=30)
    return json.loads(done.stdout)
