// The file browser dialog: navigation by drive, pattern and dates, and the file commands.
#include "tvframelib/backup/DlgFilesView.h"

#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/backup/BkpDialogs.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StdioFileUTF8.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/ZipFiles.h"
#include "tvframelib/print/CmDlgAltE.h"
#include "tvframelib/print/EktReport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <memory>

namespace {


// The upper date limit starts at the last second of the day, so that files written later today
// still fall inside it.
SYSTEMTIME EndOfToday()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    now.wHour = 23;
    now.wMinute = 59;
    now.wSecond = 59;
    now.wMilliseconds = 0;
    return now;
}

// A date and time as one comparable number.
qint64 TimeKey(const SYSTEMTIME& t)
{
    // Each factor exceeds the largest value of the part added after it, so a later time always
    // gives a larger number. For the date parts, 31 January 2024 gives 842047 and 1 February
    // 842049. The gap is not a count of days or seconds, so the keys serve for comparing only.
    return ((((qint64(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
}

// The library's print preview on a print file, without a report.
void ShowInOwnViewer(const CString& path)
{
    auto preview = std::make_unique<CEktReport>();
    preview->m_strFileName = path;
    preview->DoModal();
    // If a window is still there after DoModal, it has to go before the object that owns it.
    if (preview->GetSafeHwnd())
        preview->DestroyWindow();
}

// Answers in the manner of ShellExecute, where values above 32 mean success: 2 for a path that is
// not a file, 42 for opened, 31 for refused. Qt reports only yes or no, so every refusal becomes
// 31.
int OpenWithDesktop(const CString& path)
{
    const QString native = tv::NativePath(path);
    if (!QFileInfo(native).isFile())
        return 2;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(native)) ? 42 : 31;
}

// Covers more codes than OpenWithDesktop returns, because m_fnShellOpen can hold another function.
// A code that is not listed gives an empty text.
CString ShellErrorText(int code)
{
    switch (code) {
    case 0:
    case 8: return CString("Ανεπαρκής μνήμη συστήματος !");
    case 2:
    case 3:
    case 32: return CString("Η διαδρομή (path) ή το αρχείο ή κάποιο άλλο απαραίτητο αρχείο δεν βρέθηκε !");
    case 5: return CString("Δεν επιτρέπεται η πρόσβαση !");
    case 11: return CString("Το εκτελέσιμο πρόγραμμα είναι μη αναγνωρίσιμο !");
    case 26: return CString("Το αρχείο χρησιμοποιείται και δεν επιτρέπεται ταυτόχρονο άνοιγμα !");
    case 27:
    case 31: return CString("Η κατάληξη (extention) του αρχείου είναι άγνωστη !");
    case 28:
    case 29:
    case 30: return CString("Η επικοινωνία μεταξύ προγραμμάτων (DDE) απέτυχε !");
    default: return CString();
    }
}

} // namespace

// Printing to the screen, opening by the desktop and the third viewer are held as functions, so
// each can be replaced without touching the commands that call them.
CDlgFilesView::CDlgFilesView(CWnd* parent) : CADODialog(IDD_FILESVIEW, parent), m_fnOwnViewer(ShowInOwnViewer), m_fnShellOpen(OpenWithDesktop)
{
    // The connection is read when the function is called, so one set after construction is still
    // used. The function holds a pointer to this dialog and must not be called after it is gone.
    m_fnAltE = [this](const CString& path) {
        CCmDlgAltE dialog;
        dialog.m_pConnection = m_pConnection;
        dialog.m_strConnection = m_strConnection;
        dialog.m_strFileName = path;
        dialog.DoModal();
    };
    InitModalIndirect(BkpTemplate(IDD_FILESVIEW), parent);
    ClearSelectedItem();
}

CDlgFilesView::~CDlgFilesView() = default;

// ---- path rules ----

CString CDlgFilesView::GetFileExtention(const CString& name)
{
    // Only the last dot counts: report.old.txt gives txt. A name without a dot gives an empty
    // text, which OnFileOpen takes as a reason to use the own viewer.
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// C:\A\B gives C:\A, and C:\A gives C:. At the drive, or without a backslash, the folder comes
// back unchanged, which is how OnTarvoFolderUp knows that it is at the top.
CString CDlgFilesView::GetFolderUpPath(const CString& folder)
{
    if (folder.GetLength() <= 2)
        return folder;
    const int slash = folder.ReverseFind(u'\\');
    return slash < 0 ? folder : folder.Left(slash);
}

// The reverse of GetFullPath: C:\Data\*.txt gives C:\Data, * and txt. The extension is taken after
// the last dot of the whole pattern, so the last part must contain a dot; NormalisePattern sees to
// that for typed text.
void CDlgFilesView::GetPathParts(const CString& pattern, CString& folder, CString& name, CString& ext)
{
    const int dot = pattern.ReverseFind(u'.');
    const int slash = pattern.ReverseFind(u'\\');
    ext = dot < 0 ? CString() : pattern.Mid(dot + 1);
    name = slash < 0 ? pattern : pattern.Mid(slash + 1);
    // Searched again within the name alone, so that only its last dot is cut: a.b.txt leaves a.b.
    const int nameDot = name.ReverseFind(u'.');
    if (nameDot >= 0)
        name = name.Left(nameDot);
    folder = slash < 0 ? CString() : pattern.Left(slash);
}

// Puts in the backslash and the dot itself, so the folder must not end in a backslash and the
// extension must not begin with a dot.
CString CDlgFilesView::GetFullPath(const CString& folder, const CString& name, const CString& ext)
{
    CString path;
    path.Format(CString("%s\\%s.%s"), folder, name, ext);
    return path;
}

// Each step prepares the next one: C: becomes C:\, then C:\*, then C:\*.*. A folder needs its
// closing backslash to be read as one, since C:\Data becomes C:\Data.* and looks for names in C:\.
CString CDlgFilesView::NormalisePattern(CString text)
{
    if (text.Right(1) == ":")
        text += "\\";
    if (text.Right(1) == "\\")
        text += "*";
    const int slash = text.ReverseFind(u'\\');
    if (text.Mid(slash + 1).Find(u'.') < 0)
        text += ".*";
    return text;
}

CString CDlgFilesView::ZipNameFor(const CString& name)
{
    const int slash = name.ReverseFind(u'\\');
    const CString bare = slash < 0 ? name : name.Mid(slash + 1);
    const int dot = bare.ReverseFind(u'.');
    const CString archive = (dot < 0 ? bare : bare.Left(dot)) + ".zip";
    return archive.CompareNoCase(bare) == 0 ? bare + ".zip" : archive;
}

// The extension decides first, in any case and even when the file is absent. The second test
// catches files without a listed extension that the system marks as executable.
BOOL CDlgFilesView::IsProgram(const CString& path)
{
    static const char* const programs[] = {"exe", "com", "bat", "cmd", "pif", "scr", "msi", "vbs", "vbe", "js", "jse", "wsf", "wsh", "hta", "cpl", "lnk",
                                           "sh", "bash", "desktop", "appimage", "run", "bin", "jar", "ps1", "py", "pl"};
    const CString ext = GetFileExtention(path);
    for (const char* p : programs)
        if (ext.CompareNoCase(CString(p)) == 0)
            return TRUE;
    const QFileInfo info(tv::NativePath(path));
    return info.isFile() && info.isExecutable();
}

// Completes the caller's path as well as checking it: both \Data and Data become C:\Data. The
// drive is returned, and selected in the box, only if the box lists it; otherwise the result is
// empty.
CString CDlgFilesView::GetDriveValid(CString& path)
{
    CString drive;
    const int colon = path.Find(u':');
    if (colon == 1) {
        drive = path.Left(2);
    } else if (colon < 0) {
        path = (path.Left(1) == "\\" ? CString("C:") : CString("C:\\")) + path;
        drive = "C:";
    }
    // Before the box has a window there is nothing to check against, but a missing drive has
    // already been added to the path.
    if (drive.IsEmpty() || !m_cbxDrive.GetSafeHwnd())
        return CString();
    const int item = m_cbxDrive.FindStringExact(-1, drive.GetString());
    if (item < 0)
        return CString();
    SetDrive(drive);
    return drive;
}

void CDlgFilesView::SetDrive(const CString& drive)
{
    const int item = m_cbxDrive.FindStringExact(-1, drive.GetString());
    if (item >= 0)
        m_cbxDrive.SetCurSel(item);
}

// ---- selection ----

void CDlgFilesView::ClearSelectedItem()
{
    // This is the state for nothing chosen. The type -1 differs from the values the list uses, 1
    // for a folder and 2 for a file, and 0 is neither copy nor cut.
    m_strClipPath.Empty();
    m_nClipType = -1;
    m_nClipOp = 0;
}

void CDlgFilesView::SetSelectedItemInfo(const CString& path, int type, int operation)
{
    m_strClipPath = path;
    m_nClipType = type;
    m_nClipOp = operation;
}

// Folder rows show m_strDirPrefix before the name, and it must come off before the name goes into
// a path. The type is tested too, so a file whose real name begins with the same characters keeps
// them.
CString CDlgFilesView::GetFilenameStripped(int row)
{
    CString name = m_List.GetItemText(row, 0);
    if (FocusedType() == 1 && name.Left(m_strDirPrefix.GetLength()) == m_strDirPrefix)
        name = name.Mid(m_strDirPrefix.GetLength());
    return name;
}

// Column 3 holds the type as text: 1 for a folder, 2 for a file. With no focused row the answer is
// 0, so a test for 1 alone does not show that a row is focused.
int CDlgFilesView::FocusedType()
{
    const int row = m_List.GetFocusedItem();
    return row < 0 ? 0 : m_List.GetItemText(row, 3).Trim().qt().toInt();
}

// ---- set-up and refresh ----

BOOL CDlgFilesView::OnInitDialog()
{
    // The controls exist only after the base class has run, so the subclassing below cannot come
    // earlier.
    if (!CADODialog::OnInitDialog())
        return FALSE;
    m_List.SubclassDlgItem(IDC_FV_LIST, this);
    CreateToolBar(IDR_FILESVIEW_TOOLBAR);
    CreateStatusBar(2);
    RepositionsCtrls();
    SetResizable(&m_List);
    CreateAccelerators(IDR_FILESVIEW_ACCEL);
    if (m_strFolder.Right(1) == "\\")
        m_strFolder = m_strFolder.Left(m_strFolder.GetLength() - 1);
    m_cbxDrive.SubclassDlgItem(IDC_FV_DRIVE, this);
    m_edPattern.SubclassDlgItem(IDC_FV_PATTERN, this);
    m_dtFrom.SubclassDlgItem(IDC_FV_FROM, this);
    m_dtTo.SubclassDlgItem(IDC_FV_TO, this);
    m_stDirs.SubclassDlgItem(IDC_FV_DIRCOUNT, this);
    m_stFiles.SubclassDlgItem(IDC_FV_FILECOUNT, this);

    // A null time leaves the control without a date, so the first listing has no lower limit.
    m_dtFrom.SetTime(nullptr);
    const SYSTEMTIME endOfToday = EndOfToday();
    m_dtTo.SetTime(&endOfToday);

    m_cbxDrive.OnInit(0, CXCBPreset::cbtDrives);
    m_cbxDrive.SetLabelID(IDC_FV_LBL_DRIVE);
    m_cbxDrive.SetMessageID(61580);
    // Needs the box already filled with the drives, and must come before the pattern is written,
    // because it may put C: before the folder.
    GetDriveValid(m_strFolder);

    m_edPattern.SetLabelID(IDC_FV_LBL_PATTERN);
    m_edPattern.SetLimitText(50);
    m_edPattern.SetMessageID(61581);
    m_edPattern.SetWindowText(GetFullPath(m_strFolder, m_strName, m_strExt));

    m_List.InitGrid(m_bCheckBoxes, CString());
    SetIdleMessage(CString());
    if (m_Images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 8)) {
        // The library's own icons: an application may use the same numbers.
        const HINSTANCE library = BkpModule();
        // The order of adding gives the image numbers: the file icon is 0 and the folder icon is
        // 1.
        m_Images.Add(LoadIcon(library, MAKEINTRESOURCE(IDI_FILESVIEW_FILE)));
        m_Images.Add(LoadIcon(library, MAKEINTRESOURCE(IDI_FILESVIEW_FOLDER)));
        m_List.SetImageList(&m_Images, LVSIL_SMALL);
    }
    m_stDirs.SetColors(GetSysColor(COLOR_WINDOWTEXT), RGB(160, 255, 255), static_cast<DWORD>(-1));
    m_stFiles.SetColors(GetSysColor(COLOR_WINDOWTEXT), RGB(160, 255, 255), static_cast<DWORD>(-1));
    OnTarvoRefresh();
    return TRUE;
}

void CDlgFilesView::OnTarvoRefresh()
{
    // The pattern box is the source of the listing: folder, name and extension are read from it
    // each time. A command that changes m_strFolder must therefore write the box before calling
    // this, or its change is lost.
    CString pattern;
    m_edPattern.GetWindowText(pattern);
    GetPathParts(pattern, m_strFolder, m_strName, m_strExt);
    CString caption = m_bShowFolders ? CString("Περιεχόμενα Φακέλλου :  ") : CString("Αρχεία Φακέλλου :  ");
    caption += m_strFolder + "  ( " + m_strName + "." + m_strExt + " )";
    SetWindowText(caption);
    SYSTEMTIME from = {}, to = {};
    const BOOL useFrom = m_dtFrom.GetTime(&from) == GDT_VALID;
    // The lower limit starts at midnight so that the whole first day counts. The upper limit keeps
    // the time held in its control.
    if (useFrom)
        from.wHour = from.wMinute = from.wSecond = from.wMilliseconds = 0;
    const BOOL useTo = m_dtTo.GetTime(&to) == GDT_VALID;
    if (m_List.GetFilesList(GetFullPath(m_strFolder, m_strName, m_strExt), m_bShowFolders, m_strDirPrefix, useFrom, from, useTo, to) != -1)
        m_List.DoSortByName(TRUE);
    else
        m_List.DoSortByName(TRUE);  // the list was emptied: no rows
    m_List.LoadItems();
    ShowItemsOnStatusBar();
    // A file marked for copy or cut does not outlive a new listing.
    ClearSelectedItem();
}

void CDlgFilesView::ShowItemsOnStatusBar()
{
    m_stDirs.SetWindowText(CStringEx::AllTrim(CStringEx::Transform(m_List.GetDirsNumber(), CString("99,999"), 1, 1)) + "  Φάκελλοι");
    m_stFiles.SetWindowText(CStringEx::AllTrim(CStringEx::Transform(m_List.GetFilesNumber(), CString("99,999,999"), 1, 1)) + "  Αρχεία,  ("
                            + CStringEx::AllTrim(CStringEx::Transform(static_cast<double>(m_List.GetFilesSize() / 1024), CString("99,999,999"), 1, 1))
                            + " KB)");
}

// ---- navigation ----

void CDlgFilesView::OnOK()
{
    // The base class is not called, so OK and Enter do not close the dialog: they open a file or
    // enter a folder.
    if (m_List.GetItemCount() == 0)
        return;
    // Without a focused row the first one is used, which exists because an empty list has already
    // returned.
    const int row = m_List.GetFocusedItem() < 0 ? 0 : m_List.GetFocusedItem();
    const CString name = GetFilenameStripped(row);
    if (m_List.GetItemText(row, 3).Trim().qt().toInt() == 2) {
        OnFileOpen();
        return;
    }
    // The name and extension filters stay in force on the way down: from C:\Data\*.txt, the folder
    // Old leads to C:\Data\Old\*.txt.
    m_strFolder += "\\" + name;
    m_edPattern.SetWindowText(GetFullPath(m_strFolder, m_strName, m_strExt));
    OnTarvoRefresh();
}

void CDlgFilesView::OnTarvoFolderUp()
{
    const CString up = GetFolderUpPath(m_strFolder);
    if (up == m_strFolder) {
        MessageBeep(MB_ICONERROR);
        return;
    }
    m_strFolder = up;
    m_edPattern.SetWindowText(GetFullPath(m_strFolder, m_strName, m_strExt));
    OnTarvoRefresh();
}

void CDlgFilesView::OnTarvoFolderRoot()
{
    CString drive;
    m_cbxDrive.GetWindowText(drive);
    // The target is the drive shown in the box. Nothing happens but a beep when no drive is shown
    // or the folder is already that drive.
    if (drive.IsEmpty() || m_strFolder == drive) {
        MessageBeep(MB_ICONERROR);
        return;
    }
    m_strFolder = drive;
    m_edPattern.SetWindowText(GetFullPath(m_strFolder, m_strName, m_strExt));
    OnTarvoRefresh();
}

void CDlgFilesView::OnSelchangeCbxDrive()
{
    CString drive;
    if (m_cbxDrive.GetCurSel() >= 0)
        m_cbxDrive.GetLBText(m_cbxDrive.GetCurSel(), drive);
    // Changing the drive resets the filter to *.*, while moving up, down or to the root keeps it.
    m_edPattern.SetWindowText(drive + "\\*.*");
    OnTarvoRefresh();
}

// Runs at each change of the text and only makes the drive box follow. The completed path stays in
// a local copy, so the user's typing is not disturbed, and the list is read again only when the
// focus moves on.
void CDlgFilesView::OnChangeEdFilter()
{
    CString text;
    m_edPattern.GetWindowText(text);
    GetDriveValid(text);
}

BOOL CDlgFilesView::CtrlLostFocus(CWnd* control, BOOL forwards)
{
    // While the dialog is being cancelled, or when the focus moves backwards, the pattern is
    // neither completed nor listed.
    if (m_bCancelling || !forwards || !control)
        return FALSE;
    if (control == &m_edPattern) {
        CString text;
        m_edPattern.GetWindowText(text);
        // The completed text goes into the box before the refresh, because OnTarvoRefresh reads
        // the box.
        text = NormalisePattern(text);
        m_edPattern.SetWindowText(text);
        GetDriveValid(text);
        OnTarvoRefresh();
        return TRUE;
    }
    return control == &m_cbxDrive;
}

// Keeps the lower date before the upper one by moving the control just changed, not the other.
// With the upper date at 5 May, choosing 10 May sets the lower one to 4 May. With either date
// switched off there is no order to keep.
void CDlgFilesView::OnDatetimechangeDtNewer()
{
    SYSTEMTIME from = {}, to = {};
    if (m_dtFrom.GetTime(&from) != GDT_VALID || m_dtTo.GetTime(&to) != GDT_VALID)
        return;
    if (TimeKey(from) >= TimeKey(to)) {
        SYSTEMTIME day = to;
        CGRDate::SubDay(day.wYear, day.wMonth, day.wDay, 1);
        m_dtFrom.SetTime(&day);
    }
}

// The mirror case: an upper date that is not after the lower one moves to the day after it.
// Neither handler reads the list again.
void CDlgFilesView::OnDatetimechangeDtOlder()
{
    SYSTEMTIME from = {}, to = {};
    if (m_dtFrom.GetTime(&from) != GDT_VALID || m_dtTo.GetTime(&to) != GDT_VALID)
        return;
    if (TimeKey(to) <= TimeKey(from)) {
        SYSTEMTIME day = from;
        CGRDate::AddDay(day, 1, 0, 0);
        m_dtTo.SetTime(&day);
    }
}

// ---- file commands ----

void CDlgFilesView::OnFileOpen()
{
    if (m_List.GetItemCount() == 0 || FocusedType() == 1)
        return;
    const CString name = GetFilenameStripped(m_List.GetFocusedItem());
    const CString path = m_strFolder + "\\" + name;
    CString question;
    question.Format(CString("Είστε βέβαιος για το άνοιγμα του αρχείου \n'%s';"), name);
    if (AfxMessageBox(question, MB_ICONQUESTION | MB_YESNO) == IDYES) {
        // A name without an extension gives the desktop nothing to choose a program by, so it goes
        // to the own viewer even when that is not the setting.
        if (m_bOwnViewer || GetFileExtention(name).IsEmpty()) {
            m_fnOwnViewer(path);
        } else {
            // Programs are never started from the browser: they answer as access denied.
            const int code = IsProgram(path) ? 5 : m_fnShellOpen(path);
            // Follows the ShellExecute rule: 5 for a program and 2 or 31 from OpenWithDesktop
            // bring up a message, 42 passes silently.
            if (code <= 32)
                AfxMessageBox(ShellErrorText(code), MB_ICONERROR);
        }
    }
    ShowItemsOnStatusBar();
    ClearSelectedItem();
}

void CDlgFilesView::OnDelete()
{
    if (m_List.GetItemCount() == 0 || FocusedType() == 1)
        return;
    // Row and name are both taken before the question, so the file named in it is the one deleted.
    const int row = m_List.GetFocusedItem();
    const CString name = GetFilenameStripped(row);
    CString text;
    text.Format(CString("Είστε βέβαιος για τη διαγραφή του αρχείου \n'%s';"), name);
    if (AfxMessageBox(text, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    if (DeleteFile(m_strFolder + "\\" + name)) {
        m_List.DeleteItem(row);
        OnTarvoRefresh();
    } else {
        text.Format(CString("Η διαγραφή το αρχείου '%s' απέτυχε !"), name);
        AfxMessageBox(text, MB_ICONERROR);
    }
    ClearSelectedItem();
}

// Gives the shown name as it stands, since only folder rows carry the prefix. With a folder or no
// row in focus it returns FALSE and also drops an earlier copy or cut mark.
BOOL CDlgFilesView::FocusedFile(CString& name)
{
    if (FocusedType() == 1 || m_List.GetFocusedItem() < 0) {
        ClearSelectedItem();
        return FALSE;
    }
    name = m_List.GetItemText(m_List.GetFocusedItem(), 0);
    return TRUE;
}

void CDlgFilesView::SelectFocused(int operation)
{
    CString name;
    if (FocusedFile(name))
        SetSelectedItemInfo(m_strFolder + "\\" + name, FocusedType(), operation);
}

void CDlgFilesView::OnTarvoFileCopy()
{
    // Only remembers the path with operation 1, where cut uses 2; no file is touched.
    SelectFocused(1);
}

void CDlgFilesView::OnTarvoFileCut()
{
    SelectFocused(2);
}

void CDlgFilesView::OnTarvoZip()
{
    CString name;
    if (!FocusedFile(name))
        return;
    // Without a backslash ReverseFind gives -1, and Mid(0) keeps the whole name.
    name = name.Mid(name.ReverseFind(u'\\') + 1);
    // The kit stores a file under the path it is given: from its own folder, the bare name.
    TCHAR saved[262] = {};
    // The current directory belongs to the whole process, so it is saved here and put back after
    // the archiving. A return added between the two would leave the program in the browsed folder.
    GetCurrentDirectory(261, saved);
    SetCurrentDirectory(m_strFolder);
    CStringList files;
    files.AddTail(name);
    CZipFiles zip;
    // Both names are bare, so the archive lands beside its source in the browsed folder.
    zip.ZipFiles(files, ZipNameFor(name));
    SetCurrentDirectory(CString(saved));
    OnTarvoRefresh();
}

void CDlgFilesView::OnTarvoUnZip()
{
    CString name;
    if (!FocusedFile(name))
        return;
    name = name.Mid(name.ReverseFind(u'\\') + 1);
    CZipFiles zip;
    // Full paths are given here, so the current directory need not change. The contents go into
    // the folder of the archive.
    zip.UnzipFiles(m_strFolder + "\\" + name, m_strFolder);
    OnTarvoRefresh();
}

void CDlgFilesView::OnTarvoAltE()
{
    if (m_List.GetItemCount() == 0 || FocusedType() == 1)
        return;
    const CString name = GetFilenameStripped(m_List.GetFocusedItem());
    const CString ext = GetFileExtention(name);
    if (ext.CompareNoCase(CString("txt")) != 0)
        return;
    // Cuts the extension and its dot, which GetFullPath puts back: for notes.txt, 9 - 3 - 1 leaves
    // the 5 letters of notes.
    m_fnAltE(GetFullPath(m_strFolder, name.Left(name.GetLength() - ext.GetLength() - 1), ext));
    ClearSelectedItem();
}

void CDlgFilesView::OnFilePrint()
{
    // Prints the list of files, not the file in focus.
    if (m_List.GetItemCount() > 0)
        m_List.Print();
    ClearSelectedItem();
}

BOOL CDlgFilesView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // These two controls are told apart by their notification code as well, so their other
    // notifications fall through to the base class. The switch below looks at the id alone, so a
    // command acts the same from the toolbar or a key.
    if (id == IDC_FV_DRIVE && code == CBN_SELCHANGE) {
        OnSelchangeCbxDrive();
        return TRUE;
    }
    if (id == IDC_FV_PATTERN && code == EN_CHANGE) {
        OnChangeEdFilter();
        return TRUE;
    }
    switch (id) {
    case ID_FV_FOLDER_ROOT: OnTarvoFolderRoot(); return TRUE;
    case ID_FV_FOLDER_UP: OnTarvoFolderUp(); return TRUE;
    case ID_FV_FILE_OPEN: OnFileOpen(); return TRUE;
    case ID_FV_DELETE: OnDelete(); return TRUE;
    case ID_FV_REFRESH: OnTarvoRefresh(); return TRUE;
    case ID_FV_FILE_COPY: OnTarvoFileCopy(); return TRUE;
    case ID_FV_FILE_CUT: OnTarvoFileCut(); return TRUE;
    case ID_FV_FILE_PASTE: return TRUE;
    case ID_FV_FIND: ClearSelectedItem(); return TRUE;
    case ID_FV_ALTE: OnTarvoAltE(); return TRUE;
    case ID_FV_ZIP: OnTarvoZip(); return TRUE;
    case ID_FV_UNZIP: OnTarvoUnZip(); return TRUE;
    case ID_FV_PRINT: OnFilePrint(); return TRUE;
    // The flag is set before the base class closes the dialog, so that CtrlLostFocus does not list
    // a folder on the way out. The break still lets the base class do the cancelling.
    case IDCANCEL: m_bCancelling = TRUE; break;
    default: break;
    }
    return CADODialog::OnCommand(wParam, lParam);
}

LRESULT CDlgFilesView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Both date controls send the same code, so the control's id chooses the handler: a
        // changed lower date corrects the lower one, a changed upper date the upper one. Other
        // notifications go on to the base class.
        if (header->code == DTN_DATETIMECHANGE && header->idFrom == IDC_FV_FROM) {
            OnDatetimechangeDtNewer();
            return 0;
        }
        if (header->code == DTN_DATETIMECHANGE && header->idFrom == IDC_FV_TO) {
            OnDatetimechangeDtOlder();
            return 0;
        }
    }
    return CADODialog::WindowProc(message, wParam, lParam);
}
