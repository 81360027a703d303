"""Secure Boot for a machine: signing keys made for the run, enrolled into its variable image.

The keys are generated with openssl when a `SecureBootKeys` is made and live only in its folder:
a platform key (PK), a key-exchange key (KEK) and a signature-database key (db), all self-signed,
plus a stray key that is enrolled nowhere, for images signed by the wrong party. `enrol` writes
PK, KEK and db into a variable image as the firmware keeps them (time-based authenticated
variables holding one X.509 signature list each), so the firmware starts in user mode with
Secure Boot enforced. `sign` signs a PE image with sbsign.
"""

from __future__ import annotations

import struct
import subprocess
import uuid
from pathlib import Path

from .nvram import BOOTSERVICE_ACCESS, GLOBAL_VARIABLE, NON_VOLATILE, RUNTIME_ACCESS, VariableImage

IMAGE_SECURITY_DATABASE = uuid.UUID("d719b2cb-3d3a-4596-a3bc-dad00e67656f")
SECURE_BOOT_ENABLE = uuid.UUID("f0a30bc7-af08-4556-99c4-001009c93a44")
CUSTOM_MODE = uuid.UUID("c076ec0c-7028-4399-a072-71ee5c448b9f")
CERT_X509 = uuid.UUID("a5c059a1-94e4-4aa7-87b5-ab155c2bf072")
KEY_OWNER = uuid.UUID("5ab2c0d4-8e31-4a7f-b9c6-0f3d2e71a845")  # the signature owner of every test key

TIME_BASED_AUTHENTICATED_WRITE = 0x20
AUTHENTICATED_ATTRIBUTES = NON_VOLATILE | BOOTSERVICE_ACCESS | RUNTIME_ACCESS | TIME_BASED_AUTHENTICATED_WRITE
# EFI_TIME: year, month, day, hour, minute, second, pad, nanosecond, time zone, daylight, pad.
EFI_TIME = struct.Struct("<HBBBBBBIhBB")
ENROLLED_AT = EFI_TIME.pack(2026, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0)

# The firmware image that enforces Secure Boot; it needs SMM and a flash only SMM may write.
SECURE_CODE = Path("/usr/share/OVMF/OVMF_CODE_4M.secboot.fd")
SECURE_MACHINE_ARGS = ["-global", "driver=cfi.pflash01,property=secure,value=on",
                       "-global", "ICH9-LPC.disable_s3=1"]

ROLES = ("PK", "KEK", "db", "stray")


def signature_list(der: bytes) -> bytes:
    """One EFI_SIGNATURE_LIST with one X.509 certificate."""
    entry = KEY_OWNER.bytes_le + der
    header = struct.pack("<16sIII", CERT_X509.bytes_le, 28 + len(entry), 0, len(entry))
    return header + entry


class SecureBootKeys:
    """Keys of one test run, in `folder`: ROLE.key, ROLE.crt (PEM) and ROLE.der for each role."""

    def __init__(self, folder: Path):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        for role in ROLES:
            if not self.certificate(role).exists():
                self._generate(role)

    def key(self, role: str) -> Path:
        return self.folder / f"{role}.key"

    def certificate(self, role: str) -> Path:
        return self.folder / f"{role}.crt"

    def _generate(self, role: str) -> None:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
                        "-subj", f"/CN=Vorn test {role}/", "-keyout", str(self.key(role)),
                        "-out", str(self.certificate(role))], check=True, capture_output=True)
        subprocess.run(["openssl", "x509", "-in", str(self.certificate(role)), "-outform", "DER",
                        "-out", str(self.folder / f"{role}.der")], check=True, capture_output=True)

    def der(self, role: str) -> bytes:
        return (self.folder / f"{role}.der").read_bytes()

    def sign(self, image: Path, output: Path, role: str = "db") -> Path:
        """A copy of the PE `image` signed with `role`'s key."""
        subprocess.run(["sbsign", "--key", str(self.key(role)), "--cert", str(self.certificate(role)),
                        "--output", str(output), str(image)], check=True, capture_output=True)
        return Path(output)

    def enrol(self, vars_path: Path) -> None:
        """Puts PK, KEK and db into the variable image and switches Secure Boot on."""
        image = VariableImage.load(vars_path)
        for name, guid, role in (("db", IMAGE_SECURITY_DATABASE, "db"), ("KEK", GLOBAL_VARIABLE, "KEK"),
                                 ("PK", GLOBAL_VARIABLE, "PK")):
            image.set(name, guid, signature_list(self.der(role)), AUTHENTICATED_ATTRIBUTES, timestamp=ENROLLED_AT)
        image.set("SecureBootEnable", SECURE_BOOT_ENABLE, b"\x01", NON_VOLATILE | BOOTSERVICE_ACCESS)
        image.set("CustomMode", CUSTOM_MODE, b"\x00", NON_VOLATILE | BOOTSERVICE_ACCESS)
        image.save()
