"""Fixtures of the device server's tests: the simulator, a laser file whose
four lasers it plays, the server on it, and a journal in a temporary folder."""

import os

import pytest

from tango_support import Simulator, TangoServer, laser_record, module_support, write_image

# The four lasers of the tests: index, name and the values the panel's demo uses.
LASERS = [("Cooler 780", (20, 6, 6)), ("Repumper", (0, 0, 0)), ("Probe 852", (40, 2, 1)), ("Trap 1064", (60, 14, 8))]


# No settings or journal of the user's reach a test: the module's own fixtures.
config_home = module_support.config_home
journal_home = module_support.journal_home


@pytest.fixture
def sim():
    started = Simulator()
    yield started
    started.stop()


def laser_file_for(path, ports):
    """A laser file of the four test lasers, laser i talking to ports[i]."""
    return write_image(path, [laser_record(name, "127.0.0.1", port, 1000.0, cp)
                              for (name, cp), port in zip(LASERS, ports)])


@pytest.fixture
def laser_file(tmp_path, sim):
    return laser_file_for(tmp_path / "lab.laser", [sim.port] * 4)


@pytest.fixture
def start_server():
    started = []

    def start(laser_file, *extra):
        server = TangoServer(laser_file, *extra, env=dict(os.environ))
        started.append(server)
        return server

    yield start
    for server in started:
        server.stop()


@pytest.fixture
def server(start_server, laser_file, tmp_path):
    return start_server(laser_file, "--slot-file", str(tmp_path / "ConfigSaves.cfg"))
