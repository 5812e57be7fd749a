"""How much each milestone moves when one key moves by a few percent around the current settings.

The points are the current settings and, for every key and step, the current settings with that
one key moved by the step (a whole-number field to the nearest integer). The table gives, per
milestone, every key's change in minutes for each step, the key that moves it most first.
"""
import math

import report
import settings
from plan import PlanError, literal, nearest_integer


def stepped(sim, key, value, step):
    moved = value * (1 + step / 100)
    return nearest_integer(moved) if settings.is_integer(sim, key) else float(f"{moved:.6g}")


def points(sim, keys, steps, base=None):
    """[{}] for the current settings, then one point per key and step; and each key's current value."""
    current = {}
    out = [{}]
    for key in keys:
        value = settings.current_value(sim, key, base)
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise PlanError(f"{key} is {literal(value)}, not a number to move by a step")
        current[key] = value
        out += [{key: stepped(sim, key, value, step)} for step in steps]
    return out, current


def _at(i, j, steps):
    """The index among the points of key i moved by step j (the current settings are point 0)."""
    return 1 + i * len(steps) + j


def _change(now, then):
    """The cell for then - now in minutes, or what became of a milestone one side reached and the
    other did not; and how far it moved, which ranks the keys."""
    if now is None and then is None:
        return "-", 0.0
    if then is None:
        return "never", math.inf
    if now is None:
        return f"at {then:.1f}", math.inf
    d = then - now
    return (f"{d:+.1f}" if round(d, 1) != 0 else "0.0"), abs(d)  # no "-0.0"


def _milestone(name, keys, steps, by_point, seeds, width):
    """The lines of one milestone's table, or none when no key moves it."""
    now = by_point[0][name]
    rows = [(key, [_change(now["median"], by_point[_at(i, j, steps)].get(name, {}).get("median"))
                   for j in range(len(steps))]) for i, key in enumerate(keys)]
    if all(text in ("-", "0.0") for _, cells in rows for text, _ in cells):
        return []
    rows.sort(key=lambda row: -max(moved for _, moved in row[1]))  # stable: equal keys keep their order
    if now["median"] is None:
        at = "not reached now"
    else:
        spread = f" ({now['min']:.1f}..{now['max']:.1f})" if len(seeds) > 1 else ""
        at = f"{now['median']:.1f}{spread} now"
    lines = ["", f"{report.title(name)}: {at}", f"  {'key':<{width}}" + "".join(f"{f'{s:+g}%':>9}" for s in steps)]
    return lines + [f"  {key:<{width}}" + "".join(f"{text:>9}" for text, _ in cells) for key, cells in rows]


def table(keys, steps, current, pts, reports, minutes, bot, seeds):
    """The printed table: per milestone, every key's change for each step, ranked."""
    by_point = [dict(report.milestones(r)) for r in reports]
    seed_text = f"{seeds[0]}..{seeds[-1]}" if len(seeds) > 1 else f"{seeds[0]}"
    lines = [f"Sensitivity of {minutes:g} min of {bot} play (seeds {seed_text}, medians) "
             "around the current settings"]
    width = max(len(k) for k in keys)
    for i, key in enumerate(keys):
        moved = ", ".join(f"{s:+g}% {literal(pts[_at(i, j, steps)][key])}" for j, s in enumerate(steps))
        lines.append(f"  {key:<{width}}  {literal(current[key])} now; {moved}")
    lines.append("Change of each milestone in minutes (negative: sooner)")
    unmoved = []
    # The factories, the tiers and the first hour's longest wait; the stands would bury them.
    for name in by_point[0]:
        if name.startswith(("factory", "first_")) or name == report.LONGEST_WAIT:
            shown = _milestone(name, keys, steps, by_point, seeds, width)
            lines += shown
            if not shown:
                unmoved.append(report.title(name))
    if unmoved:
        lines += ["", "Moved by none of the keys (or reached by no point): " + ", ".join(unmoved)]
    return "\n".join(lines)
