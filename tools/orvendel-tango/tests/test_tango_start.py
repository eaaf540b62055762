"""A server that cannot serve says why in one line and ends at once."""

import socket

import pytest

from conftest import laser_file_for
from tango_support import BIN, free_port, start_server


def refused_start(*words):
    proc = start_server(*words)
    try:
        out, err = proc.communicate(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    return proc.returncode, out, err


def test_bad_starts_say_why_in_one_line(tmp_path):
    good = laser_file_for(tmp_path / "lab.laser", [1, 2, 3, 4])
    short = tmp_path / "short.laser"
    short.write_bytes(b"\0" * 100)
    folder = tmp_path / "folder.cfg"
    folder.mkdir()
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        busy = taken.getsockname()[1]
        cases = [
            ((tmp_path / "missing.laser", "--port", str(free_port())),
             f"orvendel-tango: laser file {tmp_path / 'missing.laser'}: "),
            ((short, "--port", str(free_port())), f"orvendel-tango: laser file {short}: "),
            ((good, "--port", "70000"), "orvendel-tango: --port '70000' is not a port number 1 to 65535"),
            ((good,), "orvendel-tango: option '--port' is required without a Tango database"),
            ((good, "--port", str(free_port()), "--colour", "red"), "orvendel-tango: unknown option '--colour' (see --help)"),
            ((good, "--port", str(free_port()), "--slot-file", str(folder)), f"orvendel-tango: slot file {folder}: "),
            ((good, "--port", str(busy)), f"orvendel-tango: cannot serve on 127.0.0.1:{busy}: Address already in use"),
        ]
        for words, start in cases:
            status, out, err = refused_start(*words)
            assert status == 2, (words, err)
            assert err.count("\n") == 1 and err.startswith(start), (words, err)
            assert out == ""
