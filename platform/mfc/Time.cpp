// CTime over Unix seconds, with local-time parts from QDateTime.
#include "platform/mfc/Time.h"

#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/OleDateTime.h"

#include <QtCore/QDateTime>

namespace {

// Each part getter converts the stored seconds again through here, so two calls on one CTime agree
// as long as the time zone does.
QDateTime Local(__time64_t t) { return QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime); }

} // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // m_time keeps its initial 0 when either half is out of range: 31 February or hour 24 gives 0,
    // not the nearest real time.
    if (!date.isValid() || !time.isValid())
        return;
    m_time = QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

// Milliseconds and the weekday field are dropped.
CTime::CTime(const SYSTEMTIME& st, int dst) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst) {}

CTime::CTime(const FILETIME& ft, int) : m_time(tv::UnixFromFileTime(ft)) {}

CTime CTime::GetCurrentTime() { return CTime(tv::LocalNow().toSecsSinceEpoch()); }

int CTime::GetYear() const { return Local(m_time).date().year(); }
int CTime::GetMonth() const { return Local(m_time).date().month(); }
int CTime::GetDay() const { return Local(m_time).date().day(); }
int CTime::GetHour() const { return Local(m_time).time().hour(); }
int CTime::GetMinute() const { return Local(m_time).time().minute(); }
int CTime::GetSecond() const { return Local(m_time).time().second(); }
// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
int CTime::GetDayOfWeek() const { return Local(m_time).date().dayOfWeek() % 7 + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    st = tv::ToSystemTime(Local(m_time));
    return TRUE;
}

CString CTime::Format(const CString& format) const
{
    const SYSTEMTIME st = tv::ToSystemTime(Local(m_time));
    QString out;
    if (!tv::FormatStrftime(st, format.qt(), out))
        return CString();
    return CString(out);
}
