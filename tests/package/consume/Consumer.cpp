// A program on the installed library: its application object is a CTVWinApp, its string comes
// from its own resource script, the library's resource library TVRes must have loaded from
// beside the library, and its one message box goes through the library's box (answered by
// TV_TEST_ANSWERS). It prints what it saw and exits 0 only when all of it held.
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/String.h"
#include "tvframelib/data/LibraryEntry.h"
#include "tvframelib/data/TVWinApp.h"
#include "tvframelib/tvres/TVResIds.h"

#include <cstdio>

namespace {

constexpr UINT IDS_CONSUMER_QUESTION = 100;

class CConsumerApp : public CTVWinApp {
public:
    BOOL InitInstance() override
    {
        CTVWinApp::InitInstance();
        CString question;
        CString tvres;
        const bool ownString = question.LoadString(IDS_CONSUMER_QUESTION);
        const bool tvresLoaded = tv::data::ResourceLibrary() != nullptr && tvres.LoadString(IDS_TVRES_NAME);
        const int answer = AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION);
        std::printf("string: %s\nTVRes: %s\nanswer: %d\n", question.qt().toUtf8().constData(),
                    tvresLoaded ? tvres.qt().toUtf8().constData() : "missing", answer);
        m_code = ownString && tvresLoaded && answer == IDYES ? 0 : 1;
        return FALSE;
    }
    int ExitInstance() override
    {
        CTVWinApp::ExitInstance();
        return m_code;
    }

private:
    int m_code = 1;
};

CConsumerApp theApp;

} // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
