// Date texts of the benches' baselines read as a careful C programmer reads a known form: at fixed
// positions, without sscanf or a date library, into an OLE date (days since 1899-12-30, the time
// as the fraction), as the recordset hands dates out.
#pragma once

namespace tv::bench {

// Days from 1899-12-30 (the OLE epoch) to a civil date (proleptic Gregorian).
inline long OleDays(int y, int mo, int d)
{
    y -= mo <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

template <class Char>
int DigitsAt(const Char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (static_cast<int>(text[i]) - '0');
    return value;
}

// "yyyy-mm-dd[ hh:mm:ss[.f[f[f]]]]" (`n` characters, 8-bit or UTF-16) as an OLE date, read at
// fixed positions as a careful C programmer reads a known form; 0 for anything shorter. The
// fraction of the day is the milliseconds over 86,400,000, as the recordset computes it.
template <class Char>
double OleDateOf(const Char* text, long n)
{
    if (!text || n < 10)
        return 0;
    const long days = OleDays(DigitsAt(text, 4), DigitsAt(text + 5, 2), DigitsAt(text + 8, 2));
    long msecs = 0;
    if (n >= 19) {
        msecs = ((DigitsAt(text + 11, 2) * 60L + DigitsAt(text + 14, 2)) * 60L + DigitsAt(text + 17, 2)) * 1000L;
        long ms = 0;
        int places = 0;
        for (long i = 20; i < n && places < 3; ++i, ++places)
            ms = ms * 10 + (static_cast<int>(text[i]) - '0');
        for (; places < 3; ++places)
            ms *= 10;
        msecs += ms;
    }
    const double fraction = static_cast<double>(msecs) / 86400000.0;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

} // namespace tv::bench
