"""Reads and writes UEFI variables in the machine's flash image while the machine is off.

The writable flash holds a firmware volume whose first bytes are a variable store: a header, then
variable records one after another, each a header, a UTF-16 name and the data, aligned to 4
bytes. A record is never changed in place; an update appends a new record and clears state bits
of the old one. The store may use the authenticated record header (the firmware's own images do)
or the plain one; both are read.
"""

from __future__ import annotations

import struct
import uuid
from dataclasses import dataclass
from pathlib import Path

GLOBAL_VARIABLE = uuid.UUID("8be4df61-93ca-11d2-aa0d-00e098032b8c")

NON_VOLATILE = 0x1
BOOTSERVICE_ACCESS = 0x2
RUNTIME_ACCESS = 0x4
DEFAULT_ATTRIBUTES = NON_VOLATILE | BOOTSERVICE_ACCESS | RUNTIME_ACCESS

_NV_DATA_VOLUME = uuid.UUID("fff12b8d-7696-4c8b-a985-2747075b4f50")
_AUTHENTICATED_STORE = uuid.UUID("aaf32c78-947b-439a-a180-2e144ec37792")
_PLAIN_STORE = uuid.UUID("ddcf3616-3275-4164-98b6-fe85707ffe7d")

# Firmware volume header: zero vector, file-system GUID, length, signature, attributes, header
# length, checksum, extended-header offset, reserved, revision (then the block map).
_VOLUME_HEADER = struct.Struct("<16s16sQ4sIHHHBB")
_VOLUME_SIGNATURE = b"_FVH"

# Variable store header: signature GUID, size, format, state, two reserved fields.
_STORE_HEADER = struct.Struct("<16sIBBHI")
_STORE_FORMATTED = 0x5A
_STORE_HEALTHY = 0xFE

# Record headers: start id, state, reserved, attributes, [monotonic count, time stamp (16 bytes),
# public-key index,] name size, data size, vendor GUID.
_AUTHENTICATED_RECORD = struct.Struct("<HBBIQ16sIII16s")
_PLAIN_RECORD = struct.Struct("<HBBIII16s")
_RECORD_START = 0x55AA
_RECORD_ALIGNMENT = 4

# Record states are bits cleared one at a time from the erased value 0xFF.
_STATE_ADDED = 0x3F
_STATE_IN_DELETE_TRANSITION = 0xFE
_STATE_DELETED = 0xFD
_ERASED = 0xFF


class NvramError(Exception):
    pass


@dataclass(frozen=True)
class Variable:
    name: str
    guid: uuid.UUID
    attributes: int
    data: bytes
    offset: int  # of the record header in the image
    state: int

    @property
    def in_transition(self) -> bool:
        return self.state == _STATE_ADDED & _STATE_IN_DELETE_TRANSITION


def _align(offset: int) -> int:
    return (offset + _RECORD_ALIGNMENT - 1) & ~(_RECORD_ALIGNMENT - 1)


class VariableImage:
    """The variable store inside one flash image, held in memory until `save`."""

    def __init__(self, image: bytes | bytearray, path: Path | None = None):
        self._image = bytearray(image)
        self._path = path
        self._store_start, self._store_end, self._record = self._read_headers()

    @classmethod
    def load(cls, path: Path) -> "VariableImage":
        return cls(Path(path).read_bytes(), Path(path))

    def save(self, path: Path | None = None) -> None:
        target = Path(path or self._path)
        target.write_bytes(self._image)

    @property
    def image(self) -> bytes:
        return bytes(self._image)

    # ---- reading ---------------------------------------------------------------------------

    def records(self) -> list[Variable]:
        """Every record in the store, deleted ones included, in the order they were written."""
        return self._scan()[0]

    def _scan(self) -> tuple[list[Variable], int]:
        """The records and the offset where the next one goes."""
        found = []
        offset = _align(self._store_start + _STORE_HEADER.size)
        while offset + self._record.size <= self._store_end:
            fields = self._record.unpack_from(self._image, offset)
            start, state, attributes = fields[0], fields[1], fields[3]
            if start != _RECORD_START:
                break
            name_size, data_size, guid = fields[-3], fields[-2], fields[-1]
            name_at = offset + self._record.size
            data_at = name_at + name_size
            end = data_at + data_size
            if name_size < 2 or name_size % 2 or end > self._store_end:
                raise NvramError(f"variable record at {offset:#x} runs past the store")
            name = self._image[name_at:data_at].decode("utf-16-le").rstrip("\0")
            found.append(
                Variable(name, uuid.UUID(bytes_le=bytes(guid)), attributes, bytes(self._image[data_at:end]), offset,
                         state))
            offset = _align(end)
        return found, offset

    def variables(self) -> list[Variable]:
        """The live variables: a record in delete transition counts only while no newer copy exists."""
        live: dict[tuple[str, uuid.UUID], Variable] = {}
        for record in self.records():
            key = (record.name, record.guid)
            if record.state == _STATE_ADDED:
                live[key] = record
            elif record.in_transition and key not in live:
                live[key] = record
        return list(live.values())

    def find(self, name: str, guid: uuid.UUID = GLOBAL_VARIABLE) -> Variable | None:
        for variable in self.variables():
            if variable.name == name and variable.guid == guid:
                return variable
        return None

    def get(self, name: str, guid: uuid.UUID = GLOBAL_VARIABLE) -> bytes | None:
        variable = self.find(name, guid)
        return None if variable is None else variable.data

    # ---- writing ---------------------------------------------------------------------------

    def set(self, name: str, guid: uuid.UUID, data: bytes, attributes: int = DEFAULT_ATTRIBUTES,
            timestamp: bytes = bytes(16)) -> None:
        """Appends a new record and retires the old one, as the firmware does. `timestamp` (an
        EFI_TIME) is kept only by the authenticated header, for time-based authenticated variables."""
        if not attributes & NON_VOLATILE:
            raise NvramError("only non-volatile variables live in flash")
        old = self.find(name, guid)
        self._append(name, guid, bytes(data), attributes, timestamp)
        if old is not None:
            self._retire(old)

    def delete(self, name: str, guid: uuid.UUID = GLOBAL_VARIABLE) -> bool:
        old = self.find(name, guid)
        if old is not None:
            self._retire(old)
        return old is not None

    def _append(self, name: str, guid: uuid.UUID, data: bytes, attributes: int, timestamp: bytes) -> None:
        offset = self._scan()[1]
        encoded_name = (name + "\0").encode("utf-16-le")
        end = offset + self._record.size + len(encoded_name) + len(data)
        if end > self._store_end:
            raise NvramError(f"no room for {name} in the variable store")
        if any(b != _ERASED for b in self._image[offset:_align(end)]):
            raise NvramError(f"the variable store is not erased at {offset:#x}")
        if self._record is _AUTHENTICATED_RECORD:
            header = self._record.pack(_RECORD_START, _STATE_ADDED, 0, attributes, 0, timestamp, 0, len(encoded_name),
                                       len(data), guid.bytes_le)
        else:
            header = self._record.pack(_RECORD_START, _STATE_ADDED, 0, attributes, len(encoded_name), len(data),
                                       guid.bytes_le)
        self._image[offset:end] = header + encoded_name + data

    def _retire(self, variable: Variable) -> None:
        state_at = variable.offset + 2
        self._image[state_at] &= _STATE_DELETED

    # ---- layout ----------------------------------------------------------------------------

    def _read_headers(self):
        if len(self._image) < _VOLUME_HEADER.size:
            raise NvramError("the flash image is too small for a firmware volume")
        _, file_system, length, signature, _, header_length, _, _, _, _ = _VOLUME_HEADER.unpack_from(self._image, 0)
        if signature != _VOLUME_SIGNATURE or uuid.UUID(bytes_le=file_system) != _NV_DATA_VOLUME:
            raise NvramError("the flash image does not start with a variable volume")
        if length > len(self._image) or header_length + _STORE_HEADER.size > length:
            raise NvramError("the variable volume's lengths do not fit the image")
        store_guid, store_size, store_format, store_state, _, _ = _STORE_HEADER.unpack_from(self._image, header_length)
        kind = uuid.UUID(bytes_le=store_guid)
        if kind == _AUTHENTICATED_STORE:
            record = _AUTHENTICATED_RECORD
        elif kind == _PLAIN_STORE:
            record = _PLAIN_RECORD
        else:
            raise NvramError(f"unknown variable store {kind}")
        if store_format != _STORE_FORMATTED or store_state != _STORE_HEALTHY:
            raise NvramError("the variable store is not formatted and healthy")
        if header_length + store_size > length:
            raise NvramError("the variable store runs past its volume")
        return header_length, header_length + store_size, record


class NvramFile:
    """One flash file, read or changed a variable at a time; refuses while `busy()` is true."""

    def __init__(self, path: Path, busy=lambda: False):
        self.path = Path(path)
        self._busy = busy

    def _image(self) -> VariableImage:
        if self._busy():
            raise NvramError("the machine is running; power it off before touching its flash")
        return VariableImage.load(self.path)

    def get(self, name: str, guid: uuid.UUID = GLOBAL_VARIABLE) -> bytes | None:
        return self._image().get(name, guid)

    def find(self, name: str, guid: uuid.UUID = GLOBAL_VARIABLE) -> Variable | None:
        return self._image().find(name, guid)

    def variables(self) -> list[Variable]:
        return self._image().variables()

    def set(self, name: str, guid: uuid.UUID, data: bytes, attributes: int = DEFAULT_ATTRIBUTES) -> None:
        image = self._image()
        image.set(name, guid, data, attributes)
        image.save()

    def delete(self, name: str, guid: uuid.UUID = GLOBAL_VARIABLE) -> bool:
        image = self._image()
        deleted = image.delete(name, guid)
        image.save()
        return deleted
