"""Laser offset-lock controllers from Python: the Orvendel core in-process."""

import os
from typing import Any, Literal, Sequence, Union, overload

__version__: str

Mode = Union[Literal["const", "dds-scan", "dac-scan"], int]
PathLike = Union[str, "os.PathLike[str]"]

class Refused(ValueError):
    """A setting or command the controller's encoders refuse; nothing was sent."""

    messages: list[str]
    fields: list[dict[str, str]]
    def __init__(self, messages: Sequence[str], fields: Sequence[dict[str, str]] = ...) -> None: ...

class LinkError(Exception):
    """The connection, a write or the close of a conversation failed.

    str() is "NAME HOST:PORT: CAUSE" followed by the printed lines.
    """

    code: int
    lines: list[str]
    host: str
    """The controller's host, as the laser holds it."""
    port: int
    """The controller's TCP port."""
    cause: str
    """Why, as the operating system told the link: "connection refused",
    "timed out after 1000 ms", "host not found", "reset by the controller
    after 12 of 30 bytes", ..."""
    name: str
    """The laser's name."""
    def __init__(
        self,
        code: int,
        lines: Sequence[str],
        host: str = "",
        port: int = 0,
        cause: str = "",
        name: str = "",
    ) -> None: ...

class LaserFileError(Exception):
    """A laser file that cannot be read or written."""

    path: str
    problems: list[str]
    def __init__(self, path: str, problems: Sequence[str]) -> None: ...

class LaserFileNotFoundError(LaserFileError, FileNotFoundError):
    """A laser file that is not there."""

    def __init__(self, path: str, problems: Sequence[str], errno_value: int) -> None: ...

class LaserFilePermissionError(LaserFileError, PermissionError):
    """A laser file that may not be read."""

    def __init__(self, path: str, problems: Sequence[str], errno_value: int) -> None: ...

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

class ControllerWarning(UserWarning):
    """A fault of the controller settings file, or a close that the default
    "ending" judged by the controller's TCP stack alone."""

class Laser:
    """One laser of a laser file, every byte of its 88-byte record kept.

    Each field is checked when set: a value it does not accept raises
    ValueError at once (port 0 and clock 0 are an unused laser's).
    """

    name: str
    host: str
    port: int
    """1..65535, or 0 for an unused laser."""
    dds_clock_mhz: float
    """Above 0 MHz, or 0 for an unused laser."""
    spare: float
    cp: tuple[int, int, int]
    """One of 0, 20, 40, 60; an even number in 0..14; 0..8."""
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
    """The four lasers of a laser file (image or JSON form), index 0..3.

    Raises LaserFileNotFoundError (a FileNotFoundError) for a missing file,
    LaserFilePermissionError (a PermissionError) for one that may not be
    read, LaserFileError otherwise."""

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
