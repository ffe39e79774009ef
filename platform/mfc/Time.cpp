// CTime over Unix seconds, with local-time parts from QDateTime.
#include "platform/mfc/Time.h"

#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"

#include <QtCore/QDateTime>

namespace {

QDateTime Local(__time64_t t) { return QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime); }

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

QString Two(int v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return;
    m_time = QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

CTime::CTime(const SYSTEMTIME& st, int dst) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst) {}

CTime::CTime(const FILETIME& ft, int) : m_time(tv::UnixFromFileTime(ft)) {}

CTime CTime::GetCurrentTime() { return CTime(tv::LocalNow().toSecsSinceEpoch()); }

int CTime::GetYear() const { return Local(m_time).date().year(); }
int CTime::GetMonth() const { return Local(m_time).date().month(); }
int CTime::GetDay() const { return Local(m_time).date().day(); }
int CTime::GetHour() const { return Local(m_time).time().hour(); }
int CTime::GetMinute() const { return Local(m_time).time().minute(); }
int CTime::GetSecond() const { return Local(m_time).time().second(); }
int CTime::GetDayOfWeek() const { return Local(m_time).date().dayOfWeek() % 7 + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    st = tv::ToSystemTime(Local(m_time));
    return TRUE;
}

CString CTime::Format(const CString& format) const
{
    const QDateTime dt = Local(m_time);
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QString& f = format.qt();
    QString out;
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] != u'%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        const QChar c = f[++i];
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        switch (c.unicode()) {
        case 'd': out += Two(d.day()); break;
        case 'm': out += Two(d.month()); break;
        case 'Y': out += QString::number(d.year()); break;
        case 'y': out += Two(d.year() % 100); break;
        case 'H': out += Two(t.hour()); break;
        case 'I': out += Two(hour12); break;
        case 'M': out += Two(t.minute()); break;
        case 'S': out += Two(t.second()); break;
        case 'p': out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case 'j': out += QString::number(d.dayOfYear()).rightJustified(3, u'0'); break;
        case 'a': out += QString::fromLatin1(kDays[d.dayOfWeek() % 7]).left(3); break;
        case 'A': out += QString::fromLatin1(kDays[d.dayOfWeek() % 7]); break;
        case 'b': out += QString::fromLatin1(kMonths[d.month() - 1]).left(3); break;
        case 'B': out += QString::fromLatin1(kMonths[d.month() - 1]); break;
        case 'x': out += Two(d.month()) + QChar(u'/') + Two(d.day()) + QChar(u'/') + Two(d.year() % 100); break;
        case 'X': out += Two(t.hour()) + QChar(u':') + Two(t.minute()) + QChar(u':') + Two(t.second()); break;
        case 'c':
            out += Two(d.month()) + QChar(u'/') + Two(d.day()) + QChar(u'/') + Two(d.year() % 100) + QChar(u' ') + Two(t.hour()) + QChar(u':') +
                   Two(t.minute()) + QChar(u':') + Two(t.second());
            break;
        case '%': out += u'%'; break;
        default: out += u'%'; out += c; break;
        }
    }
    return CString(out);
}
