// The dialog resize engine: keeps a dialog's controls in place, moves them or stretches them
// when the dialog's client area changes size, from a layout map of (control id, flags) rows.
//
// One engine serves every resizable dialog of the library and of the order client: the MDI
// dialog base and the client's CDialogResize own one each and forward WM_SIZE and
// WM_GETMINMAXINFO to it.
//
// Invariants:
//  1. Records are built once, by InitResizing, from the run-time map first and then the static
//     map (up to its {-1, 0} end entry), with each control's rectangle at that moment; a map
//     row for a control the dialog lacks is skipped, also inside a group.
//  2. A group's first record carries kResizeGroupStart and the group's record count in bits
//     16-23; the controls of a group share the change of size in proportion to their place.
//  3. A layout pass places each recorded control from its recorded rectangle and the change
//     of the client size since InitResizing (MulDiv rounding), so minimising and restoring
//     leave every control where it was.
//  4. A dialog that has a control with id 59393 (its status bar) gets no size grip.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/mfc/Messages.h"

#include <memory>
#include <vector>

class CWnd;

// Control flags of a map row and a layout record.
constexpr DWORD kResizeSizeX = 0x0001;
constexpr DWORD kResizeSizeY = 0x0002;
constexpr DWORD kResizeMoveX = 0x0004;
constexpr DWORD kResizeMoveY = 0x0008;
constexpr DWORD kResizeRepaint = 0x0010;
// Markers (control id -1) and the engine's own bits.
constexpr DWORD kResizeGroupStart = 0x1000;
constexpr DWORD kResizeGroupEnd = 0x2000;
constexpr DWORD kResizeGrip = 0x4000;
constexpr int kResizeGripId = 0xE801;     // 59393, also the status bar's id
constexpr int kResizeToolbarId = 0xE800;  // 59392

// One row of a layout map.
struct AfxResizeMap {
    int nCtlID;
    DWORD dwResizeFlags;
};

// One laid-out control.
struct AfxResizeData {
    int nCtlID = 0;
    DWORD dwResizeFlags = 0;
    RECT rect{0, 0, 0, 0};
};

class CDialogResizeEngine {
public:
    CDialogResizeEngine();
    ~CDialogResizeEngine();
    CDialogResizeEngine(const CDialogResizeEngine&) = delete;
    CDialogResizeEngine& operator=(const CDialogResizeEngine&) = delete;

    // Appends a row to the run-time map (markers too).
    void AddToResizeMap(int controlId, DWORD flags);
    // Builds the records for `dialog` from the run-time map and `staticMap` (may be null; ends
    // with {-1, 0}). Adds `style` bits the dialog lacks; creates a size grip when asked and
    // the dialog has no control 59393; records the window size as the minimum track size when
    // asked. Throws CInvalidArgException for a group end without a start or an empty group.
    void InitResizing(CWnd* dialog, const AfxResizeMap* staticMap, BOOL addGrip, BOOL minimumFromCurrent,
                      DWORD style);
    // Lays the controls out for a client area of width x height; with lessToolbar /
    // lessStatusBar the heights of the children 59392 / 59393 are taken off first.
    void UpdateLayout(int width, int height, BOOL lessToolbar = FALSE, BOOL lessStatusBar = FALSE);
    // Places one control (see the .cpp); TRUE.
    BOOL PositionControl(int width, int height, const RECT& group, const AfxResizeData& data, bool inGroup,
                         int nextStart);
    // WM_SIZE: hides the grip when maximised, shows it when restored; nothing is laid out
    // after a minimise or while suspended.
    void OnSize(UINT type, int cx, int cy);
    // WM_GETMINMAXINFO: applies the minimum (and, when set, the maximum) track size.
    void OnGetMinMaxInfo(MINMAXINFO* info) const;

    void SetMaximumTrackSize(CSize size) { m_maxTrack = size; m_bMaxTrack = TRUE; }
    void SetMinimumTrackSize(CSize size) { m_minTrack = size; }
    CSize MinimumTrackSize() const { return m_minTrack; }
    void SetNoLayout(BOOL noLayout) { m_bNoLayout = noLayout; }
    const std::vector<AfxResizeData>& Records() const { return m_records; }
    CSize InitialClientSize() const { return m_initialClient; }
    BOOL HasGrip() const { return m_bGrip; }

private:
    void AddEntry(const AfxResizeMap& entry, int& groupStart, bool& groupEmpty);
    // The recorded start of control j + 1 when it follows control j in its group (see .cpp).
    int NextStart(size_t j, size_t groupEnd) const;

    CWnd* m_pDialog = nullptr;
    std::unique_ptr<CWnd> m_grip;
    std::vector<AfxResizeMap> m_runtimeMap;
    std::vector<AfxResizeData> m_records;
    CSize m_initialClient{0, 0};
    CSize m_minTrack{-1, -1};
    CSize m_maxTrack{0, 0};
    BOOL m_bMaxTrack = FALSE;
    BOOL m_bGrip = FALSE;
    BOOL m_bNoLayout = FALSE;
};
