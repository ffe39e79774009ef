// CXButton: a button of the data-entry family. A standard button takes part in the focus
// protocol; a custom one (a derived class whose IsCustom answers TRUE) keeps its own state,
// tracks the mouse and draws itself through a memory bitmap. CXIconButton shows one image of a
// bitmap strip with raised or sunken edges.
//
//  1. State bits (m_nState): 1 selected, 2 indeterminate, 4 highlighted (pressed), 8 focused.
//  2. A click (BM_CLICK, or a press and release inside a custom button) cycles a check style
//     unchecked -> checked -> indeterminate (three-state) -> unchecked, checks an automatic
//     radio and unchecks the rest of its group, takes the focus and tells the parent.
//  3. Releasing the mouse outside a custom button after pressing it inside does not click it.
#pragma once

#include "platform/mfc/Controls.h"
#include "tvframelib/controls/InitXCtrls.h"

// What Draw gets: the four state bits, whether the window is enabled, and its text.
struct CXButtonData {
    int m_bSelected = 0;
    int m_bThreeState = 0;
    int m_bHilite = 0;
    int m_bFocus = 0;
    int m_bEnabled = 0;
    CString m_strText;
};

class CXButton : public CButton, public CInitXCtrls {
    DECLARE_DYNAMIC(CXButton)

public:
    enum StateBits : UINT { stSelected = 1, stThreeState = 2, stHilite = 4, stFocus = 8 };

    CXButton();
    ~CXButton() override;

    virtual void Draw(CDC* dc, const CRect& rect, const CXButtonData& data);
    virtual BOOL IsCustom() const { return FALSE; }

    BOOL GetStateFlag(UINT mask) const { return (m_nState & mask) != 0; }
    void SetStateFlag(UINT mask, BOOL on);
    void SetSelectionState(BOOL on) { SetStateFlag(stSelected, on); }
    void SetThreeState(BOOL on) { SetStateFlag(stThreeState, on); }
    void SetHiliteState(BOOL on) { SetStateFlag(stHilite, on); }
    void SetFocusState(BOOL on) { SetStateFlag(stFocus, on); }
    BOOL GetSelectionState() const { return GetStateFlag(stSelected); }
    BOOL IsThreeState() const { return GetStateFlag(stThreeState); }
    BOOL GetHiliteState() const { return GetStateFlag(stHilite); }
    BOOL GetFocusState() const { return GetStateFlag(stFocus); }
    UINT GetState() const { return m_nState; }
    BOOL InButtonRect(CPoint point) const;
    BOOL IsTracking() const { return m_bTracking; }

    // Redraws now (through a memory bitmap when the device allows it).
    void Update(CDC* dc = nullptr);
    // What the last Update drew (for owners and tests).
    const QImage& LastDrawing() const { return m_lastDrawing; }

protected:
    BOOL IsCheck() const;
    BOOL IsRadio() const;
    BOOL Is3State() const;
    BOOL IsAuto() const;
    BOOL DoBufferDraw(CDC* dc, const CRect& rect);
    void DoDraw(CDC* dc, const CRect& rect);
    void StartTracking();
    void EndTracking();
    void TellGroupClicked();

    void OnPaint();
    void OnEnable(BOOL enable);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    LRESULT OnBMClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnBMSetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnBMSetState(WPARAM wParam, LPARAM lParam);
    LRESULT OnBMGetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnBMGetState(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int m_bTracking = 0;
    UINT m_nState = 0;
    int m_nCheckAtFocus = 0;

private:
    WORD LowStyle() const { return static_cast<WORD>(GetStyle() & 0xFFFF); }

    BOOL m_bCheckStyle = FALSE;
    QImage m_lastDrawing;
    static CXButton* s_pCapture;   // the button that holds the mouse
};

class CXIconButton : public CXButton {
    DECLARE_DYNAMIC(CXIconButton)

public:
    // Loads bitmap `bitmapId` as a strip of `size` images and keeps image `image` (from 1)
    // alone when it lies within the strip. 0.
    int LoadIconA(UINT bitmapId, int image, CSize size);
    static CRect GetBorderRect(const CRect& rect, CSize size);

    void Draw(CDC* dc, const CRect& rect, const CXButtonData& data) override;
    BOOL IsCustom() const override { return TRUE; }
    CImageList& GetImageList() { return m_imageList; }

private:
    CImageList m_imageList;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
};
