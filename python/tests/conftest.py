"""Shared pieces of the module's tests: the simulator as a child process,
laser files made byte by byte, the journal kept in a temporary folder."""

import json
import os
import pathlib
import queue
import struct
import subprocess
import threading
import time

import pytest

REPO = pathlib.Path(os.environ.get("ORVENDEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN = pathlib.Path(os.environ.get("ORVENDEL_BIN_DIR", REPO / "build" / "bin"))

# The 88-byte laser record: reserved(4) name(20) host(20) port reserved(8)
# clock spare cp1 cp2 cp3 reserved(4), little-endian.
RECORD = struct.Struct("<4x20s20si8xddiii4x")


def laser_record(name="", host="", port=0, clock=0.0, cp=(0, 0, 0)):
    return RECORD.pack(name.encode("cp1252"), host.encode("cp1252"), port, clock, 0.0, *cp)


def write_image(path, records):
    """A laser file of four records (missing ones unused)."""
    records = list(records) + [laser_record()] * (4 - len(records))
    path.write_bytes(b"".join(records))
    return path


class Simulator:
    """orvendel-sim on a free loopback port, its JSON lines collected as they come."""

    def __init__(self, *extra):
        self.proc = subprocess.Popen(
            [str(BIN / "orvendel-sim"), "--jsonl", "--listen", "127.0.0.1:0", "--dds-clock", "1000", *extra],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )
        self.lines = []
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.wait_for(lambda: self.of_kind("ready"), what="its ready line")
        self.port = self.of_kind("listening")[0]["port"]

    def _read(self):
        for text in self.proc.stdout:
            with self._changed:
                self.lines.append(json.loads(text))
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def of_kind(self, kind):
        with self._changed:
            return [line for line in self.lines if line["kind"] == kind]

    def wait_for(self, done, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        with self._changed:
            while not done():
                left = deadline - time.monotonic()
                if left <= 0 or (self.proc.poll() is not None and not done()):
                    raise AssertionError(f"the simulator gave no {what}: {self.proc.stderr.read() if self.proc.poll() is not None else ''}")
                self._changed.wait(min(left, 0.5))

    def wait_for_closes(self, count):
        self.wait_for(lambda: len(self.of_kind("close")) >= count, what=f"{count} close lines")

    def connections(self):
        """The hex of each connection's commands, by connection number."""
        by_conn = {}
        for line in self.of_kind("command"):
            by_conn.setdefault(line["conn"], []).append(line["hex"])
        return by_conn

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._reader.join(timeout=5)
        self.proc.stdout.close()
        self.proc.stderr.close()


@pytest.fixture
def start_sim():
    started = []

    def start(*extra):
        sim = Simulator(*extra)
        started.append(sim)
        return sim

    yield start
    for sim in started:
        sim.stop()


@pytest.fixture
def sim(start_sim):
    return start_sim()


@pytest.fixture(autouse=True)
def config_home(tmp_path, monkeypatch):
    """No controller settings of the user's reach a test: each has its own folder."""
    home = tmp_path / "config"
    monkeypatch.setenv("XDG_CONFIG_HOME", str(home))
    return home / "orvendel" / "controllers.json"


@pytest.fixture(autouse=True)
def journal_home(tmp_path, monkeypatch):
    """Every test journals into its own folder, never into the real home."""
    home = tmp_path / "data"
    monkeypatch.setenv("XDG_DATA_HOME", str(home))
    return home / "orvendel" / "journal.jsonl"


def journal_lines(path):
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()] if path.exists() else []


def hex_line(command):
    return command.hex(" ").upper()
