"""A second client learns of every change at once, from change events,
without polling."""

import queue
import time

import tango

WATCHED = ["State", "Status", "LastAction", "LockFrequency", "Mode", "Slot"]


class Watcher:
    """Change events of a device's attributes, as a second client gets them."""

    def __init__(self, device):
        self.device = device
        self.events = queue.Queue()
        self.ids = [device.subscribe_event(name, tango.EventType.CHANGE_EVENT, self._push) for name in WATCHED]
        self.initial = self.drain(len(WATCHED))

    def _push(self, event):
        if not event.err:
            self.events.put((event.attr_value.name.lower(), event.attr_value.value))

    def drain(self, count, timeout=5.0):
        """The next `count` changes, in the order they came. Tango's client may
        hand on a change twice (its re-read when it thinks it missed one), so
        an event equal to the one before is not a change."""
        got = []
        deadline = time.monotonic() + timeout
        while len(got) < count and time.monotonic() < deadline:
            try:
                event = self.events.get(timeout=0.1)
            except queue.Empty:
                continue
            if not got or got[-1] != event:
                got.append(event)
        return got

    def close(self):
        for event_id in self.ids:
            self.device.unsubscribe_event(event_id)


def test_a_second_client_sees_each_change(server, sim):
    writer = server.proxy(0)
    watcher = Watcher(server.proxy(0))
    try:
        assert {name for name, _ in watcher.initial} == {name.lower() for name in WATCHED}
        writer.LockFrequency = 3000.0
        writer.Mode = 1
        writer.Slot = 2
        assert watcher.drain(3) == [("lockfrequency", 3000.0), ("mode", 1), ("slot", 2)]
        writer.Mode = 0
        writer.RamLoad()
        got = dict(watcher.drain(4))
        assert got["state"] == tango.DevState.RUNNING
        assert got["status"] == writer.status()
        assert got["lastaction"] == writer.LastAction and "RAM load  Cooler 780" in got["lastaction"]
        writer.LockFrequency = 1.0
        try:
            writer.RamLoad()
        except tango.DevFailed:
            pass
        got = dict(watcher.drain(4))
        assert got["state"] == tango.DevState.ALARM
        assert "refused: FREQ Set to low or high ERROR" in got["lastaction"]
    finally:
        watcher.close()
