#!/usr/bin/env python3
"""The tree's libraries link what they call: every symbol a static library takes from another library of
the tree must come from one that it links, directly or through what that one links. Static libraries are
linked in the order their links give, so a call without its link may still link by luck of that order (and
hides a loop); this check finds it.

    area_links.py GRAPH     GRAPH: one line per library, "NAME ARCHIVE LINK,LINK,..." (ARCHIVE "-" for an
                            interface library), written by kivo_check_link_loops (cmake/Kivo.cmake)
"""
import subprocess
import sys


def read_graph(path):
    archives, links = {}, {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            name, archive = parts[0], parts[1]
            links[name] = [l for l in (parts[2].split(",") if len(parts) > 2 else []) if l]
            if archive != "-":
                archives[name] = archive
    return archives, links


def reach(name, links):
    seen, todo = set(), [name]
    while todo:
        for n in links.get(todo.pop(), []):
            if n not in seen:
                seen.add(n)
                todo.append(n)
    return seen


def symbols(archive):
    """The archive's strong definitions and its undefined references."""
    out = subprocess.run(["nm", "-g", "-P", archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or parts[0].endswith(":"):
            continue
        kind = parts[1]
        if kind == "U":
            undefined.add(parts[0])
        elif kind in "TDBRGSC":
            defined.add(parts[0])
    return defined, undefined - defined


def main():
    archives, links = read_graph(sys.argv[1])
    owner, wanted = {}, {}
    for name, archive in archives.items():
        defined, undefined = symbols(archive)
        for s in defined:
            owner.setdefault(s, name)
        wanted[name] = undefined
    faults = []
    for name in sorted(archives):
        linked = reach(name, links)
        missing = {}
        for s in wanted[name]:
            other = owner.get(s)
            if other and other != name and other not in linked:
                missing.setdefault(other, s)
        for other, s in sorted(missing.items()):
            faults.append(f"{name} calls {other} ({s}) without linking it")
    if faults:
        demangled = subprocess.run(["c++filt"], input="\n".join(faults), capture_output=True, text=True).stdout
        sys.stdout.write(demangled or "\n".join(faults) + "\n")
        return 1
    print(f"area links: {len(archives)} libraries link what they call")
    return 0


if __name__ == "__main__":
    sys.exit(main())
