"""Clients at once: actions on one device run one at a time and never mix
their bytes on the controller; a controller that never answers holds up
only its own device."""

import socket
import threading
import time

import pytest
import tango

from conftest import laser_file_for
from tango_support import dry_run


def run_all(jobs):
    """Runs each job in its own thread; gives when each ended, by name."""
    ended = {}
    errors = []

    def run(name, job, delay):
        time.sleep(delay)
        try:
            job()
        except tango.DevFailed as failed:
            errors.append((name, failed.args[0].reason))
        ended[name] = time.monotonic()

    threads = [threading.Thread(target=run, args=job) for job in jobs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=60)
    return ended, errors


def test_two_clients_racing_on_one_device_never_interleave(server, sim, laser_file):
    settings = {"a": 3000.0, "b": -2500.0}
    lists = {name: dry_run(laser_file, 0, "const", freq) for name, freq in settings.items()}

    def client(name):
        device = server.proxy(0)

        def job():
            for _ in range(10):
                device.LockFrequency = settings[name]
                device.RamLoad()
        return job

    ended, errors = run_all([("a", client("a"), 0), ("b", client("b"), 0)])
    assert errors == [] and set(ended) == {"a", "b"}
    sim.wait_for_closes(20)
    sent = list(sim.connections().values())
    assert len(sent) == 20
    # Each conversation carries one whole list, whatever the other client wrote meanwhile.
    assert all(commands in lists.values() for commands in sent), sent


@pytest.fixture
def silent_port():
    """A port whose listener's queue is full: a connection to it is never
    answered, and the link gives up at its time limit."""
    hole = socket.socket()
    hole.bind(("127.0.0.1", 0))
    hole.listen(0)
    fillers = []
    for _ in range(3):
        filler = socket.socket()
        filler.setblocking(False)
        filler.connect_ex(hole.getsockname())
        fillers.append(filler)
    yield hole.getsockname()[1]
    for filler in fillers:
        filler.close()
    hole.close()


def test_a_controller_that_never_answers_holds_up_only_its_device(tmp_path, sim, silent_port, start_server):
    server = start_server(laser_file_for(tmp_path / "lab.laser", [sim.port] * 3 + [silent_port]))
    devices = [server.proxy(i) for i in range(4)]
    second = server.proxy(3)
    for device in devices:
        device.LockFrequency = 3000.0

    # The stalled load starts first; the others start while it waits.
    ended, errors = run_all([("stalled", devices[3].RamLoad, 0)] +
                            [(f"laser {i}", devices[i].RamLoad, 0.2) for i in range(3)] +
                            [("same device", second.RamLoad, 0.2)])
    order = sorted(ended, key=ended.get)
    assert set(order[:3]) == {"laser 0", "laser 1", "laser 2"}, order
    # A second client of the stalled device waits its turn, then has its own.
    assert order[3:] == ["stalled", "same device"], order
    assert sorted(errors) == [("same device", f"Conversation with 127.0.0.1:{silent_port} failed: Time Out Err"),
                              ("stalled", f"Conversation with 127.0.0.1:{silent_port} failed: Time Out Err")]
    sim.wait_for_closes(3)
    assert len(sim.connections()) == 3
