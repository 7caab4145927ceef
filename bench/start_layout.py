#!/usr/bin/env python3
"""Writes cmake/kov_start.ld, the layout that puts what a start of kov runs and reads together.

A start of kov maps its own code by the 64 KiB around every page it runs (the kernel's
fault-around), so code scattered through the program costs several times its size. This
runs the built kov under callgrind in an 80x25 pseudo-terminal on a book of 240 entries up to
its first idle screen (the list drawn, kov waiting for a key), once alone, once with the
side file an export makes beside it (NAME.cards, whose index a start reads), and once with
that side file after a session's save added its changes at the index's end, finds the input section of
every function it ran in the link's map (BUILD/kov.map), and writes a linker script that
places those sections first, in an output section of their own, followed by the rest of
the code of kov's own objects that they are in. Functions that are gone since the script
was written match nothing and cost nothing; new code on the start's path lies with the rest
of its object when the script names that object, else outside, until the script is written
again. The functions of ncurses' static archives share one section per object, so those
objects are placed whole. A second run, under valgrind's lackey, finds the read-only data
(texts, tables, constants) that the start reads; their sections open the read-only segment.

    cmake --build build --target kov && bench/start_layout.py build

needs valgrind (callgrind_control); then build kov again and measure it with
bench/footprint_bench.cpp (bench/README.md). With --check it writes nothing and names the
functions of the start that lie outside the layout (status 1 when there are any).
"""
import bisect
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "cmake", "kov_start.ld")
# Section names that many objects share: those are named with their object.
# The list screen's footer, the last thing the first screen shows.
FOOTER = b"Press F1 for help."
SHARED_NAMES = {".text", ".text.startup", ".text.hot", ".text.unlikely", ".text.exit"}


def book_bytes():
    """The 240 people of bench/footprint_bench.cpp's book, as kov stores them."""
    last = ["Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies",
            "Robinson", "Wright", "Thompson", "Evans", "Walker", "White", "Roberts"]
    first = ["Anne", "Peter", "Mary", "John", "Susan", "David", "Helen", "Paul"]
    out = "%3d%4d%4d%4d%4d%4d@" % (240, 48, 96, 31, 4, 14)
    for i in range(240):
        fields = [first[i % 8], last[i % 15] + (str(i) if i >= 15 else ""), "%d High Street" % (1 + i % 97),
                  "Flat %d" % (1 + i % 9), "Northampton", "", "01604 %d" % (100000 + i * 37),
                  "Dear " + first[i % 8], "NN%d %dAB" % (1 + i % 9, 1 + i % 9)]
        out += "".join(f + " @" for f in fields)
    return out.encode("ascii")


def start_under_valgrind(kov, folder, tool_args):
    """Starts kov on the book in `folder` under valgrind with `tool_args` in an 80x25
    pseudo-terminal and waits for its list screen: its footer, then nothing more for two
    seconds (valgrind is slow to start). Returns the process id; it is still running."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ.update(TERM="xterm-256color", HOME=folder)
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvp("valgrind", ["valgrind"] + tool_args + [kov, "book.dat"])
    seen, quiet_since, deadline = b"", time.time(), time.time() + 300
    while time.time() < deadline and (FOOTER not in seen or time.time() - quiet_since < 2):
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                more = os.read(fd, 65536)
            except OSError:
                break
            if not more:
                break
            seen += more
            quiet_since = time.time()
    if FOOTER not in seen:
        end(pid)
        sys.exit("start_layout: kov showed no list screen under valgrind " + tool_args[0])
    return pid


def delete_first_entry(kov, folder):
    """Runs kov on the book in `folder` in an 80x25 pseudo-terminal, deletes the first entry
    (Del) and saves (Esc): the save adds its changes at the end of the side file's index."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ.update(TERM="xterm-256color", HOME=folder, ESCDELAY="1")
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvp(kov, [kov, "book.dat"])
    seen, deadline = b"", time.time() + 30
    for keys in (b"\x1b[3~", b"\x1b"):
        while time.time() < deadline and FOOTER not in seen:
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                try:
                    seen += os.read(fd, 65536)
                except OSError:
                    break
        seen = b""
        time.sleep(0.3)
        os.write(fd, keys)
    while time.time() < deadline:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    _, status = os.waitpid(pid, 0)
    if status != 0:
        sys.exit("start_layout: the session that deletes an entry ended with status %d" % status)


def end(pid):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def functions_run(kov, folder):
    """The (mangled) names of kov's own functions that a start runs up to its first idle screen."""
    profile = os.path.join(folder, "callgrind.out")
    pid = start_under_valgrind(kov, folder, ["--tool=callgrind", "--callgrind-out-file=" + profile,
                                             "--dump-instr=no", "--demangle=no", "--compress-strings=no"])
    subprocess.run(["callgrind_control", "--dump", str(pid)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    dumps = []
    for _ in range(100):
        dumps = [n for n in os.listdir(folder) if n.startswith("callgrind.out.")]
        if dumps:
            break
        time.sleep(0.1)
    time.sleep(0.5)
    end(pid)
    if not dumps:
        sys.exit("start_layout: callgrind wrote no profile")
    names, object_file = set(), None
    with open(os.path.join(folder, sorted(dumps)[0])) as f:
        for line in f:
            if line.startswith("ob="):
                object_file = line[3:].strip()
            # Code in the layout's own output section is of no object to callgrind ("???").
            elif line.startswith("fn=") and object_file in (os.path.realpath(kov), "???"):
                names.add(line[3:].strip().split("'")[0])
    # The C runtime's entry (callgrind's "(below main)") and the hooks it runs before main.
    return names | {"_start", "frame_dummy", "register_tm_clones"}


def data_read(kov, folder):
    """The addresses in kov (from its start) of the read-only data a start reads up to its
    first idle screen, from every load that valgrind's lackey sees."""
    trace = os.path.join(folder, "lackey.out")
    pid = start_under_valgrind(kov, folder, ["--tool=lackey", "--trace-mem=yes", "--log-file=" + trace])
    with open("/proc/%d/maps" % pid) as maps:
        mappings = [line.split() for line in maps]
    # Ended by SIGTERM (kov ends as after Esc, and with nothing changed writes nothing), so that
    # valgrind writes out the whole trace.
    os.kill(pid, signal.SIGTERM)
    for _ in range(600):
        if os.waitpid(pid, os.WNOHANG)[0] == pid:
            break
        time.sleep(0.1)
    else:
        end(pid)
    own = [m for m in mappings if len(m) >= 6 and m[5] == os.path.realpath(kov)]
    base = min(int(m[0].split("-")[0], 16) for m in own)
    read_only = [tuple(int(x, 16) for x in m[0].split("-")) for m in own if m[1] == "r--p"]
    found = set()
    with open(trace) as f:
        for line in f:
            if line[:2] in (" L", " M"):
                address = int(line[3:].split(",")[0], 16)
                if any(lo <= address < hi for lo, hi in read_only):
                    found.add(address - base)
    return found


def named_addresses(kov, names):
    """(name, address) of those functions in kov."""
    found = []
    listing = subprocess.run(["nm", "--defined-only", kov], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW" and parts[2] in names:
            found.append((parts[2], int(parts[0], 16)))
    return found


def input_sections(link_map, kind=".text"):
    """(address, size, section name, input file) of every section of a kind (".text",
    ".rodata") that the link placed."""
    sections, pending = [], None
    placed = False
    kind = re.escape(kind)
    entry = re.compile(r"^ (%s\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$" % kind)
    wrapped = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    with open(link_map) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                placed = True
            if not placed:
                continue
            if m := entry.match(line):
                sections.append((int(m[2], 16), int(m[3], 16), m[1], m[4]))
                pending = None
            elif re.match(r"^ (%s\S*)$" % kind, line):
                pending = line.strip()
            elif pending and (m := wrapped.match(line)):
                sections.append((int(m[1], 16), int(m[2], 16), pending, m[3]))
                pending = None
            else:
                pending = None
    return [s for s in sections if s[1] > 0]


def pattern(name, input_file, qualified=False):
    """The linker script's pattern for one input section: by its name alone when no other
    object has a section of that name (and `qualified` is not asked), else with its object."""
    if name not in SHARED_NAMES and not qualified:
        return "*(%s)" % name
    # "/usr/lib/.../libncursesw.a(lib_refresh.o)" or "CMakeFiles/kov.dir/app/kov_main.cpp.o"
    if m := re.match(r"^(.*)\((.*)\)$", input_file):
        return "*%s:%s(%s)" % (os.path.basename(m[1]), m[2], name)
    return "*%s(%s)" % (os.path.basename(input_file), name)


def own_object(input_file):
    """Whether an input file is one of kov's own objects (its libraries' or its main's)."""
    return bool(re.match(r"^(.*/)?libkov_\w+\.a\(.*\)$", input_file)) or input_file.endswith("kov.dir/app/kov_main.cpp.o")


def object_pattern(input_file):
    """The pattern of all the code of one object."""
    if m := re.match(r"^(.*)\((.*)\)$", input_file):
        return "*%s:%s(.text .text.*)" % (os.path.basename(m[1]), m[2])
    return "*%s(.text .text.*)" % os.path.basename(input_file)


def layout_range(kov):
    """The addresses of the layout's output section in kov; nothing when it has none."""
    listing = subprocess.run(["readelf", "-SW", kov], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.replace("[ ", "[").split()
        if len(parts) > 5 and parts[1] == ".text.kov_start":
            start = int(parts[3], 16)
            return start, start + int(parts[5], 16)
    return None


def check(kov, names):
    """Says which functions of the start lie outside the layout: 0 when none does."""
    placed = layout_range(kov)
    if not placed:
        print("start_layout: %s has no layout (.text.kov_start)" % kov)
        return 1
    outside = sorted({n for n, a in named_addresses(kov, names) if not placed[0] <= a < placed[1]})
    for name in outside:
        print("outside the layout: %s" % name)
    print("start_layout: %d of the start's %d functions outside the layout" % (len(outside), len(names)))
    return 1 if outside else 0


def main():
    checking = len(sys.argv) == 3 and sys.argv[1] == "--check"
    if len(sys.argv) != 2 and not checking:
        sys.exit("usage: bench/start_layout.py [--check] BUILD_DIR (kov built there, with its kov.map)")
    build = os.path.abspath(sys.argv[-1])
    kov, link_map = os.path.join(build, "kov"), os.path.join(build, "kov.map")
    if not shutil.which("valgrind"):
        sys.exit("start_layout: valgrind is needed (apt-get install valgrind)")
    if not os.path.exists(link_map):
        sys.exit("start_layout: %s is missing (kov links with its map where the linker takes the layout)" % link_map)
    with tempfile.TemporaryDirectory(prefix="kov-start-layout-") as folder:
        plain, beside = os.path.join(folder, "plain"), os.path.join(folder, "with-side-file")
        changed = os.path.join(folder, "with-changes")
        folders = (plain, beside, changed)
        for book_folder in folders:
            os.mkdir(book_folder)
            with open(os.path.join(book_folder, "book.dat"), "wb") as book:
                book.write(book_bytes())
        # The same book with the side file that an export makes beside it, whose index a
        # start also reads; and once more after a session's save added its changes there.
        for book_folder in (beside, changed):
            subprocess.run([kov, "--export", "vcard", "book.dat"], cwd=book_folder, check=True,
                           stdout=subprocess.DEVNULL, env=dict(os.environ, HOME=book_folder))
        delete_first_entry(kov, changed)
        names = set().union(*(functions_run(kov, f) for f in folders))
        if checking:
            sys.exit(check(kov, names))
        data = set().union(*(data_read(kov, f) for f in folders))
    sections = input_sections(link_map)
    chosen = {}
    for _, address in named_addresses(kov, names):
        for start, size, name, input_file in sections:
            if start <= address < start + size:
                chosen.setdefault(pattern(name, input_file), start)
                break
    lines = [p for p, _ in sorted(chosen.items(), key=lambda item: item[1])]
    # Then the rest of kov's own objects that the start runs code of: a function added to the
    # start's path since the script was written is most often in one of them, and lies there
    # near the start's code rather than anywhere in the program.
    own_objects = []
    for start, size, name, input_file in sections:
        if pattern(name, input_file) in chosen and own_object(input_file) and input_file not in own_objects:
            own_objects.append(input_file)
    lines += [object_pattern(f) for f in own_objects]
    # The read-only data the start reads (its texts, tables and constants) at the start of the
    # read-only segment, ahead of the rest. Most of these sections' names (".rodata.str1.1")
    # are every object's, so each is named with its object.
    read = {}
    data_sections = sorted(input_sections(link_map, ".rodata"))
    starts = [section[0] for section in data_sections]
    for address in data:
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < data_sections[i][0] + data_sections[i][1]:
            start, _, name, input_file = data_sections[i]
            read.setdefault(pattern(name, input_file, qualified=True), start)
    data_lines = [p for p, _ in sorted(read.items(), key=lambda item: item[1])]
    with open(SCRIPT, "w") as out:
        out.write("/* What a start of kov runs and reads up to its first screen, placed together (written\n"
                  "   by bench/start_layout.py): %d functions in %d input sections, then the rest of the\n"
                  "   %d objects of kov's own that they are in; and %d sections of read-only data. */\n"
                  % (len(names), len(lines) - len(own_objects), len(own_objects), len(data_lines)))
        out.write("SECTIONS\n{\n  .text.kov_start :\n  {\n")
        out.writelines("    %s\n" % p for p in lines)
        out.write("  }\n}\nINSERT BEFORE .text;\n")
        # Inserted before .rodata, the section would come before the page boundary where the
        # read-only segment starts, among the code: it starts that boundary itself.
        out.write("SECTIONS\n{\n  . = ALIGN(CONSTANT (MAXPAGESIZE));\n  .rodata.kov_start :\n  {\n")
        out.writelines("    %s\n" % p for p in data_lines)
        out.write("  }\n}\nINSERT BEFORE .rodata;\n")
    print("start_layout: %d functions, %d input sections, %d objects; %d sections of data -> %s" %
          (len(names), len(lines) - len(own_objects), len(own_objects), len(data_lines), os.path.normpath(SCRIPT)))


if __name__ == "__main__":
    main()
