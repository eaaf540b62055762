#!/usr/bin/env python3
"""RAM loads from Python threads, one controller each, as a lab script drives
several lasers at once. Every controller is an orvendel-sim listener that
waits 20 ms after reading a conversation to its end before closing its side
(--close-delay 20), as a controller on a real network answers in
milliseconds; each RAM load therefore takes at least 20 ms. Three ways, in
the same run:

  single    one thread doing --loads RAM loads on one controller
  four      four threads, each doing --loads RAM loads on its own controller
  stalled   the same four, while a fifth thread acts over and over on a
            controller that never accepts (a listener whose queue is full):
            each of its actions waits for the connect limit, then fails

Targets: four <= 1.3 x single (the waits overlap), and stalled <= 1.1 x four
(the four threads' wall time: a dead controller holds up no other laser).
Rounds alternate the three ways; the medians of the rounds are compared.

Usage: python_threads.py [--build DIR] [--loads N] [--rounds R] [--check] [--json]
  --build DIR  build folder holding bin/ and python/ (default: build-release,
               else build, beside this script's repository)
  --check      exit 1 when a target is missed
  --json       print one JSON object instead of the text lines: the median
               wall seconds of each way ("singleS", "fourS", "stalledS"), the
               two ratios ("fourVsSingle", "stalledVsFour"), the stalled
               thread's failed actions in all ("stalledActions") and "met"
"""

import argparse
import json
import pathlib
import select
import socket
import statistics
import sys
import threading
import time

from python_ram_load import REPO, SETTING, Simulator

CLOSE_DELAY_MS = 20
FOUR = 4
FOUR_TARGET = 1.3
STALLED_TARGET = 1.1
# The listen queue takes a connection or two beyond its backlog; the client
# whose handshake is not answered within this long finds it full.
FILLER_ANSWER_S = 0.2
MAX_FILLERS = 16
THREAD_LIMIT_S = 120  # one way of one round, with a wide margin


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    default = REPO / "build-release" if (REPO / "build-release" / "python").is_dir() else REPO / "build"
    p.add_argument("--build", type=pathlib.Path, default=default)
    p.add_argument("--loads", type=int, default=25, help="RAM loads per thread and round")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--check", action="store_true")
    p.add_argument("--json", action="store_true")
    return p.parse_args()


class UnansweredListener:
    """A loopback listener whose queue is full: the handshake of a further
    client is never answered, so its connect hangs until its own limit."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(0)
        self.port = self.listener.getsockname()[1]
        self.fillers = []
        for _ in range(MAX_FILLERS):
            filler = socket.socket()
            filler.setblocking(False)
            filler.connect_ex(("127.0.0.1", self.port))
            self.fillers.append(filler)
            _, answered, _ = select.select([], [filler], [], FILLER_ANSWER_S)
            if not answered:
                return
        raise SystemExit("the listen queue could not be filled")

    def close(self):
        for s in [*self.fillers, self.listener]:
            s.close()


def run_threads(work, count):
    """Runs work(i) on `count` threads started together; the wall seconds
    from their common start until the last has ended."""
    start = threading.Barrier(count + 1)
    failures = []

    def body(i):
        start.wait()
        try:
            work(i)
        except Exception as e:  # noqa: BLE001 - reported after the join
            failures.append(e)

    threads = [threading.Thread(target=body, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    start.wait()
    began = time.perf_counter()
    for t in threads:
        t.join(THREAD_LIMIT_S)
    seconds = time.perf_counter() - began
    if failures or any(t.is_alive() for t in threads):
        raise SystemExit(f"a thread failed: {failures[0] if failures else 'still running'}")
    return seconds


class StalledThread:
    """A fifth thread acting on the unanswered controller until stopped."""

    def __init__(self, orvendel, controller):
        self.orvendel, self.controller = orvendel, controller
        self.actions = 0
        self.unexpected = None
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._run)
        self.thread.start()

    def _run(self):
        while not self.stop.is_set():
            try:
                self.controller.ram_load(*SETTING)
                self.unexpected = "a RAM load to the unanswered controller succeeded"
            except self.orvendel.LinkError:
                self.actions += 1

    def end(self):
        self.stop.set()
        self.thread.join(THREAD_LIMIT_S)
        if self.unexpected or self.thread.is_alive():
            raise SystemExit(self.unexpected or "the stalled thread did not end")


def main():
    args = parse_args()
    sys.path.insert(0, str(args.build / "python"))
    import orvendel  # noqa: E402 - found in the build folder named above

    sim = Simulator(args.build / "bin" / "orvendel-sim", FOUR,
                    ("--dds-clock", "1000", "--close-delay", str(CLOSE_DELAY_MS)))
    unanswered = UnansweredListener()
    try:
        def controller(name, port):
            return orvendel.Controller(orvendel.Laser(name, "127.0.0.1", port, 1000.0, cp=(20, 6, 6)),
                                       journal=False)
        controllers = [controller(f"Laser {i}", port) for i, port in enumerate(sim.ports)]
        dead = controller("Switched off", unanswered.port)

        def loads(i):
            for _ in range(args.loads):
                controllers[i].ram_load(*SETTING)

        stalled_actions = []

        def stalled():
            fifth = StalledThread(orvendel, dead)
            try:
                time.sleep(0.05)  # the fifth thread is waiting in its connect
                return run_threads(loads, FOUR)
            finally:
                fifth.end()
                stalled_actions.append(fifth.actions)

        for c in controllers:  # warm up every controller once
            c.ram_load(*SETTING)
        ways = {
            "single": lambda: run_threads(loads, 1),
            "four": lambda: run_threads(loads, FOUR),
            "stalled": stalled,
        }
        times = {name: [] for name in ways}
        for _ in range(args.rounds):
            for name, run in ways.items():
                times[name].append(run())
    finally:
        unanswered.close()
        sim.stop()

    median = {name: statistics.median(t) for name, t in times.items()}
    four_vs_single = median["four"] / median["single"]
    stalled_vs_four = median["stalled"] / median["four"]
    met = four_vs_single <= FOUR_TARGET and stalled_vs_four <= STALLED_TARGET
    if args.json:
        print(json.dumps({
            "singleS": round(median["single"], 4),
            "fourS": round(median["four"], 4),
            "stalledS": round(median["stalled"], 4),
            "fourVsSingle": round(four_vs_single, 3),
            "stalledVsFour": round(stalled_vs_four, 3),
            "stalledActions": sum(stalled_actions),
            "met": met,
        }))
    else:
        for name, t in median.items():
            print(f"{name:>8}: {t * 1e3:8.1f} ms for {args.loads} RAM loads per thread")
        print(f"four / single:  {four_vs_single:.2f} x (target <= {FOUR_TARGET})")
        print(f"stalled / four: {stalled_vs_four:.2f} x (target <= {STALLED_TARGET}), "
              f"{sum(stalled_actions)} failed actions of the fifth thread")
        print("targets met" if met else "TARGET MISSED")
    return 1 if args.check and not met else 0


if __name__ == "__main__":
    sys.exit(main())
