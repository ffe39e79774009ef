// The report viewer control of our Crystal Reports runtime.
#include "platform/kits/CrystalViewer.h"

#include <QtGui/QFont>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

// Mirrors a report's pages as plain text in a read-only editor that fills the control. Create
// builds the editor, SetReportSource keeps the report object, and ViewReport fetches the pages
// from it by name, so the calls belong in that order. A new source alone leaves the old text
// standing until ViewReport runs again.
BEGIN_MESSAGE_MAP(CCrystalReportViewer9, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CCrystalReportViewer9::CCrystalReportViewer9() = default;

CCrystalReportViewer9::~CCrystalReportViewer9()
{
    m_source.ReleaseDispatch();
}

BOOL CCrystalReportViewer9::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                                   void* context)
{
    if (!CWnd::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    QWidget* host = GetWidget();
    if (!host)
        return TRUE;
    m_text = new QPlainTextEdit(host);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    m_text->setFont(font);
    m_text->setGeometry(0, 0, host->width(), host->height());
    m_text->show();
    return TRUE;
}

void CCrystalReportViewer9::SetReportSource(LPDISPATCH report)
{
    if (!GetSafeHwnd())
        return;
    // The driver is attached with auto-release on, so this extra reference is the one it gives
    // back; the caller keeps its own.
    if (report)
        report->AddRef();
    m_source.AttachDispatch(report, TRUE);
}

void CCrystalReportViewer9::ViewReport()
{
    if (!GetSafeHwnd() || !m_text)
        return;
    const long count = long(m_source.GetProperty(QStringLiteral("PageCount")));
    QStringList pages;
    for (long page = 1; page <= count; ++page)
        pages << static_cast<_bstr_t>(m_source.Call(QStringLiteral("PageText"), {_variant_t(page)})).qt();
    // Count and text change only after every page has arrived, so an exception from the report
    // leaves the previous display intact.
    m_pages = int(count);
    m_text->setPlainText(pages.join(QStringLiteral("\n\f\n")));
}

CString CCrystalReportViewer9::GetShownText() const
{
    return m_text ? CString(m_text->toPlainText()) : CString();
}

void CCrystalReportViewer9::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_text)
        m_text->setGeometry(0, 0, cx, cy);
}
