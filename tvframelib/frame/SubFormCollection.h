// CSubFormCollection: record dialogs created as child windows inside one area of a host window,
// shown one at a time like pages without tabs.
//
// Invariants:
//  1. The forms are owned: the collection destroys their windows and deletes them.
//  2. The active index is -1 (none) or the index of a form; a form whose window could not be
//     made stays in the collection and cannot be shown.
//  3. The form being shown receives the collection's connection, so it follows the master
//     record the application pointed the collection at.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Geometry.h"

#include <vector>

class CADODialog;
class CWnd;

class CSubFormCollection {
public:
    CSubFormCollection() = default;
    virtual ~CSubFormCollection();
    CSubFormCollection(const CSubFormCollection&) = delete;
    CSubFormCollection& operator=(const CSubFormCollection&) = delete;

    // The host area (screen coordinates) of forms created afterwards: top-left aligned, or
    // centred.
    void SetRelPos(const RECT& rect);
    void SetCenterPos(const RECT& rect);
    // Creates a record dialog from `templateId` as a child of `parent` and places it. FALSE
    // only when the object cannot be made; a window that fails stays without a window.
    BOOL CreateSubForm(UINT templateId, CWnd* parent);
    // Appends a form the caller made (the collection owns it); its index.
    int AddForm(CADODialog* form);
    // FALSE for an index below -1 or beyond the last form.
    BOOL SetActive(int index);
    // Shows form `index` (-1: the active one, or the first) and hides the one shown before.
    // FALSE for a bad index or a form without a window.
    BOOL ShowSubForm(int index);

    int GetActive() const { return m_nActive; }
    int GetCount() const { return static_cast<int>(m_forms.size()); }
    CADODialog* GetForm(int index) const;

    _ConnectionPtr m_pConnection;

private:
    // Moves a new form's window to its place in the host area, its size unchanged.
    void PlaceForm(CADODialog* form) const;

    std::vector<CADODialog*> m_forms;
    int m_nActive = -1;
    CRect m_rcHost{0, 0, 0, 0};
    BOOL m_bCenter = FALSE;
};
