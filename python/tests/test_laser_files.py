"""Laser files through the module: both forms, every byte kept, the record
checks before a write."""

import copy
import errno
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import pytest

import orvendel
from conftest import BIN, REPO, RECORD, laser_record, write_image


def test_the_demo_file_in_both_forms():
    lasers = orvendel.read_laser_file(REPO / "examples" / "demo.laser")
    assert [(l.name, l.host, l.port, l.dds_clock_mhz, l.cp, l.index) for l in lasers] == [
        ("Cooler 780", "127.0.0.1", 50101, 1000.0, (20, 6, 6), 0),
        ("Repumper", "127.0.0.1", 50102, 1000.0, (0, 0, 0), 1),
        ("Probe 852", "127.0.0.1", 50103, 1000.0, (40, 2, 1), 2),
        ("Spare", "127.0.0.1", 50104, 1000.0, (60, 14, 8), 3),
    ]
    assert all(l.reserved == bytes(16) and l.spare == 0.0 for l in lasers)
    assert orvendel.read_laser_file(str(REPO / "examples" / "demo.json")) == lasers


def odd_lasers():
    lasers = [
        orvendel.Laser("Kühler 780 µ", "lab-ctl.example", 50101, 1000.0, 0.5, (20, 6, 6),
                       bytes(range(1, 17)), index=0),
        orvendel.Laser("Repumper", "10.0.0.7", 65535, 1200.25, -1.0, (0, 14, 8), index=1),
        orvendel.Laser(index=2),
        orvendel.Laser("€uro ‰", "127.0.0.1", 1, 0.001, float("inf"), (60, 0, 0), index=3),
    ]
    return lasers


@pytest.mark.parametrize("name", ["lab.laser", "lab.json", "LAB.JSON"])
def test_round_trip_keeps_every_value(tmp_path, name):
    lasers = odd_lasers()
    path = tmp_path / name
    orvendel.write_laser_file(path, lasers)
    assert orvendel.read_laser_file(path) == lasers
    if name.endswith(".laser"):
        image = path.read_bytes()
        assert len(image) == 352
        assert image[4:24].rstrip(b"\0") == "Kühler 780 µ".encode("cp1252")
        assert image[0:4] == bytes(range(1, 5))


def test_bytes_after_a_names_end_survive_until_the_name_is_set(tmp_path):
    record = bytearray(laser_record("Cooler", "127.0.0.1", 50101, 1000.0))
    record[4 + 7:4 + 10] = b"\x41\x42\x43"  # behind the name's zero byte
    source = write_image(tmp_path / "old.laser", [bytes(record)])
    lasers = orvendel.read_laser_file(source)
    assert lasers[0].name == "Cooler"
    orvendel.write_laser_file(tmp_path / "copy.laser", lasers)
    assert (tmp_path / "copy.laser").read_bytes() == source.read_bytes()
    renamed = copy.copy(lasers[0])
    renamed.name = "Cooler"
    assert renamed != lasers[0]
    orvendel.write_laser_file(tmp_path / "renamed.laser", [renamed] + lasers[1:])
    assert RECORD.unpack((tmp_path / "renamed.laser").read_bytes()[:88])[0] == b"Cooler".ljust(20, b"\0")


def test_a_write_that_fails_the_checks_leaves_the_file_alone(tmp_path):
    path = tmp_path / "lab.laser"
    orvendel.write_laser_file(path, odd_lasers())
    before = path.read_bytes()
    # Values a file may hold and a controller refuses: a Laser takes them
    # only from a file, never when set.
    lasers = orvendel.read_laser_file(write_image(tmp_path / "refused.laser", [
        laser_record("Kühler", "h", 50101, 1000.0, (20, 6, 6)),
        laser_record("Repumper", "h", 70000, 1.0),
        laser_record(),
        laser_record("Probe", "h", 1, 1.0, (30, 6, 6)),
    ]))
    with pytest.raises(orvendel.LaserFileError) as refused:
        orvendel.write_laser_file(path, lasers)
    assert refused.value.problems == [
        'laser 1 "port": 70000 is outside 1..65535',
        'laser 3 "cp" setting 1: 30 is not one of 0, 20, 40, 60',
    ]
    assert refused.value.path == str(path)
    assert path.read_bytes() == before
    # The command line refuses the same records with the same words.
    orvendel.write_laser_file(tmp_path / "lab.json", [orvendel.Laser(index=i) for i in range(4)])
    document = json.loads((tmp_path / "lab.json").read_text())
    document["lasers"][1].update(port=70000, name="Repumper", host="h", ddsClockMHz=1.0)
    document["lasers"][3].update(cp=[30, 6, 6], name="Probe", host="h", port=1, ddsClockMHz=1.0)
    (tmp_path / "lab.json").write_text(json.dumps(document))
    cli = subprocess.run([str(BIN / "orvendelctl"), "laser-file", "make", "--from", str(tmp_path / "lab.json"),
                          "--out", str(tmp_path / "cli.laser")], capture_output=True, text=True, timeout=30)
    prefix = f"orvendelctl laser-file make: {tmp_path / 'lab.json'}: "
    assert cli.stderr.splitlines() == [prefix + p for p in refused.value.problems]


def test_files_that_cannot_be_used(tmp_path):
    (tmp_path / "short.laser").write_bytes(bytes(100))
    (tmp_path / "bad.json").write_text('{"lasers": []}')
    for name in ("missing.laser", "short.laser", "bad.json"):
        with pytest.raises(orvendel.LaserFileError) as failed:
            orvendel.read_laser_file(tmp_path / name)
        assert failed.value.problems and all(failed.value.problems)
    with pytest.raises(orvendel.LaserFileError):
        orvendel.write_laser_file(tmp_path, odd_lasers())
    with pytest.raises(ValueError, match="a laser file holds 4 lasers, not 3"):
        orvendel.write_laser_file(tmp_path / "three.laser", odd_lasers()[:3])


def test_a_deeply_nested_file_is_refused_at_its_line(tmp_path):
    demo = (REPO / "examples" / "demo.json").read_text()
    at = demo.index('"reserved": ') + len('"reserved": ')
    end = demo.index("\n", at)
    (tmp_path / "nested.json").write_text(demo[:at] + "[" * 31000 + "]" * 31000 + demo[end:])
    with pytest.raises(orvendel.LaserFileError) as refused:
        orvendel.read_laser_file(tmp_path / "nested.json")
    assert refused.value.problems == [
        "not a JSON laser file: parse error at line 10, column 32: more than 16 levels of nesting"]


@pytest.mark.parametrize("field,value,text", [
    ("name", "A name far too long for it", 'laser 0 "name": "A name far too long for it" has 26 characters; at most 19 are accepted'),
    ("host", "主机", 'laser 0 "host": "主机" holds "主", which Windows-1252 cannot encode'),
    ("port", 70000, 'laser 0 "port": 70000 is outside 1..65535'),
    ("port", -1, 'laser 0 "port": -1 is outside 1..65535'),
    ("port", 2 ** 31, 'laser 0 "port": 2147483648 is outside 1..65535'),
    ("dds_clock_mhz", -1000.0, 'laser 0 "ddsClockMHz": -1000 is not above 0'),
    ("dds_clock_mhz", float("nan"), 'laser 0 "ddsClockMHz": nan is not above 0'),
    ("cp", (30, 6, 6), 'laser 0 "cp" setting 1: 30 is not one of 0, 20, 40, 60'),
    ("cp", (20, 7, 6), 'laser 0 "cp" setting 2: 7 is not an even number in 0..14'),
    ("cp", (20, 6, 9), 'laser 0 "cp" setting 3: 9 is outside 0..8'),
    ("cp", (1, 2), "cp must hold 3 whole numbers"),
    ("reserved", b"\0", "reserved must be 16 bytes, not 1"),
    ("index", 4, "a laser's index is 0..3, not 4"),
])
def test_values_a_record_cannot_hold_are_refused(field, value, text):
    laser = orvendel.Laser("Cooler 780")
    with pytest.raises(ValueError) as refused:
        setattr(laser, field, value)
    assert str(refused.value) == text
    assert laser == orvendel.Laser("Cooler 780")


def test_each_field_is_checked_as_the_laser_is_made():
    with pytest.raises(ValueError, match=r'laser 2 "port": 70000 is outside 1\.\.65535'):
        orvendel.Laser("Cooler 780", "127.0.0.1", 70000, 1000.0, index=2)
    # An unused laser's zeros stay open.
    laser = orvendel.Laser("Cooler 780", port=50101, dds_clock_mhz=1000.0)
    laser.port, laser.dds_clock_mhz = 0, 0.0
    assert (laser.port, laser.dds_clock_mhz) == (0, 0.0)


@pytest.mark.parametrize("name", ["missing.laser", "missing.json"])
def test_a_missing_file_is_a_file_not_found_error(tmp_path, name):
    path = tmp_path / name
    for read in (orvendel.read_laser_file, lambda p: orvendel.Controller(p, 0)):
        with pytest.raises(FileNotFoundError) as missing:
            read(path)
        error = missing.value
        assert isinstance(error, orvendel.LaserFileError)
        assert (error.errno, error.filename, error.path) == (errno.ENOENT, str(path), str(path))
        assert error.problems == ["The file does not exist."]
        assert str(error) == f"{path}: The file does not exist."


# Run as a user other than root, whom no file's permissions stop.
UNREADABLE_CHECK = """
import errno, sys
import orvendel
try:
    orvendel.read_laser_file(sys.argv[1])
except PermissionError as error:
    assert isinstance(error, orvendel.LaserFileError)
    assert error.errno == errno.EACCES and error.filename == sys.argv[1]
    print("PermissionError", error.problems)
"""


def test_an_unreadable_file_is_a_permission_error():
    folder = tempfile.mkdtemp()
    try:
        os.chmod(folder, 0o755)
        path = write_image(pathlib.Path(folder) / "private.laser", [laser_record("Cooler 780")])
        path.chmod(0)
        as_other = {"user": 65534, "group": 65534, "extra_groups": []} if os.geteuid() == 0 else {}
        done = subprocess.run([sys.executable, "-c", UNREADABLE_CHECK, str(path)], capture_output=True,
                              text=True, timeout=60, **as_other)
        assert done.returncode == 0, done.stderr
        assert done.stdout.startswith("PermissionError ['The file cannot be opened: Permission denied"), done.stdout
    finally:
        for entry in os.listdir(folder):
            os.remove(os.path.join(folder, entry))
        os.rmdir(folder)

