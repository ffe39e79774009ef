/*
 * Drives Word by late-bound calls, naming each property and method as text. Create fills
 * m_application, Open takes the document from it into m_document, and layout, saving and printing
 * then work on that document until Close. The public operations run their calls inside Guarded,
 * which turns exceptions into FALSE; SetMargins, SetPaper and SetFont have no such cover and rely
 * on AutoFormatText to provide it.
 */
#include "tvframelib/office/CmWordWr.h"

#include "platform/office/WordDocx.h"
#include "platform/office/WordServer.h"

#include <array>

namespace {

constexpr long kEncodingGreek = 1253;
constexpr long kWordDocumentFormat = 0;
// Argument positions of Documents.Open and Document.SaveAs that the writer gives.
constexpr size_t kOpenEncodingArg = 10;
constexpr size_t kSaveEncodingArg = 11;

// Runs one operation: any automation error is read and dropped, and the result is FALSE.
template <typename Body>
BOOL Guarded(Body body)
{
    // COleDispatchException derives from CException, so its handler must come first or it would
    // never be reached. Exceptions of other kinds, such as std::bad_alloc, pass through to the
    // caller.
    try {
        return body();
    } catch (COleDispatchException* e) {
        std::array<TCHAR, 255> text{};
        e->GetErrorMessage(text.data(), static_cast<UINT>(text.size()));
        e->Delete();
    } catch (CException* e) {
        e->Delete();
    } catch (const _com_error&) {
    }
    return FALSE;
}

// FileName, the argument at `valueAt` and every other one up to it left out.
std::vector<_variant_t> Arguments(const CString& fileName, size_t valueAt, const _variant_t& value, const _variant_t& missing,
                                  std::initializer_list<std::pair<size_t, _variant_t>> more = {})
{
    // Positions count from 0 and the list ends at `valueAt`, so a position in `more` must not lie
    // beyond it. Open gets 11 arguments, the file name at 0 and the encoding at 10; SaveAs gets
    // 12, with the format at 1 and the encoding at 11.
    std::vector<_variant_t> args(valueAt + 1, missing);
    args[0] = _variant_t(fileName);
    args[valueAt] = value;
    for (const auto& [at, v] : more)
        args[at] = v;
    return args;
}

} // namespace

CCmWordWr::CCmWordWr()
    : m_varTrue(short(1)), m_varFalse(short(0)), m_varMissing(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR),
      m_varEncoding(kEncodingGreek)
{
}

CCmWordWr::~CCmWordWr() = default;

BOOL CCmWordWr::Create(BOOL visible)
{
    tv::office::EnsureWordServer();
    return Guarded([&] {
        if (!m_application.CreateDispatch(_T("Word.Application")))
            return FALSE;
        // If this throws, Create answers FALSE although m_application is already attached, so
        // Close still has a Word to quit.
        m_application.SetProperty(QStringLiteral("Visible"), visible ? m_varTrue : m_varFalse);
        return TRUE;
    });
}

BOOL CCmWordWr::Open(CString fileName)
{
    return Guarded([&] {
        m_documents.AttachDispatch(m_application.GetObject(QStringLiteral("Documents")));
        const auto args = Arguments(fileName, kOpenEncodingArg, m_varEncoding, m_varMissing);
        const _variant_t document = m_documents.Invoke(QStringLiteral("Open"), DISPATCH_METHOD, args);
        if (!document.Dispatch())
            return FALSE;
        m_document.AttachDispatch(document.Dispatch(), TRUE);
        // The variant releases its reference when it goes out of scope, and the driver, attached
        // with TRUE, releases one as well. The extra reference keeps the document alive for
        // m_document.
        document.Dispatch()->AddRef();
        m_strFileName = fileName;
        return TRUE;
    });
}

void CCmWordWr::SetMargins()
{
    COleDispatchDriver setup(m_document.GetObject(QStringLiteral("PageSetup")));
    // At 72 points to the inch, 56 points are about 2 cm on each side.
    const _variant_t margin(kMarginPoints);
    for (const char* side : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        setup.SetProperty(QString::fromLatin1(side), margin);
    m_document.SetProperty(QStringLiteral("PageSetup"), _variant_t(setup.m_lpDispatch));
}

void CCmWordWr::SetPaper(int width)
{
    COleDispatchDriver setup(m_document.GetObject(QStringLiteral("PageSetup")));
    // The limits fit Courier New at 10 points, 6 points a character, between the margins. 80
    // characters take 480 of about 483 points on upright A4, and 121 take 726 of about 730 on A4
    // turned sideways. A width of 122 goes to A3 landscape.
    const bool a4 = width <= kA4LandscapeWidth;
    const bool portrait = width <= kPortraitWidth;
    setup.SetProperty(QStringLiteral("PaperSize"), _variant_t(long(a4 ? tv::office::kWordPaperA4 : tv::office::kWordPaperA3)));
    setup.SetProperty(QStringLiteral("Orientation"), _variant_t(long(portrait ? tv::office::kWordPortrait : tv::office::kWordLandscape)));
    m_document.SetProperty(QStringLiteral("PageSetup"), _variant_t(setup.m_lpDispatch));
}

void CCmWordWr::SetFont(int width)
{
    // Selecting the whole document first makes the selection's font apply to all of its text.
    m_document.Call(QStringLiteral("Select"));
    COleDispatchDriver selection(m_application.GetObject(QStringLiteral("Selection")));
    COleDispatchDriver font(selection.GetObject(QStringLiteral("Font")));
    font.SetProperty(QStringLiteral("Name"), _variant_t(QStringLiteral("Courier New")));
    font.SetProperty(QStringLiteral("Size"), _variant_t(10.0));
    // A3 landscape leaves about 1078 points between the margins: 179 characters need 1074, but 180
    // need 1080. Taking one point off each character brings 180 down to 900.
    if (width >= kCondensedWidth)
        font.SetProperty(QStringLiteral("Spacing"), _variant_t(-1.0));
    selection.SetProperty(QStringLiteral("Font"), _variant_t(font.m_lpDispatch));
}

BOOL CCmWordWr::AutoFormatText(int width)
{
    if (!HasDocument())
        return TRUE;
    return Guarded([&] {
        SetMargins();
        SetPaper(width);
        SetFont(width);
        return TRUE;
    });
}

BOOL CCmWordWr::SaveAs(CString fileName)
{
    if (!HasDocument())
        return TRUE;
    return Guarded([&] {
        const auto args = Arguments(fileName, kSaveEncodingArg, m_varEncoding, m_varMissing, {{1, _variant_t(kWordDocumentFormat)}});
        m_document.Invoke(QStringLiteral("SaveAs"), DISPATCH_METHOD, args);
        return TRUE;
    });
}

BOOL CCmWordWr::Print()
{
    return Guarded([&] {
        m_document.Call(QStringLiteral("PrintOut"));
        return TRUE;
    });
}

BOOL CCmWordWr::Close()
{
    return Guarded([&] {
        // The document is closed before Word is told to quit. Releasing the application afterwards
        // clears its pointer, so Quit is not sent twice.
        if (HasDocument())
            m_document.Call(QStringLiteral("Close"), {m_varMissing, m_varMissing, m_varMissing});
        if (m_application.m_lpDispatch) {
            m_application.Call(QStringLiteral("Quit"), {m_varMissing, m_varMissing, m_varMissing});
            m_application.ReleaseDispatch();
        }
        return TRUE;
    });
}
