#!/usr/bin/env python3
"""scripts/check-includes passes on the tree and fails on each kind of wrong edge planted in a copy."""

import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-includes"


def run(tree: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(SCRIPT), str(tree)], capture_output=True, text=True)


def copy_tree(into: pathlib.Path) -> pathlib.Path:
    tree = into / "tree"
    for part in ("src", "app"):
        shutil.copytree(ROOT / part, tree / part)
    (tree / "docs").mkdir()
    shutil.copy(ROOT / "docs" / "architecture.md", tree / "docs")
    return tree


def plant(tree: pathlib.Path, file: str, line: str) -> None:
    path = tree / file
    path.parent.mkdir(parents=True, exist_ok=True)
    old = path.read_text() if path.exists() else ""
    path.write_text(line + "\n" + old)


failures = []


def expect(name: str, ok: bool, detail: str = "") -> None:
    if not ok:
        failures.append(f"{name}: {detail}")


result = run(ROOT)
expect("the tree", result.returncode == 0, result.stderr)

# Each case: a file to plant a line in, the line, and what the message must name.
cases = [
    ("engine knows a game class", "src/platform/core/log.cpp", '#include "press/Coin.h"',
     "platform/core may not include press/Coin.h"),
    ("the engine's core on a service", "src/platform/core/transform.cpp", '#include "platform/services/physics.h"',
     "platform/core may not include platform/services/physics.h"),
    ("a service on the store", "src/platform/services/ui.cpp", '#include "platform/host/settings.h"',
     "platform/services may not include"),
    ("one host layer on the other", "src/platform/sdk/sdk.cpp", '#include "platform/host/application.h"',
     "platform/sdk may not include"),
    ("a layer the graph does not name", "src/platform/extras/x.cpp", '#include "platform/core/log.h"',
     "src/platform/extras/"),
    ("an edge upwards", "src/workshop/UI_Manager.cpp", '#include "press/MyUiManager.h"', "workshop may not include"),
    ("game code on the app", "src/state/keys.h", '#include "app/tools/sim_report.h"',
     "state may not include app/tools/sim_report.h"),
    ("the tools on the window", "app/tools/players.cpp", '#include "app/window/window_controls.h"',
     "app/tools may not include app/window/window_controls.h"),
    ("the window on the tools", "app/window/window_controls.cpp", '#include "app/tools/players.h"',
     "app/window may not include app/tools/players.h"),
    ("the window on the command line", "app/window/window_controls.cpp", '#include "app/option_checks.h"',
     "app/window may not include app/option_checks.h"),
    ("an app folder the graph does not name", "app/cheats/cheat.cpp", '#include "platform/core/log.h"', "app/cheats/"),
    ("game code on the renderer", "src/audio/haptic_gate.cpp", '#include "render/gl.h"', "audio may not include"),
    ("the registration from a game folder", "src/menus/UIManager.cpp", '#include "register_game_components.h"', "menus may not include"),
    ("a folder the graph does not name", "src/cheats/cheat.cpp", '#include "platform/core/log.h"', "src/cheats/"),
]
for name, file, line, message in cases:
    with tempfile.TemporaryDirectory() as temp:
        tree = copy_tree(pathlib.Path(temp))
        plant(tree, file, line)
        result = run(tree)
        expect(name, result.returncode == 1, f"exit {result.returncode}")
        expect(name, message in result.stderr, f"message lacks '{message}': {result.stderr}")

# Edges the graph allows, and a library's own folder, pass.
with tempfile.TemporaryDirectory() as temp:
    tree = copy_tree(pathlib.Path(temp))
    plant(tree, "src/press/Coin.cpp", '#include "workshop/UI_Manager.h"')
    plant(tree, "app/main.cpp", '#include "render/gl.h"')
    plant(tree, "app/tools/players.cpp", '#include "game_setup.h"')
    plant(tree, "src/render/gl.cpp", '#include "backends/imgui_impl_sdl.h"')
    plant(tree, "src/press/Coin.cpp", '#include "platform/host/settings.h"')
    plant(tree, "src/platform/services/ui.cpp", '#include "platform/core/log.h"')
    result = run(tree)
    expect("allowed edges", result.returncode == 0, result.stderr)

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
