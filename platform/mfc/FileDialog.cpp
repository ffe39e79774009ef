// CFileDialog over QFileDialog, with the test responder.
#include "platform/mfc/FileDialog.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>

#include <mutex>

namespace {

std::mutex g_lock;
tv::FileDialogResponder g_responder;

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" -> "Text Files (*.txt);;All Files (*.*)".
QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts.at(i).isEmpty())
            out << parts.at(i);
    return out.join(QStringLiteral(";;"));
}

} // namespace

CFileDialog::CFileDialog(BOOL openDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : m_bOpen(openDialog), m_defaultExt(defaultExt ? defaultExt : u""), m_fileName(fileName ? fileName : u""),
      m_flags(flags), m_filter(filter ? filter : u""), m_parent(parent)
{
}

CString CFileDialog::GetFileName() const
{
    const QString path = m_path.qt();
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return CString(path.mid(cut + 1));
}

INT_PTR CFileDialog::DoModal()
{
    tv::FileDialogResponder responder;
    {
        std::lock_guard lock(g_lock);
        responder = g_responder;
    }
    QString chosen;
    if (responder) {
        chosen = responder(*this).qt();
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QWidget* owner = m_parent ? m_parent->GetWidget() : nullptr;
        QFileDialog::Options options;
        if (!(m_flags & OFN_OVERWRITEPROMPT))
            options |= QFileDialog::DontConfirmOverwrite;
        chosen = m_bOpen ? QFileDialog::getOpenFileName(owner, QString(), m_fileName.qt(), QtFilter(m_filter.qt()), nullptr, options)
                         : QFileDialog::getSaveFileName(owner, QString(), m_fileName.qt(), QtFilter(m_filter.qt()), nullptr, options);
    }
    if (chosen.isEmpty())
        return IDCANCEL;
    m_path = CString(chosen);
    return IDOK;
}

namespace tv {
void SetFileDialogResponder(FileDialogResponder responder)
{
    std::lock_guard lock(g_lock);
    g_responder = std::move(responder);
}
} // namespace tv
