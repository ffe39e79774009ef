/*
 * Supplies message texts from an installable lookup, falling back on built-in letters when none is
 * installed or it finds nothing.
 */
#include "tvframelib/core/CoreMessages.h"

#include <atomic>

namespace tv::core {
namespace {

std::atomic<GeneralMessageLookup> g_lookup{nullptr};

CString BuiltInText(UINT id)
{
    switch (id) {
    case MSG_YES_LETTERS: return CString("ΝνNn");
    case MSG_NO_LETTERS: return CString("ΟοOo");
    default: return CString();
    }
}

} // namespace

void SetGeneralMessageLookup(GeneralMessageLookup lookup)
{
    g_lookup.store(lookup);
}

CString GeneralMessage(UINT id)
{
    CString text;
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it.
    const GeneralMessageLookup lookup = g_lookup.load();
    if (lookup && lookup(id, text))
        return text;
    return BuiltInText(id);
}

} // namespace tv::core
