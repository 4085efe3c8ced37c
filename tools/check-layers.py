#!/usr/bin/python3
"""Lists framework files that include a wing above their own (README, Layout); fails if any."""
import pathlib
import re
import sys

# Each wing of corvex/ and the wings it may include (its own always).
ALLOWED = {
    "platform": {"core"},
    "core": {"platform"},
    "comm": {"core", "platform"},
    "gfx": {"core", "platform"},
    "sound": {"core", "platform"},
    "gui": {"gfx", "sound", "comm", "core", "platform"},
    "startup": {"gui", "gfx", "sound", "comm", "core", "platform"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"corvex/([a-z_]+)/', re.M)


def main():
    root = pathlib.Path(sys.argv[1]) / "corvex"
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or "tests" in path.relative_to(root).parts[:1]:
            continue
        wing = path.relative_to(root).parts[0]
        if wing not in ALLOWED:
            continue
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            if target != wing and target not in ALLOWED[wing]:
                faults.append(f"{path.relative_to(root.parent)}: includes corvex/{target}/")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
