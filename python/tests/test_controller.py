"""Controllers driven through the core's link against the real simulator:
what arrives, what a failure reports, and what the journal keeps."""

import json
import re
import socket
import subprocess
import threading
import time
import warnings

import pytest

import orvendel
from conftest import BIN, hex_line, journal_lines, laser_record, write_image

REFUSED_PORT_LINES = [
    "TCP Connection Error: -2\n", "Unable To Establish Connection\n",
    "Error sending Data\n", "Error Closing Socket\n", "No Connection Established\n",
]
# A controller that hangs up after 5 bytes: whether the tool is still
# writing or already closing then decides which report it gives.
DROPPED_LIST_LINES = [
    ["Error sending Data\n"],
    ["Error Closing Socket\n", "Connection Closed\n"],
]


def laser_at(port, index=1, name="Cooler 780"):
    return orvendel.Laser(name, "127.0.0.1", port, 1000.0, cp=(20, 6, 6), index=index)


def test_ram_load_writes_exactly_the_built_list(sim):
    laser = laser_at(sim.port)
    written = orvendel.Controller(laser).ram_load("dds-scan", 3000, 3500, 100)
    assert written == orvendel.build_ram_load(laser, "dds-scan", 3000, 3500, 100)
    sim.wait_for_closes(1)
    assert sim.connections() == {1: [hex_line(c) for c in written]}
    assert sim.of_kind("error") == []


def test_one_command_actions_send_their_command(sim):
    controller = orvendel.Controller(laser_at(sim.port))
    controller.reset()
    controller.flash_save(2)
    controller.flash_run(4)
    sim.wait_for_closes(3)
    assert sim.connections() == {1: ["A1"], 2: ["C2 02"], 3: ["C3 04"]}


def test_a_slot_the_encoder_refuses_sends_nothing(sim):
    controller = orvendel.Controller(laser_at(sim.port))
    for action in (controller.flash_save, controller.flash_run):
        with pytest.raises(orvendel.Refused) as refused:
            action(5)
        assert refused.value.messages == ["Invalid Config Num\n"]
    controller.reset()
    sim.wait_for_closes(1)
    assert sim.connections() == {1: ["A1"]}


def test_a_controller_from_a_laser_file_by_name_or_index(tmp_path, sim):
    path = write_image(tmp_path / "lab.laser", [
        laser_record("Repumper", "127.0.0.1", 1, 1000.0),
        laser_record("Cooler 780", "127.0.0.1", sim.port, 1000.0, (20, 6, 6)),
    ])
    by_name = orvendel.Controller(str(path), "Cooler 780")
    assert by_name.laser == laser_at(sim.port, index=1)
    assert orvendel.Controller(path, 1).laser == by_name.laser
    by_name.ram_load("const", 3000)
    sim.wait_for_closes(1)
    assert len(sim.connections()[1]) == 10
    with pytest.raises(ValueError, match=r'no laser named "Probe" in .*lab.laser \(it holds "Repumper", "Cooler 780", "", ""\)'):
        orvendel.Controller(path, "Probe")


@pytest.mark.parametrize("action,own_line", [
    (lambda c: c.ram_load("const", 3000), []),
    (lambda c: c.reset(), ["Error Resetting DDS.\n"]),
    (lambda c: c.flash_save(1), ["Error saving config to flash.\n"]),
    (lambda c: c.flash_run(1), ["Error excuting config.\n"]),
])
def test_a_refused_connection_raises_the_panels_lines(start_sim, capfd, action, own_line):
    closed = start_sim("--refuse")
    with pytest.raises(orvendel.LinkError) as failed:
        action(orvendel.Controller(laser_at(closed.port)))
    assert failed.value.lines == REFUSED_PORT_LINES + own_line
    assert failed.value.code == -24  # the write's -12 and the close's -12
    error = failed.value
    assert (error.host, error.port, error.cause, error.name) == (
        "127.0.0.1", closed.port, "connection refused", "Cooler 780")
    # The target and the cause lead, the printed lines follow.
    assert str(error) == f"Cooler 780 127.0.0.1:{closed.port}: connection refused\n" + \
        "".join(REFUSED_PORT_LINES + own_line).rstrip("\n")
    assert capfd.readouterr() == ("", "")


def test_a_controller_that_drops_the_list_raises_link_error(start_sim, capfd):
    dropping = start_sim("--close-after", "5")
    for _ in range(5):
        with pytest.raises(orvendel.LinkError) as failed:
            orvendel.Controller(laser_at(dropping.port)).ram_load("const", 3000)
        assert failed.value.lines in DROPPED_LIST_LINES
        assert failed.value.code == -14
        # It read 5 of the 30 bytes; its TCP may have taken more.
        match = re.fullmatch(r"(reset|closed) by the controller after (\d+) of 30 bytes", failed.value.cause)
        assert match and 5 <= int(match[2]) <= 30, failed.value.cause
    assert capfd.readouterr() == ("", "")


@pytest.fixture
def unanswered_port():
    """A loopback listener whose one-place queue is taken: a further
    handshake gets no answer until the connect limit ends it."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        port = listener.getsockname()[1]
        with socket.create_connection(("127.0.0.1", port), timeout=5):
            yield port


def test_a_handshake_without_answer_ends_at_the_connect_limit(unanswered_port):
    with pytest.raises(orvendel.LinkError) as failed:
        orvendel.Controller(laser_at(unanswered_port), journal=False).ram_load("const", 3000)
    assert failed.value.lines == ["TCP Connection Error: -11\n", "Time Out Err\n", "Error sending Data\n",
                                  "Error Closing Socket\n", "No Connection Established\n"]
    assert failed.value.code == -24
    assert (failed.value.port, failed.value.cause) == (unanswered_port, "timed out after 1000 ms")
    assert str(failed.value).splitlines()[0] == \
        f"Cooler 780 127.0.0.1:{unanswered_port}: timed out after 1000 ms"


def test_an_unknown_host_is_named_with_its_cause():
    laser = orvendel.Laser("Cooler 780", "nohost.invalid", 50101, 1000.0)
    with pytest.raises(orvendel.LinkError) as failed:
        orvendel.Controller(laser, journal=False).reset()
    assert (failed.value.host, failed.value.port, failed.value.cause) == (
        "nohost.invalid", 50101, "host not found")
    assert str(failed.value).startswith(
        "Cooler 780 nohost.invalid:50101: host not found\nTCP Connection Error: -21\n")


def test_other_threads_run_while_a_controller_waits_for_its_connection(unanswered_port):
    entering, done = threading.Event(), threading.Event()
    failures = []

    def load():
        entering.set()
        try:
            orvendel.Controller(laser_at(unanswered_port), journal=False).reset()
        except orvendel.LinkError as error:
            failures.append(error.lines[0])
        done.set()

    worker = threading.Thread(target=load)
    worker.start()
    entering.wait(timeout=10)
    # The connect waits up to its limit; this thread gets to run meanwhile
    # only if the call let go of the interpreter.
    seen_running = []
    for _ in range(3):
        time.sleep(0.01)
        seen_running.append(not done.is_set())
    worker.join(timeout=10)
    assert seen_running == [True, True, True]
    assert failures == ["TCP Connection Error: -11\n"]


def run_at_once(work, args):
    """Runs work(arg) for every arg on a thread of its own; the exceptions
    they raised."""
    errors = []
    lock = threading.Lock()

    def guarded(arg):
        try:
            work(arg)
        except Exception as error:  # noqa: BLE001 - handed to the main thread
            with lock:
                errors.append(error)

    threads = [threading.Thread(target=guarded, args=(a,)) for a in args]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=60)
    return errors


def test_threads_at_once_get_their_own_lists(sim):
    settings = [("const", 2000 + 100 * i, 0, 0) for i in range(6)] + \
               [("dds-scan", -3000 + 50 * i, -2000, 100) for i in range(6)]
    expected = {s: orvendel.build_ram_load(laser_at(sim.port), *s) for s in settings}
    rounds = 4
    results = []
    lock = threading.Lock()

    def load(setting):
        controller = orvendel.Controller(laser_at(sim.port), journal=False)
        for _ in range(rounds):
            written = controller.ram_load(*setting)
            with lock:
                results.append((setting, written))

    assert run_at_once(load, settings) == []
    assert len(results) == rounds * len(settings)
    for setting, written in results:
        assert written == expected[setting]
    sim.wait_for_closes(len(results))
    received = sorted(tuple(c) for c in sim.connections().values())
    assert received == sorted(tuple(hex_line(b) for b in w) for _, w in results)


def test_a_stalled_controller_holds_up_no_other_laser(unanswered_port, sim):
    """One controller that never answers its handshake: the other lasers'
    actions, started after it, all end before it does."""
    finished = []
    lock = threading.Lock()
    entering = threading.Event()

    def stalled():
        entering.set()
        with pytest.raises(orvendel.LinkError):
            orvendel.Controller(laser_at(unanswered_port, index=0), journal=False).reset()
        with lock:
            finished.append("stalled")

    def answering(index):
        controller = orvendel.Controller(laser_at(sim.port, index=index), journal=False)
        for _ in range(5):
            controller.ram_load("const", 3000)
        with lock:
            finished.append(index)

    first = threading.Thread(target=stalled)
    first.start()
    entering.wait(timeout=10)
    time.sleep(0.05)  # lets the stalled call reach its connect
    others = [threading.Thread(target=answering, args=(i,)) for i in (1, 2, 3)]
    for t in others:
        t.start()
    for t in [*others, first]:
        t.join(timeout=30)
    assert sorted(finished[:3]) == [1, 2, 3]
    assert finished[3:] == ["stalled"]


def test_threads_sharing_a_controller_take_turns_on_the_wire(sim):
    """Four threads on one Controller: each conversation is opened only after
    the one before it closed, and holds one whole list."""
    controller = orvendel.Controller(laser_at(sim.port), journal=False)
    settings = [("const", 2000 + 100 * i, 0, 0) for i in range(4)]
    expected = {tuple(hex_line(c) for c in orvendel.build_ram_load(controller.laser, *s)) for s in settings}

    def load(setting):
        for _ in range(5):
            controller.ram_load(*setting)

    assert run_at_once(load, settings) == []
    sim.wait_for_closes(20)
    turns = [(line["kind"], line["conn"]) for line in sim.lines if line["kind"] in ("open", "close")]
    assert turns == [(kind, conn) for conn in range(1, 21) for kind in ("open", "close")]
    assert {tuple(c) for c in sim.connections().values()} == expected


def test_the_journal_keeps_every_action(sim, start_sim, journal_home):
    controller = orvendel.Controller(laser_at(sim.port))
    written = controller.ram_load("dds-scan", 3000, 3500, 100)
    with pytest.raises(orvendel.Refused):
        controller.ram_load("const", 150)
    controller.flash_save(3)
    with pytest.raises(orvendel.LinkError):
        orvendel.Controller(laser_at(start_sim("--refuse").port)).reset()
    orvendel.Controller(laser_at(sim.port), journal=False).reset()

    lines = journal_lines(journal_home)
    assert [(l["program"], l["action"], l["outcome"]) for l in lines] == [
        ("python", "ram-load", "sent"), ("python", "ram-load", "refused"),
        ("python", "flash-save", "sent"), ("python", "reset", "failed")]
    load, refused, save, failed = lines
    assert list(load) == ["time", "program", "action", "laser", "name", "host", "port", "mode",
                          "freqMHz", "endFreqMHz", "scanTimeMs", "outcome", "messages", "hex"]
    assert (load["laser"], load["name"], load["host"], load["port"]) == (1, "Cooler 780", "127.0.0.1", sim.port)
    assert (load["mode"], load["freqMHz"], load["endFreqMHz"], load["scanTimeMs"]) == ("dds-scan", 3000, 3500, 100)
    assert load["messages"] == []
    assert load["hex"] == " ".join(hex_line(c) for c in written)
    assert refused["messages"] == ["FREQ Set to low or high ERROR"]
    assert "hex" not in refused
    assert (save["slot"], save["hex"]) == (3, "C2 03")
    assert failed["messages"] == [line.rstrip("\n") for line in REFUSED_PORT_LINES] + ["Error Resetting DDS."]
    assert failed["hex"] == "A1"
    assert failed["cause"] == "connection refused"


# Each action as the module runs it and as orvendelctl's words.
JOURNALLED = [
    (lambda c: c.ram_load("dds-scan", -3000, -2000, 100),
     ["load", "--mode", "dds-scan", "--freq=-3000", "--end-freq=-2000", "--scan-time", "100"]),
    (lambda c: c.ram_load("const", 150), ["load", "--mode", "const", "--freq", "150"]),
    (lambda c: c.ram_load("dac-scan", 3000), ["load", "--mode", "dac-scan", "--freq", "3000"]),
    (lambda c: c.reset(), ["reset"]),
    (lambda c: c.flash_run(2), ["flash-run", "--slot", "2"]),
]


@pytest.mark.parametrize("refusing", [False, True])
@pytest.mark.parametrize("action,words", JOURNALLED)
def test_journal_lines_are_the_command_lines_but_for_the_program(start_sim, tmp_path, journal_home,
                                                                 refusing, action, words):
    controller_sim = start_sim("--refuse") if refusing else start_sim()
    path = write_image(tmp_path / "lab.laser", [
        laser_record("Repumper", "127.0.0.1", 1, 1000.0),
        laser_record("Cooler 780", "127.0.0.1", controller_sim.port, 1000.0, (20, 6, 6)),
    ])
    try:
        action(orvendel.Controller(path, "Cooler 780"))
    except (orvendel.Refused, orvendel.LinkError):
        pass
    subprocess.run([str(BIN / "orvendelctl"), *words, "--laser-file", str(path), "--laser", "1"],
                   capture_output=True, timeout=30)
    ours, theirs = journal_lines(journal_home)
    assert (ours.pop("program"), theirs.pop("program")) == ("python", "orvendelctl")
    del ours["time"], theirs["time"]
    assert ours == theirs


def test_a_journal_that_cannot_be_written_is_told_once_and_stops_nothing(sim, tmp_path, monkeypatch):
    blocker = tmp_path / "not-a-folder"
    blocker.write_text("")
    monkeypatch.setenv("XDG_DATA_HOME", str(blocker))
    controller = orvendel.Controller(laser_at(sim.port))
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        controller.reset()
        controller.reset()
    assert [w.category for w in told] == [orvendel.JournalWarning]
    assert told[0].filename == __file__  # told at the script's own line
    assert str(told[0].message).startswith(f"The journal {blocker}/orvendel/journal.jsonl cannot be written: ")
    sim.wait_for_closes(2)
    assert sim.connections() == {1: ["A1"], 2: ["A1"]}


def test_the_ending_set_for_a_controller_decides_a_late_hang_up(start_sim, config_home):
    """A controller that takes the connection late and hangs up after one byte:
    its TCP stack acknowledged all 30, so the default ending counts the load
    as delivered and warns once; the "close" ending sees the hang-up."""
    late = start_sim("--accept-delay", "300", "--close-after", "1")
    key = f"127.0.0.1:{late.port}"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        orvendel.Controller(laser_at(late.port)).ram_load("const", 3000)
        orvendel.Controller(laser_at(late.port)).ram_load("const", 3000)
    said = [str(w.message) for w in caught if w.category is orvendel.ControllerWarning]
    assert len(said) == 1 and f'set "ending": "close" for {key} in {config_home}' in said[0], said

    config_home.parent.mkdir(parents=True)
    config_home.write_text(json.dumps({key: {"ending": "close"}}))
    with pytest.raises(orvendel.LinkError) as failed:
        orvendel.Controller(laser_at(late.port)).ram_load("const", 3000)
    assert failed.value.lines == ["Error Closing Socket\n", "Connection Closed\n"]
    assert failed.value.cause == "reset by the controller after 30 of 30 bytes"


def test_a_settings_file_at_fault_is_a_warning_and_stops_nothing(sim, config_home):
    config_home.parent.mkdir(parents=True)
    config_home.write_text('{"127.0.0.1:1": {"ending": "clos"}}')
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        orvendel.Controller(laser_at(sim.port)).ram_load("const", 3000)
    assert [str(w.message) for w in caught if w.category is orvendel.ControllerWarning] == [
        f'The controller settings {config_home}, line 1: "ending" of "127.0.0.1:1" is "clos", '
        'not "acknowledged", "close" or "reset"; that entry is ignored'
    ]
