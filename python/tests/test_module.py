"""The module as a lab's process sees it: no Qt, nothing printed, documented."""

import ast
import pathlib
import pydoc
import subprocess
import sys

import orvendel
from conftest import REPO, hex_line, journal_lines

STUB = pathlib.Path(__file__).resolve().parents[1] / "orvendel.pyi"
PUBLIC = {name for name in dir(orvendel) if not name.startswith("_")}


def test_the_module_links_no_qt():
    linked = subprocess.run(["ldd", orvendel.__file__], capture_output=True, text=True, timeout=30)
    assert linked.returncode == 0, linked.stderr
    assert "libstdc++" in linked.stdout
    assert "Qt" not in linked.stdout


def test_importing_and_refusing_print_nothing():
    script = ("import orvendel\n"
              "try:\n"
              "    orvendel.build_ram_load(orvendel.Laser(dds_clock_mhz=1000), 'const', 0)\n"
              "except orvendel.Refused as r:\n"
              "    assert len(r.messages) == 2\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=30)
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")


def test_the_stub_names_what_the_module_holds():
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    stubbed = {node.name for node in tree.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert stubbed == PUBLIC
    laser = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Laser")
    fields = {n.target.id for n in laser.body if isinstance(n, ast.AnnAssign)}
    assert fields == {name for name in dir(orvendel.Laser) if not name.startswith("_")}


def test_one_version_for_the_whole_tool():
    from conftest import BIN
    assert orvendel.__version__.count(".") == 2 and all(p.isdigit() for p in orvendel.__version__.split("."))
    for program in ("orvendelctl", "orvendel"):
        told = subprocess.run([str(BIN / program), "--version"], capture_output=True, text=True, timeout=30)
        assert (told.returncode, told.stdout) == (0, f"{program} {orvendel.__version__}\n")


def test_help_tells_every_public_name():
    text = pydoc.render_doc(orvendel, renderer=pydoc.plaintext)
    assert "Laser offset-lock controllers from Python." in text
    for name in PUBLIC:
        assert getattr(orvendel, name).__doc__, name
        assert name in text
    for method in ("ram_load", "reset", "flash_save", "flash_run"):
        assert getattr(orvendel.Controller, method).__doc__


def readme_script():
    """The script of the README's Python section, as printed there."""
    text = (REPO / "README.md").read_text(encoding="utf-8")
    section = text[text.index("\n## Python\n"):]
    start = section.index("```python\n") + len("```python\n")
    return section[start:section.index("```\n", start)]


def test_the_readme_script_runs_as_shown(sim, tmp_path, journal_home):
    # The demo laser file, but for laser 0's port: that of this simulator.
    lasers = orvendel.read_laser_file(REPO / "examples" / "demo.laser")
    lasers[0].port = sim.port
    laser_file = tmp_path / "demo.laser"
    orvendel.write_laser_file(laser_file, lasers)
    script = readme_script()
    assert script.count('"examples/demo.laser"') == 2
    run = subprocess.run([sys.executable, "-c", script.replace('"examples/demo.laser"', repr(str(laser_file)))],
                         capture_output=True, text=True, timeout=60)
    assert (run.returncode, run.stderr) == (0, "")
    plan = orvendel.plan(lasers[0], "const", 3000)
    assert run.stdout.splitlines() == [f"2 3000.0 {plan['hex']}"] + [
        f"{freq} MHz: 10 commands written" for freq in (2990.0, 3000.0, 3010.0)]
    sim.wait_for_closes(3)
    sent = [orvendel.build_ram_load(lasers[0], "const", freq) for freq in (2990.0, 3000.0, 3010.0)]
    assert sim.connections() == {n + 1: [hex_line(c) for c in s] for n, s in enumerate(sent)}
    assert [line["program"] for line in journal_lines(journal_home)] == ["python"] * 3
