// Word documents (Office Open XML, .docx) of plain paragraphs: what our Word stand-in opens,
// lays out and saves. A document is a list of paragraphs in one font with one page set-up.
//
//  1. Paragraphs are stored one per <w:p>; runs of blanks and tabs keep their width
//     (xml:space="preserve", <w:tab/>), so a report's columns line up in a fixed-pitch font. A
//     form feed in a paragraph is a page break (<w:br w:type="page"/>); other control
//     characters are left out.
//  2. The page set-up is the section's <w:pgSz> and <w:pgMar>; the paper is given by Word's
//     paper number (WdPaperSize: 7 A4, 6 A3, ...) and sized in twips, landscape swapping width
//     and height. The font is the document default (<w:rPrDefault>): name, size in half points,
//     character spacing in twentieths of a point.
//  3. A document is written whole into a temporary file and renamed over the target: a failed
//     save leaves the old file as it was.
//  4. Reading takes back exactly what writing stores; every part is read with a size limit and
//     a file that is not such a document, or is damaged, is an error naming the file.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tv::office {

// Word's paper numbers and orientations used by the writers of this system.
constexpr int kWordPaperA3 = 6;
constexpr int kWordPaperA4 = 7;
constexpr int kWordPortrait = 0;
constexpr int kWordLandscape = 1;

struct WordPageSetup {
    double leftMargin = 90.0;   // points
    double rightMargin = 90.0;
    double topMargin = 72.0;
    double bottomMargin = 72.0;
    int paperSize = kWordPaperA4;
    int orientation = kWordPortrait;
    bool operator==(const WordPageSetup&) const = default;
};

struct WordFont {
    QString name = QStringLiteral("Times New Roman");
    double size = 12.0;     // points
    double spacing = 0.0;   // points added between characters (negative: condensed)
    bool operator==(const WordFont&) const = default;
};

struct WordContent {
    QStringList paragraphs;
    WordPageSetup page;
    WordFont font;
};

// The paper's width and height in points, portrait; false for a paper number we do not know.
bool WordPaperPoints(int paperSize, double& width, double& height);

// Writes `content` as a .docx at the native path. False with `error` naming the file and the
// cause; the target is then unchanged (invariant 3).
bool WriteDocx(const QString& nativePath, const WordContent& content, QString& error);
// Reads a .docx written by WriteDocx (or any document of plain paragraphs: other run properties
// are ignored). False with `error` set; `content` is then left as it was.
bool ReadDocx(const QString& nativePath, WordContent& content, QString& error);

} // namespace tv::office
