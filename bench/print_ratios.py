#!/usr/bin/env python3
"""Prints one line per benchmark that reports a ratio (see bench/Support/BenchRatio.h): nanoseconds
per item for ours and for the peer, ours over the peer, and the goal. Reads the JSON files that the
benchmark executables wrote with --benchmark_out. Then one line per benchmark that left state behind
for the benchmarks after it (the census's "left_" counters, see bench/Support/BenchCensus.h), and one
per benchmark that stopped with an error or report that holds no run. With --check first, it ends
with the count of goals met and exits 1 when one is not, a benchmark left state behind, one stopped
with an error or a report holds no run."""
import json
import sys


def main(arguments):
    check = arguments[:1] == ["--check"]
    paths = arguments[1:] if check else arguments
    goals = missed = 0
    leftovers = []
    errors = []
    for path in paths:
        with open(path) as f:
            report = json.load(f)
        # A report without a single run (a filter that matched nothing) judged no goal at all.
        if not any(run.get("run_type") != "aggregate" for run in report.get("benchmarks", [])):
            errors.append("{} holds no benchmark run".format(path))
        for run in report.get("benchmarks", []):
            left = {key[len("left_"):]: value for key, value in run.items() if key.startswith("left_")}
            if left and run.get("run_type") != "aggregate":
                leftovers.append("{} left behind: {}".format(run["name"], ", ".join(
                    "{} {:.1f} MB".format(kind[:-len("_bytes")], value / 2**20) if kind.endswith("_bytes")
                    else "{} {:g}".format(kind, value) for kind, value in sorted(left.items()))))
            # A benchmark that stopped with an error has no ratio to judge: it is no goal met.
            if run.get("error_occurred") and run.get("run_type") != "aggregate":
                errors.append("{} did not run: {}".format(run["name"], run.get("error_message", "")))
                continue
            if "ratio" not in run or run.get("run_type") == "aggregate":
                continue
            goal = run.get("goal", 0)
            if goal > 0:
                # Judged as printed, to two decimals: equal code measures 1 give or take noise
                # far below that, and the verdict must not contradict the figure beside it.
                met = round(run["ratio"], 2) <= goal
                goals += 1
                missed += not met
                verdict = "goal <= {:g}, {}".format(goal, "met" if met else "NOT MET")
            else:
                verdict = "no goal"
            line = "{:<64} ours {:>10.1f} ns  peer {:>10.1f} ns  ratio {:>6.2f}  ({})".format(
                run["name"], run["ours_ns"], run["peer_ns"], run["ratio"], verdict)
            extra = [f"{key} {run[key]:.2f}" for key in ("over_plain", "destroy_over_free") if key in run]
            # Runs that pay a periodic cost fall out of the median; say so when the totals differ.
            if run.get("total_ratio", 0) > 1.1 * run["ratio"]:
                extra.append("ratio of totals {:.2f}".format(run["total_ratio"]))
            if "peak_ratio" in run:
                peakMet = round(run["peak_ratio"], 2) <= run.get("peak_goal", 0)
                goals += 1
                missed += not peakMet
                extra.append("peak memory {:.2f} (goal <= {:g}, {})".format(
                    run["peak_ratio"], run.get("peak_goal", 0), "met" if peakMet else "NOT MET"))
            print(line + ("  " + ", ".join(extra) if extra else ""))
    for leftover in leftovers:
        print(leftover)
    for error in errors:
        print(error)
    if check:
        print("{} of {} goals met".format(goals - missed, goals))
        if leftovers:
            print("{} benchmarks left state behind".format(len(leftovers)))
        if errors:
            print("{} benchmarks stopped with an error".format(len(errors)))
        return 1 if missed or leftovers or errors else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
