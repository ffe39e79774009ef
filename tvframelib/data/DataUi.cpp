#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/MsgBox.h"

#include <QtCore/QMutex>

namespace tv::data {

namespace {
struct State {
    QMutex mutex;
    MessageBoxHook box = nullptr;
    CatalogueHook catalogue = nullptr;
    int count = 0;
    CString lastText;
    UINT lastStyle = 0;
};
State& TheState()
{
    static State s;
    return s;
}
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    QMutexLocker lock(&TheState().mutex);
    TheState().box = hook;
}

void SetCatalogueHook(CatalogueHook hook)
{
    QMutexLocker lock(&TheState().mutex);
    TheState().catalogue = hook;
}

int ShowMessageBox(const CString& text, UINT style)
{
    State& s = TheState();
    MessageBoxHook hook;
    {
        QMutexLocker lock(&s.mutex);
        hook = s.box;
        ++s.count;
        s.lastText = text;
        s.lastStyle = style;
    }
    return hook ? hook(text, style) : AfxMessageBox(text, style);
}

CString CatalogueText(int id, const CString& defaultText)
{
    CatalogueHook hook;
    {
        QMutexLocker lock(&TheState().mutex);
        hook = TheState().catalogue;
    }
    return hook ? hook(id, defaultText) : CTVSession::m_GenMsgs.GetMessageStr(static_cast<UINT>(id), defaultText).strPrompt;
}

int RecordedBoxCount()
{
    QMutexLocker lock(&TheState().mutex);
    return TheState().count;
}

CString LastRecordedBoxText()
{
    QMutexLocker lock(&TheState().mutex);
    return TheState().lastText;
}

UINT LastRecordedBoxStyle()
{
    QMutexLocker lock(&TheState().mutex);
    return TheState().lastStyle;
}

void ClearRecordedBoxes()
{
    QMutexLocker lock(&TheState().mutex);
    TheState().count = 0;
    TheState().lastText.Empty();
    TheState().lastStyle = 0;
}

} // namespace tv::data
