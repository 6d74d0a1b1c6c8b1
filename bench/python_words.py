"""Times iterating every word of a package with the Python module against
`vorlex -p words PACKAGE > /dev/null`, whole processes, in pairs, and the
module's peak memory.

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


def timed(command, env=None):
    """Wall seconds and peak resident KiB of one run, from /usr/bin/time."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], env=env, check=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - start, int(done.stderr.split()[-1])


module, tool, ratios = [], [], []
for _ in range(runs):
    # In turn, so that both meet the same state of the machine.
    tool.append(timed([os.path.join(build, "vorlex"), "-p", "words", package]))
    module.append(timed(["/usr/bin/python3", "-c", loop, package], python_env))
    ratios.append(module[-1][0] / tool[-1][0])

print("Python module, every word of %s (%d runs, medians):" % (os.path.basename(package), runs))
print("  vorlex -p words > /dev/null:  %.3f s, peak %.1f MiB" %
      (statistics.median(t for t, _ in tool), max(p for _, p in tool) / 1024))
print("  for word in package.words():  %.3f s, peak %.1f MiB" %
      (statistics.median(t for t, _ in module), max(p for _, p in module) / 1024))
print("  module / tool, in pairs:      %.2f (%.2f-%.2f); goal at most 2" %
      (statistics.median(ratios), min(ratios), max(ratios)))
