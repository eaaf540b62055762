"""The module as a lab's process sees it: no Qt, nothing printed, documented."""

import ast
import pathlib
import pydoc
import subprocess
import sys

import orvendel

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


def test_help_tells_every_public_name():
    text = pydoc.render_doc(orvendel, renderer=pydoc.plaintext)
    assert "Laser offset-lock controllers from Python." in text
    for name in PUBLIC:
        assert getattr(orvendel, name).__doc__, name
        assert name in text
    for method in ("ram_load", "reset", "flash_save", "flash_run"):
        assert getattr(orvendel.Controller, method).__doc__
