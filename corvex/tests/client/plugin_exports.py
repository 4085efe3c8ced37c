"""A plug-in's dynamic symbol table defines exactly its two entries.

Usage: plugin_exports.py <module or installation folder>...
A folder is searched for *.so modules other than the framework library. nm -D --defined-only
lists what the module defines for others; everything but the two entries would be a symbol that
another module could bind to by accident.
"""
import pathlib
import subprocess
import sys

ENTRIES = {"DynamicLibraryInheritCorvex", "xMain"}


def defined(module):
    out = subprocess.run(["nm", "-D", "--defined-only", str(module)], check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[-1] for line in out.splitlines() if line.strip()}


def modules(args):
    for arg in args:
        path = pathlib.Path(arg)
        if path.is_dir():
            yield from sorted(p for p in path.glob("*.so") if p.name != "libcorvex.so")
        else:
            yield path


def main():
    failed = False
    for module in modules(sys.argv[1:]):
        names = defined(module)
        if names != ENTRIES:
            failed = True
            print(f"{module}: defines {sorted(names)}, want {sorted(ENTRIES)}")
        else:
            print(f"{module}: ok")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
