#!/usr/bin/python3
"""RAM loads through the Tango device server, against what they are made of,
in the same run:

  tango     OffsetLock.RamLoad from a python3-tango client: the client, the
            server and its core, the simulator
  module    orvendel.Controller.ram_load to the same simulator (the core and
            its link in-process, journalled as the server journals)
  floor     a write to TangoTest's double_scalar_w: the engine's own cost of
            one request from the same client, nothing behind it

Target: tango <= 1.5 x (module + floor). Then four clients, each in its own
process, on four devices, one of whose controllers never answers (its
listener's queue is full, so every connection waits out the link's time
limit): the three others' RAM loads against the same three alone.
Target: <= 1.2 x. Rounds alternate the ways so that a busy machine slows each
alike; medians of the rounds are compared.

Usage: tango_ram_load.py [--build DIR] [--loads N] [--rounds R] [--check] [--json]
  --json  one JSON object: "tangoUs", "moduleUs", "floorUs", "ratio",
          "aloneUs", "besideStalledUs", "stalledRatio", "met"
"""

import argparse
import json
import multiprocessing
import os
import pathlib
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import tango

REPO = pathlib.Path(__file__).resolve().parents[1]
TANGO_TEST = pathlib.Path("/usr/lib/tango/TangoTest")
SETTING = ("const", 3000.0)  # the 3000 MHz constant-frequency load


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    default = REPO / "build-release" if (REPO / "build-release" / "python").is_dir() else REPO / "build"
    p.add_argument("--build", type=pathlib.Path, default=default)
    p.add_argument("--loads", type=int, default=100, help="actions per round and way")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--check", action="store_true")
    p.add_argument("--json", action="store_true")
    return p.parse_args()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Child:
    """A program started for the run; its lines read until `ready` says so."""

    def __init__(self, argv, ready):
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.first = None
        deadline = time.monotonic() + 30
        for line in self.proc.stdout:
            if ready(line):
                self.first = line
                break
            if time.monotonic() > deadline:
                break
        if self.first is None:
            self.stop()
            raise SystemExit(f"{argv[0]} did not start")
        threading.Thread(target=lambda: [None for _ in self.proc.stdout], daemon=True).start()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def silent_listener():
    """A port whose listener's queue is full: a connection is never answered."""
    hole = socket.socket()
    hole.bind(("127.0.0.1", 0))
    hole.listen(0)
    fillers = []
    for _ in range(3):
        filler = socket.socket()
        filler.setblocking(False)
        filler.connect_ex(hole.getsockname())
        fillers.append(filler)
    return hole, fillers


def per_action(run, count):
    start = time.perf_counter()
    for _ in range(count):
        run()
    return (time.perf_counter() - start) / count


def device(address):
    proxy = tango.DeviceProxy(address)
    proxy.set_timeout_millis(10000)
    return proxy


def client_loop(address, seconds, results):
    """One client process: RAM loads on one device for `seconds`; the time
    of each that succeeded goes to `results`."""
    proxy = device(address)
    proxy.LockFrequency = SETTING[1]
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        start = time.perf_counter()
        try:
            proxy.RamLoad()
            times.append(time.perf_counter() - start)
        except tango.DevFailed:
            pass
    results.put((address, times))


def clients_at_once(addresses, seconds):
    """Each address's client in its own process, all at once: the median
    time of a RAM load, per address."""
    # Spawned, not forked: the parent's ORB threads do not survive a fork.
    spawn = multiprocessing.get_context("spawn")
    results = spawn.Queue()
    procs = [spawn.Process(target=client_loop, args=(a, seconds, results)) for a in addresses]
    for proc in procs:
        proc.start()
    got = dict(results.get(timeout=seconds + 60) for _ in procs)
    for proc in procs:
        proc.join(timeout=30)
    return {a: statistics.median(t) for a, t in got.items() if t}


def main():
    args = parse_args()
    sys.path.insert(0, str(args.build / "python"))
    import orvendel  # noqa: E402 - found in the build folder named above

    bin_dir = args.build / "bin"
    children = []
    hole, fillers = silent_listener()
    try:
        with tempfile.TemporaryDirectory() as folder:
            os.environ["XDG_DATA_HOME"] = folder  # both journals go here
            sim = Child([str(bin_dir / "orvendel-sim"), "--listen", "127.0.0.1:0"], lambda l: l.startswith("listening "))
            children.append(sim)
            sim_port = int(sim.first.split()[1].rsplit(":", 1)[1])
            lasers = [orvendel.Laser(f"Laser {i}", "127.0.0.1", sim_port, 1000.0, cp=(20, 6, 6), index=i)
                      for i in range(3)]
            lasers.append(orvendel.Laser("Stalled", "127.0.0.1", hole.getsockname()[1], 1000.0, index=3))
            laser_file = pathlib.Path(folder) / "bench.laser"
            orvendel.write_laser_file(laser_file, lasers)

            port = free_port()
            server = Child([str(bin_dir / "orvendel-tango"), "--laser-file", str(laser_file), "--port", str(port)],
                           lambda l: l.startswith("ready "))
            children.append(server)
            addresses = server.first.split()[1:]
            test_port = free_port()
            children.append(Child([str(TANGO_TEST), "test", "-ORBendPoint", f"giop:tcp:127.0.0.1:{test_port}",
                                   "-nodb", "-dlist", "sys/tg_test/1"], lambda l: "Ready to accept request" in l))

            ours = device(addresses[0])
            ours.LockFrequency = SETTING[1]
            floor = device(f"tango://127.0.0.1:{test_port}/sys/tg_test/1#dbase=no")
            controller = orvendel.Controller(lasers[0])
            ways = {
                "tango": lambda: ours.RamLoad(),
                "module": lambda: controller.ram_load(*SETTING),
                "floor": lambda: floor.write_attribute("double_scalar_w", 1.5),
            }
            for run in ways.values():  # warm up every way once
                run()
            times = {name: [] for name in ways}
            for _ in range(args.rounds):
                for name, run in ways.items():
                    times[name].append(per_action(run, args.loads))

            three = addresses[:3]
            alone, beside = [], []
            for _ in range(args.rounds):
                alone_round = clients_at_once(three, 1.0)
                beside_round = clients_at_once(addresses, 1.0)
                alone.append(statistics.median(alone_round[a] for a in three))
                beside.append(statistics.median(beside_round[a] for a in three))
    finally:
        for child in reversed(children):
            child.stop()
        for filler in fillers:
            filler.close()
        hole.close()

    median = {name: statistics.median(t) for name, t in times.items()}
    ratio = median["tango"] / (median["module"] + median["floor"])
    alone_us, beside_us = statistics.median(alone), statistics.median(beside)
    stalled_ratio = beside_us / alone_us
    met = ratio <= 1.5 and stalled_ratio <= 1.2
    if args.json:
        print(json.dumps({
            "tangoUs": round(median["tango"] * 1e6, 1),
            "moduleUs": round(median["module"] * 1e6, 1),
            "floorUs": round(median["floor"] * 1e6, 1),
            "ratio": round(ratio, 3),
            "aloneUs": round(alone_us * 1e6, 1),
            "besideStalledUs": round(beside_us * 1e6, 1),
            "stalledRatio": round(stalled_ratio, 3),
            "met": met,
        }))
    else:
        for name, t in median.items():
            print(f"{name:>8}: {t * 1e6:9.1f} us per action")
        print(f"tango / (module + floor): {ratio:.2f} x (target <= 1.5)")
        print(f"three clients alone: {alone_us * 1e6:.1f} us, beside a stalled controller: {beside_us * 1e6:.1f} us"
              f" = {stalled_ratio:.2f} x (target <= 1.2)")
        print("targets met" if met else "TARGET MISSED")
    return 1 if args.check and not met else 0


if __name__ == "__main__":
    sys.exit(main())
