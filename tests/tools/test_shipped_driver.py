"""The shipped setup driver carries no test road: none of the names and traces of the network
client's checks (which the network test image runs) is in setup.efi, as ASCII or as UTF-16, while
the test image's driver has them all, so the search would find them."""

from pathlib import Path

import pytest

BUILD = Path(__file__).resolve().parents[2] / "build/firmware"
TEST_ROAD_TEXTS = ["VornNetFetchCheck", "VornPppoeCheck", "vorn-netcheck:", "vorn-pppcheck:"]
# The checks' variable GUIDs as they sit in memory.
TEST_ROAD_GUIDS = [bytes.fromhex("0A4B1C6ED2935E4F8A472B19C60D75E3"), bytes.fromhex("812D6A3F7C5B194E9C2E61D40B8A37F5")]


def found_in(image: bytes) -> list[str]:
    found = [text for text in TEST_ROAD_TEXTS if text.encode() in image or text.encode("utf-16-le") in image]
    return found + [guid.hex() for guid in TEST_ROAD_GUIDS if guid in image]


def image(name: str) -> bytes:
    path = BUILD / name
    if not path.is_file():
        pytest.fail(f"the firmware build made no {name}")
    return path.read_bytes()


def test_the_shipped_driver_has_no_test_road_and_the_test_image_has_it():
    assert found_in(image("setup.efi")) == []
    assert len(found_in(image("setup_netcheck.efi"))) == len(TEST_ROAD_TEXTS) + len(TEST_ROAD_GUIDS)
