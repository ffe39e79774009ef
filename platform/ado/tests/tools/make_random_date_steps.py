#!/usr/bin/env python3
"""Writes functions-random-dates.steps: seeded random datetimes through DATEADD, DATEDIFF and
DATEPART, by literal and by bound adDBTimeStamp parameter, each answer computed here with
Python's datetime from SQL Server's documented rules (dateadd-, datediff- and
datepart-transact-sql): DATEADD of years and months keeps the day or takes the month's last;
DATEDIFF counts the boundaries crossed, weeks from Sunday; DATEPART's week 1 holds January 1st
and weeks and weekdays start on DATEFIRST's day (7, Sunday, by default).

    make_random_date_steps.py [--check]     (--check: fail when the file is not what it writes)
"""
import calendar
import datetime as dt
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from dates_random_steps import held_datetime, held_smalldatetime  # noqa: E402  the one oracle of held dates

OUT = pathlib.Path(__file__).resolve().parent.parent / "data" / "sqlserver" / "functions-random-dates.steps"
SUNDAY = dt.date(1900, 1, 7)


def add_months(d, months):
    total = d.year * 12 + d.month - 1 + months
    year, month = divmod(total, 12)
    day = min(d.day, calendar.monthrange(year, month + 1)[1])
    return d.replace(year=year, month=month + 1, day=day)


def dateadd(part, n, d):
    if part == "year":
        return add_months(d, 12 * n)
    if part == "quarter":
        return add_months(d, 3 * n)
    if part == "month":
        return add_months(d, n)
    unit = {"day": dt.timedelta(days=1), "week": dt.timedelta(days=7), "hour": dt.timedelta(hours=1),
            "minute": dt.timedelta(minutes=1), "second": dt.timedelta(seconds=1)}[part]
    return d + n * unit


def datediff(part, a, b):
    days = (b.date() - a.date()).days
    if part == "year":
        return b.year - a.year
    if part == "quarter":
        return (b.year - a.year) * 4 + (b.month - 1) // 3 - (a.month - 1) // 3
    if part == "month":
        return (b.year - a.year) * 12 + b.month - a.month
    if part == "day":
        return days
    if part == "week":
        return (b.date() - SUNDAY).days // 7 - (a.date() - SUNDAY).days // 7
    if part == "hour":
        return days * 24 + b.hour - a.hour
    if part == "minute":
        return (days * 24 + b.hour - a.hour) * 60 + b.minute - a.minute
    return ((days * 24 + b.hour - a.hour) * 60 + b.minute - a.minute) * 60 + b.second - a.second


def datepart(part, d, first=7):
    into_week = lambda day: (day.isoweekday() - first) % 7  # days since the week's first day
    if part == "weekday":
        return into_week(d) + 1
    if part == "week":
        return (d.timetuple().tm_yday - 1 + into_week(dt.date(d.year, 1, 1))) // 7 + 1
    if part == "dayofyear":
        return d.timetuple().tm_yday
    if part == "quarter":
        return (d.month - 1) // 3 + 1
    return getattr(d, part)


def shown(d):
    return d.strftime("%Y-%m-%d %H:%M:%S") + ".000"


def moment(rng):
    start = dt.datetime(1900, 1, 1)
    return start + dt.timedelta(seconds=rng.randrange(0, 200 * 365 * 86400))


def edge_moment(rng, first, last):
    """A moment between the days `first` and `last` whose time lies on an edge of the 1/300 s
    ticks or of the minute: its last milliseconds of a second, or those of 29 and 59 seconds."""
    day = first + dt.timedelta(days=rng.randrange((last - first).days + 1))
    ms = rng.choice([rng.randrange(990, 1000), rng.randrange(0, 10), rng.randrange(1000)])
    second = rng.choice([29, 59, rng.randrange(60)])
    return dt.datetime.combine(day, dt.time(rng.randrange(24), rng.randrange(60), second)) + dt.timedelta(milliseconds=ms)


def shown_ms(d):
    return d.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (d.microsecond // 1000)


def held_cases():
    """Texts made datetime and smalldatetime by CAST and CONVERT, and DATEADD of milliseconds,
    each held as its type holds it: datetime to the nearest 1/300 s tick, smalldatetime to the
    minute (29.998 s down, 29.999 s up) within 1900-01-01 .. 2079-06-06 23:59 (datetime- and
    smalldatetime-transact-sql); DATEADD reads a text as a datetime and gives one."""
    rng = random.Random(75)
    out = ["# Times on the edges of datetime's 1/300 s and smalldatetime's minute, through CAST,",
           "# CONVERT and DATEADD (datetime-, smalldatetime- and dateadd-transact-sql)."]
    small_error = "! The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value."
    for case in range(30):
        a = edge_moment(rng, dt.date(1900, 1, 1), dt.date(2079, 6, 5))
        n = rng.choice([rng.randrange(-6, 7), rng.randrange(-100000, 100000)])
        lit = a.strftime("%Y%m%d %H:%M:%S.") + "%03d" % (a.microsecond // 1000)
        moved = held_datetime(held_datetime(a) + dt.timedelta(milliseconds=n))
        out.append(f"? SELECT CAST('{lit}' AS datetime), CONVERT(smalldatetime, '{lit}'), DATEADD(millisecond, {n}, '{lit}')")
        out.append("= " + " | ".join([shown_ms(held_datetime(a)), shown_ms(held_smalldatetime(a)), shown_ms(moved)]))
    for first, last in ((dt.date(1900, 1, 1), dt.date(1900, 1, 1)), (dt.date(2079, 6, 6), dt.date(2079, 6, 6))):
        for case in range(4):
            a = edge_moment(rng, first, last)
            lit = a.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (a.microsecond // 1000)
            held = held_smalldatetime(a)
            out.append(f"? SELECT CAST('{lit}' AS smalldatetime)")
            out.append("= " + shown_ms(held) if held <= dt.datetime(2079, 6, 6, 23, 59) else small_error)
    return out


def main():
    rng = random.Random(69)
    lines = [
        "# Generated by platform/ado/tests/tools/make_random_date_steps.py (seed 69): do not edit.",
        "# Seeded random datetimes through DATEADD, DATEDIFF and DATEPART, each answer computed by",
        "# Python's datetime from SQL Server's documented rules (dateadd-, datediff- and",
        "# datepart-transact-sql), by literal and by bound parameter.",
    ]
    add_parts = ["year", "quarter", "month", "day", "week", "hour", "minute", "second"]
    diff_parts = ["year", "quarter", "month", "day", "week", "hour", "minute", "second"]
    get_parts = ["year", "quarter", "month", "dayofyear", "day", "week", "weekday", "hour", "minute", "second"]
    for case in range(40):
        a = moment(rng)
        b = a + dt.timedelta(seconds=rng.choice([rng.randrange(-86400 * 3, 86400 * 3), rng.randrange(-86400 * 800, 86400 * 800)]))
        add = rng.choice(add_parts)
        n = rng.randrange(-40, 41)
        diff = rng.choice(diff_parts)
        get = rng.choice(get_parts)
        answers = [shown(dateadd(add, n, a)), str(datediff(diff, a, b)), str(datepart(get, a))]
        if case % 2 == 0:
            la = a.strftime("%Y%m%d %H:%M:%S")
            lb = b.strftime("%Y-%m-%dT%H:%M:%S")
            lines.append(f"? SELECT DATEADD({add}, {n}, '{la}'), DATEDIFF({diff}, '{la}', '{lb}'), DATEPART({get}, '{la}')")
        else:
            lines.append(f"? SELECT DATEADD({add}, ?, ?), DATEDIFF({diff}, ?, ?), DATEPART({get}, ?)")
            lines.append(f"$ adInteger {n}")
            for d in (a, a, b, a):
                lines.append(f"$ adDBTimeStamp {d.strftime('%Y-%m-%d %H:%M:%S')}")
        lines.append("= " + " | ".join(answers))
    lines.extend(held_cases())
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv:
        if OUT.read_text(encoding="utf-8") != text:
            sys.exit(f"{OUT} is not what the generator writes: run it again")
        return
    OUT.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
