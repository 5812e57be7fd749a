"""The figures of a factory-sim --json report by name, and the sweep's CSV of them.

Every figure of a report is {median, min, max, reached}, for one run and for several alike. The
names are the ones the CSV's columns, the sensitivity table and a fit's targets use:
  factory2 .. factory4       the minute each factory unlocks
  first_Operator ..          the minute of the first worker of each tier
  stand_f1s2 ..              the minute of each stand
  longest_wait               the longest wait between two purchases in the first hour (minutes)
  longest_wait_ended_at      the minute that wait ended
  income_at_M                income per second at the checkpoint of minute M
"""
import csv
import re

SPREAD = ("median", "min", "max", "reached")
LONGEST_WAIT = "longest_wait"

# What a person reads for a milestone's name, in the sensitivity table and a fit's summary.
_TITLES = {LONGEST_WAIT: "longest wait, first hour", "longest_wait_ended_at": "longest wait ended at"}


def title(name):
    if name in _TITLES:
        return _TITLES[name]
    if m := re.fullmatch(r"factory(\d+)", name):
        return f"factory {m.group(1)} unlocked"
    if name.startswith("first_"):
        return "first " + name[len("first_"):]
    if name.startswith("stand_"):
        return "stand " + name[len("stand_"):]
    return name


def milestones(report):
    """[(name, spread)] of every milestone the report has, in the report's order."""
    out = [(name, s) for name, s in report["unlockMinutes"].items()]
    out += [(f"first_{tier}", s) for tier, s in report["firstTierMinutes"].items()]
    out += [(f"stand_{stand}", s) for stand, s in report["standMinutes"].items()]
    out.append((LONGEST_WAIT, report["longestWaitFirstHourMinutes"]))
    out.append(("longest_wait_ended_at", report["longestWaitEndedAtMinute"]))
    return out


def minute_text(minute):
    return f"{minute:g}"


def incomes(report):
    """[(name, spread)] of income per second at each checkpoint."""
    return [(f"income_at_{minute_text(c['minute'])}", c["incomePerSecond"]) for c in report["checkpoints"]]


def figures(report):
    return milestones(report) + incomes(report)


def _order(name, first_seen):
    """Where a figure's columns stand: factories, tiers, stands, waits, incomes, each in its own order."""
    if m := re.fullmatch(r"factory(\d+)", name):
        return (0, int(m.group(1)))
    if name.startswith("first_"):
        return (1, first_seen[name])
    if m := re.fullmatch(r"stand_f(\d+)s(\d+)", name):
        return (2, int(m.group(1)), int(m.group(2)))
    if name.startswith("longest_wait"):
        return (3, first_seen[name])
    if m := re.fullmatch(r"income_at_(.+)", name):
        return (4, float(m.group(1)))
    return (5, first_seen[name])


def figure_names(reports):
    """Every figure any of the reports has (a stand one point reached and another did not, say)."""
    first_seen = {}
    for report in reports:
        for name, _ in figures(report):
            first_seen.setdefault(name, len(first_seen))
    return sorted(first_seen, key=lambda n: _order(n, first_seen))


def number_text(value):
    """A figure as the simulator writes it: counts as integers, other numbers in full, none as empty."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    return repr(float(value))


def write_csv(stream, keys, points, reports):
    """One row a setting point: its index, its value of each key, then every figure's spread.

    points: [{KEY: LITERAL}], the values as they were sent; reports: the report of each point.
    """
    names = figure_names(reports)
    out = csv.writer(stream, lineterminator="\n")
    out.writerow(["point", *keys, *(f"{n}_{part}" for n in names for part in SPREAD)])
    for i, (point, report) in enumerate(zip(points, reports)):
        have = dict(figures(report))
        row = [i, *(point.get(k, "") for k in keys)]
        for n in names:
            spread = have.get(n, {"reached": 0})  # a stand no run of this point reached
            row += [number_text(spread.get(part)) for part in SPREAD]
        out.writerow(row)
