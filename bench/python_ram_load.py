#!/usr/bin/env python3
"""RAM loads from Python into the simulator, three ways, in the same run:

  module    orvendel.Controller.ram_load in a loop (the core's link in-process)
  socket    a bare Python client writing the same bytes, one send per
            command, then closing the same way: end of stream, then wait for
            the controller's close
  command   a loop of `orvendelctl load` processes

Targets: module <= 1.5 x socket, and command >= 10 x module. Rounds alternate
the three so that a busy machine slows each alike; the medians of the rounds
are compared.

Usage: python_ram_load.py [--build DIR] [--loads N] [--rounds R] [--check] [--json]
  --build DIR  build folder holding bin/ and python/ (default: build-release,
               else build, beside this script's repository)
  --check      exit 1 when a target is missed
  --json       print one JSON object instead of the text lines: the median
               microseconds per RAM load of each way ("moduleUs",
               "journalledUs", "socketUs", "commandUs"), the two ratios
               ("moduleVsSocket", "commandVsModule") and "met"
"""

import argparse
import json
import os
import pathlib
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

REPO = pathlib.Path(__file__).resolve().parents[1]
SETTING = ("const", 3000.0)  # the 3000 MHz constant-frequency load


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    default = REPO / "build-release" if (REPO / "build-release" / "python").is_dir() else REPO / "build"
    p.add_argument("--build", type=pathlib.Path, default=default)
    p.add_argument("--loads", type=int, default=100, help="RAM loads per round, module and socket")
    p.add_argument("--command-loads", type=int, default=10, help="orvendelctl runs per round")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--check", action="store_true")
    p.add_argument("--json", action="store_true")
    return p.parse_args()


class Simulator:
    """orvendel-sim with `listeners` listeners on free loopback ports (`ports`,
    `port` the first); its lines are read and dropped. `extra` adds options."""

    def __init__(self, binary, listeners=1, extra=()):
        listens = [a for _ in range(listeners) for a in ("--listen", "127.0.0.1:0")]
        self.proc = subprocess.Popen([str(binary), *listens, *extra],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.ports = []
        for _ in range(listeners):
            line = self.proc.stdout.readline()  # "listening 127.0.0.1:PORT"
            if not line.startswith("listening "):
                self.stop()
                raise SystemExit(f"the simulator did not start: {line!r}")
            self.ports.append(int(line.split()[1].rsplit(":", 1)[1]))
        self.port = self.ports[0]
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for _ in self.proc.stdout:
            pass

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def socket_load(port, commands):
    with socket.create_connection(("127.0.0.1", port), timeout=1.0) as s:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for command in commands:
            s.sendall(command)
        s.shutdown(socket.SHUT_WR)
        while s.recv(4096):
            pass


def per_load(run, count):
    start = time.perf_counter()
    for _ in range(count):
        run()
    return (time.perf_counter() - start) / count


def main():
    args = parse_args()
    sys.path.insert(0, str(args.build / "python"))
    import orvendel  # noqa: E402 - found in the build folder named above

    sim = Simulator(args.build / "bin" / "orvendel-sim")
    try:
        with tempfile.TemporaryDirectory() as folder:
            os.environ["XDG_DATA_HOME"] = folder  # journal lines of the journalled loop go here
            laser = orvendel.Laser("Cooler 780", "127.0.0.1", sim.port, 1000.0, cp=(20, 6, 6))
            laser_file = pathlib.Path(folder) / "bench.laser"
            orvendel.write_laser_file(laser_file, [laser, orvendel.Laser(index=1),
                                                   orvendel.Laser(index=2), orvendel.Laser(index=3)])
            commands = orvendel.build_ram_load(laser, *SETTING)
            quiet = orvendel.Controller(laser, journal=False)
            journalled = orvendel.Controller(laser)
            command_line = [str(args.build / "bin" / "orvendelctl"), "load", "--laser-file", str(laser_file),
                            "--laser", "0", "--mode", SETTING[0], "--freq", str(SETTING[1])]
            ways = {
                "module": (lambda: quiet.ram_load(*SETTING), args.loads),
                "module, journalled": (lambda: journalled.ram_load(*SETTING), args.loads),
                "socket": (lambda: socket_load(sim.port, commands), args.loads),
                "command": (lambda: subprocess.run(command_line, check=True, timeout=30), args.command_loads),
            }
            for run, _ in ways.values():  # warm up every way once
                run()
            times = {name: [] for name in ways}
            for _ in range(args.rounds):
                for name, (run, count) in ways.items():
                    times[name].append(per_load(run, count))
    finally:
        sim.stop()

    median = {name: statistics.median(t) for name, t in times.items()}
    module_vs_socket = median["module"] / median["socket"]
    command_vs_module = median["command"] / median["module"]
    met = module_vs_socket <= 1.5 and command_vs_module >= 10
    if args.json:
        print(json.dumps({
            "moduleUs": round(median["module"] * 1e6, 1),
            "journalledUs": round(median["module, journalled"] * 1e6, 1),
            "socketUs": round(median["socket"] * 1e6, 1),
            "commandUs": round(median["command"] * 1e6, 1),
            "moduleVsSocket": round(module_vs_socket, 3),
            "commandVsModule": round(command_vs_module, 2),
            "met": met,
        }))
    else:
        for name, t in median.items():
            print(f"{name:>20}: {t * 1e6:9.1f} us per RAM load")
        print(f"module / socket:  {module_vs_socket:.2f} x (target <= 1.5)")
        print(f"journalled / socket:  {median['module, journalled'] / median['socket']:.2f} x")
        print(f"command / module: {command_vs_module:.1f} x (target >= 10)")
        print("targets met" if met else "TARGET MISSED")
    return 1 if args.check and not met else 0


if __name__ == "__main__":
    sys.exit(main())
