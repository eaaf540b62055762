"""Laser offset-lock controllers from Python: the Orvendel core in-process."""

import os
from typing import Any, Literal, Sequence, Union, overload

Mode = Union[Literal["const", "dds-scan", "dac-scan"], int]
PathLike = Union[str, "os.PathLike[str]"]

class Refused(ValueError):
    """A setting or command the controller's encoders refuse; nothing was sent."""

    messages: list[str]
    fields: list[dict[str, str]]
    def __init__(self, messages: Sequence[str], fields: Sequence[dict[str, str]] = ...) -> None: ...

class LinkError(Exception):
    """The connection, a write or the close of a conversation failed."""

    code: int
    lines: list[str]
    def __init__(self, code: int, lines: Sequence[str]) -> None: ...

class LaserFileError(Exception):
    """A laser file that cannot be read or written."""

    path: str
    problems: list[str]
    def __init__(self, path: str, problems: Sequence[str]) -> None: ...

class DecodeError(ValueError):
    """A byte stream that breaks off or holds what no command starts with."""

    commands: list[dict[str, Any]]
    offset: int
    what: str
    hex: str
    def __init__(
        self,
        message: str,
        commands: Sequence[dict[str, Any]] = ...,
        offset: int = ...,
        what: str = ...,
        hex: str = ...,
    ) -> None: ...

class JournalWarning(UserWarning):
    """The operator journal could not be written; the action went on."""

class Laser:
    """One laser of a laser file, every byte of its 88-byte record kept."""

    name: str
    host: str
    port: int
    dds_clock_mhz: float
    spare: float
    cp: tuple[int, int, int]
    reserved: bytes
    index: int
    def __init__(
        self,
        name: str = "",
        host: str = "",
        port: int = 0,
        dds_clock_mhz: float = 0.0,
        spare: float = 0.0,
        cp: Sequence[int] = (0, 0, 0),
        reserved: bytes = bytes(16),
        index: int = 0,
    ) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    def __copy__(self) -> Laser: ...
    def __deepcopy__(self, memo: dict[int, Any]) -> Laser: ...

def read_laser_file(path: PathLike) -> list[Laser]:
    """The four lasers of a laser file (image or JSON form), index 0..3."""

def write_laser_file(path: PathLike, lasers: Sequence[Laser]) -> None:
    """Writes four lasers as a laser file after the record checks, atomically."""

def plan(
    laser: Laser,
    mode: Mode,
    freq_mhz: float,
    end_freq_mhz: float = 0.0,
    scan_time_ms: float = 0.0,
) -> dict[str, Any]:
    """The plan of a setting, as `orvendelctl plan --json` gives it."""

def build_ram_load(
    laser: Laser,
    mode: Mode,
    freq_mhz: float,
    end_freq_mhz: float = 0.0,
    scan_time_ms: float = 0.0,
) -> list[bytes]:
    """The commands a RAM load writes; raises Refused."""

def encode(name: str, *args: Union[int, float], dds_clock: float = 0.0) -> bytes:
    """One command through its encoder; raises Refused."""

def decode(data: Union[bytes, bytearray, memoryview], dds_clock: float | None = None) -> list[dict[str, Any]]:
    """The commands of a byte stream, as the simulator decodes them; raises DecodeError."""

class Controller:
    """One laser's controller, driven as the panel drives it."""

    @overload
    def __init__(self, laser: Laser, journal: bool = True) -> None: ...
    @overload
    def __init__(self, path: PathLike, laser: Union[str, int], journal: bool = True) -> None: ...
    @property
    def laser(self) -> Laser: ...
    @property
    def journal(self) -> bool: ...
    @property
    def journal_path(self) -> str: ...
    def ram_load(
        self,
        mode: Mode,
        freq_mhz: float,
        end_freq_mhz: float = 0.0,
        scan_time_ms: float = 0.0,
    ) -> list[bytes]:
        """RAM load; returns the commands written. Raises Refused or LinkError."""
    def reset(self) -> None:
        """Resets the controller's DDS. Raises LinkError."""
    def flash_save(self, slot: int) -> None:
        """Saves the sequence in RAM into flash slot 0..4. Raises Refused or LinkError."""
    def flash_run(self, slot: int) -> None:
        """Runs the configuration in flash slot 0..4. Raises Refused or LinkError."""
