// The message box's RTF reader (see RtfText.h).
#include "tvframelib/controls/RtfText.h"

#include "platform/win32/CodePage.h"

#include <QtGui/QColor>
#include <vector>

namespace tv::controls {
namespace {

// Turns a subset of RTF into HTML: bold, italic, underline, text colour, line breaks, tabs and
// escaped characters. RtfToHtml sends text without the RTF opening down a plain path and gives the
// rest to a Reader, whose Run scans once from left to right. Braces save and restore a State, so
// formatting ends with its group, while control words go through ControlWord to Apply. Text
// reaches the result through Emit, which opens a span when the style changes. The colour table and
// the scan position belong to the Reader, not to the State.
struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
    bool skip = false;
    int ucSkip = 1;
};

// Serves one text and one call of Run, since the position and the collected HTML are not reset.
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) {}

    QString Run()
    {
        std::vector<State> stack;
        State state;
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('{')) {
                // Saved before skip can be set below, so the closing brace brings back the outer
                // group's value. Inner groups start from a copy and stay skipped with their
                // parent.
                stack.push_back(state);
                ++m_pos;
                // Only looks ahead; the two characters are consumed by ControlWord on the next
                // round.
                if (m_text.mid(m_pos, 2) == QLatin1String("\\*"))
                    state.skip = true;
                continue;
            }
            if (c == QLatin1Char('}')) {
                // This flag is not part of State, so restoring the stack would not clear it.
                if (state.skip && m_inColourTable)
                    m_inColourTable = false;
                // A closing brace without an opening one is passed over and leaves the state
                // alone.
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                ++m_pos;
                continue;
            }
            if (c == QLatin1Char('\\')) {
                // Called in skipped groups too, since the words there must still be stepped over
                // and the colour table read. It moves at least one character on, which keeps the
                // loop going forward.
                ControlWord(state);
                continue;
            }
            ++m_pos;
            // Raw line ends only wrap the RTF source; visible breaks come from control words or an
            // escaped line end.
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                continue;
            if (m_inColourTable) {
                if (c == QLatin1Char(';'))
                    EndColour();
                continue;
            }
            if (!state.skip)
                Emit(state, QString(c));
        }
        CloseSpan();
        return m_html;
    }

private:
    void ControlWord(State& state)
    {
        ++m_pos;   // the backslash
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        if (!c.isLetter()) {
            ++m_pos;
            if (c == QLatin1Char('\'')) {
                const QString hex = m_text.mid(m_pos, 2);
                // Advances by what was really there, which is less than 2 at the end of the text.
                m_pos += hex.size();
                bool ok = false;
                const int byte = hex.toInt(&ok, 16);
                if (ok && !state.skip && !m_inColourTable)
                    Emit(state, QString(QChar(DecodeByte(CodePage::Ansi, static_cast<unsigned char>(byte)))));
                return;
            }
            if (state.skip || m_inColourTable)
                return;
            if (c == QLatin1Char('~'))
                Emit(state, QString(QChar(0xA0)));
            else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                Emit(state, QString(c));
            else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                Break(state, QStringLiteral("<br/>"));
            return;
        }
        // Splits a word into letters, an optional signed number and one optional space: "\b0 text"
        // gives the word b with number 0 and leaves "text". A word without digits gets number 1
        // and hasNumber false.
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isLetter())
            ++m_pos;
        const QString word = m_text.mid(start, m_pos - start);
        const qsizetype numberStart = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('-'))
            ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit())
            ++m_pos;
        const QString numberText = m_text.mid(numberStart, m_pos - numberStart);
        const bool hasNumber = !numberText.isEmpty() && numberText != QLatin1String("-");
        const int number = hasNumber ? numberText.toInt() : 1;
        // One space only ends the control word and is not text; a second one would be shown.
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(' '))
            ++m_pos;
        Apply(state, word, number, hasNumber);
    }

    void Apply(State& state, const QString& word, int number, bool hasNumber)
    {
        static const QStringList skipped = {QStringLiteral("fonttbl"), QStringLiteral("stylesheet"), QStringLiteral("info"),
                                            QStringLiteral("pict"), QStringLiteral("header"), QStringLiteral("footer"),
                                            QStringLiteral("headerl"), QStringLiteral("headerr"), QStringLiteral("footerl"),
                                            QStringLiteral("footerr"), QStringLiteral("object"), QStringLiteral("listtable"),
                                            QStringLiteral("listoverridetable"), QStringLiteral("generator")};
        if (skipped.contains(word)) {
            // The group's closing brace restores the saved state and so ends the skipping.
            state.skip = true;
            return;
        }
        if (word == QLatin1String("colortbl")) {
            state.skip = true;
            m_inColourTable = true;
            m_colours.clear();
            m_pending = QColor();
            return;
        }
        // Must stand before the skip test, because the colour table's own group is marked as
        // skipped.
        if (m_inColourTable) {
            if (word == QLatin1String("red"))
                m_red = number;
            else if (word == QLatin1String("green"))
                m_green = number;
            else if (word == QLatin1String("blue"))
                m_blue = number, m_hasColour = true;
            return;
        }
        if (state.skip)
            return;
        // A bare word switches the format on, as does a number other than 0: "\b" starts bold and
        // "\b0" ends it.
        const bool on = !hasNumber || number != 0;
        if (word == QLatin1String("par") || word == QLatin1String("line"))
            Break(state, QStringLiteral("<br/>"));
        else if (word == QLatin1String("tab"))
            Emit(state, QStringLiteral("\t"));
        else if (word == QLatin1String("b"))
            state.bold = on;
        else if (word == QLatin1String("i"))
            state.italic = on;
        else if (word == QLatin1String("ul"))
            state.underline = on;
        else if (word == QLatin1String("ulnone"))
            state.underline = false;
        else if (word == QLatin1String("cf"))
            state.colour = number;
        else if (word == QLatin1String("plain"))
            state.bold = state.italic = state.underline = false, state.colour = 0;
        else if (word == QLatin1String("uc"))
            state.ucSkip = std::max(0, number);
        else if (word == QLatin1String("u"))
            Unicode(state, number);
    }

    void Unicode(const State& state, int number)
    {
        // Code units above 32767 are written as negative numbers, so -10179 becomes 55357.
        const char16_t ch = static_cast<char16_t>(number < 0 ? number + 65536 : number);
        Emit(state, QString(QChar(ch)));
        // Skip the fall-back characters that follow (a \'hh counts as one).
        for (int i = 0; i < state.ucSkip && m_pos < m_text.size(); ++i) {
            if (m_text[m_pos] == QLatin1Char('\\') && m_text.mid(m_pos + 1, 1) == QLatin1String("'"))
                m_pos += 4;
            else if (m_text[m_pos] == QLatin1Char('{') || m_text[m_pos] == QLatin1Char('}'))
                break;
            else
                ++m_pos;
        }
    }

    void EndColour()
    {
        // An entry without components still takes an index. In ";\red255\green0\blue0;" the first
        // semicolon stores an invalid colour as entry 0 and the second stores red as entry 1,
        // which "\cf1" selects.
        m_colours.push_back(m_hasColour ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_hasColour = false;
    }

    QString StyleOf(const State& state) const
    {
        QString style;
        if (state.bold)
            style += QStringLiteral("font-weight:bold;");
        if (state.italic)
            style += QStringLiteral("font-style:italic;");
        if (state.underline)
            style += QStringLiteral("text-decoration:underline;");
        // Entry 0, an index beyond the table and an invalid colour add no colour, so the text
        // keeps the default one.
        if (state.colour > 0 && state.colour < static_cast<int>(m_colours.size()) &&
            m_colours[static_cast<size_t>(state.colour)].isValid())
            style += QStringLiteral("color:%1;").arg(m_colours[static_cast<size_t>(state.colour)].name());
        return style;
    }

    void Emit(const State& state, const QString& text)
    {
        const QString style = StyleOf(state);
        // Characters of the same style share one span, though Run emits them one at a time. Text
        // without a style gets no span.
        if (!m_spanOpen || style != m_spanStyle) {
            CloseSpan();
            if (!style.isEmpty()) {
                m_html += QStringLiteral("<span style=\"%1\">").arg(style);
                m_spanOpen = true;
            }
            m_spanStyle = style;
        }
        m_html += text.toHtmlEscaped();
    }

    void Break(const State&, const QString& html)
    {
        // Keeps the break outside the span; the next Emit opens a new one if the style still asks
        // for it.
        CloseSpan();
        m_html += html;
    }

    void CloseSpan()
    {
        if (m_spanOpen)
            m_html += QStringLiteral("</span>");
        m_spanOpen = false;
        m_spanStyle.clear();
    }

    QString m_text;
    qsizetype m_pos = 0;
    QString m_html;
    bool m_spanOpen = false;
    QString m_spanStyle;
    bool m_inColourTable = false;
    std::vector<QColor> m_colours;
    QColor m_pending;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_hasColour = false;
};

} // namespace

QString RtfToHtml(const CString& rtf)
{
    const QString text = rtf.qt();
    // Plain text is escaped first and its line ends replaced after that, since the other order
    // would escape the break tags too.
    if (!text.trimmed().startsWith(QLatin1String("{\\rtf")))
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return Reader(text).Run();
}

} // namespace tv::controls
