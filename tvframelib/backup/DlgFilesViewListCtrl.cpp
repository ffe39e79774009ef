// The file list of the browser: reading a folder, sorting the names and showing the rows.
#include "tvframelib/backup/DlgFilesView.h"

#include "platform/mfc/FileFind.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Time.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Locale.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include <algorithm>

namespace {

// The 64-bit time of a date, with daylight saving decided by the system; 0 before 1900.
__time64_t TimeOf(const SYSTEMTIME& date)
{
    // As the lower bound of GetFilesList a 0 lets through files written since 1970; as the upper
    // bound it drops them.
    if (date.wYear < 1900)
        return 0;
    return CTime(date.wYear, date.wMonth, date.wDay, date.wHour, date.wMinute, date.wSecond).GetTime();
}

SYSTEMTIME SystemTimeOf(__time64_t time)
{
    // CTime splits the time into local-time parts. The weekday and the milliseconds of the result
    // stay 0.
    const CTime t(time);
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(t.GetYear());
    st.wMonth = static_cast<WORD>(t.GetMonth());
    st.wDay = static_cast<WORD>(t.GetDay());
    st.wHour = static_cast<WORD>(t.GetHour());
    st.wMinute = static_cast<WORD>(t.GetMinute());
    st.wSecond = static_cast<WORD>(t.GetSecond());
    return st;
}

} // namespace

CDlgFilesViewListCtrl::CDlgFilesViewListCtrl() = default;

void CDlgFilesViewListCtrl::InitGrid(BOOL checkBoxes, const CString&)
{
    OnInit(TRUE, checkBoxes, FALSE);
    m_Columns.AddColumn(CString("Όνομα"), 250, 0, 0, CString(), 1, 0, 0, CString());
    m_Columns.AddColumn(CString("Μέγεθος (σε Bytes)"), 130, 0, 2, CString(), 1, 0, 0, CString());
    m_Columns.AddColumn(CString("Χρόνος Τελ. Ενημέρωσης"), 193, 0, 2, CString(), 1, 0, 0, CString());
    m_Columns.AddColumn(CString("Τύπος"), 0, 0, 1, CString(), 1, 0, 0, CString());
    DrawCols(FALSE);
}

const CDlgFilesViewListCtrl::FILE_ATTRIBUTES* CDlgFilesViewListCtrl::Entry(const CString& name) const
{
    // The pointer leads into the hash itself, so the next GetFilesList, which clears the map,
    // leaves it dangling.
    auto it = m_mapFiles.constFind(name.qt());
    return it == m_mapFiles.constEnd() ? nullptr : &it.value();
}

int CDlgFilesViewListCtrl::GetFilesList(const CString& pattern, BOOL showFolders, const CString& dirPrefix, BOOL useFrom,
                                        const SYSTEMTIME& from, BOOL useTo, const SYSTEMTIME& to)
{
    // Only the map is emptied here. The sorted name arrays keep the previous read until
    // DoSortByName rebuilds them, so the order of calls is GetFilesList, DoSortByName, LoadItems.
    m_mapFiles.clear();
    const int slash = pattern.Find(u'\\');
    // "C:\Files\*.*" gives the root "C:\", and a bare "D:" gives "D:\".
    const CString root = (slash >= 0 ? pattern.Left(slash) : pattern) + "\\";
    const UINT driveType = GetDriveType(root);
    if (driveType == DRIVE_REMOVABLE || driveType == DRIVE_CDROM) {
        DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
        if (!GetDiskFreeSpace(root, &sectors, &bytes, &freeClusters, &clusters)) {
            CString text;
            text.Format(CString(driveType == DRIVE_CDROM ? "Δεν υπάρχει CD στον Οδηγό %s !" : "Δεν υπάρχει δισκέττα στον Οδηγό %s !"), root.Left(2));
            AfxMessageBox(text, MB_ICONWARNING);
            return -1;
        }
    }
    m_nFilesSize = 0;
    const __time64_t fromTime = useFrom ? TimeOf(from) : 0;
    const __time64_t toTime = useTo ? TimeOf(to) : 0;
    int count = 0;
    CFileFind finder;
    for (BOOL more = finder.FindFile(pattern); more;) {
        // Advancing comes first: FindNextFile moves the finder onto the entry that the getters
        // below read and tells whether another follows. The last entry is thus still handled, and
        // a continue cannot stall the loop.
        more = finder.FindNextFile();
        FILE_ATTRIBUTES entry;
        // Dots are tested first because "." and ".." are directories too and would otherwise be
        // listed as folders.
        entry.nType = finder.IsDots() ? 3 : finder.IsDirectory() ? 1 : 2;
        entry.strName = finder.GetFileName();
        entry.nSize = finder.GetLength();
        CTime written;
        finder.GetLastWriteTime(written);
        entry.tLastWrite = written.GetTime();
        if (!showFolders && entry.nType != 2)
            continue;
        // Folders skip the date test, so one can still navigate into an old folder. Both bounds
        // are inclusive.
        if (entry.nType != 1) {
            if (useFrom && entry.tLastWrite < fromTime)
                continue;
            if (useTo && entry.tLastWrite > toTime)
                continue;
        }
        // The prefixed name is also the key of the map, so Entry finds a folder only with its
        // prefix.
        if (entry.nType == 1)
            entry.strName = dirPrefix + entry.strName;
        m_nFilesSize += entry.nSize;
        m_mapFiles.insert(entry.strName.qt(), entry);
        // With folders shown the count takes in "." and "..", so it can exceed the sum of
        // GetFilesNumber and GetDirsNumber.
        ++count;
    }
    return count;
}

int CDlgFilesViewListCtrl::CompareStringsAsc(const CString& a, const CString& b)
{
    const int c = a.CompareNoCase(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CDlgFilesViewListCtrl::CompareStringsDesc(const CString& a, const CString& b)
{
    return CompareStringsAsc(b, a);
}

BOOL CDlgFilesViewListCtrl::DoSortByName(BOOL ascending)
{
    m_arrDirs.clear();
    m_arrFiles.clear();
    // Type 3 falls into neither array, which keeps "." and ".." out of the rows. The hash has no
    // defined order, so the order of the rows comes from the sorts below alone.
    for (auto it = m_mapFiles.constBegin(); it != m_mapFiles.constEnd(); ++it) {
        if (it->nType == 1)
            m_arrDirs.push_back(it->strName);
        else if (it->nType == 2)
            m_arrFiles.push_back(it->strName);
    }
    auto less = [ascending](const CString& a, const CString& b) {
        const int c = ascending ? CompareStringsAsc(a, b) : CompareStringsDesc(a, b);
        // names equal without regard to case keep one order: by their exact text
        return c != 0 ? c < 0 : (ascending ? a.qt() < b.qt() : b.qt() < a.qt());
    };
    std::sort(m_arrDirs.begin(), m_arrDirs.end(), less);
    std::sort(m_arrFiles.begin(), m_arrFiles.end(), less);
    return TRUE;
}

CString CDlgFilesViewListCtrl::DateMask()
{
    char16_t buffer[80] = {};
    GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, 80);
    QString date = QString::fromUtf16(buffer);
    GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer, 80);
    QString time = QString::fromUtf16(buffer);
    // The time is shown on the 24-hour clock: "h:mm:ss tt" becomes "H:mm:ss". Without the capital
    // H, 3 in the afternoon would read like 3 at night once the marker is gone.
    time.replace(QStringLiteral("hh"), QStringLiteral("HH"));
    time.replace(u'h', u'H');
    time.remove(QStringLiteral(" tt"));
    return CString(date + u' ' + time);
}

void CDlgFilesViewListCtrl::LoadObjects(const std::vector<CString>& names, int kind, const CString& dateMask)
{
    CGRDate dates;
    for (size_t i = 0; i < names.size(); ++i) {
        const FILE_ATTRIBUTES* entry = Entry(names[i]);
        if (!entry)
            break;
        const int row = static_cast<int>(i);
        // Rows go in from index 0, so a second call pushes the rows of the first one down.
        InsertItem(row, entry->strName.GetString(), kind == 1 ? 1 : 0);
        SetItemText(row, 1, CStringEx::PadR(CStringEx::Transform(static_cast<double>(entry->nSize), CString("@E 9,999,999,999"), 1, 1), 20) + "   ");
        SetItemText(row, 2, CStringEx::PadR(dates.Transform(SystemTimeOf(entry->tLastWrite), dateMask), 30) + "   ");
        CString type;
        type.Format(CString("%20d"), entry->nType);
        SetItemText(row, 3, type);
    }
}

void CDlgFilesViewListCtrl::LoadItems()
{
    SetRedraw(FALSE);
    // The focus is kept by row number, not by name; when the new list is too short for it, row 0
    // gets the focus.
    const int focused = GetFocusedItem();
    DeleteAllItems();
    const CString mask = DateMask();
    // Files are loaded before folders on purpose: LoadObjects inserts at the top, so the folders
    // end up above the files.
    LoadObjects(m_arrFiles, 2, mask);
    LoadObjects(m_arrDirs, 1, mask);
    if (GetItemCount() > 0)
        SetFocusedItem(focused >= 0 && focused < GetItemCount() ? focused : 0);
    SetFocus();
    SetRedraw(TRUE);
    Invalidate();
}

BOOL CDlgFilesViewListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY.
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != LVN_COLUMNCLICK)
        return CGLListCtrl::OnChildNotify(message, wParam, lParam, result);
    const auto* view = reinterpret_cast<NMLISTVIEW*>(lParam);
    if (result)
        *result = 0;
    if (view->iSubItem != 0) {
        MessageBeep(MB_ICONWARNING);
        return TRUE;
    }
    // A click on the column already in order flips the direction (1 ascending, 0 descending);
    // otherwise the stored direction is used. Nothing is read from the disk again, the map is just
    // sorted anew.
    int order = GetSortOrder(0);
    if (GetOrderColumn() == 0)
        order = order == 1 ? 0 : 1;
    SetSortImage(0, order);
    DoSortByName(order == 1);
    LoadItems();
    return TRUE;
}
