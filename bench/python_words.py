"""Times iterating every word of a package with the Python module against
`vorlex -p words PACKAGE > /dev/null`, whole processes, in pairs, and the
module's peak memory; and, as the floor for any module that gives a str per
word, Python making those strings from the tool's own output, already in a
file.

    python3 bench/python_words.py BUILD_DIR PACKAGE [RUNS]
"""

import os
import statistics
import subprocess
import sys
import time

build, package = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
python_env = {**os.environ, "PYTHONPATH": os.path.join(build, "python")}
loop = "import sys, vorlex\nfor word in vorlex.open(sys.argv[1]).words():\n    pass\n"
# The words as the tool lists them, split where they end, a piece of about
# the module's batch size at a time.
strings_only = """import sys
with open(sys.argv[1], "rb") as listed:
    rest = b""
    while piece := listed.read(32768):
        joined = rest + piece
        cut = joined.rfind(b"\\0")
        if cut < 0:
            rest = joined
            continue
        for word in joined[:cut].decode().split("\\0"):
            pass
        rest = joined[cut + 1:]
"""


def timed(command, env=None):
    """Wall seconds and peak resident KiB of one run, from /usr/bin/time."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], env=env, check=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - start, int(done.stderr.split()[-1])


listed = os.path.join(os.path.dirname(package) or ".", "words-listed.bin")
with open(listed, "wb") as out:
    subprocess.run([os.path.join(build, "vorlex"), "-z", "-p", "words", package], stdout=out,
                   check=True)

module, tool, floor, ratios = [], [], [], []
for _ in range(runs):
    # In turn, so that both meet the same state of the machine.
    tool.append(timed([os.path.join(build, "vorlex"), "-p", "words", package]))
    module.append(timed(["/usr/bin/python3", "-c", loop, package], python_env))
    ratios.append(module[-1][0] / tool[-1][0])
    floor.append(timed(["/usr/bin/python3", "-c", strings_only, listed]))
os.remove(listed)

print("Python module, every word of %s (%d runs, medians):" % (os.path.basename(package), runs))
print("  vorlex -p words > /dev/null:  %.3f s, peak %.1f MiB" %
      (statistics.median(t for t, _ in tool), max(p for _, p in tool) / 1024))
print("  for word in package.words():  %.3f s, peak %.1f MiB" %
      (statistics.median(t for t, _ in module), max(p for _, p in module) / 1024))
print("  module / tool, in pairs:      %.2f (%.2f-%.2f); goal at most 2" %
      (statistics.median(ratios), min(ratios), max(ratios)))
print("  Python making the same strings from the tool's output alone: %.3f s (%.2f of the tool)" %
      (statistics.median(t for t, _ in floor),
       statistics.median(t for t, _ in floor) / statistics.median(t for t, _ in tool)))
