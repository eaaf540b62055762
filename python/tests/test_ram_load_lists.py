"""RAM-load lists: byte for byte what orvendelctl writes, and refusals with
the panel's exact messages."""

import concurrent.futures
import json
import subprocess

import pytest

import orvendel
from conftest import BIN, hex_line, laser_record, write_image

WORKED_EXAMPLE = [
    "C0", "C1 A1", "C1 A0 01", "C1 A9 00 00", "C1 A6 03", "C1 AF 01",
    "C1 A5 00 00 00 00 18", "C1 A8 02", "C1 A2", "C4 01",
]

# (laser, mode, freq, end freq, scan time); laser 0 has charge-pump settings
# 0, 0, 0 at a 1000 MHz clock, laser 1 has 20, 6, 6 at 1200 MHz.
ACCEPTED = [
    (0, "const", 3000, 0, 0),
    (0, "const", -3000, 0, 0),
    (0, "const", 2000, 0, 0),
    (0, "const", 200, 0, 0),
    (0, "const", 6400, 0, 0),
    (0, "dds-scan", 3000, 3500, 100),
    (0, "dds-scan", -3000, -2000, 100),
    (0, "dds-scan", 300, 3000, 100),
    (0, "dds-scan", 3500, 3000, 2.5),
    (1, "const", 1234.5678, 0, 0),
    (1, "dds-scan", -800, -1500, 40),
]


@pytest.fixture
def laser_file(tmp_path):
    return write_image(tmp_path / "lab.laser", [
        laser_record("Cooler 780", "127.0.0.1", 50101, 1000.0, (0, 0, 0)),
        laser_record("Probe 852", "127.0.0.1", 50102, 1200.0, (20, 6, 6)),
    ])


def orvendelctl(verb, laser_file, laser, mode, freq, end, scan, *more):
    return subprocess.run(
        [str(BIN / "orvendelctl"), verb, "--laser-file", str(laser_file), "--laser", str(laser),
         "--mode", mode, f"--freq={freq}", f"--end-freq={end}", f"--scan-time={scan}", *more],
        capture_output=True, text=True, timeout=30)


def dry_run(*setting):
    return orvendelctl("load", *setting, "--dry-run")


def cli_plan(*setting):
    return json.loads(orvendelctl("plan", *setting, "--json").stdout)


@pytest.mark.parametrize("laser,mode,freq,end,scan", ACCEPTED)
def test_lists_equal_the_command_line_dry_run(laser_file, laser, mode, freq, end, scan):
    lasers = orvendel.read_laser_file(laser_file)
    commands = orvendel.build_ram_load(lasers[laser], mode, freq, end, scan)
    cli = dry_run(laser_file, laser, mode, freq, end, scan)
    assert cli.returncode == 0, cli.stderr
    assert [hex_line(c) for c in commands] == cli.stdout.splitlines()
    assert all(isinstance(c, bytes) for c in commands)
    plan = orvendel.plan(lasers[laser], mode, freq, end, scan)
    assert plan == cli_plan(laser_file, laser, mode, freq, end, scan)
    assert plan["accepted"] is True


def test_worked_example_byte_for_byte():
    laser = orvendel.Laser("Cooler 780", "127.0.0.1", 50101, 1000.0)
    commands = orvendel.build_ram_load(laser, "const", 3000)
    assert [hex_line(c) for c in commands] == WORKED_EXAMPLE
    assert sum(len(c) for c in commands) == 30
    # The mode may be given by its number too.
    assert orvendel.build_ram_load(laser, 0, 3000) == commands


REFUSED = [
    ("const", 150, 0, 0, ["FREQ Set to low or high ERROR\n"], ["freq"]),
    ("const", 0, 0, 0,
     ["FREQ Set to low or high ERROR\n", "Unnaceptable Frequency or Profile Setting\n"], ["freq", "freq"]),
    ("dds-scan", 3000, -3000, 100, ["Fatal Error cannot ramp across zero\n"], ["endFreq"]),
    ("dds-scan", 3000, 3000, 100, ["Bad Scan Setting"], ["endFreq"]),
    ("dds-scan", 3000, 3500, 0, ["Bad Scan Setting"], ["scanTime"]),
    ("dac-scan", 3000, 0, 0, ["DAC Scanning not yet complete"], ["mode"]),
]


@pytest.mark.parametrize("mode,freq,end,scan,messages,fields", REFUSED)
def test_refused_settings_carry_the_exact_messages(laser_file, mode, freq, end, scan, messages, fields):
    laser = orvendel.read_laser_file(laser_file)[0]
    with pytest.raises(orvendel.Refused) as refused:
        orvendel.build_ram_load(laser, mode, freq, end, scan)
    assert refused.value.messages == messages
    assert [f["field"] for f in refused.value.fields] == fields
    assert all(f["range"] for f in refused.value.fields)
    # The same texts and fields as the plan, and as the command line's review.
    plan = orvendel.plan(laser, mode, freq, end, scan)
    assert plan["accepted"] is False
    # JSON texts end without a line break.
    assert plan["messages"] == [m.rstrip("\n") for m in messages]
    assert plan["fields"] == refused.value.fields
    assert plan == cli_plan(laser_file, 0, mode, freq, end, scan)
    cli = dry_run(laser_file, 0, mode, freq, end, scan)
    assert cli.returncode == 1
    review = [m.rstrip("\n") for m in messages]
    if mode != "dac-scan":
        review = ["Bad Setting in Sequence. Rabbit not programmed."] + review
    assert cli.stderr.splitlines() == review


def test_a_laser_with_refused_charge_pump_settings_names_them(tmp_path):
    # A file may hold settings a Laser refuses when they are set.
    laser = orvendel.read_laser_file(write_image(tmp_path / "odd.laser", [
        laser_record("Odd", "127.0.0.1", 50101, 1000.0, (30, 6, 9))]))[0]
    with pytest.raises(orvendel.Refused) as refused:
        orvendel.build_ram_load(laser, "const", 3000)
    assert refused.value.messages == ["Bad CP Current Setting\n"]
    assert [f["field"] for f in refused.value.fields] == ["cpSetting1", "cpSetting3"]
    assert str(refused.value) == "Bad CP Current Setting"


@pytest.mark.parametrize("mode", ["scan", "", 3, True, None, 1.0])
def test_unknown_modes_and_numbers_that_are_no_numbers_are_refused_before_any_build(mode):
    laser = orvendel.Laser("Cooler 780", "127.0.0.1", 50101, 1000.0)
    with pytest.raises(ValueError, match="mode must be"):
        orvendel.build_ram_load(laser, mode, 3000)


@pytest.mark.parametrize("args", [(float("nan"),), (3000, float("inf")), (3000, 3500, float("-inf"))])
def test_values_that_are_not_finite_are_refused(args):
    laser = orvendel.Laser("Cooler 780", "127.0.0.1", 50101, 1000.0)
    with pytest.raises(ValueError, match="must be a finite number"):
        orvendel.build_ram_load(laser, "dds-scan", *args)


def test_threads_at_once_get_their_own_lists_refusals_and_encodings():
    # Two clocks, refusals and single commands mixed: every call leans on the
    # core's error list, DDS clock and divider index.
    lasers = [orvendel.Laser("Cooler 780", "127.0.0.1", 50101, 1000.0),
              orvendel.Laser("Probe 852", "127.0.0.1", 50102, 1200.0, cp=(20, 6, 6), index=1)]
    calls = [(orvendel.build_ram_load, (lasers[i % 2], *s)) for i, s in enumerate(
        [("const", 3000, 0, 0), ("dds-scan", -3000, -2000, 100), ("const", 150, 0, 0),
         ("dds-scan", 3000, -3000, 100), ("const", 6400, 0, 0), ("const", 0, 0, 0)])]
    calls += [(orvendel.plan, (lasers[1], "dds-scan", 800, 1500, 40)),
              (lambda *a: orvendel.encode(*a, dds_clock=1200.0), ("setFreq", 0, 93.75)),
              (lambda *a: orvendel.encode(*a, dds_clock=1000.0), ("setFreq", 1, 93.75)),
              (orvendel.encode, ("setAutoConfig", 9))]

    def outcome(call, args):
        try:
            return call(*args)
        except orvendel.Refused as refused:
            return ("refused", refused.messages, refused.fields)

    expected = [outcome(call, args) for call, args in calls]
    assert sum(isinstance(e, tuple) and e[0] == "refused" for e in expected) == 4
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        futures = [(i, pool.submit(outcome, *calls[i])) for _ in range(200) for i in range(len(calls))]
        got = [(i, f.result(timeout=60)) for i, f in futures]
    assert [g for _, g in got] == [expected[i] for i, _ in got]
