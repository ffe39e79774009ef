// CScreenSerializer: named sets of a criteria window's control values, kept in the database
// (TV_CRIT_HEAD, one row per set; TV_CRIT_LINES, one row per saved value) and brought back
// later, for any dialog without changes to its code: the application calls IntegrateWindow once
// the window exists.
//
//  1. Only the values that differ from those recorded at integration are saved; a load resets
//     every control to its recorded value first, then applies the saved ones.
//  2. Saved lines are matched to controls by name (when named) or by control id, level by
//     level; lines without a control are ignored.
//  3. Every value reaches SQL as a bound value; a new set's key is the one its own insert gave
//     (read back from the inserted row), never a connection-wide "last identity".
//  4. Save and delete run in one transaction: a failed statement rolls everything back and
//     answers FALSE. A load that cannot read its set changes nothing and answers FALSE.
//
// Commands seen before the window's own processing: 60723 save over the loaded set, 60724
// save as a new set, 60725 choose a set (the criteria list).
#pragma once

#include "tvframelib/controls/TVHookWnd.h"
#include "tvframelib/params/GetPrmDlg.h"

#include "platform/ado/Ado.h"
#include "platform/win32/WinTypes.h"

#include <map>
#include <utility>
#include <vector>

class CTabDlg;

// One node of a control tree.
struct _ctrlinfo {
    CWnd* pWnd = nullptr;      // the control; in a tree read from the database, null
    int nDepth = 0;
    int nCtrlID = 0;           // control id; for a tab page the index of its tab
    CString strRuntimeClass;
    CString strCtrlName;
    CString strVal;
    double dVal = 0.0;
    SYSTEMTIME stVal{};
    _ctrlinfo* pPrev = nullptr;
    _ctrlinfo* pNext = nullptr;
    _ctrlinfo* pParent = nullptr;
    _ctrlinfo* pChild = nullptr;
};

class CScreenSerializer : public CTVHookWnd {
    DECLARE_DYNAMIC(CScreenSerializer)

public:
    CScreenSerializer();
    ~CScreenSerializer() override;

    // Integrates `wnd` when its class has a row in TV_CLASSES (the window's run-time class
    // when `className` is empty); windows of the generic base classes are never integrated.
    // The serializer made lives until the window is destroyed. Null when nothing was done.
    static CScreenSerializer* IntegrateWindow(CWnd* wnd, CString className, CString classFlag);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetClassName(const CString& name) { m_strClassName = name; }
    CString GetClassNameA() const { return m_strClassName; }
    void SetExtraInfo(const CString& flag) { m_strClassFlag = flag; }
    CString GetExtraInfo() const { return m_strClassFlag; }
    long GetClassID() const { return m_nClassID; }
    long GetCritHead() const { return m_nCritHead; }
    CString GetCritDescr() const { return m_strCritDescr; }
    CString GetCritUser() const { return m_strCritUser; }
    const _ctrlinfo* GetTree() const { return m_pTree; }

    // Saves the current values (a new set with `asNew`, when no set is loaded or when the
    // loaded one is gone); FALSE when cancelled or when the database refused.
    BOOL Save(BOOL asNew);
    // Loads set `critHead`; FALSE when it cannot be read (nothing changes then).
    BOOL Load(long critHead);
    // Lets the user choose a set of the class and loads it; FALSE when none was chosen.
    BOOL Browse();
    // Deletes a set and its lines in one transaction; FALSE when the database refused.
    static BOOL Delete(long critHead);

    // The text of a value as a number and as a date and time (a text of only the date part
    // gives midnight; a text that is no date gives a zero date).
    static double ValueNumber(const CString& text);
    static SYSTEMTIME ValueDate(const CString& text);

protected:
    _ctrlinfo* BuildTree(CWnd* wnd);
    BOOL SerializeWindow(CWnd* wnd);
    void SerializeData(_ctrlinfo* node, BOOL read, BOOL initial);
    BOOL SaveLine(const _ConnectionPtr& connection, _ctrlinfo* node, int& counter);
    BOOL Synchronize(_ctrlinfo* current, _ctrlinfo* saved);
    void IntegrateToolbar(CWnd* wnd);
    static _ctrlinfo* LoadLines(const _RecordsetPtr& lines);
    static void DelTree(_ctrlinfo* node);
    // Selects every tab of a tab card (and of the tab controls of other windows), its pages'
    // own cards too, and then the tab that was current.
    static void ShowTabs(CWnd* wnd);
    // The current tab of `wnd` when it is a tab card, then of the card on that tab, and so on.
    static std::vector<std::pair<CTabDlg*, int>> CurrentTabChain(CWnd* wnd);

    CString m_strClassName;
    CString m_strClassFlag;
    long m_nClassID = 0;
    long m_nCritHead = 0;
    CString m_strCritDescr;
    CString m_strCritUser;
    _ctrlinfo* m_pTree = nullptr;
    std::map<HWND, CString> m_mapInitValues;

private:
    static int ExtractWindows(_ctrlinfo* parent);
    void ReadValue(_ctrlinfo* node);
    void WriteValue(_ctrlinfo* node);
    // The window's caption, " - " and the current date and time.
    CString DefaultDescription();
};

// The list of the saved sets of one class: choose, edit the description, delete.
class CCmDlCritHead : public CGetPrmDlg {
    DECLARE_DYNAMIC(CCmDlCritHead)

public:
    explicit CCmDlCritHead(CWnd* parent = nullptr);
    // The list of the sets of class `classId` on `connection`: its commands, query and columns.
    void SetUp(long classId, _ConnectionPtr connection);
    LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnEditClear() override;
    void OnOpen() override;

    long m_nSelCritHead = 0;
    long m_nClassID = 0;

protected:
    LRESULT OnEditorFilled(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnSaveField(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
