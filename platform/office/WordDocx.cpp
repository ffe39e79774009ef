#include "platform/office/WordDocx.h"

#include "platform/win32/FileSystem.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <unzip.h>
#include <zip.h>

#include <cmath>

namespace tv::office {

namespace {

constexpr qint64 kMaxDocxPartBytes = 64 * 1024 * 1024;
const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

struct Paper {
    int word;       // WdPaperSize
    int sheetCode;  // the paper code of <w:pgSz w:code>
    double width;   // points, portrait
    double height;
};

constexpr Paper kPapers[] = {
    {2, 1, 612.0, 792.0},       // Letter
    {4, 5, 612.0, 1008.0},      // Legal
    {kWordPaperA3, 8, 841.9, 1190.55},
    {kWordPaperA4, 9, 595.3, 841.9},
    {9, 11, 419.55, 595.3},     // A5
};

const Paper* PaperOfWord(int paper)
{
    for (const Paper& p : kPapers)
        if (p.word == paper)
            return &p;
    return nullptr;
}

const Paper* PaperOfCode(int code)
{
    for (const Paper& p : kPapers)
        if (p.sheetCode == code)
            return &p;
    return nullptr;
}

int Twips(double points) { return static_cast<int>(std::lround(points * 20.0)); }
QString TwipsText(double points) { return QString::number(Twips(points)); }

QByteArray ContentTypes()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "</Types>");
}

QByteArray PackageRelations()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>");
}

QByteArray DocumentRelations()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>");
}

QByteArray Styles(const WordFont& font)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeNamespace(kWordNs, QStringLiteral("w"));
    xml.writeStartElement(kWordNs, QStringLiteral("styles"));
    xml.writeStartElement(kWordNs, QStringLiteral("docDefaults"));
    xml.writeStartElement(kWordNs, QStringLiteral("rPrDefault"));
    xml.writeStartElement(kWordNs, QStringLiteral("rPr"));
    xml.writeEmptyElement(kWordNs, QStringLiteral("rFonts"));
    for (const char* slot : {"ascii", "hAnsi", "cs", "eastAsia"})
        xml.writeAttribute(kWordNs, QString::fromLatin1(slot), font.name);
    if (font.spacing != 0.0) {
        xml.writeEmptyElement(kWordNs, QStringLiteral("spacing"));
        xml.writeAttribute(kWordNs, QStringLiteral("val"), TwipsText(font.spacing));
    }
    const QString halfPoints = QString::number(std::lround(font.size * 2.0));
    xml.writeEmptyElement(kWordNs, QStringLiteral("sz"));
    xml.writeAttribute(kWordNs, QStringLiteral("val"), halfPoints);
    xml.writeEmptyElement(kWordNs, QStringLiteral("szCs"));
    xml.writeAttribute(kWordNs, QStringLiteral("val"), halfPoints);
    xml.writeEmptyElement(kWordNs, QStringLiteral("lang"));
    xml.writeAttribute(kWordNs, QStringLiteral("val"), QStringLiteral("el-GR"));
    xml.writeEndElement(); // rPr
    xml.writeEndElement(); // rPrDefault
    xml.writeStartElement(kWordNs, QStringLiteral("pPrDefault"));
    xml.writeStartElement(kWordNs, QStringLiteral("pPr"));
    xml.writeEmptyElement(kWordNs, QStringLiteral("spacing"));
    xml.writeAttribute(kWordNs, QStringLiteral("after"), QStringLiteral("0"));
    xml.writeAttribute(kWordNs, QStringLiteral("line"), QStringLiteral("240"));
    xml.writeAttribute(kWordNs, QStringLiteral("lineRule"), QStringLiteral("auto"));
    xml.writeEndElement(); // pPr
    xml.writeEndElement(); // pPrDefault
    xml.writeEndElement(); // docDefaults
    xml.writeEndElement(); // styles
    xml.writeEndDocument();
    return bytes;
}

void WriteTextPiece(QXmlStreamWriter& xml, QString& piece)
{
    if (piece.isEmpty())
        return;
    xml.writeStartElement(kWordNs, QStringLiteral("t"));
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeCharacters(piece);
    xml.writeEndElement();
    piece.clear();
}

// One paragraph's run: text pieces between tabs and page breaks, blanks kept; other control
// characters have no place in a document and are left out.
void WriteParagraph(QXmlStreamWriter& xml, const QString& text)
{
    xml.writeStartElement(kWordNs, QStringLiteral("p"));
    if (!text.isEmpty()) {
        xml.writeStartElement(kWordNs, QStringLiteral("r"));
        QString piece;
        for (const QChar c : text) {
            if (c == u'\t' || c == u'\f') {
                WriteTextPiece(xml, piece);
                xml.writeEmptyElement(kWordNs, c == u'\t' ? QStringLiteral("tab") : QStringLiteral("br"));
                if (c == u'\f')
                    xml.writeAttribute(kWordNs, QStringLiteral("type"), QStringLiteral("page"));
            } else if (c.unicode() >= 0x20 && !c.isNonCharacter() && c.unicode() != 0x7F) {
                piece += c;
            }
        }
        WriteTextPiece(xml, piece);
        xml.writeEndElement(); // r
    }
    xml.writeEndElement(); // p
}

QByteArray Document(const WordContent& content)
{
    double width = 0, height = 0;
    WordPaperPoints(content.page.paperSize, width, height);
    const Paper* paper = PaperOfWord(content.page.paperSize);
    const bool landscape = content.page.orientation == kWordLandscape;
    if (landscape)
        std::swap(width, height);

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeNamespace(kWordNs, QStringLiteral("w"));
    xml.writeStartElement(kWordNs, QStringLiteral("document"));
    xml.writeStartElement(kWordNs, QStringLiteral("body"));
    for (const QString& paragraph : content.paragraphs)
        WriteParagraph(xml, paragraph);
    xml.writeStartElement(kWordNs, QStringLiteral("sectPr"));
    xml.writeEmptyElement(kWordNs, QStringLiteral("pgSz"));
    xml.writeAttribute(kWordNs, QStringLiteral("w"), TwipsText(width));
    xml.writeAttribute(kWordNs, QStringLiteral("h"), TwipsText(height));
    if (landscape)
        xml.writeAttribute(kWordNs, QStringLiteral("orient"), QStringLiteral("landscape"));
    if (paper)
        xml.writeAttribute(kWordNs, QStringLiteral("code"), QString::number(paper->sheetCode));
    xml.writeEmptyElement(kWordNs, QStringLiteral("pgMar"));
    xml.writeAttribute(kWordNs, QStringLiteral("top"), TwipsText(content.page.topMargin));
    xml.writeAttribute(kWordNs, QStringLiteral("right"), TwipsText(content.page.rightMargin));
    xml.writeAttribute(kWordNs, QStringLiteral("bottom"), TwipsText(content.page.bottomMargin));
    xml.writeAttribute(kWordNs, QStringLiteral("left"), TwipsText(content.page.leftMargin));
    xml.writeAttribute(kWordNs, QStringLiteral("header"), QStringLiteral("708"));
    xml.writeAttribute(kWordNs, QStringLiteral("footer"), QStringLiteral("708"));
    xml.writeAttribute(kWordNs, QStringLiteral("gutter"), QStringLiteral("0"));
    xml.writeEndElement(); // sectPr
    xml.writeEndElement(); // body
    xml.writeEndElement(); // document
    xml.writeEndDocument();
    return bytes;
}

bool AddPart(zipFile zip, const char* name, const QByteArray& bytes)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// The parts of one document, read from its zip container.
class DocxPackage {
public:
    explicit DocxPackage(QString path) : m_path(std::move(path)) {}
    ~DocxPackage()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool Open(QString& error)
    {
        m_zip = unzOpen64(m_path.toLocal8Bit().constData());
        if (!m_zip)
            error = QStringLiteral("%1 is not a Word document").arg(m_path);
        return m_zip != nullptr;
    }
    // The part's bytes; false when it is missing, damaged or too large.
    bool Read(const char* part, QByteArray& bytes, QString& error)
    {
        bytes.clear();
        if (unzLocateFile(m_zip, part, 2) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK) {
            error = QStringLiteral("%1 has no readable part %2").arg(m_path, QLatin1String(part));
            return false;
        }
        char buffer[16384];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, got);
            if (bytes.size() > kMaxDocxPartBytes) {
                unzCloseCurrentFile(m_zip);
                error = QStringLiteral("%1: the part %2 is too large").arg(m_path, QLatin1String(part));
                return false;
            }
        }
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || got < 0) {
            error = QStringLiteral("%1: the part %2 is damaged").arg(m_path, QLatin1String(part));
            return false;
        }
        return true;
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

double Points(const QXmlStreamAttributes& attributes, const QString& name, double fallback)
{
    bool ok = false;
    const double twips = attributes.value(kWordNs, name).toDouble(&ok);
    return ok ? twips / 20.0 : fallback;
}

bool ReadDocument(const QByteArray& bytes, WordContent& content, QString& error)
{
    QXmlStreamReader xml(bytes);
    QString paragraph;
    bool inParagraph = false;
    bool inText = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.namespaceUri() == kWordNs) {
            const auto name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"p") {
                inParagraph = true;
                paragraph.clear();
            } else if (name == u"t") {
                inText = true;
            } else if (name == u"tab" && inParagraph) {
                paragraph += u'\t';
            } else if (name == u"br" && inParagraph && a.value(kWordNs, QStringLiteral("type")) == u"page") {
                paragraph += u'\f';
            } else if (name == u"pgSz") {
                const Paper* paper = PaperOfCode(a.value(kWordNs, QStringLiteral("code")).toInt());
                const bool landscape = a.value(kWordNs, QStringLiteral("orient")) == u"landscape";
                content.page.orientation = landscape ? kWordLandscape : kWordPortrait;
                if (!paper) {
                    // Without a paper code the paper is the one of that size.
                    const int w = Twips(Points(a, QStringLiteral("w"), 0));
                    const int h = Twips(Points(a, QStringLiteral("h"), 0));
                    for (const Paper& p : kPapers)
                        if (std::abs(std::min(w, h) - Twips(p.width)) <= 20 && std::abs(std::max(w, h) - Twips(p.height)) <= 20)
                            paper = &p;
                }
                content.page.paperSize = paper ? paper->word : 0;
            } else if (name == u"pgMar") {
                content.page.topMargin = Points(a, QStringLiteral("top"), content.page.topMargin);
                content.page.rightMargin = Points(a, QStringLiteral("right"), content.page.rightMargin);
                content.page.bottomMargin = Points(a, QStringLiteral("bottom"), content.page.bottomMargin);
                content.page.leftMargin = Points(a, QStringLiteral("left"), content.page.leftMargin);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.namespaceUri() == kWordNs) {
            if (xml.name() == u"p") {
                content.paragraphs.append(paragraph);
                inParagraph = false;
            } else if (xml.name() == u"t") {
                inText = false;
            }
        } else if (token == QXmlStreamReader::Characters && inText && inParagraph) {
            paragraph += xml.text();
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("word/document.xml is not well-formed XML (line %1: %2)").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

void ReadStyles(const QByteArray& bytes, WordFont& font)
{
    QXmlStreamReader xml(bytes);
    int defaultsDepth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.namespaceUri() == kWordNs) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"rPrDefault")
                ++defaultsDepth;
            else if (defaultsDepth == 0)
                continue;
            else if (xml.name() == u"rFonts")
                font.name = a.value(kWordNs, QStringLiteral("ascii")).toString();
            else if (xml.name() == u"sz")
                font.size = a.value(kWordNs, QStringLiteral("val")).toDouble() / 2.0;
            else if (xml.name() == u"spacing")
                font.spacing = Points(a, QStringLiteral("val"), 0.0);
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"rPrDefault") {
            --defaultsDepth;
        }
    }
}

} // namespace

bool WordPaperPoints(int paperSize, double& width, double& height)
{
    const Paper* paper = PaperOfWord(paperSize);
    if (!paper)
        paper = PaperOfWord(kWordPaperA4);
    width = paper->width;
    height = paper->height;
    return PaperOfWord(paperSize) != nullptr;
}

bool WriteDocx(const QString& nativePath, const WordContent& content, QString& error)
{
    return tv::AtomicWriteBuilt(
        nativePath,
        [&](const QString& zipPath, QString& why) {
            zipFile zip = zipOpen64(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE);
            if (!zip) {
                why = QStringLiteral("%1 cannot be written: the package cannot be created").arg(nativePath);
                return false;
            }
            bool ok = AddPart(zip, "[Content_Types].xml", ContentTypes()) && AddPart(zip, "_rels/.rels", PackageRelations())
                      && AddPart(zip, "word/_rels/document.xml.rels", DocumentRelations()) && AddPart(zip, "word/styles.xml", Styles(content.font))
                      && AddPart(zip, "word/document.xml", Document(content));
            ok = zipClose(zip, nullptr) == ZIP_OK && ok;
            if (!ok)
                why = QStringLiteral("%1 cannot be written: the package cannot be built").arg(nativePath);
            return ok;
        },
        &error);
}

bool ReadDocx(const QString& nativePath, WordContent& content, QString& error)
{
    DocxPackage package(nativePath);
    if (!package.Open(error))
        return false;
    QByteArray document, styles;
    if (!package.Read("word/document.xml", document, error))
        return false;
    WordContent read;
    read.font = WordFont();
    if (package.Read("word/styles.xml", styles, error))
        ReadStyles(styles, read.font);
    error.clear();
    if (!ReadDocument(document, read, error)) {
        error = nativePath + QStringLiteral(": ") + error;
        return false;
    }
    content = std::move(read);
    return true;
}

} // namespace tv::office
