"""The layering check: includes that point up the layers, or from the board into the driver's
layers, are reported with their place; includes that point down pass."""

import importlib.machinery
import importlib.util
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-layers"


def load_check():
    loader = importlib.machinery.SourceFileLoader("check_layers", str(SCRIPT))
    spec = importlib.util.spec_from_loader("check_layers", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module.check


def write(root, path, *includes):
    file = root / path
    file.parent.mkdir(parents=True, exist_ok=True)
    file.write_text("".join(f'#include "{include}"\n' for include in includes))


def test_upward_includes_are_reported_and_downward_ones_pass(tmp_path):
    write(tmp_path, "core/hooks/a.cpp", "core/hooks/a.h", "platform/base/result.h", "resources/string_tokens.h")
    write(tmp_path, "driver/entry.cpp", "core/entry/engine_entry.h", "netupdate/x.h")
    write(tmp_path, "graphics/canvas.cpp", "toolkit/view.h")
    write(tmp_path, "board/board_main.cpp", "platform/hw/hardware.h", "core/hooks/hook_table.h")
    write(tmp_path, "platform/base/bytes.h", "board/board_settings.h")
    write(tmp_path, "tests/core/a_test.cpp", "driver/hooks/driver_hooks.h", "board/key_code_input.h")
    faults = load_check()(tmp_path)
    assert faults == [
        "board/board_main.cpp:2: board/ may not include core/hooks/hook_table.h",
        "graphics/canvas.cpp:1: graphics/ may not include toolkit/view.h",
        "platform/base/bytes.h:1: platform/ may not include board/board_settings.h",
    ]
