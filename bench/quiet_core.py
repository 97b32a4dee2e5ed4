#!/usr/bin/env python3
"""Prints the cores, of those this process may run on, that were least busy over the next second
(from the kernel's per-core counters), quietest first and comma-separated: as many as the argument
asks (one by default, fewer when fewer may be used). `./build.sh bench --check` pins each benchmark
there, so that both sides of a pair run on the same quiet cores. Prints nothing where the counters
cannot be read."""
import os
import sys
import time


def busy_and_total():
    counters = {}
    with open("/proc/stat") as stat:
        for line in stat:
            fields = line.split()
            if not fields[0].startswith("cpu") or fields[0] == "cpu":
                continue
            values = [int(v) for v in fields[1:]]
            idle = values[3] + (values[4] if len(values) > 4 else 0)  # idle and waiting for I/O
            counters[int(fields[0][3:])] = (sum(values) - idle, sum(values))
    return counters


def main(arguments):
    count = int(arguments[0]) if arguments else 1
    try:
        allowed = sorted(os.sched_getaffinity(0))
        before = busy_and_total()
        time.sleep(1)
        after = busy_and_total()
    except OSError:
        return 0
    load = {}
    for core in allowed:
        if core in before and core in after:
            busy = after[core][0] - before[core][0]
            total = after[core][1] - before[core][1]
            load[core] = busy / total if total > 0 else 0.0
    quietest = sorted(load, key=lambda core: (load[core], core))[:max(count, 1)]
    if quietest:
        print(",".join(str(core) for core in quietest))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
