"""Key names as tests write them ("f2", "del", "ctrl+alt+del", "A") turned into QEMU key codes."""

from __future__ import annotations

_ALIASES = {
    "enter": "ret",
    "return": "ret",
    "del": "delete",
    "escape": "esc",
    "space": "spc",
    " ": "spc",
    "pageup": "pgup",
    "pagedown": "pgdn",
    "ins": "insert",
    "bksp": "backspace",
    "-": "minus",
    "=": "equal",
    ",": "comma",
    ".": "dot",
    "/": "slash",
    ";": "semicolon",
    "'": "apostrophe",
    "[": "bracket_left",
    "]": "bracket_right",
    "\\": "backslash",
    "`": "grave_accent",
    "\t": "tab",
    "\n": "ret",
}

_NAMED = {
    "ret", "delete", "esc", "spc", "tab", "backspace", "insert", "home", "end", "pgup", "pgdn", "up", "down", "left",
    "right", "shift", "shift_r", "ctrl", "ctrl_r", "alt", "alt_r", "minus", "equal", "comma", "dot", "slash",
    "semicolon", "apostrophe", "bracket_left", "bracket_right", "backslash", "grave_accent", "kp_add",
    "kp_subtract", "kp_multiply", "kp_divide", "kp_enter", "caps_lock", "num_lock", "print", "pause"
} | {f"f{n}" for n in range(1, 13)}

# Characters typed with shift held, by the key that carries them on a US layout.
_SHIFTED = dict(zip('!@#$%^&*()_+{}|:"<>?~', "1234567890-=[]\\;',./`"))


def qcode(name: str) -> str:
    """The QEMU key code for one key name; letters and digits stand for themselves."""
    key = name if len(name) == 1 else name.lower()
    key = _ALIASES.get(key, key)
    if len(key) == 1 and key.isascii() and key.isalnum():
        return key.lower()
    if key not in _NAMED:
        raise ValueError(f"unknown key {name!r}")
    return key


def chord(spec: str) -> list[str]:
    """A chord such as "ctrl+alt+del" or "shift+tab" as key codes, modifiers first."""
    if spec == "+":
        return ["shift", "equal"]
    if len(spec) == 1:
        return char_chord(spec)
    return [qcode(part) for part in spec.split("+")]


def char_chord(char: str) -> list[str]:
    """The keys that type one character."""
    if char.isascii() and char.isupper():
        return ["shift", char.lower()]
    if char in _SHIFTED:
        return ["shift", qcode(_SHIFTED[char])]
    return [qcode(char)]
