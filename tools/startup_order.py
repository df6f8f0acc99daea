#!/usr/bin/env python3
"""Writes the linker script that puts the program's start-up code together.

The functions that run from the program's start to its first page lie spread
over the whole of its code, and the kernel reads code in blocks of 64 KB
around each page a start touches: about 0.5 MB of functions kept some 2.5 MB
of the program's code in memory. The script places them first, one after
another, so a start touches a few blocks.

It runs the program under valgrind's callgrind with a fresh home folder to
its first page (VOK_FIRST_PAINT_MARK), takes the program's own functions that
ran, and names the section of each (the program's libraries are compiled with
a section for each function). A missing or stale script costs nothing but the
saving: patterns that match no section are ignored. Run it after larger changes to the start-up path:

  xvfb-run -a -s "-screen 0 1280x800x24" tools/startup_order.py <build> [app/startup-order.ld]
"""
import os
import re
import subprocess
import sys
import tempfile


def executed_functions(program):
    """Mangled names of the program's own functions that ran to its first page."""
    with tempfile.TemporaryDirectory() as home:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
                   XDG_CACHE_HOME=home + "/.cache", XDG_RUNTIME_DIR=runtime, VOK_FIRST_PAINT_MARK="1",
                   QT_QPA_PLATFORM="xcb")
        out = os.path.join(home, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out, program],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
        objects, names, current, ran = {}, {}, None, []
        with open(out) as lines:
            for line in lines:
                match = re.match(r"^(ob|fn|cob|cfn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
                if not match:
                    continue
                kind, index, name = match.groups()
                table = objects if kind in ("ob", "cob") else names
                if name:
                    table[index] = name
                if kind == "ob":
                    current = objects[index]
                # Once the program is linked with this script, valgrind no
                # longer knows which object the placed code belongs to and
                # names it "???": those functions are the program's too.
                elif kind == "fn" and current in (os.path.realpath(program), "???"):
                    # A recursion level is named "f'2"; "(below main)" is no function,
                    # nor is code without a symbol, which callgrind names by its
                    # address ("0x0000000000123456") and no section carries.
                    symbol = names[index].split("'")[0]
                    if (re.fullmatch(r"[A-Za-z0-9_.$]+", symbol) and not symbol.startswith("0x")
                            and symbol not in ran):
                        ran.append(symbol)
        return ran


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "app",
                                                                 "startup-order.ld")
    ran = executed_functions(os.path.join(build, "bin", "vok"))
    with open(target, "w") as script:
        script.write("/* Written by tools/startup_order.py: the code the program runs to its first page,\n"
                     "   placed together before the rest of its code. */\n")
        script.write("SECTIONS\n{\n  .text.vokstart :\n  {\n")
        for symbol in ran:
            script.write("    *(.text.%s)\n" % symbol)
            # A complete constructor or destructor (C1, D1) is an alias of
            # the base one (C2, D2), whose name the section carries.
            base = re.sub(r"([CD])1E", r"\g<1>2E", symbol, count=1)
            if base != symbol:
                script.write("    *(.text.%s)\n" % base)
        script.write("  }\n}\nINSERT BEFORE .text;\n")
    print("%d functions written to %s" % (len(ran), target))


if __name__ == "__main__":
    main()
