// The resource-script parser: a small preprocessor (#define, #include, #if/#ifdef/#else/#endif,
// #undef, #pragma), a tokenizer, and the statements the system's scripts use (STRINGTABLE,
// DIALOG/DIALOGEX, MENU/MENUEX, ACCELERATORS, TOOLBAR, ICON, BITMAP); other blocks
// (VERSIONINFO, DESIGNINFO, TEXTINCLUDE, ...) are skipped whole.
#include "platform/rc/Resources.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/WinUser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

namespace tv::rc {
namespace {

constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_MENUBARBREAK = 0x20;
constexpr UINT MF_MENUBREAK = 0x40;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_SEPARATOR = 0x800;

struct ParseError {
    QString message;
};

// What a script without a byte-order mark or a #pragma code_page is read as, and what
// #pragma code_page(DEFAULT) goes back to.
constexpr UINT kDefaultCodePage = CP_UTF8;

QString EncodingName(UINT codePage)
{
    return codePage == CP_UTF8 ? QStringLiteral("UTF-8") : QStringLiteral("code page %1").arg(codePage);
}

// A script or header as read, line by line. A file that starts with a byte-order mark is UTF-8,
// UTF-16LE or UTF-16BE throughout; any other is bytes read in the code page in force when each
// line is reached, since a #pragma code_page changes it for the lines after it. Text that is
// not valid in its encoding is refused naming the file, the line and the encoding.
class SourceLines {
public:
    // A script handed over as text.
    static SourceLines FromText(const QString& text)
    {
        SourceLines s;
        s.m_decoded = true;
        s.m_text = SplitLines(text);
        return s;
    }

    static SourceLines FromFile(const QByteArray& bytes, const QString& fileName)
    {
        SourceLines s;
        s.m_fileName = fileName;
        // A UTF-32 mark would otherwise pass for UTF-16LE's followed by a NUL character.
        if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
            s.Fail(0, QStringLiteral("%1 text is not read; save the script as UTF-8 or UTF-16")
                          .arg(QLatin1String(bytes.startsWith("\xFF") ? "UTF-32LE" : "UTF-32BE")));
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            s.m_fixedPage = CP_UTF8;
            s.m_bytes = bytes.mid(3).split('\n');
        } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            s.m_decoded = true;
            s.m_text = SplitLines(s.Utf16(bytes.mid(2), bytes.startsWith("\xFE\xFF")));
        } else {
            s.m_bytes = bytes.split('\n');
        }
        for (QByteArray& line : s.m_bytes) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        return s;
    }

    int size() const { return static_cast<int>(m_decoded ? m_text.size() : m_bytes.size()); }

    // The code page of a narrow string's escaped bytes on these lines: the one the file's mark
    // gives its bytes, else the one in force (also for a UTF-16 script, whose text has none).
    UINT NarrowCodePage(UINT codePage) const { return m_fixedPage ? m_fixedPage : codePage; }

    // Line `i` (from 0). Bytes are read in `codePage` unless the file's mark fixed the
    // encoding; `exact` false reads them as they come (a line of a skipped #if branch, written
    // for another code page perhaps, where only directives count).
    QString Line(int i, UINT codePage, bool exact) const
    {
        if (m_decoded)
            return m_text[i];
        const QByteArray& bytes = m_bytes[i];
        if (!exact)
            return QString::fromLatin1(bytes);
        const UINT page = m_fixedPage ? m_fixedPage : codePage;
        QString text;
        const qsizetype bad = tv::DecodeExact(page, bytes.constData(), bytes.size(), text);
        if (bad >= 0) {
            const QString problem = QStringLiteral("byte 0x%1 (column %2) is not valid in %3")
                                        .arg(Hex(static_cast<unsigned char>(bytes[bad]), 2))
                                        .arg(bad + 1)
                                        .arg(EncodingName(page));
            Fail(i, page == CP_UTF8 && !m_fixedPage
                        ? problem + QStringLiteral("; a script in a Windows code page names it with #pragma code_page(N)")
                        : problem);
        }
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            Fail(i, QStringLiteral("a NUL byte (column %1) in %2 text; a UTF-16 script needs a byte-order mark")
                        .arg(nul + 1)
                        .arg(EncodingName(page)));
        return text;
    }

private:
    bool m_decoded = false;
    QStringList m_text;            // the lines of text decoded as a whole (m_decoded)
    QList<QByteArray> m_bytes;     // or the lines of bytes, decoded as they are reached
    UINT m_fixedPage = 0;          // the encoding the file's mark gives its bytes; 0: none
    QString m_fileName;

    static QString Hex(uint value, int digits)
    {
        return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    }

    static QStringList SplitLines(const QString& text)
    {
        return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    }

    [[noreturn]] void Fail(int index, const QString& what) const
    {
        throw ParseError{QStringLiteral("%1(%2): %3").arg(QFileInfo(m_fileName).fileName()).arg(index + 1).arg(what)};
    }

    // UTF-16 text after its mark; refused when it ends in half a character or holds a
    // surrogate without its pair.
    QString Utf16(const QByteArray& bytes, bool bigEndian) const
    {
        const char* name = bigEndian ? "UTF-16BE" : "UTF-16LE";
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
            const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
            text[i] = QChar(bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0));
        }
        const auto lineAt = [&text](qsizetype at) { return static_cast<int>(QStringView(text).left(at).count(u'\n')); };
        if (bytes.size() % 2 != 0)
            Fail(lineAt(text.size()), QStringLiteral("%1 text ends in half a character").arg(QLatin1String(name)));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate())
                Fail(lineAt(i), QStringLiteral("not valid %1: a surrogate without its pair (U+%2)")
                                    .arg(QLatin1String(name))
                                    .arg(Hex(c.unicode(), 4)));
            // As a NUL byte in a byte script: a string would end there when it is loaded.
            if (c.isNull())
                Fail(lineAt(i), QStringLiteral("a NUL character (U+0000, column %1) in %2 text")
                                    .arg(i - (i == 0 ? 0 : text.lastIndexOf(u'\n', i - 1) + 1) + 1)
                                    .arg(QLatin1String(name)));
        }
        return text;
    }
};

// Symbols every script may use without including a header.
const QHash<QString, long>& builtinSymbols()
{
    static const QHash<QString, long> s = [] {
        QHash<QString, long> h;
        auto add = [&h](const char* n, long v) { h.insert(QString::fromLatin1(n), v); };
        add("IDOK", IDOK); add("IDCANCEL", IDCANCEL); add("IDABORT", IDABORT); add("IDRETRY", IDRETRY);
        add("IDIGNORE", IDIGNORE); add("IDYES", IDYES); add("IDNO", IDNO); add("IDCLOSE", IDCLOSE);
        add("IDHELP", IDHELP); add("IDC_STATIC", -1);
        add("WS_OVERLAPPED", WS_OVERLAPPED); add("WS_POPUP", static_cast<long>(WS_POPUP)); add("WS_CHILD", WS_CHILD);
        add("WS_MINIMIZE", WS_MINIMIZE); add("WS_VISIBLE", WS_VISIBLE); add("WS_DISABLED", WS_DISABLED);
        add("WS_CLIPSIBLINGS", WS_CLIPSIBLINGS); add("WS_CLIPCHILDREN", WS_CLIPCHILDREN); add("WS_MAXIMIZE", WS_MAXIMIZE);
        add("WS_CAPTION", WS_CAPTION); add("WS_BORDER", WS_BORDER); add("WS_DLGFRAME", WS_DLGFRAME);
        add("WS_VSCROLL", WS_VSCROLL); add("WS_HSCROLL", WS_HSCROLL); add("WS_SYSMENU", WS_SYSMENU);
        add("WS_THICKFRAME", WS_THICKFRAME); add("WS_GROUP", WS_GROUP); add("WS_TABSTOP", WS_TABSTOP);
        add("WS_MINIMIZEBOX", WS_MINIMIZEBOX); add("WS_MAXIMIZEBOX", WS_MAXIMIZEBOX);
        add("WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW); add("WS_POPUPWINDOW", static_cast<long>(WS_POPUPWINDOW));
        add("WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME); add("WS_EX_TOPMOST", WS_EX_TOPMOST);
        add("WS_EX_TRANSPARENT", WS_EX_TRANSPARENT); add("WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW);
        add("WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE); add("WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE);
        add("WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP); add("WS_EX_RIGHT", WS_EX_RIGHT);
        add("WS_EX_STATICEDGE", WS_EX_STATICEDGE); add("WS_EX_APPWINDOW", WS_EX_APPWINDOW);
        add("WS_EX_NOPARENTNOTIFY", 0x4); add("WS_EX_ACCEPTFILES", 0x10); add("WS_EX_CONTROLPARENT", 0x10000);
        add("WS_EX_LEFT", 0); add("WS_EX_LTRREADING", 0); add("WS_EX_RIGHTSCROLLBAR", 0);
        add("DS_SETFONT", DS_SETFONT); add("DS_MODALFRAME", DS_MODALFRAME); add("DS_SETFOREGROUND", DS_SETFOREGROUND);
        add("DS_3DLOOK", DS_3DLOOK); add("DS_FIXEDSYS", DS_FIXEDSYS); add("DS_CONTROL", DS_CONTROL);
        add("DS_CENTER", DS_CENTER); add("DS_SHELLFONT", DS_SHELLFONT); add("DS_ABSALIGN", 0x1);
        add("DS_SYSMODAL", 0x2); add("DS_NOIDLEMSG", 0x100); add("DS_CONTEXTHELP", 0x2000); add("DS_CENTERMOUSE", 0x1000);
        add("ES_LEFT", ES_LEFT); add("ES_CENTER", ES_CENTER); add("ES_RIGHT", ES_RIGHT); add("ES_MULTILINE", ES_MULTILINE);
        add("ES_UPPERCASE", ES_UPPERCASE); add("ES_LOWERCASE", ES_LOWERCASE); add("ES_PASSWORD", ES_PASSWORD);
        add("ES_AUTOVSCROLL", ES_AUTOVSCROLL); add("ES_AUTOHSCROLL", ES_AUTOHSCROLL); add("ES_NOHIDESEL", ES_NOHIDESEL);
        add("ES_OEMCONVERT", 0x400); add("ES_READONLY", ES_READONLY); add("ES_WANTRETURN", ES_WANTRETURN);
        add("ES_NUMBER", ES_NUMBER);
        add("BS_PUSHBUTTON", BS_PUSHBUTTON); add("BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON); add("BS_CHECKBOX", BS_CHECKBOX);
        add("BS_AUTOCHECKBOX", BS_AUTOCHECKBOX); add("BS_RADIOBUTTON", BS_RADIOBUTTON); add("BS_3STATE", BS_3STATE);
        add("BS_AUTO3STATE", BS_AUTO3STATE); add("BS_GROUPBOX", BS_GROUPBOX); add("BS_USERBUTTON", BS_USERBUTTON);
        add("BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON); add("BS_OWNERDRAW", BS_OWNERDRAW); add("BS_LEFTTEXT", BS_LEFTTEXT);
        add("BS_ICON", BS_ICON); add("BS_BITMAP", BS_BITMAP); add("BS_LEFT", BS_LEFT); add("BS_RIGHT", BS_RIGHT);
        add("BS_CENTER", BS_CENTER); add("BS_TOP", 0x400); add("BS_BOTTOM", 0x800); add("BS_VCENTER", 0xC00);
        add("BS_PUSHLIKE", BS_PUSHLIKE); add("BS_MULTILINE", BS_MULTILINE); add("BS_NOTIFY", 0x4000); add("BS_FLAT", BS_FLAT);
        add("SS_LEFT", SS_LEFT); add("SS_CENTER", SS_CENTER); add("SS_RIGHT", SS_RIGHT); add("SS_ICON", SS_ICON);
        add("SS_BLACKRECT", SS_BLACKRECT); add("SS_GRAYRECT", SS_GRAYRECT); add("SS_WHITERECT", SS_WHITERECT);
        add("SS_BLACKFRAME", SS_BLACKFRAME); add("SS_GRAYFRAME", SS_GRAYFRAME); add("SS_WHITEFRAME", SS_WHITEFRAME);
        add("SS_SIMPLE", SS_SIMPLE); add("SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP); add("SS_OWNERDRAW", SS_OWNERDRAW);
        add("SS_BITMAP", SS_BITMAP); add("SS_ETCHEDHORZ", SS_ETCHEDHORZ); add("SS_ETCHEDVERT", SS_ETCHEDVERT);
        add("SS_ETCHEDFRAME", SS_ETCHEDFRAME); add("SS_NOPREFIX", SS_NOPREFIX); add("SS_NOTIFY", SS_NOTIFY);
        add("SS_CENTERIMAGE", SS_CENTERIMAGE); add("SS_SUNKEN", SS_SUNKEN); add("SS_REALSIZEIMAGE", 0x800);
        add("SS_ENDELLIPSIS", 0x4000); add("SS_PATHELLIPSIS", 0x8000); add("SS_WORDELLIPSIS", 0xC000);
        add("CBS_SIMPLE", CBS_SIMPLE); add("CBS_DROPDOWN", CBS_DROPDOWN); add("CBS_DROPDOWNLIST", CBS_DROPDOWNLIST);
        add("CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED); add("CBS_OWNERDRAWVARIABLE", 0x20); add("CBS_AUTOHSCROLL", CBS_AUTOHSCROLL);
        add("CBS_OEMCONVERT", 0x80); add("CBS_SORT", CBS_SORT); add("CBS_HASSTRINGS", CBS_HASSTRINGS);
        add("CBS_NOINTEGRALHEIGHT", 0x400); add("CBS_DISABLENOSCROLL", 0x800); add("CBS_UPPERCASE", CBS_UPPERCASE);
        add("CBS_LOWERCASE", 0x4000);
        add("LBS_NOTIFY", LBS_NOTIFY); add("LBS_SORT", LBS_SORT); add("LBS_NOREDRAW", 0x4); add("LBS_MULTIPLESEL", LBS_MULTIPLESEL);
        add("LBS_OWNERDRAWFIXED", 0x10); add("LBS_OWNERDRAWVARIABLE", 0x20); add("LBS_HASSTRINGS", LBS_HASSTRINGS);
        add("LBS_USETABSTOPS", 0x80); add("LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT); add("LBS_MULTICOLUMN", 0x200);
        add("LBS_WANTKEYBOARDINPUT", 0x400); add("LBS_EXTENDEDSEL", LBS_EXTENDEDSEL); add("LBS_DISABLENOSCROLL", 0x1000);
        add("LBS_NOSEL", 0x4000); add("LBS_STANDARD", LBS_STANDARD);
        add("SBS_HORZ", SBS_HORZ); add("SBS_VERT", SBS_VERT);
        add("LVS_ICON", LVS_ICON); add("LVS_REPORT", LVS_REPORT); add("LVS_SMALLICON", LVS_SMALLICON); add("LVS_LIST", LVS_LIST);
        add("LVS_SINGLESEL", LVS_SINGLESEL); add("LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS); add("LVS_SORTASCENDING", 0x10);
        add("LVS_SORTDESCENDING", 0x20); add("LVS_SHAREIMAGELISTS", 0x40); add("LVS_NOLABELWRAP", 0x80);
        add("LVS_AUTOARRANGE", 0x100); add("LVS_EDITLABELS", 0x200); add("LVS_OWNERDATA", LVS_OWNERDATA);
        add("LVS_NOSCROLL", 0x2000); add("LVS_NOCOLUMNHEADER", LVS_NOCOLUMNHEADER); add("LVS_NOSORTHEADER", 0x8000);
        add("LVS_ALIGNTOP", 0); add("LVS_ALIGNLEFT", 0x800); add("LVS_OWNERDRAWFIXED", 0x400);
        add("TCS_BUTTONS", TCS_BUTTONS); add("TCS_MULTILINE", TCS_MULTILINE); add("TCS_TABS", 0); add("TCS_FIXEDWIDTH", 0x400);
        add("TCS_FOCUSNEVER", 0x8000); add("TCS_TOOLTIPS", 0x4000); add("TCS_BOTTOM", 0x2); add("TCS_RAGGEDRIGHT", 0x800);
        add("TCS_OWNERDRAWFIXED", 0x2000); add("TCS_SINGLELINE", 0); add("TCS_HOTTRACK", 0x40); add("TCS_FLATBUTTONS", 0x8);
        add("PBS_SMOOTH", PBS_SMOOTH); add("PBS_VERTICAL", PBS_VERTICAL); add("PBS_MARQUEE", 0x8);
        add("DTS_SHORTDATEFORMAT", DTS_SHORTDATEFORMAT); add("DTS_UPDOWN", DTS_UPDOWN); add("DTS_SHOWNONE", DTS_SHOWNONE);
        add("DTS_LONGDATEFORMAT", 0x4); add("DTS_TIMEFORMAT", DTS_TIMEFORMAT); add("DTS_APPCANPARSE", 0x10);
        add("DTS_RIGHTALIGN", 0x20); add("DTS_SHORTDATECENTURYFORMAT", 0xC);
        add("ACS_CENTER", 0x1); add("ACS_TRANSPARENT", 0x2); add("ACS_AUTOPLAY", 0x4); add("ACS_TIMER", 0x8);
        add("UDS_WRAP", 0x1); add("UDS_SETBUDDYINT", 0x2); add("UDS_ALIGNRIGHT", 0x4); add("UDS_ALIGNLEFT", 0x8);
        add("UDS_AUTOBUDDY", 0x10); add("UDS_ARROWKEYS", 0x20); add("UDS_HORZ", 0x40); add("UDS_NOTHOUSANDS", 0x80);
        add("TVS_HASBUTTONS", 0x1); add("TVS_HASLINES", 0x2); add("TVS_LINESATROOT", 0x4); add("TVS_EDITLABELS", 0x8);
        add("TVS_DISABLEDRAGDROP", 0x10); add("TVS_SHOWSELALWAYS", 0x20); add("TVS_CHECKBOXES", 0x100);
        add("TVS_FULLROWSELECT", 0x1000); add("TVS_TRACKSELECT", 0x200);
        add("SBARS_SIZEGRIP", 0x100); add("CCS_TOP", 0x1); add("CCS_BOTTOM", 0x3); add("CCS_NORESIZE", 0x4);
        add("CCS_NODIVIDER", 0x40);
        // Virtual keys for ACCELERATORS.
        add("VK_BACK", VK_BACK); add("VK_TAB", VK_TAB); add("VK_RETURN", VK_RETURN); add("VK_SHIFT", VK_SHIFT);
        add("VK_CONTROL", VK_CONTROL); add("VK_MENU", VK_MENU); add("VK_PAUSE", VK_PAUSE); add("VK_ESCAPE", VK_ESCAPE);
        add("VK_SPACE", VK_SPACE); add("VK_PRIOR", VK_PRIOR); add("VK_NEXT", VK_NEXT); add("VK_END", VK_END);
        add("VK_HOME", VK_HOME); add("VK_LEFT", VK_LEFT); add("VK_UP", VK_UP); add("VK_RIGHT", VK_RIGHT);
        add("VK_DOWN", VK_DOWN); add("VK_INSERT", VK_INSERT); add("VK_DELETE", VK_DELETE); add("VK_HELP", VK_HELP);
        add("VK_ADD", VK_ADD); add("VK_SUBTRACT", VK_SUBTRACT); add("VK_MULTIPLY", VK_MULTIPLY); add("VK_DIVIDE", VK_DIVIDE);
        add("VK_DECIMAL", VK_DECIMAL); add("VK_APPS", VK_APPS);
        for (int i = 0; i < 24; ++i)
            h.insert(QStringLiteral("VK_F%1").arg(i + 1), static_cast<long>(VK_F1 + i));
        for (int i = 0; i < 10; ++i)
            h.insert(QStringLiteral("VK_NUMPAD%1").arg(i), static_cast<long>(VK_NUMPAD0 + i));
        // The framework's standard command ids.
        add("ID_FILE_NEW", 0xE100); add("ID_FILE_OPEN", 0xE101); add("ID_FILE_CLOSE", 0xE102); add("ID_FILE_SAVE", 0xE103);
        add("ID_FILE_SAVE_AS", 0xE104); add("ID_FILE_PAGE_SETUP", 0xE105); add("ID_FILE_PRINT_SETUP", 0xE106);
        add("ID_FILE_PRINT", 0xE107); add("ID_FILE_PRINT_DIRECT", 0xE108); add("ID_FILE_PRINT_PREVIEW", 0xE109);
        add("ID_EDIT_CLEAR", 0xE120); add("ID_EDIT_COPY", 0xE122); add("ID_EDIT_CUT", 0xE123); add("ID_EDIT_FIND", 0xE124);
        add("ID_EDIT_PASTE", 0xE125); add("ID_EDIT_REPLACE", 0xE129); add("ID_EDIT_SELECT_ALL", 0xE12A);
        add("ID_EDIT_UNDO", 0xE12B); add("ID_EDIT_REDO", 0xE12C);
        add("ID_WINDOW_NEW", 0xE130); add("ID_WINDOW_ARRANGE", 0xE131); add("ID_WINDOW_CASCADE", 0xE132);
        add("ID_WINDOW_TILE_HORZ", 0xE133); add("ID_WINDOW_TILE_VERT", 0xE134);
        add("ID_APP_ABOUT", 0xE140); add("ID_APP_EXIT", 0xE141); add("ID_HELP_INDEX", 0xE142); add("ID_HELP", 0xE146);
        add("ID_VIEW_TOOLBAR", 0xE800); add("ID_VIEW_STATUS_BAR", 0xE801);
        add("ID_INDICATOR_CAPS", 0xE700); add("ID_INDICATOR_NUM", 0xE701); add("ID_INDICATOR_SCRL", 0xE702);
        add("ID_SEPARATOR", 0); add("AFX_IDS_IDLEMESSAGE", 0xE001); add("AFX_IDW_STATUS_BAR", 0xE801);
        add("AFX_IDW_TOOLBAR", 0xE800); add("IDR_MAINFRAME", 128);
        add("LANG_NEUTRAL", 0); add("SUBLANG_NEUTRAL", 0); add("LANG_GREEK", 8); add("SUBLANG_DEFAULT", 1);
        add("LANG_ENGLISH", 9); add("SUBLANG_ENGLISH_US", 1); add("SUBLANG_SYS_DEFAULT", 2);
        return h;
    }();
    return s;
}

struct Token {
    enum Kind { End, Ident, Number, String, Punct } kind = End;
    QString text;
    long value = 0;
    int line = 0;
    QString file;
};

class Parser {
public:
    Parser(const QStringList& includeDirs, Module& module) : m_includeDirs(includeDirs), m_module(module) {}

    void Run(const SourceLines& source, const QString& fileName, const QString& baseDir)
    {
        Preprocess(source, fileName, baseDir, 0);
        while (Peek().kind != Token::End)
            Statement();
    }

private:
    QStringList m_includeDirs;
    Module& m_module;
    QHash<QString, long> m_defines;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    QString m_currentDir;
    UINT m_codePage = kDefaultCodePage;   // what the lines of bytes are read in
    std::map<QString, QString> m_tokenDirs;   // file -> directory (for icon paths)
    // Where each string id and dialog key was defined: a second definition would silently
    // replace the first, so it is refused.
    std::map<UINT, Token> m_stringAt;
    std::map<QString, Token> m_dialogAt;

    static QString Where(const Token& at) { return QStringLiteral("%1(%2)").arg(QFileInfo(at.file).fileName()).arg(at.line); }

    [[noreturn]] void Fail(const Token& at, const QString& what) const
    {
        throw ParseError{QStringLiteral("%1: %2").arg(Where(at), what)};
    }

    // Records the definition of `key` at `at`; fails naming both places when it was defined before.
    template <class Key>
    void DefineOnce(std::map<Key, Token>& seen, const Key& key, const Token& at, const QString& what) const
    {
        const auto [first, inserted] = seen.emplace(key, at);
        if (!inserted)
            Fail(at, QStringLiteral("%1 is defined twice: at %2 and at %3").arg(what, Where(first->second), Where(at)));
    }

    // ---- preprocessing and tokens ------------------------------------------------------------
    void Preprocess(const SourceLines& source, const QString& fileName, const QString& baseDir, int depth)
    {
        if (depth > 16)
            throw ParseError{QStringLiteral("%1: #include nested too deeply").arg(fileName)};
        m_tokenDirs[fileName] = baseDir;
        std::vector<bool> active{true};   // stack of #if states (the top is the current one)
        std::vector<bool> taken{true};
        bool inComment = false;
        QString pending;
        int pendingLine = 0;
        for (int i = 0; i < source.size(); ++i) {
            const bool on = std::all_of(active.begin(), active.end(), [](bool b) { return b; });
            QString line = source.Line(i, m_codePage, on);
            // Line continuation.
            while (line.endsWith(QLatin1Char('\\')) && i + 1 < source.size()) {
                line.chop(1);
                line += source.Line(++i, m_codePage, on);
            }
            const QString trimmed = line.trimmed();
            if (!inComment && trimmed.startsWith(QLatin1Char('#'))) {
                Directive(trimmed.mid(1).trimmed(), fileName, baseDir, i + 1, active, taken, depth);
                continue;
            }
            if (!on)
                continue;
            Tokenize(line, fileName, i + 1, inComment, source.NarrowCodePage(m_codePage));
        }
        (void)pending;
        (void)pendingLine;
        if (active.size() != 1)
            throw ParseError{QStringLiteral("%1: #if without #endif").arg(QFileInfo(fileName).fileName())};
    }

    void Directive(const QString& d, const QString& fileName, const QString& baseDir, int line, std::vector<bool>& active,
                   std::vector<bool>& taken, int depth)
    {
        const int space = d.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString name = space < 0 ? d : d.left(space);
        QString rest = space < 0 ? QString() : d.mid(space + 1).trimmed();
        const int comment = rest.indexOf(QLatin1String("//"));
        if (comment >= 0 && !rest.startsWith(QLatin1Char('"')))
            rest = rest.left(comment).trimmed();
        const bool on = std::all_of(active.begin(), active.end(), [](bool b) { return b; });
        if (name == QLatin1String("ifdef") || name == QLatin1String("ifndef")) {
            const bool defined = m_defines.contains(rest) || builtinSymbols().contains(rest);
            const bool value = name == QLatin1String("ifdef") ? defined : !defined;
            active.push_back(value);
            taken.push_back(value);
            return;
        }
        if (name == QLatin1String("if")) {
            const bool value = EvalCondition(rest);
            active.push_back(value);
            taken.push_back(value);
            return;
        }
        if (name == QLatin1String("elif")) {
            if (active.size() < 2)
                throw ParseError{QStringLiteral("%1(%2): #elif without #if").arg(QFileInfo(fileName).fileName()).arg(line)};
            const bool value = !taken.back() && EvalCondition(rest);
            active.back() = value;
            taken.back() = taken.back() || value;
            return;
        }
        if (name == QLatin1String("else")) {
            if (active.size() < 2)
                throw ParseError{QStringLiteral("%1(%2): #else without #if").arg(QFileInfo(fileName).fileName()).arg(line)};
            active.back() = !taken.back();
            taken.back() = true;
            return;
        }
        if (name == QLatin1String("endif")) {
            if (active.size() < 2)
                throw ParseError{QStringLiteral("%1(%2): #endif without #if").arg(QFileInfo(fileName).fileName()).arg(line)};
            active.pop_back();
            taken.pop_back();
            return;
        }
        if (!on)
            return;
        if (name == QLatin1String("define")) {
            const QStringList parts = rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (parts.isEmpty())
                return;
            long value = 0;
            if (parts.size() > 1)
                value = EvalExpression(rest.mid(rest.indexOf(parts[1])));
            m_defines.insert(parts[0], value);
            m_module.symbols[parts[0]] = value;
            return;
        }
        if (name == QLatin1String("undef")) {
            m_defines.remove(rest);
            return;
        }
        if (name == QLatin1String("include")) {
            if (rest.startsWith(QLatin1Char('<')))
                return;   // system headers: their symbols are built in
            QString file = rest;
            file.remove(QLatin1Char('"'));
            file.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QString path = FindInclude(file, baseDir);
            if (path.isEmpty()) {
                // Headers of the Windows SDK and the framework are built in.
                static const QStringList known = {QStringLiteral("afxres.h"), QStringLiteral("windows.h"),
                                                  QStringLiteral("winres.h"), QStringLiteral("commctrl.h"),
                                                  QStringLiteral("afxres.rc"), QStringLiteral("afxprint.rc")};
                if (known.contains(QFileInfo(file).fileName().toLower()))
                    return;
                throw ParseError{QStringLiteral("%1(%2): cannot open include file \"%3\"")
                                     .arg(QFileInfo(fileName).fileName()).arg(line).arg(file)};
            }
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw ParseError{QStringLiteral("%1(%2): cannot read include file \"%3\"")
                                     .arg(QFileInfo(fileName).fileName()).arg(line).arg(file)};
            m_module.files.push_back(path);
            Preprocess(SourceLines::FromFile(f.readAll(), path), path, QFileInfo(path).absolutePath(), depth + 1);
            return;
        }
        if (name == QLatin1String("pragma") && rest.startsWith(QLatin1String("code_page"))) {
            CodePagePragma(rest, fileName, line);
            return;
        }
        // Other pragmas, #error, #line and others carry nothing for resources.
    }

    // #pragma code_page(N) or code_page(DEFAULT): the code page of the lines of bytes that
    // follow, in this file and in the files it includes after it (a file with a byte-order mark
    // keeps its own encoding).
    void CodePagePragma(const QString& pragma, const QString& fileName, int line)
    {
        static const QRegularExpression form(QStringLiteral("^code_page\\s*\\(\\s*([^)\\s]*)\\s*\\)$"));
        const QRegularExpressionMatch m = form.match(pragma);
        const QString where = QStringLiteral("%1(%2)").arg(QFileInfo(fileName).fileName()).arg(line);
        if (!m.hasMatch())
            throw ParseError{QStringLiteral("%1: expected #pragma code_page(N) or code_page(DEFAULT) but found \"#pragma %2\"")
                                 .arg(where, pragma)};
        const QString value = m.captured(1);
        if (value.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0) {
            m_codePage = kDefaultCodePage;
            return;
        }
        bool ok = false;
        const uint page = value.toUInt(&ok);
        if (!ok || !IsValidCodePage(page))
            throw ParseError{QStringLiteral("%1: unknown code page \"%2\" in #pragma code_page (the code pages read are "
                                            "65001 (UTF-8), 1253, 1252 and 737)")
                                 .arg(where, value)};
        m_codePage = page;
    }

    QString FindInclude(const QString& file, const QString& baseDir) const
    {
        if (QFileInfo(file).isAbsolute())
            return QFileInfo::exists(file) ? file : QString();
        QStringList dirs{baseDir};
        dirs += m_includeDirs;
        for (const QString& dir : dirs) {
            const QString p = QDir(dir).filePath(file);
            if (QFileInfo::exists(p))
                return p;
            // Case-insensitive match, as on Windows.
            const QFileInfo fi(p);
            const QDir d(fi.absolutePath());
            for (const QString& entry : d.entryList(QDir::Files)) {
                if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
                    return d.filePath(entry);
            }
        }
        return QString();
    }

    bool EvalCondition(const QString& expr)
    {
        QString e = expr;
        static const QRegularExpression defined(QStringLiteral("defined\\s*\\(?\\s*(\\w+)\\s*\\)?"));
        QRegularExpressionMatch m;
        while ((m = defined.match(e)).hasMatch()) {
            const QString n = m.captured(1);
            const bool d = m_defines.contains(n) || builtinSymbols().contains(n);
            e.replace(m.capturedStart(), m.capturedLength(), d ? QStringLiteral("1") : QStringLiteral("0"));
        }
        e.replace(QLatin1Char('!'), QLatin1String(" NOT "));
        return EvalExpression(e) != 0;
    }

    long EvalExpression(const QString& expr)
    {
        // Reuses the statement tokenizer on a private token list.
        std::vector<Token> saved;
        saved.swap(m_tokens);
        const size_t savedPos = m_pos;
        bool comment = false;
        Tokenize(expr, QString(), 0, comment, m_codePage);
        m_pos = 0;
        long value = 0;
        try {
            value = Expression(0);
        } catch (const ParseError&) {
            value = 0;
        }
        m_tokens.swap(saved);
        m_pos = savedPos;
        return value;
    }

    // The text of a quoted string from `i` (past its opening quote) to its closing quote, `i`
    // then past it. "" is a quote. Escapes are read as the Windows resource compiler reads
    // them: \n \t \r \a (0x08, which right-aligns the rest of a menu item) \\ \" and the
    // numeric ones. In a narrow string \ooo (one to three octal digits) and \xhh (one or two
    // hexadecimal digits) are a byte in `narrowPage`, the code page in force: a run of them is
    // decoded together ("\xCE\xB1" in UTF-8 is α) and refused when it is no text in that page.
    // In an L"..." string \xhhhh (one to four digits) and \ooo are UTF-16 code units. Any
    // other backslash stays as it is.
    QString QuotedString(const QString& line, int& i, bool wide, UINT narrowPage, const Token& at) const
    {
        const int n = static_cast<int>(line.size());
        QString s;
        QByteArray bytes;   // a run of narrow escaped bytes not yet decoded
        int bytesFrom = 0;  // the column of its first escape
        const auto flush = [&] {
            if (bytes.isEmpty())
                return;
            QString text;
            const qsizetype bad = tv::DecodeExact(narrowPage, bytes.constData(), bytes.size(), text);
            if (bad >= 0)
                Fail(at, QStringLiteral("the escaped byte 0x%1 (column %2) is not valid in %3; an L\"...\" string takes "
                                        "\\xhhhh for a Unicode character")
                             .arg(QString::number(static_cast<unsigned char>(bytes[bad]), 16).toUpper().rightJustified(2, u'0'))
                             .arg(bytesFrom + 1)
                             .arg(EncodingName(narrowPage)));
            s += text;
            bytes.clear();
        };
        const auto digits = [&](int from, int most, int base) {
            int end = from;
            while (end < n && end - from < most && QStringLiteral("0123456789abcdef").left(base).contains(line[end].toLower()))
                ++end;
            return end;
        };
        while (i < n) {
            const QChar ch = line[i];
            if (ch == QLatin1Char('\\') && i + 1 < n) {
                const QChar e = line[i + 1];
                const bool hex = e == QLatin1Char('x') || e == QLatin1Char('X');
                const int from = hex ? i + 2 : i + 1;
                const int end = hex ? digits(from, wide ? 4 : 2, 16) : digits(from, 3, 8);
                if (end > from) {
                    const uint value = line.mid(from, end - from).toUInt(nullptr, hex ? 16 : 8);
                    if (wide) {
                        s += QChar(char16_t(value));
                    } else {
                        if (value > 0xFF)
                            Fail(at, QStringLiteral("the octal escape \\%1 (column %2) is more than a byte")
                                         .arg(line.mid(from, end - from)).arg(i + 1));
                        if (bytes.isEmpty())
                            bytesFrom = i;
                        bytes += static_cast<char>(value);
                    }
                    i = end;
                    continue;
                }
                flush();
                i += 2;
                switch (e.unicode()) {
                case 'n': s += QLatin1Char('\n'); break;
                case 't': s += QLatin1Char('\t'); break;
                case 'r': s += QLatin1Char('\r'); break;
                case 'a': s += QChar(0x08); break;
                case '\\': s += QLatin1Char('\\'); break;
                case '"': s += QLatin1Char('"'); break;
                default: s += QLatin1Char('\\'); s += e; break;
                }
                continue;
            }
            flush();
            if (ch == QLatin1Char('"')) {
                ++i;
                if (i < n && line[i] == QLatin1Char('"')) {
                    s += QLatin1Char('"');
                    ++i;
                    continue;
                }
                for (qsizetype k = 0; k < s.size(); ++k) {
                    if (s[k].isHighSurrogate() && k + 1 < s.size() && s[k + 1].isLowSurrogate())
                        ++k;
                    else if (s[k].isSurrogate())
                        Fail(at, QStringLiteral("the escape of U+%1 is half a surrogate pair")
                                     .arg(QString::number(s[k].unicode(), 16).toUpper()));
                }
                return s;
            }
            s += ch;
            ++i;
        }
        Fail(at, QStringLiteral("unterminated string"));
    }

    void Tokenize(const QString& line, const QString& file, int lineNo, bool& inComment, UINT narrowPage)
    {
        int i = 0;
        const int n = static_cast<int>(line.size());
        while (i < n) {
            if (inComment) {
                const int end = line.indexOf(QLatin1String("*/"), i);
                if (end < 0)
                    return;
                inComment = false;
                i = end + 2;
                continue;
            }
            const QChar c = line[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (line.mid(i, 2) == QLatin1String("//"))
                return;
            if (line.mid(i, 2) == QLatin1String("/*")) {
                inComment = true;
                i += 2;
                continue;
            }
            Token t;
            t.line = lineNo;
            t.file = file;
            if (c == QLatin1Char('"') || ((c == QLatin1Char('L') || c == QLatin1Char('l')) && i + 1 < n && line[i + 1] == QLatin1Char('"'))) {
                const bool wide = c != QLatin1Char('"');
                i += wide ? 2 : 1;
                t.kind = Token::String;
                t.text = QuotedString(line, i, wide, narrowPage, t);
                m_tokens.push_back(t);
                continue;
            }
            if (c.isDigit()) {
                int j = i;
                while (j < n && (line[j].isLetterOrNumber()))
                    ++j;
                QString num = line.mid(i, j - i);
                while (num.endsWith(QLatin1Char('L')) || num.endsWith(QLatin1Char('l')) || num.endsWith(QLatin1Char('U')) ||
                       num.endsWith(QLatin1Char('u')))
                    num.chop(1);
                bool ok = false;
                const qlonglong v = num.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? num.mid(2).toLongLong(&ok, 16)
                                                                                             : num.toLongLong(&ok, 10);
                if (!ok)
                    Fail(t, QStringLiteral("bad number \"%1\"").arg(line.mid(i, j - i)));
                t.kind = Token::Number;
                t.value = static_cast<long>(v);
                t.text = num;
                m_tokens.push_back(t);
                i = j;
                continue;
            }
            if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i;
                while (j < n && (line[j].isLetterOrNumber() || line[j] == QLatin1Char('_') || line[j] == QLatin1Char('.')))
                    ++j;
                t.kind = Token::Ident;
                t.text = line.mid(i, j - i);
                m_tokens.push_back(t);
                i = j;
                continue;
            }
            t.kind = Token::Punct;
            t.text = c;
            m_tokens.push_back(t);
            ++i;
        }
    }

    const Token& Peek(size_t ahead = 0) const
    {
        static const Token end;
        return m_pos + ahead < m_tokens.size() ? m_tokens[m_pos + ahead] : end;
    }

    Token Next()
    {
        if (m_pos >= m_tokens.size()) {
            Token t;
            if (!m_tokens.empty()) {
                t.file = m_tokens.back().file;
                t.line = m_tokens.back().line;
            }
            Fail(t, QStringLiteral("unexpected end of script"));
        }
        return m_tokens[m_pos++];
    }

    bool IsWord(const Token& t, const char* word) const
    {
        return t.kind == Token::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsPunct(const Token& t, char p) const { return t.kind == Token::Punct && t.text == QLatin1Char(p); }

    void Expect(char p)
    {
        const Token t = Next();
        if (!IsPunct(t, p))
            Fail(t, QStringLiteral("expected '%1' but found \"%2\"").arg(QLatin1Char(p)).arg(t.text));
    }
    bool Accept(char p)
    {
        if (IsPunct(Peek(), p)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void ExpectBegin()
    {
        const Token t = Next();
        if (!IsWord(t, "BEGIN") && !IsPunct(t, '{'))
            Fail(t, QStringLiteral("expected BEGIN but found \"%1\"").arg(t.text));
    }
    bool AtEnd() const { return IsWord(Peek(), "END") || IsPunct(Peek(), '}'); }

    // Expressions: | & + - ~ NOT, parentheses, numbers and symbols.
    long Expression(int)
    {
        long v = Term();
        for (;;) {
            if (Accept('|')) {
                v |= Term();
            } else if (Accept('+')) {
                v += Term();
            } else if (Accept('&')) {
                v &= Term();
            } else if (IsPunct(Peek(), '-') && Peek(1).kind != Token::End) {
                ++m_pos;
                v -= Term();
            } else {
                return v;
            }
        }
    }

    long Term()
    {
        const Token t = Next();
        if (IsPunct(t, '(')) {
            const long v = Expression(0);
            Expect(')');
            return v;
        }
        if (IsPunct(t, '-'))
            return -Term();
        if (IsPunct(t, '~'))
            return ~Term();
        if (IsWord(t, "NOT"))
            return ~Term();
        if (t.kind == Token::Number)
            return t.value;
        if (t.kind == Token::Ident)
            return Symbol(t);
        Fail(t, QStringLiteral("expected a number but found \"%1\"").arg(t.text));
    }

    long Symbol(const Token& t) const
    {
        auto it = m_defines.constFind(t.text);
        if (it != m_defines.constEnd())
            return it.value();
        auto b = builtinSymbols().constFind(t.text);
        if (b != builtinSymbols().constEnd())
            return b.value();
        Fail(t, QStringLiteral("undefined symbol \"%1\"").arg(t.text));
    }

    // Style lists: "A | B | NOT C" applied to a default style.
    DWORD StyleExpression(DWORD base)
    {
        DWORD style = base;
        bool first = true;
        for (;;) {
            if (!first && !Accept('|'))
                break;
            first = false;
            if (IsWord(Peek(), "NOT")) {
                ++m_pos;
                style &= ~static_cast<DWORD>(Term());
            } else {
                style |= static_cast<DWORD>(Term());
            }
        }
        return style;
    }

    int Number()
    {
        return static_cast<int>(Expression(0));
    }

    // A resource key: a number, a defined symbol, or a name.
    QString ResourceKey(const Token& t) const
    {
        if (t.kind == Token::Number)
            return Key(static_cast<UINT>(t.value));
        if (t.kind == Token::String)
            return t.text.toUpper();
        if (t.kind == Token::Ident) {
            if (m_defines.contains(t.text))
                return Key(static_cast<UINT>(m_defines.value(t.text)));
            if (builtinSymbols().contains(t.text))
                return Key(static_cast<UINT>(builtinSymbols().value(t.text)));
            return t.text.toUpper();
        }
        Fail(t, QStringLiteral("expected a resource id but found \"%1\"").arg(t.text));
    }

    QString FilePath(const Token& t) const
    {
        QString file = t.text;
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString dir = m_tokenDirs.count(t.file) ? m_tokenDirs.at(t.file) : QString();
        const QString found = FindInclude(file, dir);
        if (found.isEmpty())
            Fail(t, QStringLiteral("cannot open file \"%1\"").arg(t.text));
        m_module.files.push_back(found);
        return found;
    }

    QByteArray ReadFile(const Token& t) const
    {
        QFile f(FilePath(t));
        if (!f.open(QIODevice::ReadOnly))
            Fail(t, QStringLiteral("cannot read file \"%1\"").arg(t.text));
        return f.readAll();
    }

    // Skips the options between a statement's header and its BEGIN.
    void SkipOptionsToBegin()
    {
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), '{'))
            Next();
    }

    void SkipBlock()
    {
        SkipOptionsToBegin();
        ExpectBegin();
        int depth = 1;
        while (depth > 0) {
            const Token t = Next();
            if (IsWord(t, "BEGIN") || IsPunct(t, '{'))
                ++depth;
            else if (IsWord(t, "END") || IsPunct(t, '}'))
                --depth;
        }
    }

    // ---- statements -----------------------------------------------------------------------------
    void Statement()
    {
        const Token first = Next();
        if (IsWord(first, "STRINGTABLE")) {
            StringTable();
            return;
        }
        if (IsWord(first, "LANGUAGE")) {
            Number();
            Expect(',');
            Number();
            return;
        }
        if (IsWord(first, "VERSION") || IsWord(first, "CHARACTERISTICS")) {
            Number();
            return;
        }
        const Token type = Next();
        const QString key = ResourceKey(first);
        const QString t = type.text.toUpper();
        if (t == QLatin1String("DIALOG") || t == QLatin1String("DIALOGEX")) {
            DefineOnce(m_dialogAt, key, first, QStringLiteral("dialog %1").arg(key));
            Dialog(key, t == QLatin1String("DIALOGEX"));
        } else if (t == QLatin1String("MENU") || t == QLatin1String("MENUEX")) {
            Menu(key, t == QLatin1String("MENUEX"));
        } else if (t == QLatin1String("ACCELERATORS")) {
            Accelerators(key);
        } else if (t == QLatin1String("TOOLBAR")) {
            Toolbar(key);
        } else if (t == QLatin1String("ICON")) {
            m_module.icons[key] = ReadFile(Next());
        } else if (t == QLatin1String("BITMAP")) {
            m_module.bitmaps[key] = ReadFile(Next());
        } else if (t == QLatin1String("CURSOR") || t == QLatin1String("FONT") || t == QLatin1String("RT_MANIFEST") ||
                   t == QLatin1String("24") || t == QLatin1String("REGISTRY") ||
                   t == QLatin1String("WAVE") || t == QLatin1String("TYPELIB")) {
            if (Peek().kind == Token::String)
                FilePath(Next());   // the file must exist; its contents are not used here
            else
                SkipBlock();
        } else if (t == QLatin1String("RCDATA") || t == QLatin1String("HTML") || t == QLatin1String("AVI")) {
            CustomResource(t, key);
        } else if (t == QLatin1String("VERSIONINFO") || t == QLatin1String("DESIGNINFO") ||
                   t == QLatin1String("TEXTINCLUDE") || t == QLatin1String("AFX_DIALOG_LAYOUT") ||
                   t == QLatin1String("DLGINIT") || t == QLatin1String("MESSAGETABLE")) {
            SkipBlock();
        } else if (type.kind == Token::String || (IsCustomTypeName(t) && Peek().kind == Token::String)) {
            // A type of the script's own ("TEXT", "MSG", ...), given by a file.
            CustomResource(t, key);
        } else {
            Fail(type, QStringLiteral("unknown resource type \"%1\"").arg(type.text));
        }
    }

    // A name of a resource type of the script's own: letters, digits and underscores, not
    // starting with a digit.
    static bool IsCustomTypeName(const QString& t)
    {
        if (t.isEmpty() || t[0].isDigit())
            return false;
        for (const QChar c : t) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
                return false;
        }
        return true;
    }

    // A custom resource: its file's contents are kept; an inline data block is skipped.
    void CustomResource(const QString& typeKey, const QString& key)
    {
        if (Peek().kind == Token::String)
            m_module.customs[CustomKey(typeKey, key)] = ReadFile(Next());
        else
            SkipBlock();
    }

    Token ExpectString()
    {
        const Token t = Next();
        if (t.kind != Token::String)
            Fail(t, QStringLiteral("expected a string but found \"%1\"").arg(t.text));
        return t;
    }

    void StringTable()
    {
        SkipOptionsToBegin();
        ExpectBegin();
        while (!AtEnd()) {
            const Token at = Peek();
            const UINT id = static_cast<UINT>(Number());
            DefineOnce(m_stringAt, id, at, QStringLiteral("string %1").arg(id));
            Accept(',');
            const Token text = ExpectString();
            m_module.strings[id] = text.text;
        }
        Next();
    }

    void Dialog(const QString& key, bool extended)
    {
        DialogTemplate d;
        d.key = key;
        d.extended = extended;
        d.x = Number();
        Expect(',');
        d.y = Number();
        Expect(',');
        d.cx = Number();
        Expect(',');
        d.cy = Number();
        if (Accept(','))
            Number();   // help id
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool styleSet = false;
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), '{')) {
            const Token opt = Next();
            const QString o = opt.text.toUpper();
            if (o == QLatin1String("STYLE")) {
                d.style = StyleExpression(0);
                styleSet = true;
            } else if (o == QLatin1String("EXSTYLE")) {
                d.exStyle = StyleExpression(0);
            } else if (o == QLatin1String("CAPTION")) {
                d.caption = ExpectString().text;
                if (!styleSet)
                    d.style |= WS_CAPTION;
            } else if (o == QLatin1String("FONT")) {
                d.fontSize = Number();
                Expect(',');
                d.fontFace = ExpectString().text;
                if (Accept(',')) {
                    d.fontWeight = Number();
                    if (Accept(',')) {
                        d.fontItalic = Number() != 0;
                        if (Accept(','))
                            Number();
                    }
                }
                d.style |= DS_SETFONT;
            } else if (o == QLatin1String("MENU")) {
                d.menu = ResourceKey(Next());
            } else if (o == QLatin1String("CLASS")) {
                d.className = ExpectString().text;
            } else if (o == QLatin1String("LANGUAGE")) {
                Number();
                Expect(',');
                Number();
            } else if (o == QLatin1String("VERSION") || o == QLatin1String("CHARACTERISTICS")) {
                Number();
            } else {
                Fail(opt, QStringLiteral("unknown dialog option \"%1\"").arg(opt.text));
            }
        }
        ExpectBegin();
        while (!AtEnd())
            d.controls.push_back(Control());
        Next();
        m_module.dialogs[key] = d;
    }

    struct ControlKind {
        const char* keyword;
        const char* className;
        DWORD style;
        bool hasText;
    };

    ControlTemplate Control()
    {
        static const ControlKind kinds[] = {
            {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
            {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true},
            {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
            {"GROUPBOX", "Button", BS_GROUPBOX, true},
            {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", "ComboBox", CBS_SIMPLE | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
            {"SCROLLBAR", "ScrollBar", SBS_HORZ, false},
        };
        const Token kw = Next();
        ControlTemplate c;
        if (IsWord(kw, "CONTROL")) {
            c.text = TextOrId();
            Expect(',');
            c.id = Number();
            Expect(',');
            const Token cls = Next();
            c.className = cls.kind == Token::String ? cls.text : ClassFromIdent(cls);
            Expect(',');
            c.style = StyleExpression(WS_CHILD | WS_VISIBLE);
            Expect(',');
            Rect(c);
            if (Accept(','))
                c.exStyle = StyleExpression(0);
            if (Accept(','))
                Number();   // help id
            return c;
        }
        if (IsWord(kw, "ICON")) {
            c.className = QStringLiteral("Static");
            c.text = TextOrId();
            Expect(',');
            c.id = Number();
            Expect(',');
            c.x = Number();
            Expect(',');
            c.y = Number();
            c.style = WS_CHILD | WS_VISIBLE | SS_ICON;
            if (Accept(',')) {
                c.cx = Number();
                Expect(',');
                c.cy = Number();
                if (Accept(','))
                    c.style = StyleExpression(c.style);
                if (Accept(','))
                    c.exStyle = StyleExpression(0);
            }
            return c;
        }
        for (const ControlKind& k : kinds) {
            if (!IsWord(kw, k.keyword))
                continue;
            c.className = QString::fromLatin1(k.className);
            if (k.hasText) {
                c.text = TextOrId();
                Expect(',');
            }
            c.id = Number();
            Expect(',');
            Rect(c);
            c.style = WS_CHILD | WS_VISIBLE | k.style;
            if (Accept(','))
                c.style = StyleExpression(c.style);
            if (Accept(','))
                c.exStyle = StyleExpression(0);
            if (Accept(','))
                Number();
            return c;
        }
        Fail(kw, QStringLiteral("unknown control statement \"%1\"").arg(kw.text));
    }

    QString ClassFromIdent(const Token& t) const
    {
        static const QHash<QString, QString> names = {
            {QStringLiteral("WC_LISTVIEW"), QStringLiteral("SysListView32")},
            {QStringLiteral("WC_TABCONTROL"), QStringLiteral("SysTabControl32")},
            {QStringLiteral("PROGRESS_CLASS"), QStringLiteral("msctls_progress32")},
            {QStringLiteral("DATETIMEPICK_CLASS"), QStringLiteral("SysDateTimePick32")},
            {QStringLiteral("WC_TREEVIEW"), QStringLiteral("SysTreeView32")},
            {QStringLiteral("BUTTON"), QStringLiteral("Button")},
            {QStringLiteral("EDIT"), QStringLiteral("Edit")},
            {QStringLiteral("STATIC"), QStringLiteral("Static")},
        };
        auto it = names.constFind(t.text.toUpper());
        if (it == names.constEnd())
            Fail(t, QStringLiteral("unknown window class \"%1\"").arg(t.text));
        return it.value();
    }

    QString TextOrId()
    {
        const Token t = Next();
        if (t.kind == Token::String)
            return t.text;
        return ResourceKey(t);
    }

    void Rect(ControlTemplate& c)
    {
        c.x = Number();
        Expect(',');
        c.y = Number();
        Expect(',');
        c.cx = Number();
        Expect(',');
        c.cy = Number();
    }

    void Menu(const QString& key, bool extended)
    {
        MenuTemplate m;
        m.key = key;
        SkipOptionsToBegin();
        ExpectBegin();
        while (!AtEnd())
            m.items.push_back(MenuItem(extended));
        Next();
        m_module.menus[key] = m;
    }

    MenuItemTemplate MenuItem(bool extended)
    {
        const Token kw = Next();
        MenuItemTemplate item;
        if (IsWord(kw, "POPUP")) {
            item.text = ExpectString().text;
            item.flags = MF_POPUP;
            MenuOptions(item, extended);
            ExpectBegin();
            while (!AtEnd())
                item.children.push_back(MenuItem(extended));
            Next();
            return item;
        }
        if (!IsWord(kw, "MENUITEM"))
            Fail(kw, QStringLiteral("expected MENUITEM or POPUP but found \"%1\"").arg(kw.text));
        if (IsWord(Peek(), "SEPARATOR")) {
            Next();
            item.flags = MF_SEPARATOR;
            return item;
        }
        item.text = ExpectString().text;
        if (extended && item.text.isEmpty() && !Accept(',')) {
            item.flags = MF_SEPARATOR;
            return item;
        }
        if (!extended)
            Expect(',');
        item.id = static_cast<UINT>(Number());
        MenuOptions(item, extended);
        return item;
    }

    void MenuOptions(MenuItemTemplate& item, bool extended)
    {
        for (;;) {
            if (extended) {
                // MENUEX: , type, state numbers.
                if (!Accept(','))
                    return;
                if (IsPunct(Peek(), ','))
                    continue;
                const long v = Expression(0);
                if (v & 0x800)
                    item.flags |= MF_SEPARATOR;
                if (v & 0x3)
                    item.flags |= MF_GRAYED;
                if (v & 0x8)
                    item.flags |= MF_CHECKED;
                continue;
            }
            Accept(',');
            const Token& t = Peek();
            if (IsWord(t, "CHECKED"))
                item.flags |= MF_CHECKED;
            else if (IsWord(t, "GRAYED"))
                item.flags |= MF_GRAYED;
            else if (IsWord(t, "INACTIVE"))
                item.flags |= MF_DISABLED;
            else if (IsWord(t, "MENUBARBREAK"))
                item.flags |= MF_MENUBARBREAK;
            else if (IsWord(t, "MENUBREAK"))
                item.flags |= MF_MENUBREAK;
            else if (IsWord(t, "HELP"))
                item.flags |= MF_HELP;
            else
                return;
            ++m_pos;
        }
    }

    void Accelerators(const QString& key)
    {
        std::vector<AccelEntry> table;
        SkipOptionsToBegin();
        ExpectBegin();
        while (!AtEnd()) {
            AccelEntry e;
            const Token ev = Next();
            bool isChar = false;
            if (ev.kind == Token::String) {
                isChar = true;
                const QString s = ev.text;
                if (s.size() == 2 && s[0] == QLatin1Char('^')) {
                    e.key = static_cast<WORD>(s[1].toUpper().unicode() - 'A' + 1);
                } else if (s.size() == 1) {
                    e.key = s[0].unicode();
                } else {
                    Fail(ev, QStringLiteral("bad accelerator key \"%1\"").arg(s));
                }
            } else {
                --m_pos;
                e.key = static_cast<WORD>(Number());
            }
            Expect(',');
            e.command = static_cast<WORD>(Number());
            while (Accept(',')) {
                const Token o = Next();
                const QString w = o.text.toUpper();
                if (w == QLatin1String("VIRTKEY"))
                    e.flags |= FVIRTKEY;
                else if (w == QLatin1String("ASCII"))
                    e.flags &= static_cast<BYTE>(~FVIRTKEY);
                else if (w == QLatin1String("NOINVERT"))
                    e.flags |= FNOINVERT;
                else if (w == QLatin1String("SHIFT"))
                    e.flags |= FSHIFT;
                else if (w == QLatin1String("CONTROL"))
                    e.flags |= FCONTROL;
                else if (w == QLatin1String("ALT"))
                    e.flags |= FALT;
                else
                    Fail(o, QStringLiteral("unknown accelerator option \"%1\"").arg(o.text));
            }
            if (isChar && (e.flags & FVIRTKEY))
                e.key = static_cast<WORD>(QChar(e.key).toUpper().unicode());
            table.push_back(e);
        }
        Next();
        m_module.accelerators[key] = table;
    }

    void Toolbar(const QString& key)
    {
        ToolbarTemplate tb;
        tb.key = key;
        tb.cx = Number();
        Expect(',');
        tb.cy = Number();
        ExpectBegin();
        while (!AtEnd()) {
            const Token t = Next();
            if (IsWord(t, "SEPARATOR"))
                tb.buttons.push_back(0);
            else if (IsWord(t, "BUTTON"))
                tb.buttons.push_back(static_cast<UINT>(Number()));
            else
                Fail(t, QStringLiteral("expected BUTTON or SEPARATOR but found \"%1\"").arg(t.text));
        }
        Next();
        m_module.toolbars[key] = tb;
    }
};

} // namespace

std::shared_ptr<Module> ParseScriptText(const QString& text, const QString& baseDir, const QStringList& includeDirs,
                                        QString* error)
{
    auto module = std::make_shared<Module>();
    Parser parser(includeDirs, *module);
    try {
        parser.Run(SourceLines::FromText(text), QDir(baseDir).filePath(QStringLiteral("script.rc")), baseDir);
    } catch (const ParseError& e) {
        if (error)
            *error = e.message;
        return nullptr;
    }
    return module;
}

std::shared_ptr<Module> ParseScript(const QString& path, const QStringList& includeDirs, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot open the script").arg(path);
        return nullptr;
    }
    auto module = std::make_shared<Module>();
    Parser parser(includeDirs, *module);
    module->files.push_back(QFileInfo(path).absoluteFilePath());
    try {
        parser.Run(SourceLines::FromFile(f.readAll(), path), path, QFileInfo(path).absolutePath());
    } catch (const ParseError& e) {
        if (error)
            *error = e.message;
        return nullptr;
    }
    return module;
}

} // namespace tv::rc
