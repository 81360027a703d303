"""The package lists of scripts/lib/common.sh name everything the builds and the tests use, so that
scripts/run and scripts/test can set a new machine up by themselves: every file the builds found,
every system path the sources name, every program the scripts call and every Python module the
generators and tests import belongs to a listed package, to one that a listed package pulls in, or
to the base system that every Debian machine has."""

import importlib.util
import os
import re
import shutil
import subprocess
from pathlib import Path


ROOT = Path(__file__).resolve().parents[2]
COMMON = ROOT / "scripts" / "lib" / "common.sh"
BUILDS = [ROOT / "build" / "host", ROOT / "build" / "firmware"]
# The programs the scripts and the machine fixture call by name.
PROGRAMS = ["cmake", "ninja", "ccache", "g++", "ld", "objcopy", "readelf", "git", "clang-format",
            "qemu-system-x86_64", "mkfs.fat", "mcopy", "sgdisk", "zip", "ip", "dnsmasq", "nginx"]
# The modules the generators and the tests import beyond Python's own library.
MODULES = ["polib", "pytest", "xdist", "PIL", "fontTools"]
SOURCE_FOLDERS = ["bench", "cmake", "scripts", "tests", "tools"]
SOURCE_SUFFIXES = {".py", ".cmake", ".txt", ".h", ".cpp", ".sh", ""}
SYSTEM_PATH = re.compile(r"/usr/(?:bin|sbin|include|lib|share)/[\w.+/-]*\w")
CACHED_PATH = re.compile(r"^[\w-]*:(?:FILE)?PATH=(/usr/(?!local\b)\S+)$", re.MULTILINE)


def listed_packages():
    script = f'source "{COMMON}"; printf "%s\\n" "${{VORN_RUN_PACKAGES[@]}}" "${{VORN_TEST_PACKAGES[@]}}"'
    return subprocess.run(["bash", "-c", script], check=True, capture_output=True, text=True).stdout.split()


def dependency_groups(field):
    """Depends text as groups of alternative package names, versions and architectures left out."""
    groups = []
    for group in filter(None, (part.strip() for part in field.split(","))):
        groups.append([re.sub(r"\s*\(.*?\)|:\w+$", "", alternative.strip()) for alternative in group.split("|")])
    return groups


def installed_closure():
    """The listed packages, the base system and everything they depend on, as installed here."""
    query = "${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n"
    rows = subprocess.run(["dpkg-query", "-W", "-f", query], check=True, capture_output=True, text=True).stdout
    depends, provided_by, base = {}, {}, []
    for row in rows.splitlines():
        status, name, essential, priority, provides, needs = row.split("\t")
        if not status.startswith("ii"):
            continue
        depends[name] = dependency_groups(needs)
        for virtual in dependency_groups(provides):
            provided_by.setdefault(virtual[0], name)
        if essential == "yes" or priority == "required":
            base.append(name)

    def resolve(name):
        return name if name in depends else provided_by.get(name)

    missing = [name for name in listed_packages() if resolve(name) is None]
    assert not missing, f"listed but not installed here, so nothing can be checked: {missing}"
    closure, queue = set(), [resolve(name) for name in listed_packages()] + base
    while queue:
        name = queue.pop()
        if name in closure:
            continue
        closure.add(name)
        for group in depends[name]:
            chosen = next(filter(None, map(resolve, group)), None)
            if chosen is not None:
                queue.append(chosen)
    return closure


def owners_of(paths):
    """{path: the packages that own it}, merged /usr taken into account, for the paths that have one."""
    names = {name: path for path in paths for name in (path, re.sub(r"^/usr(?=/)", "", path))}
    listing = subprocess.run(["dpkg-query", "-S", *names], capture_output=True, text=True).stdout
    found = {}
    for line in listing.splitlines():
        packages, _, owned = line.rpartition(": ")
        if owned in names:
            found.setdefault(names[owned], set()).update(p.strip().split(":")[0] for p in packages.split(","))
    return found


def owners(paths):
    """{path: the packages that own it, or that own the file it links to when nobody owns the link}."""
    found = owners_of(paths)
    unowned = {os.path.realpath(path): path for path in paths if path not in found}
    for target, packages in owners_of(list(unowned)).items():
        found[unowned[target]] = packages
    return found


def used_paths():
    """What the builds and tests use: {path: why}."""
    used = {}
    for build in BUILDS:
        cache = build / "CMakeCache.txt"
        if cache.is_file():
            for path in CACHED_PATH.findall(cache.read_text()):
                used.setdefault(path, f"found by {cache.relative_to(ROOT)}")
    for folder in SOURCE_FOLDERS:
        for source in (ROOT / folder).rglob("*"):
            if source.is_file() and source.suffix in SOURCE_SUFFIXES and source != Path(__file__).resolve():
                for path in SYSTEM_PATH.findall(source.read_text(errors="replace")):
                    if os.path.exists(path):
                        used.setdefault(path, f"named in {source.relative_to(ROOT)}")
    for program in PROGRAMS:
        path = shutil.which(program)
        assert path is not None, f"{program} is not installed"
        used.setdefault(path, f"the program {program}")
    for module in MODULES:
        spec = importlib.util.find_spec(module)
        assert spec is not None and spec.origin, f"the module {module} is not installed"
        used.setdefault(spec.origin, f"the module {module}")
    return used


def test_every_package_the_builds_and_tests_use_is_installed_by_the_scripts():
    # The scripts install Debian packages; their owners are found through dpkg.
    assert shutil.which("dpkg-query"), "this check reads the package database with dpkg-query"
    closure = installed_closure()
    used = used_paths()
    owned = owners(list(used))
    faults = []
    for path, why in sorted(used.items()):
        packages = owned.get(path, set())
        if not packages & closure:
            faults.append(f"{path} ({why}) comes from {', '.join(sorted(packages)) or 'no package'}")
    assert not faults, "scripts/lib/common.sh lists no package that brings:\n" + "\n".join(faults)
