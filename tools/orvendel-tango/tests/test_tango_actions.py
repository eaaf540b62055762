"""The server's commands against the real simulator: the bytes each puts on
the wire, refusals and failures as DevFailed with their texts, State and
Status through a session, the journal and the slot file."""

import json
import socket
import struct

import pytest
import tango

from conftest import laser_file_for
from tango_support import Simulator, dry_run, hex_line, journal_lines, plan_json

MODES = {"const": 0, "dds-scan": 1, "dac-scan": 2}

# Settings of a RAM load: laser, mode, lock, end (MHz), scan time (ms).
SETTINGS = [
    (0, "const", 3000.0, 0.0, 0.0),
    (0, "dds-scan", 3000.0, 3500.0, 100.0),
    (1, "dds-scan", -2500.0, -2400.0, 20.0),
    (2, "const", 1234.5678, 0.0, 0.0),
    (3, "dds-scan", 5000.0, 4990.0, 5.0),
]


def write_setting(device, mode, freq, end, scan):
    device.Mode = MODES[mode]
    device.LockFrequency = freq
    device.EndFrequency = end
    device.ScanTime = scan


@pytest.mark.parametrize("laser,mode,freq,end,scan", SETTINGS)
def test_ram_load_sends_what_orvendelctl_builds(server, sim, laser_file, laser, mode, freq, end, scan):
    device = server.proxy(laser)
    write_setting(device, mode, freq, end, scan)
    device.RamLoad()
    sim.wait_for_closes(1)
    assert list(sim.connections().values()) == [dry_run(laser_file, laser, mode, freq, end, scan)]
    assert json.loads(device.Plan()) == plan_json(laser_file, laser, mode, freq, end, scan)
    assert json.loads(device.PlanJson) == json.loads(device.Plan())
    assert device.state() == tango.DevState.RUNNING


def test_one_command_actions_send_their_command(server, sim):
    device = server.proxy(0)
    device.DDSReset()
    device.FlashRun(4)
    device.LockFrequency = 3000.0
    device.RamLoad()
    device.Slot = 2
    device.FlashSave()
    sim.wait_for_closes(4)
    sent = list(sim.connections().values())
    assert sent[:2] == [["A1"], ["C3 04"]] and sent[3] == ["C2 02"]


def test_a_refused_setting_names_the_value_and_sends_nothing(server, sim, journal_home):
    device = server.proxy(0)
    device.LockFrequency = 3000.0
    device.RamLoad()
    write_setting(device, "dds-scan", 3000.0, 3000.0, 100.0)
    with pytest.raises(tango.DevFailed) as failed:
        device.RamLoad()
    error = failed.value.args[0]
    assert error.reason.startswith("Refused: EndFrequency (would pass: ")
    assert error.desc.startswith("Bad Setting in Sequence. Rabbit not programmed.\n")
    refused = journal_lines(journal_home)[-1]
    assert refused["outcome"] == "refused" and "hex" not in refused
    assert error.desc.split("\n")[1:] == refused["messages"]
    device.Mode = MODES["dac-scan"]
    with pytest.raises(tango.DevFailed) as dac:
        device.RamLoad()
    assert dac.value.args[0].reason == "Refused: Mode (would pass: const or dds-scan)"
    assert dac.value.args[0].desc == "DAC Scanning not yet complete"
    with pytest.raises(tango.DevFailed) as slot:
        device.FlashRun(5)
    assert slot.value.args[0].reason == "Refused: Slot (would pass: 0 to 4)"
    assert slot.value.args[0].desc == "Invalid Config Num"
    sim.wait_for_closes(1)
    assert len(sim.connections()) == 1  # the first load only
    assert device.state() == tango.DevState.ALARM


def refusing_port():
    """A port nothing listens on: connections to it are refused."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.mark.parametrize("action,own_line", [
    (lambda d: d.RamLoad(), None),
    (lambda d: d.DDSReset(), "Error Resetting DDS."),
    (lambda d: d.FlashRun(1), "Error excuting config."),
])
def test_a_failed_conversation_gives_the_links_lines(tmp_path, start_server, journal_home, action, own_line):
    port = refusing_port()
    server = start_server(laser_file_for(tmp_path / "gone.laser", [port] * 4))
    device = server.proxy(2)
    device.LockFrequency = 3000.0
    with pytest.raises(tango.DevFailed) as failed:
        action(device)
    error = failed.value.args[0]
    assert error.reason == f"Conversation with 127.0.0.1:{port} failed: Unable To Establish Connection"
    lines = ["TCP Connection Error: -2", "Unable To Establish Connection", "Error sending Data",
             "Error Closing Socket", "No Connection Established"] + ([own_line] if own_line else [])
    assert error.desc == "\n".join(lines) + f"\n127.0.0.1:{port}"
    assert device.state() == tango.DevState.FAULT
    assert device.LastAction.endswith(f"Probe 852  127.0.0.1:{port}  failed: Unable To Establish Connection")
    assert journal_lines(journal_home)[-1]["outcome"] == "failed"


def test_state_and_status_follow_a_session(server, sim, tmp_path):
    device = server.proxy(1)
    seen = [(device.state(), device.status())]
    device.LockFrequency = 3000.0
    device.RamLoad()
    seen.append((device.state(), device.status()))
    device.Slot = 3
    device.FlashSave()
    seen.append((device.state(), device.status()))
    device.FlashRun(3)
    seen.append((device.state(), device.status()))
    device.LockFrequency = 1.0
    with pytest.raises(tango.DevFailed):
        device.RamLoad()
    seen.append((device.state(), device.status()))
    assert [state for state, _ in seen] == [tango.DevState.STANDBY, tango.DevState.RUNNING, tango.DevState.ON,
                                            tango.DevState.STANDBY, tango.DevState.ALARM]
    assert seen[0][1] == "Ready: no setting loaded from this device yet."
    assert seen[1][1].startswith("Running: the controller's RAM holds the last setting loaded and started. Last action: ")
    sim.wait_for_closes(1)
    commands = sim.connections()[1]
    loaded = sum(len(command.split()) for command in commands)
    assert seen[1][1].endswith(
        f"RAM load  Repumper  127.0.0.1:{sim.port}  sent {len(commands)} commands ({loaded} bytes)")
    assert seen[2][1].startswith("Saved: the last setting loaded is also in the controller's flash.")
    assert seen[4][1].startswith("Alarm: the last action was refused; nothing was sent. Last action: ")
    assert "refused: FREQ Set to low or high ERROR" in seen[4][1]


def test_a_flash_save_without_a_ram_load_is_not_allowed(server, sim):
    device = server.proxy(0)
    with pytest.raises(tango.DevFailed) as failed:
        device.FlashSave()
    assert failed.value.args[0].reason == "FlashSave needs a RAM load first"
    assert device.state() == tango.DevState.STANDBY


def test_journal_lines_name_device_and_client(server, sim, journal_home):
    device = server.proxy(3)
    device.LockFrequency = 3000.0
    device.RamLoad()
    line = journal_lines(journal_home)[-1]
    assert line["program"] == "tango"
    assert line["device"] == "orvendel/laser/3"
    assert line["client"] == {"host": "127.0.0.1", "process": __import__("os").getpid()}
    assert (line["action"], line["laser"], line["name"], line["outcome"]) == ("ram-load", 3, "Trap 1064", "sent")
    assert json.loads(device.LastActionJson) == line
    sim.wait_for_closes(1)
    assert line["hex"] == " ".join(list(sim.connections().values())[0])


def test_the_slot_file_after_a_flash_save(server, sim, tmp_path):
    slot_file = tmp_path / "ConfigSaves.cfg"
    device = server.proxy(2)
    write_setting(device, "dds-scan", 3000.0, 3500.0, 100.0)
    device.RamLoad()
    device.LockFrequency = 4000.0  # written after the load: not what the controller holds
    device.Slot = 1
    device.FlashSave()
    image = slot_file.read_bytes()
    assert len(image) == 640
    record = struct.Struct("<dddi4x")
    for index in range(20):
        values = record.unpack_from(image, index * 32)
        expected = (3000.0, 3500.0, 100.0, 1) if index == 2 * 5 + 1 else (0.0, 0.0, 0.0, 0)
        assert values == expected, index
    table = device.SlotTable
    assert table.shape == (5, 4) and list(table[1]) == [3000.0, 3500.0, 100.0, 1.0]


def test_attributes_describe_themselves(server):
    device = server.proxy(0)
    config = device.get_attribute_config("LockFrequency")
    assert (config.unit, config.format) == ("MHz", "%.6f") and config.description
    assert config.max_value != "Not specified" and float(config.min_value) == -float(config.max_value)
    slot = device.get_attribute_config("Slot")
    assert (slot.min_value, slot.max_value) == ("0", "4")
    assert list(device.get_attribute_config("Mode").enum_labels) == ["ConstantFrequency", "DDSScan", "DACScan"]
    assert (device.LaserName, device.Host, device.DDSClock) == ("Cooler 780", "127.0.0.1", 1000.0)
    with pytest.raises(tango.DevFailed):
        device.Slot = 5


def test_the_ending_set_for_a_controller_decides_and_its_note_is_in_last_action(tmp_path, start_server, config_home):
    """Firmware that resets every conversation after reading it: a failure
    under the default ending, whose note names the setting; under "reset"
    the same load is taken."""
    resetting = Simulator("--reset-after-read")
    try:
        key = f"127.0.0.1:{resetting.port}"
        server = start_server(laser_file_for(tmp_path / "resetting.laser", [resetting.port] * 4))
        device = server.proxy(0)
        device.LockFrequency = 3000.0
        with pytest.raises(tango.DevFailed):
            device.RamLoad()
        assert f'set "ending": "reset" for {key} in {config_home}' in device.LastAction
        config_home.parent.mkdir(parents=True)
        config_home.write_text(json.dumps({key: {"ending": "reset"}}))
        device.RamLoad()
        assert device.state() == tango.DevState.RUNNING
        assert "ending" not in device.LastAction
    finally:
        resetting.stop()
