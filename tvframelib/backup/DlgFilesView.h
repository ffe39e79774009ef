// The file browser: CDlgFilesViewListCtrl lists one folder (folders first, then files, each
// sorted by name without regard to case) and CDlgFilesView around it navigates, opens, deletes,
// zips and unzips files and prints the list.
//
//  1. The list reads a folder through a search pattern into a map keyed by name; "." and ".."
//     are never shown; the date range applies to files only when folders are listed.
//  2. Sizes are 64-bit: a file of 5 GB shows its full length, and the total does not wrap.
//  3. A file is opened only after the user said yes, and never when it is a program: files
//     with the execute permission or a program's extension are refused as access denied.
//  4. Compressing a file never overwrites the file itself: an archive name equal to the file's
//     own name gets a further ".zip".
#pragma once

#include "tvframelib/frame/ADODialog.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Time.h"
#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XStatic.h"
#include "tvframelib/lists/GLListCtrl.h"

#include <QtCore/QHash>

class CDlgFilesViewListCtrl : public CGLListCtrl {
public:
    struct FILE_ATTRIBUTES {
        CString strName;
        ULONGLONG nSize = 0;
        __time64_t tLastWrite = 0;
        int nType = 0;  // 1 folder, 2 file, 3 "." and ".."
    };

    CDlgFilesViewListCtrl();

    void InitGrid(BOOL checkBoxes, const CString& unused);
    // Reads the folder of `pattern` (see invariant 1). The number of entries taken, or -1 when
    // a removable or CD-ROM drive has no medium (after a warning box).
    int GetFilesList(const CString& pattern, BOOL showFolders, const CString& dirPrefix, BOOL useFrom, const SYSTEMTIME& from, BOOL useTo,
                     const SYSTEMTIME& to);
    BOOL DoSortByName(BOOL ascending);
    void LoadItems() override;
    static int CompareStringsAsc(const CString& a, const CString& b);
    static int CompareStringsDesc(const CString& a, const CString& b);

    int GetFilesNumber() const { return static_cast<int>(m_arrFiles.size()); }
    int GetDirsNumber() const { return static_cast<int>(m_arrDirs.size()); }
    ULONGLONG GetFilesSize() const { return m_nFilesSize; }
    // The entry of a name; null when the last read did not find it.
    const FILE_ATTRIBUTES* Entry(const CString& name) const;

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void LoadObjects(const std::vector<CString>& names, int kind, const CString& dateMask);
    static CString DateMask();

    QHash<QString, FILE_ATTRIBUTES> m_mapFiles;
    std::vector<CString> m_arrFiles;
    std::vector<CString> m_arrDirs;
    ULONGLONG m_nFilesSize = 0;
};

class CDlgFilesView : public CADODialog {
public:
    explicit CDlgFilesView(CWnd* parent = nullptr);
    ~CDlgFilesView() override;

    CString m_strFolder;
    CString m_strName = "*";
    CString m_strExt = "*";
    CString m_strDirPrefix;
    BOOL m_bShowFolders = TRUE;
    BOOL m_bOwnViewer = FALSE;
    BOOL m_bCheckBoxes = FALSE;
    CString m_strClipPath;
    int m_nClipType = -1;
    int m_nClipOp = 0;

    CDlgFilesViewListCtrl m_List;
    CXCBPreset m_cbxDrive;
    CXEdit m_edPattern;
    CDateTimeCtrl m_dtFrom, m_dtTo;  // DTS_SHOWNONE: a cleared check box is no date
    CXStatic m_stDirs, m_stFiles;

    // How a file is shown: the print preview of the library, the print-file dialog (Alt+E) on
    // this dialog's connection, or the desktop's program for it. Each can be replaced (tests,
    // applications); the defaults are set by the constructor.
    std::function<void(const CString& path)> m_fnOwnViewer;
    std::function<void(const CString& path)> m_fnAltE;
    std::function<int(const CString& path)> m_fnShellOpen;

    // ---- path rules ----
    static CString GetFileExtention(const CString& name);
    static CString GetFolderUpPath(const CString& folder);
    // Splits a pattern into folder, name and extension.
    static void GetPathParts(const CString& pattern, CString& folder, CString& name, CString& ext);
    static CString GetFullPath(const CString& folder, const CString& name, const CString& ext);
    // The pattern edit's text as it stands after leaving it forwards.
    static CString NormalisePattern(CString text);
    // The drive of a path ("C:" added in front of a path without one); selects it in the drive
    // list when the list holds it. Empty when the path's drive is not in the list.
    CString GetDriveValid(CString& path);
    // The archive a compress makes of `name` (invariant 4).
    static CString ZipNameFor(const CString& name);
    // Whether a file is a program that the browser must not start (invariant 3).
    static BOOL IsProgram(const CString& path);

    void ClearSelectedItem();
    void SetSelectedItemInfo(const CString& path, int type, int operation);
    CString GetFilenameStripped(int row);

    void OnTarvoRefresh();
    void OnTarvoFolderUp();
    void OnTarvoFolderRoot();
    void OnFileOpen();
    void OnDelete();
    void OnTarvoFileCopy();
    void OnTarvoFileCut();
    void OnTarvoZip();
    void OnTarvoUnZip();
    void OnTarvoAltE();
    void OnFilePrint();
    void OnSelchangeCbxDrive();
    void OnChangeEdFilter();
    void OnDatetimechangeDtNewer();
    void OnDatetimechangeDtOlder();
    void ShowItemsOnStatusBar();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forwards) override;

private:
    int FocusedType();
    // The focused row's name when it is a file; a folder (or no row) clears the selection.
    BOOL FocusedFile(CString& name);
    void SelectFocused(int operation);
    void SetDrive(const CString& drive);
    BOOL m_bCancelling = FALSE;
    CImageList m_Images;  // the rows' images: 0 a file, 1 a folder
};
