"""The reference board in QEMU, shared by `scripts/run` and the end-to-end tests."""

from .machine import Machine, MachineConfig, MachineError, ROOT, SCREEN_SIZE
from .nvram import (BOOTSERVICE_ACCESS, DEFAULT_ATTRIBUTES, GLOBAL_VARIABLE, NON_VOLATILE, RUNTIME_ACCESS, NvramError,
                    NvramFile, Variable, VariableImage)
from .secure_boot import SecureBootKeys
from .trace import TraceLine, TraceLog
from .waiting import WaitTimeout, wait_until
