// The registered rights editor (see RightsEditor.h).
#include "tvframelib/frame/RightsEditor.h"

namespace tv::frame {

namespace {
IRightsEditor* g_rightsEditor = nullptr;
} // namespace

IRightsEditor* SetRightsEditor(IRightsEditor* editor)
{
    IRightsEditor* previous = g_rightsEditor;
    g_rightsEditor = editor;
    return previous;
}

void RunRightsEditor(const RightsRequest& request)
{
    if (request.menu && g_rightsEditor)
        g_rightsEditor->Run(request);
}

} // namespace tv::frame
