/*
 * Answers automation calls through small objects that hold no document data of their own. Creating
 * the application object makes one WordApp; the objects handed out below it share that state
 * through AppPtr, and document and page objects also share one WordDoc. A call passes the quit
 * check in WordObject first, then the open check of the document it concerns, and only then reads
 * or changes the shared state. Documents.Open has to come before work on a document or the
 * selection, because it fills the document list and sets the selection. Saving and printing read
 * the same WordContent that the property setters change.
 */
#include "platform/office/WordServer.h"

#include "platform/com/Dispatch.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/office/WordDocx.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace tv::office {

namespace {

using tv::com::DispArgs;
using tv::com::DispatchObject;
using tv::com::Give;

const QString kSource = QStringLiteral("Microsoft Word");
constexpr long kEncodingGreek = 1253;
constexpr long kEncodingGreekDos = 737;
constexpr long kEncodingUtf8 = 65001;
// 268,435,456 bytes; a file of exactly this size is still read. Open applies it before looking at
// the content, so it limits a .docx package as well as a text file.
constexpr qint64 kMaxTextBytes = 256 * 1024 * 1024;

// Held jointly by the document list, the selection and the automation objects handed out, so it
// outlives Close for as long as a caller keeps such an object. The open flag is how those holders
// learn that the document is gone.
struct WordDoc {
    WordContent content;
    QString fullName;  // the path it was opened from or last saved to
    bool open = true;
};

struct WordApp {
    bool visible = false;
    bool quit = false;
    std::vector<std::shared_ptr<WordDoc>> documents;
    // The selection: an insertion point in `selectionDoc`, or the whole of it.
    std::shared_ptr<WordDoc> selectionDoc;
    // Sends font changes to selectionDoc's own font instead of insertionFont. Quit resets the
    // pointer without clearing this flag, so readers have to test the pointer as well.
    bool wholeSelected = false;
    // One font for the whole application, not one per document: Open, Select and Close leave its
    // values as they are.
    WordFont insertionFont;
};
using AppPtr = std::shared_ptr<WordApp>;
using DocPtr = std::shared_ptr<WordDoc>;

// Base of the server's objects: every call fails once Word has quit.
class WordObject : public DispatchObject {
protected:
    explicit WordObject(AppPtr app) : DispatchObject(kSource), m_app(std::move(app)) {}
    void Alive() const
    {
        // Thrown before the wrapped handler runs, so handlers added through Property and Verb may
        // assume a running application. Direct C++ calls between the objects, such as Page() or
        // Font(), do not pass this check.
        if (m_app->quit)
            throw _com_error(RPC_E_DISCONNECTED, QStringLiteral("The remote server machine does not exist or is unavailable"));
    }
    // Adds a member whose every call first checks that Word is still running.
    void Property(const QString& name, Getter get, Setter put = {})
    {
        // The wrappers capture this, so they are valid only for the very object that registered
        // them; a copied object would carry handlers that still point at the first one.
        Getter checkedGet = [this, get](const DispArgs& a) { Alive(); return get(a); };
        // Stays empty for a read-only property. Wrapping a missing put would give AddProperty a
        // setter that looks usable and then calls an empty function.
        Setter checkedPut;
        if (put)
            checkedPut = [this, put](const DispArgs& a, const _variant_t& v) { Alive(); put(a, v); };
        AddProperty(name, checkedGet, checkedPut);
    }
    void Verb(const QString& name, Method call)
    {
        AddMethod(name, [this, call](const DispArgs& a) { Alive(); return call(a); });
    }
    AppPtr m_app;
};

double PointsOf(const _variant_t& value)
{
    // The conversion works on a copy, so the caller's const value keeps its type and content.
    _variant_t copy(value);
    return static_cast<double>(copy);
}

long LongOf(const _variant_t& value)
{
    _variant_t copy(value);
    return static_cast<long>(copy);
}

QString TextOf(const _variant_t& value) { return value.BstrText(); }

// ---- text files ----

QString DecodeText(const QByteArray& bytes, long encoding)
{
    // A leading UTF-8 byte order mark is dropped, otherwise it would become the first character of
    // the first paragraph. EncodeText writes none.
    if (encoding == kEncodingUtf8)
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // Whatever is neither UTF-8 nor 737 is decoded as the Ansi page, so an unknown number would
    // pass unnoticed here. Callers must check KnownEncoding first, as Open and SaveAs do.
    return tv::Decode(encoding == kEncodingGreekDos ? tv::CodePage::Oem : tv::CodePage::Ansi, bytes);
}

QByteArray EncodeText(const QString& text, long encoding)
{
    if (encoding == kEncodingUtf8)
        return text.toUtf8();
    return tv::Encode(encoding == kEncodingGreekDos ? tv::CodePage::Oem : tv::CodePage::Ansi, text);
}

bool KnownEncoding(long encoding)
{
    return encoding == kEncodingGreek || encoding == kEncodingGreekDos || encoding == kEncodingUtf8;
}

QStringList Paragraphs(const QString& text)
{
    QString unified = text;
    // The pair has to be replaced before the single carriage return; the other way round, "a\r\nb"
    // would become "a\n\nb" and gain an empty paragraph.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    // A final line end closes the last paragraph and does not start another: "a\r\nb\r\n" splits
    // into "a", "b" and "", and the last is dropped. Just one is removed, so "a\n\n" keeps its
    // empty second paragraph, and empty text gives no paragraphs.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---- printing ----

QString ExpandTabs(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // Fills up to the next multiple of 8 columns, counted on the text already expanded: after
        // "AB" a tab adds 6 blanks, and at column 8 it adds a full 8.
        if (c == u'\t')
            out += QString(8 - out.size() % 8, u' ');
        else
            out += c;
    }
    return out;
}

// Prints the document on the application's printer, or without one into the file the print
// dialog chose; an error text when it cannot.
QString PrintDocument(const WordDoc& doc)
{
    tv::print::PrintOutput output;
    if (!tv::print::ChoosePrintOutput(QString(), FALSE, output))
        return QStringLiteral("There is no printer installed");
    CPrinterDC dc;
    HGLOBAL names = nullptr, mode = nullptr;
    // The application's own printer keeps its settings.
    const bool application = !output.printer.isEmpty() && tv::print::GetPrinterDeviceDefaults(&names, &mode);
    // The stored names and mode are used only when the output names a printer and its defaults
    // could be fetched; otherwise the context is made from the chosen output, which covers
    // printing to a file.
    if (!(application ? dc.CreatePrinterDC(names, mode) : dc.CreateOutputDC(output)))
        return QStringLiteral("The printer cannot be reached");
    const WordContent& c = doc.content;
    double width = 0, height = 0;
    WordPaperPoints(c.page.paperSize, width, height);
    if (c.page.orientation == kWordLandscape)
        std::swap(width, height);
    // One logical unit is now a twentieth of a point, which is why the point values below are
    // multiplied by 20. The y axis points upwards in this mode.
    dc.SetMapMode(MM_TWIPS);
    CFont font;
    // CreatePointFont takes tenths of a point, so a size of 10.5 is passed as 105.
    font.CreatePointFont(static_cast<int>(c.font.size * 10), CString(c.font.name), &dc);
    CFont* old = dc.SelectObject(&font);
    // Line pitch is 1.2 times the font size: 12 points give 12 * 20 * 1.2 = 288 twips. The lower
    // limit of 1 keeps the division below from dividing by zero.
    const int lineHeight = std::max(1, static_cast<int>(c.font.size * 20 * 1.2));
    const int usable = static_cast<int>((height - c.page.topMargin - c.page.bottomMargin) * 20);
    // For a page 842 points high with margins of 72, usable is 698 * 20 = 13960 twips, and 13960 /
    // 288 gives 48 lines. At least one line is kept even when the margins use up the page.
    const int linesPerPage = std::max(1, usable / lineHeight);
    const int left = static_cast<int>(c.page.leftMargin * 20);
    const int top = static_cast<int>(c.page.topMargin * 20);

    if (dc.StartDoc(CString(QFileInfo(doc.fullName).fileName())) <= 0)
        return QStringLiteral("The printer refused the document: %1").arg(dc.ErrorText());
    // The first page is started before any paragraph is looked at, so a document without
    // paragraphs still prints one blank page.
    bool ok = dc.StartPage() > 0;
    int line = 0;
    for (const QString& paragraph : c.paragraphs) {
        const QStringList pieces = paragraph.split(u'\f');
        for (qsizetype i = 0; ok && i < pieces.size(); ++i) {
            // A new page starts for the text after a form feed, or when the page is full. The test
            // comes before the output, so with 48 lines per page the 49th paragraph opens the
            // second page and a document of exactly 48 gets no empty page after it.
            if (i > 0 || line == linesPerPage) {
                ok = dc.EndPage() > 0 && dc.StartPage() > 0;
                line = 0;
            }
            // Positions are negative because y decreases down the page in MM_TWIPS. An empty piece
            // prints nothing, but its paragraph still takes up a line below.
            if (ok && !pieces[i].isEmpty())
                dc.TextOut(left, -(top + line * lineHeight), CString(ExpandTabs(pieces[i])));
            if (i + 1 == pieces.size())
                ++line;
        }
    }
    ok = ok && dc.EndPage() > 0;
    // The old font goes back before the local CFont is destroyed, since a GDI font must not be
    // deleted while it is selected into a context.
    dc.SelectObject(old);
    if (!ok) {
        dc.AbortDoc();
        return QStringLiteral("The printer refused a page");
    }
    return dc.EndDoc() > 0 ? QString() : QStringLiteral("The printer refused the document: %1").arg(dc.ErrorText());
}

// ---- objects ----

class PageSetupObject : public WordObject {
public:
    PageSetupObject(AppPtr app, DocPtr doc) : WordObject(std::move(app)), m_doc(std::move(doc))
    {
        // Registers one margin property. The pointer to member lets the four margins share one
        // getter and one setter, and Page() is looked up at call time, so the value is always that
        // of the live document.
        auto margin = [this](const QString& name, double WordPageSetup::*field) {
            Property(name, [this, field](const DispArgs&) { return _variant_t(Page().*field); },
                     [this, name, field](const DispArgs&, const _variant_t& v) {
                         const double points = PointsOf(v);
                         // The limits themselves, 0 and 1584 points, are accepted. The check
                         // precedes the assignment and relies on Fail not returning, so a refused
                         // value leaves the margin as it was.
                         if (points < 0 || points > 1584)
                             Fail(QStringLiteral("The %1 setting is out of range").arg(name));
                         Page().*field = points;
                     });
        };
        margin(QStringLiteral("LeftMargin"), &WordPageSetup::leftMargin);
        margin(QStringLiteral("RightMargin"), &WordPageSetup::rightMargin);
        margin(QStringLiteral("TopMargin"), &WordPageSetup::topMargin);
        margin(QStringLiteral("BottomMargin"), &WordPageSetup::bottomMargin);
        Property(QStringLiteral("PaperSize"), [this](const DispArgs&) { return _variant_t(static_cast<long>(Page().paperSize)); },
                 [this](const DispArgs&, const _variant_t& v) {
                     const long paper = LongOf(v);
                     double w = 0, h = 0;
                     // Only the known/unknown answer matters here; w and h are discarded. Storing
                     // nothing but known numbers is what lets Size and PrintDocument call
                     // WordPaperPoints without looking at its result.
                     if (!WordPaperPoints(static_cast<int>(paper), w, h))
                         Fail(QStringLiteral("The requested paper size %1 is not available").arg(paper));
                     Page().paperSize = static_cast<int>(paper);
                 });
        Property(QStringLiteral("Orientation"), [this](const DispArgs&) { return _variant_t(static_cast<long>(Page().orientation)); },
                 [this](const DispArgs&, const _variant_t& v) {
                     const long orientation = LongOf(v);
                     if (orientation != kWordPortrait && orientation != kWordLandscape)
                         Fail(QStringLiteral("The orientation %1 is out of range").arg(orientation));
                     Page().orientation = static_cast<int>(orientation);
                 });
        Property(QStringLiteral("PageWidth"), [this](const DispArgs&) { return _variant_t(Size(true)); });
        Property(QStringLiteral("PageHeight"), [this](const DispArgs&) { return _variant_t(Size(false)); });
    }
    WordPageSetup& Page()
    {
        // Guards both the property handlers and the direct call from the PageSetup setter in
        // DocumentObject, which does not go through Alive().
        if (!m_doc->open)
            Fail(QStringLiteral("The object has been deleted"));
        return m_doc->content.page;
    }

private:
    double Size(bool width)
    {
        double w = 0, h = 0;
        WordPaperPoints(Page().paperSize, w, h);
        // The stored paper number means portrait dimensions, so landscape is applied on reading:
        // PageWidth of a landscape page is the paper's portrait height.
        if (Page().orientation == kWordLandscape)
            std::swap(w, h);
        return width ? w : h;
    }
    DocPtr m_doc;
};

// The font of the selection: of the document when the whole of it is selected.
WordFont& SelectionFont(WordApp& app)
{
    // Returns a reference into shared state, so an assignment through it takes effect at once. It
    // is worked out again on each call: a Font object fetched before Document.Select writes to the
    // document's font after it.
    if (app.wholeSelected && app.selectionDoc && app.selectionDoc->open)
        return app.selectionDoc->content.font;
    return app.insertionFont;
}

class FontObject : public WordObject {
public:
    explicit FontObject(AppPtr app) : WordObject(std::move(app))
    {
        Property(QStringLiteral("Name"), [this](const DispArgs&) { return _variant_t(Font().name); },
                 [this](const DispArgs&, const _variant_t& v) {
                     const QString name = TextOf(v).trimmed();
                     // Checked after trimming, so a name of blanks only is refused and surrounding
                     // blanks do not count towards the 31 characters.
                     if (name.isEmpty() || name.size() > 31)
                         Fail(QStringLiteral("The font name is not valid"));
                     Font().name = name;
                 });
        Property(QStringLiteral("Size"), [this](const DispArgs&) { return _variant_t(Font().size); },
                 [this](const DispArgs&, const _variant_t& v) {
                     const double size = PointsOf(v);
                     if (size < 1 || size > 1638)
                         Fail(QStringLiteral("The font size is out of range"));
                     Font().size = size;
                 });
        Property(QStringLiteral("Spacing"), [this](const DispArgs&) { return _variant_t(Font().spacing); },
                 [this](const DispArgs&, const _variant_t& v) {
                     const double spacing = PointsOf(v);
                     if (spacing < -1584 || spacing > 1584)
                         Fail(QStringLiteral("The character spacing is out of range"));
                     Font().spacing = spacing;
                 });
    }
    WordFont& Font() { return SelectionFont(*m_app); }
};

class SelectionObject : public WordObject {
public:
    explicit SelectionObject(AppPtr app) : WordObject(std::move(app))
    {
        Property(QStringLiteral("Font"), [this](const DispArgs&) { return Give(new FontObject(m_app)); },
                 [this](const DispArgs&, const _variant_t& v) {
                     // Only this server's own Font objects are accepted, because the values are
                     // read through the C++ class and not through automation calls.
                     auto* given = dynamic_cast<FontObject*>(v.Dispatch());
                     if (!given)
                         throw _com_error(DISP_E_TYPEMISMATCH);
                     // The given object resolves its font against its own application, which may
                     // be a different one from the target's.
                     const WordFont copy = given->Font();
                     SelectionFont(*m_app) = copy;
                 });
    }
};

class DocumentObject : public WordObject {
public:
    DocumentObject(AppPtr app, DocPtr doc) : WordObject(std::move(app)), m_doc(std::move(doc))
    {
        Property(QStringLiteral("FullName"), [this](const DispArgs&) { return _variant_t(Doc().fullName); });
        Property(QStringLiteral("Name"), [this](const DispArgs&) { return _variant_t(QFileInfo(Doc().fullName).fileName()); });
        // Doc() is called only for its check, so a closed document fails here and not later, at
        // the first use of the page object.
        Property(QStringLiteral("PageSetup"), [this](const DispArgs&) { Doc(); return Give(new PageSetupObject(m_app, m_doc)); },
                 [this](const DispArgs&, const _variant_t& v) {
                     auto* given = dynamic_cast<PageSetupObject*>(v.Dispatch());
                     if (!given)
                         throw _com_error(DISP_E_TYPEMISMATCH);
                     // Page() fails if the document that the given object came from is closed; the
                     // target is then untouched.
                     const WordPageSetup copy = given->Page();
                     Doc().content.page = copy;
                 });
        Verb(QStringLiteral("Select"), [this](const DispArgs&) {
            Doc();
            m_app->selectionDoc = m_doc;
            m_app->wholeSelected = true;
            return _variant_t();
        });
        Verb(QStringLiteral("SaveAs"), [this](const DispArgs& a) { SaveAs(a); return _variant_t(); });
        Verb(QStringLiteral("PrintOut"), [this](const DispArgs&) {
            const QString error = PrintDocument(Doc());
            if (!error.isEmpty())
                Fail(error);
            return _variant_t();
        });
        Verb(QStringLiteral("Close"), [this](const DispArgs&) {
            Doc().open = false;
            auto& docs = m_app->documents;
            // Removes by pointer identity: the same file opened twice gives two documents, and
            // closing one leaves the other. Nothing is saved here.
            docs.erase(std::remove(docs.begin(), docs.end(), m_doc), docs.end());
            if (m_app->selectionDoc == m_doc) {
                // The selection falls back to the most recently opened document still in the list,
                // as an insertion point. If another document holds the selection, it stays as it
                // is.
                m_app->selectionDoc = docs.empty() ? nullptr : docs.back();
                m_app->wholeSelected = false;
            }
            return _variant_t();
        });
    }

private:
    WordDoc& Doc()
    {
        if (!m_doc->open)
            Fail(QStringLiteral("The object has been deleted"));
        return *m_doc;
    }
    // SaveAs(FileName, FileFormat, LockComments, Password, AddToRecentFiles, WritePassword,
    //        ReadOnlyRecommended, EmbedTrueTypeFonts, SaveNativePictureFormat, SaveFormsData,
    //        SaveAsAOCELetter, Encoding, ...)
    void SaveAs(const DispArgs& a)
    {
        WordDoc& doc = Doc();
        // Without a file name the document is saved under its present one; without a format it is
        // written as .docx.
        const QString name = a.Text(0, doc.fullName);
        const long format = a.Long(1, 0);
        const long encoding = a.Long(11, kEncodingGreek);
        const QString native = tv::NativePath(name);
        if (name.isEmpty() || native.isEmpty())
            Fail(QStringLiteral("The file name is not valid (%1)").arg(name));
        QString error;
        if (format == 0 || format == 12 || format == 16) {
            if (!WriteDocx(native, doc.content, error))
                Fail(QStringLiteral("Word cannot save the document: %1").arg(error));
        } else if (format == 2 || format == 7) {
            if (!KnownEncoding(encoding))
                Fail(QStringLiteral("The encoding %1 is not available").arg(encoding));
            // Line ends go between the paragraphs and after the last: "a" and "b" give
            // "a\r\nb\r\n", which Paragraphs() splits into the same two again.
            const QString text = doc.content.paragraphs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            if (!tv::AtomicWriteFile(native, EncodeText(text, encoding), &error))
                Fail(QStringLiteral("Word cannot save the document: %1").arg(error));
        } else {
            Fail(QStringLiteral("The file format %1 is not available").arg(format));
        }
        // Reached only after a successful write, so a failed save keeps the old name. The caller's
        // spelling is stored, not the native path.
        doc.fullName = name;
    }
    DocPtr m_doc;
};

class DocumentsObject : public WordObject {
public:
    explicit DocumentsObject(AppPtr app) : WordObject(std::move(app))
    {
        Property(QStringLiteral("Count"), [this](const DispArgs&) { return _variant_t(static_cast<long>(m_app->documents.size())); });
        Verb(QStringLiteral("Open"), [this](const DispArgs& a) { return Give(new DocumentObject(m_app, Open(a))); });
    }

private:
    // Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles, PasswordDocument,
    //      PasswordTemplate, Revert, WritePasswordDocument, WritePasswordTemplate, Format,
    //      Encoding, ...)
    DocPtr Open(const DispArgs& a)
    {
        const QString name = a.Text(0);
        const long encoding = a.Long(10, kEncodingGreek);
        // Checked before the file is looked at, so an unknown encoding is refused even for a
        // .docx, whose reading does not use it.
        if (!KnownEncoding(encoding))
            Fail(QStringLiteral("The encoding %1 is not available").arg(encoding));
        const QString native = tv::NativePath(name);
        QFile file(native);
        // The isFile test turns folders away with the same message as a missing file.
        if (native.isEmpty() || !QFileInfo(native).isFile() || !file.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("This file could not be found. (%1)").arg(name));
        if (file.size() > kMaxTextBytes)
            Fail(QStringLiteral("The file %1 is too large").arg(name));
        auto doc = std::make_shared<WordDoc>();
        doc->fullName = name;
        const QByteArray bytes = file.readAll();
        // The content decides, not the file's ending. ReadDocx gets the path and reads the file
        // itself; the bytes loaded here serve only the text branch.
        if (bytes.startsWith("PK\x03\x04")) {
            QString error;
            if (!ReadDocx(native, doc->content, error))
                Fail(QStringLiteral("Word found unreadable content in %1").arg(name));
        } else {
            doc->content.paragraphs = Paragraphs(DecodeText(bytes, encoding));
        }
        // The document is listed and selected only once its content is complete, so a failed Open
        // leaves the list and the selection unchanged.
        m_app->documents.push_back(doc);
        m_app->selectionDoc = doc;
        m_app->wholeSelected = false;
        return doc;
    }
};

class ApplicationObject : public WordObject {
public:
    // Each application object gets a WordApp of its own, so documents, selection and quit state
    // are not shared between two instances.
    ApplicationObject() : WordObject(std::make_shared<WordApp>())
    {
        Property(QStringLiteral("Name"), [](const DispArgs&) { return _variant_t(kSource); });
        Property(QStringLiteral("Visible"), [this](const DispArgs&) { return _variant_t(m_app->visible); },
                 [this](const DispArgs&, const _variant_t& v) { m_app->visible = LongOf(v) != 0; });
        Property(QStringLiteral("Documents"), [this](const DispArgs&) { return Give(new DocumentsObject(m_app)); });
        Property(QStringLiteral("Selection"), [this](const DispArgs&) {
            // True before the first Open and again after the last document is closed.
            if (!m_app->selectionDoc)
                Fail(QStringLiteral("This command is not available because no document is open"));
            return Give(new SelectionObject(m_app));
        });
        Verb(QStringLiteral("Quit"), [this](const DispArgs&) {
            // Later automation calls already fail in Alive(). Clearing open also covers the direct
            // Page() call, when a page set-up from this application is assigned to a document of
            // another one still running.
            for (const DocPtr& doc : m_app->documents)
                doc->open = false;
            m_app->documents.clear();
            m_app->selectionDoc.reset();
            m_app->quit = true;
            return _variant_t();
        });
    }
};

} // namespace

void RegisterWordServer()
{
    tv::com::RegisterServer(kWordProgId, [] { return new ApplicationObject; });
}

void EnsureWordServer()
{
    static std::once_flag once;
    // Only calls made through this function count; calling RegisterWordServer directly does not
    // use up the flag.
    std::call_once(once, RegisterWordServer);
}

} // namespace tv::office
