// The library's entry: the resource library TVRes, loaded and missing.
#include "tvframelib/data/LibraryEntry.h"
#include "tvframelib/tvres/TVResIds.h"

#include "platform/rc/Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryEntry, TVResIsLoadedWithTheLibraryAndSearchedFirst)
{
    const HINSTANCE tvres = tv::data::ResourceLibrary();
    ASSERT_NE(nullptr, tvres);
    EXPECT_EQ(tvres, AfxGetResourceHandle());
    EXPECT_EQ(tvres, tv::rc::FindModule(QStringLiteral("TVRes")));
    CString name;
    EXPECT_TRUE(name.LoadString(IDS_TVRES_NAME));
    EXPECT_EQ(CString("TVRes"), name);
}

TEST(LibraryEntry, MissingResourceLibraryChangesNothing)
{
    const HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(nullptr, tv::data::LoadResourceLibrary(CString("libTVRes-not-installed.so")));
    EXPECT_EQ(nullptr, tv::data::LoadResourceLibrary(CString("/nonexistent-tv-folder/libTVRes.so")));
    EXPECT_EQ(nullptr, tv::data::LoadResourceLibrary(CString()));
    EXPECT_EQ(before, AfxGetResourceHandle());
}

TEST(LibraryEntry, EntryRefusesOnlyAnAttachWithoutInstance)
{
    EXPECT_FALSE(TVFrameLibMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_TRUE(TVFrameLibMain(nullptr, DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(TVFrameLibMain(nullptr, DLL_THREAD_DETACH, nullptr));
}

} // namespace
