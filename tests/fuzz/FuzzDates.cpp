// Dates: the text (UTF-8) goes through the OLE date parser in the Greek and the US English
// locale and through the library's date texts: database texts, typed dates, masks, hours.
// A date the OLE parser accepts lies in the OLE date range and formats again.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/mfc/Collections.h"
#include "platform/win32/Locale.h"
#include "platform/mfc/OleDateTime.h"
#include "tvframelib/core/GRDate.h"

#include <cmath>

namespace tv::fuzz {

namespace {

void ParseOle(const QString& text, DWORD flags, const tv::LocaleProfile& profile)
{
    DATE value = 0;
    if (tv::ParseOleDate(text, flags, profile, value) != S_OK)
        return;
    FuzzCheck(std::isfinite(value) && value >= -657434.0 && value < 2958466.0, "dates",
              QStringLiteral("an accepted date lies outside the OLE range: %1").arg(value));
    SYSTEMTIME st{};
    FuzzCheck(VariantTimeToSystemTime(value, &st) != 0, "dates", QStringLiteral("an accepted date has no calendar date"));
    tv::FormatOleDate(value, 0, profile);
}

void LibraryTexts(const CString& text, const CString& mask)
{
    CGRDate date(5);
    date.SetCentury(1);
    const SYSTEMTIME ansi = date.AnsiToSysTime(text);
    date.AnsiToDate(text);
    date.DTOC(ansi, 1);
    date.Transform(ansi, mask);
    const SYSTEMTIME typed = CGRDate::CTOD(text);
    date.SqlDate(typed, 1, 0, 1);
    CGRDate::UnTransform(text, mask);
    date.GetDate(text);
    WORD day = 0, month = 0, year = 0;
    CGRDate::GetDayMonthYear(text, day, month, year);
    CStringList parts;
    CGRDate::Date2Lst(text, parts);
    CGRDate::ParseDate(text);
    date.IsValid(text, 1);
    CGRDate::IsValidDate(text, 0);
    CGRDate::IsEmptyHour(text, 1);
    CGRDate::IsValidHour(text, 1, 0);
    CGRDate::Cnv2InternetTime(text);
    CGRDate::Compare(text, mask);
    CGRDate::AddHours(text, 25.5, 1);
    CGRDate::SubHours(text, mask);
    date.GetDays(text, mask, 0, 0);
    date.GetMonths(text, mask, 0);
    date.GetYears(text, mask, 0);
}

} // namespace

void FuzzDates(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const std::vector<QByteArray> parts = SplitParts(data, size, 2);
    const QString text = QString::fromUtf8(parts[0]);
    const DWORD flags = mode & 0x0F;  // VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY and neighbours
    ParseOle(text, flags, tv::GreekWindowsProfile());
    ParseOle(text, flags, tv::EnglishUsWindowsProfile());
    COleDateTime ole;
    if (ole.ParseDateTime(CString(text)))
        ole.Format(CString(u"%d/%m/%Y %H:%M:%S"));
    if (!parts[1].isEmpty())
        ole.Format(CString(QString::fromUtf8(parts[1])));
    LibraryTexts(CString(text), CString(QString::fromUtf8(parts[1])));
}

} // namespace tv::fuzz
