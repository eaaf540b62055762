"""The plan, single commands through the encoders, and streams through the
simulator's decoder."""

import json
import subprocess

import pytest

import orvendel
from conftest import BIN, hex_line
from test_ram_load_lists import WORKED_EXAMPLE

COOLER = orvendel.Laser("Cooler 780", "127.0.0.1", 50101, 1000.0)


def test_plan_of_the_worked_example():
    plan = orvendel.plan(COOLER, "const", 3000)
    assert list(plan) == ["laser", "name", "mode", "accepted", "messages", "fields", "divider",
                          "ddsClockMHz", "lock", "warnings", "hex"]
    assert plan["name"] == "Cooler 780"
    assert plan["mode"] == "const"
    assert plan["accepted"] is True
    assert plan["divider"] == 2
    assert plan["lock"]["ddsMHz"] == 93.75
    assert plan["lock"]["tuningWord"] == 402653184
    assert plan["lock"]["actualMHz"] == 3000.0
    assert plan["hex"] == WORKED_EXAMPLE


def test_plan_of_a_scan_gives_its_words_and_the_laser_by_index():
    laser = orvendel.Laser("Probe", "127.0.0.1", 50103, 1000.0, index=2)
    plan = orvendel.plan(laser, "dds-scan", 3000, 3500, 100)
    assert plan["laser"] == 2
    assert plan["mode"] == "dds-scan"
    scan = plan["scan"]
    assert (scan["stepWord"], scan["intervalWord"], scan["timeWordMs"]) == (5, 1, 100)
    assert plan["hex"] == [hex_line(c) for c in orvendel.build_ram_load(laser, "dds-scan", 3000, 3500, 100)]


# (name, arguments, DDS clock, bytes)
ENCODED = [
    ("clearEvents", (), 0.0, "C0"),
    ("setFreq", (0, 93.75), 1000.0, "A5 00 00 00 00 18"),
    ("SETFREQ", (0, 93.75), 1000.0, "A5 00 00 00 00 18"),
    ("powerPFD", (1, 1, 0), 0.0, "A6 03"),
    ("setCPCurent", (20, 6, 6), 0.0, None),
    ("ScanDDS", (15.625, 100), 1000.0, "AA 01 05 00 00 00 01 00 64 00 00 00"),
    ("setAutoConfig", (2,), 0.0, "C2 02"),
    ("startSeq", (1,), 0.0, "C4 01"),
    ("setDac", (1.5,), 0.0, None),
    ("dacScan", (100, 1.0, 2.0), 0.0, None),
]


def cli_encode(name, args, clock):
    words = [str(a) for a in args]
    return subprocess.run([str(BIN / "orvendelctl"), "encode", name, *words, "--dds-clock", str(clock)],
                          capture_output=True, text=True, timeout=30)


@pytest.mark.parametrize("name,args,clock,expected", ENCODED)
def test_encode_gives_the_bytes_of_the_command_line(name, args, clock, expected):
    data = orvendel.encode(name, *args, dds_clock=clock)
    cli = cli_encode(name, args, clock)
    assert cli.returncode == 0, cli.stderr
    assert hex_line(data) == cli.stdout.strip()
    if expected is not None:
        assert hex_line(data) == expected


def test_a_command_without_an_encoding_gives_no_bytes():
    assert orvendel.encode("StopDDSScan") == b""


REFUSED = [
    ("setFreq", (0, 93.75), 0.0, "Unnaceptable Frequency or Profile Setting\n"),
    ("setAutoConfig", (7,), 0.0, "Invalid Config Num\n"),
    ("tcpTrig", (2,), 0.0, "Bad TCP Trigger"),
    ("ScanDDS", (15.625, 0), 1000.0, "Bad Scan Setting"),
]


@pytest.mark.parametrize("name,args,clock,message", REFUSED)
def test_encode_refuses_with_the_encoders_message(name, args, clock, message):
    with pytest.raises(orvendel.Refused) as refused:
        orvendel.encode(name, *args, dds_clock=clock)
    assert refused.value.messages == [message]
    assert refused.value.fields == []


@pytest.mark.parametrize("call,error,text", [
    (lambda: orvendel.encode("noSuchCommand"), ValueError, 'no command named "noSuchCommand"'),
    (lambda: orvendel.encode("setFreq", 0), TypeError, "setFreq takes 2 arguments (PROFILE FREQUENCY), 1 given"),
    (lambda: orvendel.encode("setAutoConfig", 2.0), TypeError, "setAutoConfig: SLOT must be a whole number"),
    (lambda: orvendel.encode("setFreq", 0, "93.75"), TypeError, "setFreq: FREQUENCY must be a number"),
])
def test_encode_tells_what_it_cannot_take(call, error, text):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == text


def test_decode_reads_the_worked_example():
    stream = bytes.fromhex("".join(WORKED_EXAMPLE))
    commands = orvendel.decode(stream, dds_clock=1000.0)
    assert [c["name"] for c in commands] == ["clearEvents", "ddsReset", "powerDDS", "setCPCurent",
                                             "powerPFD", "setSwitchStates", "setFreq", "setPFD_Div",
                                             "FUD", "startSeq"]
    assert [c["event"] for c in commands] == [False] + [True] * 8 + [False]
    assert [c["hex"] for c in commands] == WORKED_EXAMPLE
    set_freq = commands[6]
    assert (set_freq["offset"], set_freq["word"], set_freq["freqMHz"]) == (16, 402653184, 93.75)
    assert "freqMHz" not in orvendel.decode(stream)[6]


@pytest.mark.parametrize("clock", [None, 1000.0, 1200.0])
def test_decode_equals_the_command_lines_decode(clock):
    laser = orvendel.Laser("Cooler 780", "127.0.0.1", 50101, 1000.0, cp=(20, 6, 6))
    stream = b"".join(orvendel.build_ram_load(laser, "dds-scan", -3000, -2000, 100)) + \
        orvendel.encode("setDac", 1.5) + orvendel.encode("dacScan", 100, 1.0, 2.0)
    words = ["--dds-clock", str(clock)] if clock else []
    cli = subprocess.run([str(BIN / "orvendelctl"), "decode", "--json", *words, stream.hex()],
                         capture_output=True, text=True, timeout=30)
    assert cli.returncode == 0, cli.stderr
    assert orvendel.decode(stream, dds_clock=clock) == [json.loads(line) for line in cli.stdout.splitlines()]


def test_decode_equals_the_simulators_lines(sim):
    sent = orvendel.Controller(orvendel.Laser("Sim", "127.0.0.1", sim.port, 1000.0), journal=False) \
        .ram_load("dds-scan", -3000, -2000, 100)
    sim.wait_for_closes(1)
    label_keys = {"kind", "listener", "conn"}
    seen = [{k: v for k, v in line.items() if k not in label_keys} for line in sim.of_kind("command")]
    assert orvendel.decode(b"".join(sent), dds_clock=1000.0) == seen


@pytest.mark.parametrize("data,what,offset,decoded", [
    (b"\xC0\xFF", "unknownOpcode", 1, ["clearEvents"]),
    (b"\xC0\xC1\xC1\xA1", "markerAfterMarker", 2, ["clearEvents"]),
    (b"\xC4\x01\xA5\x00\x00", "cutOff", 2, ["startSeq"]),
])
def test_decode_tells_where_a_stream_breaks(data, what, offset, decoded):
    with pytest.raises(orvendel.DecodeError) as broken:
        orvendel.decode(bytearray(data))
    assert broken.value.what == what
    assert broken.value.offset == offset
    assert [c["name"] for c in broken.value.commands] == decoded
    cli = subprocess.run([str(BIN / "orvendelctl"), "decode", data.hex()], capture_output=True, text=True,
                         timeout=30)
    assert cli.returncode == 1
    assert cli.stderr == f"orvendelctl decode: {broken.value}\n"


def test_decode_takes_only_contiguous_bytes():
    with pytest.raises(TypeError, match=r"decode takes contiguous bytes"):
        orvendel.decode(memoryview(b"\xC0\xC0\xC0\xC0")[::2])
    with pytest.raises(TypeError):
        orvendel.decode("C0")
    assert [c["name"] for c in orvendel.decode(memoryview(b"\xC0\xC0"))] == ["clearEvents"] * 2
