// CStringEx: splitting, joining and wrapping texts into the framework's string collections,
// the Windows message formatter, and CStringListEx.
#include "tvframelib/core/StringEx.h"

#include <algorithm>
#include <new>
#include <vector>

// ---- Splitting and joining ------------------------------------------------------------------

void CStringEx::GetKoma(const CString& text, CStringList& list, const CString& separator)
{
    // Scans one position at a time and closes a piece at each match. The pieces are appended, so
    // whatever the list already holds stays in front of them.
    const int length = separator.GetLength();
    int start = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text.Mid(i, length) != separator)
            continue;
        list.AddTail(text.Mid(start, i - start));
        start = i + 1; // a longer separator leaves its rest in the next piece
    }
    // Only a non-empty rest is added, so a separator at the very end gives no last piece while
    // doubled ones do: "a,,b," gives "a", "" and "b".
    const CString last = text.Mid(start);
    if (!last.IsEmpty())
        list.AddTail(last);
}

// Unlike GetKoma, this steps over the whole separator and keeps an empty last piece: "a,b," gives
// "a", "b" and "".
void CStringEx::Split(const CString& text, CStringList& list, const CString& separator)
{
    if (text.IsEmpty())
        return;
    // A separator of length 0 could not move start past a match, so the text is taken as one
    // piece.
    if (separator.IsEmpty()) {
        list.AddTail(text);
        return;
    }
    int start = 0;
    for (int found = text.Find(separator); found >= 0; found = text.Find(separator, start)) {
        list.AddTail(text.Mid(start, found - start));
        start = found + separator.GetLength();
    }
    list.AddTail(text.Mid(start));
}

// Cuts by count alone, without regard to words; the last piece may be shorter. "abcdefgh" with
// width 3 gives "abc", "def", "gh". An empty text or a width below 1 adds nothing and returns 0.
int CStringEx::Split(const CString& text, CStringArray& array, int width)
{
    if (text.IsEmpty() || width <= 0)
        return 0;
    if (text.GetLength() < width) {
        array.Add(text);
        return 1;
    }
    for (int pos = 0; pos < text.GetLength(); pos += width)
        array.Add(text.Mid(pos, width));
    return static_cast<int>(array.GetSize());
}

CString CStringEx::MakeKomas(const CStringList* list, const CString& format)
{
    CString joined;
    if (!list)
        return joined;
    // A flag rather than a test of joined for emptiness: with an empty first element the comma
    // must still be written, so "" and "a" give ",a".
    bool first = true;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const CString& element = list->GetNext(pos);
        if (!first)
            joined += ",";
        first = false;
        // The format is applied to each element by itself, with that element as its one argument;
        // the commas stay outside it.
        if (format.IsEmpty())
            joined += element;
        else
            joined += CString(tv::Format(format, element));
    }
    return joined;
}

// Compares whole pieces and ignores case: "AB" is found in "ab,c" but not in "abc,d". Pieces are
// not trimmed, so a blank after a separator belongs to the piece.
BOOL CStringEx::FindExact(const CString& word, const CString& list, const CString& separator)
{
    if (word.IsEmpty() || list.IsEmpty())
        return FALSE;
    CStringList pieces;
    GetKoma(list, pieces, separator);
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        if (pieces.GetNext(pos).CompareNoCase(word) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CStringEx::StrWrap(const CString& text, int width, CStringList& lines)
{
    // With such a width the loop below would never move forward.
    if (width <= 0)
        return FALSE;
    for (int pos = 0; pos < text.GetLength(); pos += width)
        lines.AddTail(text.Mid(pos, width));
    return TRUE;
}

BOOL CStringEx::StrWrapSpace(const CString& text, int width, CStringList& lines)
{
    // The list is emptied before any check, so a FALSE result also leaves it empty. StrWrap, in
    // contrast, appends.
    lines.RemoveAll();
    // GetKoma would turn each extra blank into an empty word, so runs of blanks are reduced first.
    const CString reduced = RemoveDblSpaces(text);
    CStringList words;
    GetKoma(reduced, words, CString(" "));
    if (width < 1 || reduced.IsEmpty())   // a text of blanks reduces to nothing
        return FALSE;
    CString line;
    for (POSITION pos = words.GetHeadPosition(); pos;) {
        const CString& word = words.GetNext(pos);
        // The strict comparison leaves room for the joining blank: with width 8, "abcd" and "efg"
        // have 7 characters and make a line of exactly 8.
        if (word.GetLength() + line.GetLength() < width) {
            if (!line.IsEmpty())
                line += " ";
            line += word;
            continue;
        }
        // The line is still empty here when the very first word already fills the width; no blank
        // line is written for it.
        if (!line.IsEmpty())
            lines.AddTail(line);
        line = word;
        if (word.GetLength() <= width)
            continue;
        // A word wider than a line is cut hard. Its last piece stays open as the current line so
        // that following words can join it: "abcdefgh" with width 3 writes "abc" and "def" and
        // goes on with "gh". The tail must be taken off before the pieces are added, or it would
        // appear twice.
        CStringList pieces;
        StrWrap(word, width, pieces);
        line = AllTrim(pieces.RemoveTail());
        lines.AddTail(&pieces);
    }
    if (!line.IsEmpty())
        lines.AddTail(line);
    return TRUE;
}

// Fills two lists in step: each word is paired with the run of delimiters that follows it. "a, b"
// with delimiters ", " gives the words "a", "b" and the separators ", ", "".
BOOL CStringEx::GetWords(CStringList& words, CStringList& separators, const CString& text,
                         const CString& delimiters)
{
    if (text.IsEmpty())
        return FALSE;
    CString word, run;
    for (int i = 0; i < text.GetLength(); ++i) {
        const TCHAR ch = text[i];
        if (delimiters.Find(ch) >= 0) {
            run += ch;
            continue;
        }
        // A word is closed only when the next one begins, because only then is its run of
        // delimiters complete. A text that begins with a delimiter therefore gets an empty first
        // word.
        if (!run.IsEmpty()) {
            words.AddTail(word);
            separators.AddTail(run);
            word.Empty();
            run.Empty();
        }
        word += ch;
    }
    // Added even when empty, which keeps both lists the same length.
    words.AddTail(word);
    separators.AddTail(run);
    return TRUE;
}

// ---- The Windows message formatter ----------------------------------------------------------------

CString CStringEx::FormatMessageV(const CString& format, const tv::FormatArg* args, int count)
{
    CString out;
    const int n = format.GetLength();
    for (int i = 0; i < n; ++i) {
        const TCHAR ch = format[i];
        if (ch != u'%') {
            out += ch;
            continue;
        }
        // A lone "%" at the end of the format is dropped.
        if (++i >= n)
            break;
        const TCHAR esc = format[i];
        // "%0" ends the message; the rest of the format is ignored.
        if (esc == u'0')
            break;
        if (esc >= u'1' && esc <= u'9') {
            // Up to two digits are read, so "%12" is insert 12. Insert 1 followed by the character
            // 2 has to be written "%1!s!2".
            int insert = esc - u'0';
            if (i + 1 < n && format[i + 1] >= u'0' && format[i + 1] <= u'9')
                insert = insert * 10 + (format[++i] - u'0');
            CString spec("%s");
            // The text between the exclamation marks replaces the default "%s": "%1!05d!" is
            // printed with "%05d". Setting i to the closing mark lets the loop go on right after
            // it.
            if (i + 1 < n && format[i + 1] == u'!') {
                const int close = format.Find(u'!', i + 2);
                if (close < 0)
                    throw std::bad_alloc();
                spec = CString("%") + format.Mid(i + 2, close - i - 2);
                i = close;
            }
            if (insert > count)
                throw std::bad_alloc(); // an insert without its argument
            out += tv::FormatV(spec, &args[insert - 1], 1);
            continue;
        }
        switch (esc) {
        case u'n': out += "\r\n"; break;
        case u'r': out += "\r"; break;
        case u't': out += "\t"; break;
        case u'b': out += " "; break;
        default: out += esc; break; // %% %. %! and any other character stand for themselves
        }
    }
    return out;
}

// ---- CStringListEx ---------------------------------------------------------------------------------------

CStringListEx::CStringListEx() : CStringList(10)
{
}

CStringListEx::CStringListEx(const CStringListEx& other) : CStringList(10)
{
    AddTail(&other);
}

CStringListEx::~CStringListEx() = default;

CStringListEx& CStringListEx::operator=(const CStringListEx& other)
{
    // Without this test, RemoveAll would empty the source as well.
    if (this == &other)
        return *this;
    RemoveAll();
    AddTail(&other);
    return *this;
}

// FindIndex walks the list, so the cost grows with the index. The reference points into the list
// and lasts only as long as its element.
CString& CStringListEx::operator[](int index)
{
    const POSITION pos = FindIndex(index);
    if (!pos)
        tv::ThrowCollectionArgument("CStringListEx::operator[]", index);
    return GetAt(pos);
}

const CString& CStringListEx::operator[](int index) const
{
    const POSITION pos = FindIndex(index);
    if (!pos)
        tv::ThrowCollectionArgument("CStringListEx::operator[]", index);
    return GetAt(pos);
}

void CStringListEx::swap(int i, int j)
{
    // Both elements are looked up before anything moves, so a bad index leaves the list unchanged.
    CString& a = (*this)[i];
    CString& b = (*this)[j];
    std::swap(a, b);
}

namespace {

// The texts of a list in order, and back: the sorts work on an array of the texts and give
// the order the exchanges on the list itself would give.
std::vector<CString> Texts(const CStringList& list)
{
    std::vector<CString> texts;
    texts.reserve(static_cast<size_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        texts.push_back(list.GetNext(pos));
    return texts;
}

// Overwrites the texts in place, so positions held by a caller stay valid but may now show another
// text. The vector must have at least as many entries as the list.
void PutBack(CStringList& list, const std::vector<CString>& texts)
{
    size_t i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i)
        list.GetNext(pos) = texts[i];
}

// Sorts the inclusive range first..last, ignoring case. Texts that differ only in case can change
// their order.
void QuickSortTexts(std::vector<CString>& v, int first, int last)
{
    if (first >= last)
        return;
    if (last - first == 1) {
        if (v[last].CompareNoCase(v[first]) < 0)
            std::swap(v[first], v[last]);
        return;
    }
    // The middle element becomes the pivot, so a list already in order is divided evenly. From
    // here on, first+1..split holds the texts smaller than the pivot.
    std::swap(v[first], v[(first + last) / 2]);
    int split = first;
    for (int i = first + 1; i <= last; ++i) {
        if (v[i].CompareNoCase(v[first]) < 0)
            std::swap(v[++split], v[i]);
    }
    // Puts the pivot in its final place, so neither recursive call includes it. "c", "a", "b"
    // takes "a" as pivot, leaves it in front and then orders "c", "b" as a pair.
    std::swap(v[first], v[split]);
    QuickSortTexts(v, first, split - 1);
    QuickSortTexts(v, split + 1, last);
}

} // namespace

// Selection sort with a case-sensitive comparison, so "B" comes before "a" here but after it in
// QuickSort. Zero for ascending gives descending order.
BOOL CStringListEx::Sort(int ascending)
{
    std::vector<CString> v = Texts(*this);
    const int count = static_cast<int>(v.size());
    for (int i = 0; i + 1 < count; ++i) {
        int best = i + 1;
        for (int j = i + 2; j < count; ++j) {
            const int c = v[j].Compare(v[best]);
            if (ascending ? c < 0 : c > 0)
                best = j;
        }
        // The exchange needs a strictly better text, so equal ones are not moved without need.
        const int c = v[best].Compare(v[i]);
        if (ascending ? c < 0 : c > 0)
            std::swap(v[i], v[best]);
    }
    PutBack(*this, v);
    return TRUE;
}

BOOL CStringListEx::Reverse()
{
    std::vector<CString> v = Texts(*this);
    std::reverse(v.begin(), v.end());
    PutBack(*this, v);
    return TRUE;
}

// Sorts only the elements first..last, both included; a last of -1 stands for the end of the list.
// An empty list has no valid first, and a last below first changes nothing.
void CStringListEx::QuickSort(int first, int last)
{
    const int count = static_cast<int>(GetCount());
    if (last == -1)
        last = count - 1;
    if (first < 0 || first >= count)
        tv::ThrowCollectionArgument("CStringListEx::QuickSort first", first);
    if (last >= count)
        tv::ThrowCollectionArgument("CStringListEx::QuickSort last", last);
    std::vector<CString> v = Texts(*this);
    QuickSortTexts(v, first, last);
    PutBack(*this, v);
}
