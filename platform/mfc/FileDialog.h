// CFileDialog: the common open and save dialogs.
//
//  1. The filter is Windows' form ("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||").
//  2. DoModal answers IDOK with the chosen path (GetPathName) or IDCANCEL. Tests answer it
//     through SetFileDialogResponder; on the offscreen platform without one it answers
//     IDCANCEL, so nothing waits for a user who is not there.
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>

constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

class CFileDialog {
public:
    CFileDialog(BOOL openDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();
    // The chosen file's full path (Windows form as the user gave it).
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    BOOL IsOpenDialog() const { return m_bOpen; }
    CString DefaultFileName() const { return m_fileName; }
    // The extension added to a name typed without one, and the type list ("Name|*.ext|...||").
    CString DefaultExtension() const { return m_defaultExt; }
    CString Filter() const { return m_filter; }

private:
    BOOL m_bOpen;
    CString m_defaultExt;
    CString m_fileName;
    DWORD m_flags;
    CString m_filter;
    CWnd* m_parent;
    CString m_path;
};

namespace tv {
// Answers a file dialog: the chosen path, or empty for Cancel. Empty function to remove.
using FileDialogResponder = std::function<CString(const CFileDialog&)>;
void SetFileDialogResponder(FileDialogResponder responder);
} // namespace tv
