// Path, atomic-write and message-box services of the core file utilities; see the header.
#include "tvframelib/core/FileLayerBridge.h"

#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace tv::corefs {

QString NativePath(const CString& path) { return path.IsEmpty() ? QString() : tv::NativePath(path.qt()); }

bool WriteFileAtomic(const QString& nativePath, const QByteArray& bytes, QString* error)
{
    return tv::AtomicWriteFile(nativePath, bytes, error);
}

namespace {
BoxResponder& Responder()
{
    static BoxResponder responder;
    return responder;
}
} // namespace

void SetBoxResponder(BoxResponder responder) { Responder() = std::move(responder); }

int ShowMessageBox(const CString& text, const CString& caption, UINT style)
{
    if (Responder())
        return Responder()(text, caption, style);
    QMessageBox box;
    box.setText(text);
    box.setWindowTitle(caption.IsEmpty() ? QApplication::applicationName() : caption.qt());
    switch (style & 0xF0) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    default: break;
    }
    if ((style & 0x0F) == kMbYesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const int r = box.exec();
        return r == QMessageBox::Yes ? kIdYes : r == QMessageBox::No ? kIdNo : kIdCancel;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
}

} // namespace tv::corefs
