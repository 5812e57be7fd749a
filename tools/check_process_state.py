#!/usr/bin/env python3
"""Lists the variables that the whole process shares and that can change, in static libraries.

  check_process_state.py LIMIT CONSTANTS LIBRARY...
      Reads each library's symbols (nm -C --format=sysv) and prints every object in a writable
      section (.data, .bss and their named parts) that is not thread-local and not one of:
        - a guard variable: the once-flag of a function-local static, part of that static;
        - a DW.ref entry: the compiler's own pointer to its exception personality;
        - a name listed in CONSTANTS: an object written once, by its initialiser, and only read
          after, which the compiler cannot put in read-only memory because code builds it (a
          const table or tag made on first use). One name a line; # starts a comment.
      Fails when more than LIMIT are left, and on a CONSTANTS line that names no such object, so
      the list cannot keep a name the code has dropped.

State a run changes belongs to its world (engine::World::Shared); what this lists is what two
worlds on two threads would share.
"""

import re
import subprocess
import sys
from pathlib import Path

WRITABLE = (".data", ".bss")
NOT_WRITABLE = (".data.rel.ro",)


ABI_TAG = re.compile(r"\[abi:[^\]]*\]")


def object_format(library):
    """The library's object format as objdump names it (elf64-x86-64), or None."""
    text = subprocess.run(["objdump", "-f", str(library)], capture_output=True, text=True).stdout
    for line in text.splitlines():
        if "file format " in line:
            return line.split("file format ", 1)[1].strip()
    return None


def writable_objects(library):
    """The writable objects of library, and the statics whose guards it holds (a compiler may keep
    a constant static's guard and fold the object itself away). Names are without ABI tags such as
    "[abi:cxx11]", which one compiler writes and another does not. Objects that also carry the
    optimiser's form (GCC's fat LTO objects) show nm that form's symbols, which leave out the local
    statics; naming the format makes nm read the code's own."""
    target = object_format(library)
    command = ["nm", "-C", "--format=sysv"] + ([f"--target={target}"] if target else []) + [str(library)]
    text = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    names, guarded = set(), set()
    for line in text.splitlines():
        fields = [f.strip() for f in line.split("|")]
        if len(fields) < 7:
            continue
        name, section = ABI_TAG.sub("", fields[0]), fields[6]
        if not section.startswith(WRITABLE) or section.startswith(NOT_WRITABLE):
            continue
        if name.startswith("guard variable for "):
            guarded.add(name[len("guard variable for "):])
            continue
        if name.startswith("DW.ref."):
            continue
        names.add(name)
    return names, guarded


def read_constants(path):
    out = []
    for line in Path(path).read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            out.append(line)
    return out


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    limit, constants, libraries = int(argv[1]), read_constants(argv[2]), argv[3:]
    found, guarded = set(), set()
    for library in libraries:
        names, guards = writable_objects(library)
        found |= names
        guarded |= guards
    stale = [c for c in constants if c not in found and c not in guarded]
    mutable = sorted(found - set(constants))
    for name in mutable:
        print(f"process-wide variable: {name}")
    for name in stale:
        print(f"{argv[2]}: {name} is no longer in the libraries; take it off the list")
    print(f"{len(mutable)} process-wide variables that can change (at most {limit})")
    return 0 if len(mutable) <= limit and not stale else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
