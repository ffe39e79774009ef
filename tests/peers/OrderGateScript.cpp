// Building and reading order-server scripts.
#include "tests/peers/OrderGateScript.h"

#include "tests/peers/OrderGateExchanges.h"

#include "platform/win32/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace tvpeers {

// Builds the list of steps that a scripted server plays, either through chained calls or from a
// text form with one command per line. The builder methods reduce their input to ScriptStep values
// and pass them to addStep(), which tags each with the current origin. Problems do not throw:
// setError() keeps the first one, and the script has to be checked for validity before it is
// played. parse() splits the text into lines and lets Parser turn each command into the same
// builder calls, holding back a burst until its last line is known.
QString LineAddedReply()
{
    return QStringLiteral("801 Προστέθηκε 1 γραμμή στο αρχείο του Client.");
}

QByteArray EncodeLine(const QString& text)
{
    // Adds the CR LF that ends a line on the wire. A line feed already in the text stays, so "A\n"
    // goes out as "A\n\r\n".
    return tv::Encode(tv::CodePage::Oem, text) + "\r\n";
}

QString ShowLine(const QString& line)
{
    // For messages only: control characters become visible, so a tab shows as \x09. A backslash is
    // not doubled, so the result cannot be turned back into the line with certainty.
    QString out;
    for (QChar ch : line) {
        if (ch == u'\r')
            out += QStringLiteral("\\r");
        else if (ch == u'\n')
            out += QStringLiteral("\\n");
        else if (ch.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QChar(u'0'));
        else
            out += ch;
    }
    return out;
}

namespace {

// Empty when every character of text has its own byte in code page 737; else the first one
// that has not (it would go out as a best-fit letter or "?", and could never come in).
QString Missing737(const QString& text)
{
    // Encodes and decodes each character and compares the result with the original. A substitute
    // letter comes back as a different character, so the comparison finds it.
    for (QChar ch : text)
        if (tv::DecodeByte(tv::CodePage::Oem, tv::EncodeChar(tv::CodePage::Oem, ch.unicode())) != ch.unicode())
            return QStringLiteral("\"%1\" (U+%2) has no byte in code page 737 in \"%3\"")
                .arg(ch)
                .arg(ch.unicode(), 4, 16, QChar(u'0'))
                .arg(ShowLine(text));
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// LineMatch

bool LineMatch::matches(const QString& line) const
{
    switch (kind) {
    case Kind::Exact:
        return line == text;
    case Kind::Prefix:
        // An empty prefix matches any line.
        return line.startsWith(text);
    case Kind::Regex: {
        // The pattern has to cover the whole line: 8\d\d matches "801" but not "801 text", which
        // needs 8\d\d.* instead.
        const QRegularExpression re(QRegularExpression::anchoredPattern(text));
        return re.isValid() && re.match(line).hasMatch();
    }
    }
    return false;
}

QString LineMatch::describe() const
{
    switch (kind) {
    case Kind::Exact:
        return QStringLiteral("exactly \"%1\"").arg(ShowLine(text));
    case Kind::Prefix:
        return QStringLiteral("starting with \"%1\"").arg(ShowLine(text));
    case Kind::Regex:
        return QStringLiteral("matching /%1/").arg(text);
    }
    return {};
}

QString LineMatch::problem() const
{
    // Exact and prefix texts have to exist in the code page, as received lines are decoded from
    // it. A regular expression is checked for its syntax only.
    if (kind != Kind::Regex)
        return Missing737(text);
    const QRegularExpression re(text);
    if (re.isValid())
        return {};
    return QStringLiteral("invalid regular expression /%1/: %2").arg(text, re.errorString());
}

// ---------------------------------------------------------------------------------------------
// Builder

OrderGateScript& OrderGateScript::addStep(ScriptStep step)
{
    // The origin is "name:line" while parse() is running and empty for a script built in code.
    // Failure messages use it to point at the step.
    step.origin = m_origin;
    m_steps.append(std::move(step));
    return *this;
}

void OrderGateScript::setError(const QString& error)
{
    // Keeps the first error; later ones are dropped. The origin of the moment goes in front, so it
    // has to be set before the call.
    if (m_error.isEmpty())
        m_error = m_origin.isEmpty() ? error : m_origin + QStringLiteral(": ") + error;
}

OrderGateScript& OrderGateScript::send(const QString& line)
{
    // The step is added even when the text cannot be encoded; the recorded error is what marks the
    // script as unusable.
    if (const QString missing = Missing737(line); !missing.isEmpty())
        setError(missing);
    return sendRaw(EncodeLine(line));
}

OrderGateScript& OrderGateScript::sendRaw(const QByteArray& bytes, const QList<qsizetype>& splitAt)
{
    // The bytes go out as given, without a CR LF. The offsets are not checked here; those outside
    // the bytes are left out when the step is played.
    ScriptStep step;
    step.kind = ScriptStep::Kind::Send;
    step.bytes = bytes;
    step.splitAt = splitAt;
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::burst(const QStringList& lines, const QList<qsizetype>& splitAt)
{
    // All lines become one Send step, and the offsets count through the joined bytes, line ends
    // included. "AB" and "CD" make 8 bytes, and an offset of 3 cuts between the CR and the LF of
    // the first line.
    QByteArray bytes;
    for (const QString& line : lines) {
        if (const QString missing = Missing737(line); !missing.isEmpty())
            setError(missing);
        bytes += EncodeLine(line);
    }
    return sendRaw(bytes, splitAt);
}

OrderGateScript& OrderGateScript::expect(const QString& line, int timeoutMs)
{
    return expect(LineMatch::exact(line), timeoutMs);
}

OrderGateScript& OrderGateScript::expect(const LineMatch& match, int timeoutMs)
{
    // The other forms of a single expectation end here, as a repeated one with a count of 1.
    return expectRepeated(match, 1, timeoutMs);
}

OrderGateScript& OrderGateScript::expectPrefix(const QString& start, int timeoutMs)
{
    return expect(LineMatch::prefix(start), timeoutMs);
}

OrderGateScript& OrderGateScript::expectRegex(const QString& pattern, int timeoutMs)
{
    return expect(LineMatch::regex(pattern), timeoutMs);
}

OrderGateScript& OrderGateScript::expectRepeated(const LineMatch& match, int count, int timeoutMs)
{
    if (!match.problem().isEmpty())
        setError(match.problem());
    if (count < 1)
        setError(QStringLiteral("a repeated expectation needs a count of at least 1"));
    ScriptStep step;
    step.kind = ScriptStep::Kind::Expect;
    step.match = match;
    // A count below 1 has been recorded as an error above; the step still gets a count of 1 so
    // that the list stays well formed.
    step.count = std::max(count, 1);
    // A negative time-out is stored as it is and replaced by the script's default when played, so
    // a later setExpectTimeout() still affects this step.
    step.timeoutMs = timeoutMs;
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::expectLinesUntil(const LineMatch& terminator, int timeoutMs)
{
    if (!terminator.problem().isEmpty())
        setError(terminator.problem());
    ScriptStep step;
    step.kind = ScriptStep::Kind::ExpectUntil;
    step.match = terminator;
    step.timeoutMs = timeoutMs;
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::expectLinesUntil(const LineMatch& terminator,
                                                   const LineMatch& each, int timeoutMs)
{
    if (!each.problem().isEmpty())
        setError(each.problem());
    // Relies on the call adding exactly one step, at the end of the list; the two lines below
    // complete that step.
    expectLinesUntil(terminator, timeoutMs);
    m_steps.last().each = each;
    m_steps.last().hasEach = true;
    return *this;
}

OrderGateScript& OrderGateScript::expectSilence(int ms)
{
    ScriptStep step;
    step.kind = ScriptStep::Kind::ExpectSilence;
    // Clamped because -1 would give a wait that does not expire. With 0 the step only looks at
    // lines that have already been received.
    step.ms = std::max(ms, 0);
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::expectClose(int timeoutMs)
{
    ScriptStep step;
    step.kind = ScriptStep::Kind::ExpectClose;
    step.timeoutMs = timeoutMs;
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::wait(int ms)
{
    ScriptStep step;
    step.kind = ScriptStep::Kind::Wait;
    // Clamped for the same reason as in expectSilence().
    step.ms = std::max(ms, 0);
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::close()
{
    ScriptStep step;
    step.kind = ScriptStep::Kind::Close;
    return addStep(std::move(step));
}

OrderGateScript& OrderGateScript::sendLines(const QStringList& lines, const DataLineOptions& options)
{
    QStringList chosen = lines;
    // A negative maxLines means all lines, while 0 sends none.
    if (options.maxLines >= 0 && options.maxLines < chosen.size())
        chosen = chosen.mid(0, options.maxLines);
    const QString suffix = options.appendLineFeed ? QStringLiteral("\n") : QString();
    QStringList wire;
    // With keyword K and the line feed switched on, the line "A" becomes "K A\n" and leaves as "K
    // A\n\r\n" once send() or burst() has added the line end.
    for (const QString& line : chosen)
        wire.append(options.keyword + u' ' + line + suffix);

    // In lock step the server waits for the client's reply before the next line, so three lines
    // give six steps. As a burst they give two: one send and one expectation of three replies. The
    // split offsets apply to the burst only.
    if (options.lockStep) {
        for (const QString& line : wire) {
            send(line);
            expect(LineAddedReply());
        }
        return *this;
    }
    // No lines means no steps. Going on would ask for a repeat count of 0, which expectRepeated()
    // records as an error.
    if (wire.isEmpty())
        return *this;
    burst(wire, options.splitAt);
    return expectRepeated(LineMatch::exact(LineAddedReply()), int(wire.size()));
}

OrderGateScript& OrderGateScript::sendFile(const QString& path, const DataLineOptions& options)
{
    // The file is read while the script is being built, so changing it afterwards does not affect
    // the steps.
    QStringList lines;
    QString error;
    if (!readLines(path, options.encoding, &lines, &error)) {
        setError(error);
        return *this;
    }
    return sendLines(lines, options);
}

OrderGateScript& OrderGateScript::append(const OrderGateScript& other)
{
    // The other script's error is taken over only when there is none here yet, and without a new
    // origin. Its steps keep their own origins, but its time-out, grace and pause settings are not
    // taken over.
    if (!other.m_error.isEmpty() && m_error.isEmpty())
        m_error = other.m_error;
    m_steps.append(other.m_steps);
    return *this;
}

OrderGateScript& OrderGateScript::setExpectTimeout(int ms)
{
    m_expectTimeoutMs = std::max(ms, 0);
    return *this;
}

OrderGateScript& OrderGateScript::setEndGrace(int ms)
{
    // With 0 the grace is over at once, and only lines already received can still count as
    // unexpected.
    m_endGraceMs = std::max(ms, 0);
    return *this;
}

OrderGateScript& OrderGateScript::setSplitPause(int ms)
{
    m_splitPauseMs = std::max(ms, 0);
    return *this;
}

bool OrderGateScript::readLines(const QString& path, DataLineOptions::Encoding encoding,
                                QStringList* lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the data file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString text = encoding == DataLineOptions::Encoding::Utf8
                             ? QString::fromUtf8(bytes)
                             : tv::Decode(tv::CodePage::Ansi, bytes);
    // Splits at LF, then removes one CR per line, so both kinds of line end work: "A\r\n\r\nB"
    // gives "A", an empty line and "B".
    QStringList split = text.split(u'\n');
    // An empty file also splits into one empty text, which is removed here, so it yields no lines.
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast(); // the end of the last line, not an empty line
    for (QString& line : split)
        if (line.endsWith(u'\r'))
            line.chop(1);
    *lines = split;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text form

namespace {

// Resolves the escapes of a script text. Returns false on an unknown escape.
bool Unescape(const QString& raw, QString* out, QString* error)
{
    out->clear();
    // Works from left to right and consumes both characters of an escape, so \\n gives a backslash
    // and the letter n, not a line feed. On failure the output holds only the part resolved so
    // far.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw.at(i);
        if (ch != u'\\') {
            out->append(ch);
            continue;
        }
        if (i + 1 >= raw.size()) {
            *error = QStringLiteral("a backslash ends the text");
            return false;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 'n': out->append(u'\n'); break;
        case 'r': out->append(u'\r'); break;
        case 't': out->append(u'\t'); break;
        // Makes a blank at the start or end of a text visible in the script.
        case 's': out->append(u' '); break;
        case '\\': out->append(u'\\'); break;
        default:
            *error = QStringLiteral("unknown escape \"\\%1\"").arg(next);
            return false;
        }
    }
    return true;
}

bool ParseHex(const QString& text, QByteArray* out)
{
    // Blanks are removed before counting, so the digits may be grouped freely: "38 30 31" and
    // "383031" both give the three bytes of "801".
    QString digits = text;
    digits.remove(u' ');
    digits.remove(u'\t');
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return false;
    // Needed because fromHex() skips characters that are not hex digits instead of reporting them,
    // which would quietly send other bytes.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hex.match(digits).hasMatch())
        return false;
    *out = QByteArray::fromHex(digits.toLatin1());
    return true;
}

bool ParseInt(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Accepts 0 and above. On failure the target keeps its value, so callers can preset a default.
    if (!ok || v < 0)
        return false;
    *value = v;
    return true;
}

bool ParseOffsets(const QStringList& parts, QList<qsizetype>* offsets)
{
    for (const QString& part : parts) {
        // Empty parts come from repeated blanks or from a command without arguments; "burst" alone
        // therefore means no split offsets.
        if (part.isEmpty())
            continue;
        int v = 0;
        if (!ParseInt(part, &v))
            return false;
        offsets->append(v);
    }
    return true;
}

// "expect", "expect-prefix", "expect-regex" and the like: the match kind from the suffix.
bool SplitMatchCommand(const QString& command, const QString& base, LineMatch::Kind* kind)
{
    // Compares whole names, so "expect" does not also catch "expect-repeated". False only means
    // that another command has to be tried, not that there is an error.
    if (command == base)
        *kind = LineMatch::Kind::Exact;
    else if (command == base + QStringLiteral("-prefix"))
        *kind = LineMatch::Kind::Prefix;
    else if (command == base + QStringLiteral("-regex"))
        *kind = LineMatch::Kind::Regex;
    else
        return false;
    return true;
}

// The text of an expectation: escapes resolved, except in a regular expression, which is taken
// as written (its own \d, \s, \n apply).
bool MatchText(LineMatch::Kind kind, const QString& raw, QString* out, QString* error)
{
    if (kind == LineMatch::Kind::Regex) {
        *out = raw;
        return true;
    }
    return Unescape(raw, out, error);
}

// Carries what lasts from one command to the next while a text is parsed. A method that returns
// false has put the reason in error, and parse() passes it to the script.
struct Parser
{
    OrderGateScript& script;
    QString baseDir;
    // Set by the "timeout" command for the expectations after it; -1 leaves them to the script's
    // default.
    int timeoutMs = -1;
    QString error;

    bool command(const QString& name, const QString& argument);
    bool sendFile(const QString& argument);
    bool upload(const QString& argument);
};

bool Parser::upload(const QString& argument)
{
    // Words are separated by blanks, so the path itself cannot contain one.
    const QStringList words = argument.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        error = QStringLiteral("upload needs the path of the order file");
        return false;
    }
    QString closing = gate::UploadClosing(1);
    DataLineOptions::Encoding encoding = DataLineOptions::Encoding::Ansi;
    for (const QString& word : words.mid(1)) {
        // "closing=" is 8 characters long; with nothing after it the word falls through and is
        // reported as an unknown option.
        if (word.startsWith(QLatin1String("closing=")) && word.size() > 8)
            closing = word.mid(8);
        else if (word == QLatin1String("encoding=ansi"))
            encoding = DataLineOptions::Encoding::Ansi;
        else if (word == QLatin1String("encoding=utf8"))
            encoding = DataLineOptions::Encoding::Utf8;
        else {
            error = QStringLiteral("unknown upload option \"%1\"").arg(word);
            return false;
        }
    }
    QStringList lines;
    // A relative path is taken from baseDir, an absolute one is used as it is.
    if (!OrderGateScript::readLines(QDir(baseDir).filePath(words.first()), encoding, &lines, &error))
        return false;
    gate::UploadOrder(script, lines, closing);
    return true;
}

bool Parser::sendFile(const QString& argument)
{
    const QStringList words = argument.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        error = QStringLiteral("send-file needs a path");
        return false;
    }
    DataLineOptions options;
    for (const QString& word : words.mid(1)) {
        if (word == QLatin1String("burst")) {
            // Lock step is left only on request; the split offsets below have an effect only
            // together with "burst".
            options.lockStep = false;
        } else if (word == QLatin1String("no-lf")) {
            options.appendLineFeed = false;
        } else if (word.startsWith(QLatin1String("lines="))) {
            if (!ParseInt(word.mid(6), &options.maxLines)) {
                error = QStringLiteral("bad line count \"%1\"").arg(word);
                return false;
            }
        } else if (word.startsWith(QLatin1String("split="))) {
            if (!ParseOffsets(word.mid(6).split(u','), &options.splitAt)) {
                error = QStringLiteral("bad offsets \"%1\"").arg(word);
                return false;
            }
        } else if (word == QLatin1String("encoding=ansi")) {
            options.encoding = DataLineOptions::Encoding::Ansi;
        } else if (word == QLatin1String("encoding=utf8")) {
            options.encoding = DataLineOptions::Encoding::Utf8;
        } else if (word.startsWith(QLatin1String("keyword=")) && word.size() > 8) {
            options.keyword = word.mid(8);
        } else {
            error = QStringLiteral("unknown send-file option \"%1\"").arg(word);
            return false;
        }
    }
    const QString path = QDir(baseDir).filePath(words.first());
    // A file that cannot be read is recorded by the script itself, so true is returned here and
    // the parse loop stops on the script's error.
    script.sendFile(path, options);
    return true;
}

bool Parser::command(const QString& name, const QString& argument)
{
    // The names are tried in turn. Most commands add steps to the script, while "timeout" and
    // "grace" only change settings.
    QString text;
    LineMatch::Kind kind{};
    if (name == QLatin1String("send")) {
        if (!Unescape(argument, &text, &error))
            return false;
        script.send(text);
    } else if (name == QLatin1String("send-raw")) {
        QByteArray bytes;
        if (!ParseHex(argument, &bytes)) {
            error = QStringLiteral("send-raw needs pairs of hex digits");
            return false;
        }
        script.sendRaw(bytes);
    } else if (SplitMatchCommand(name, QStringLiteral("expect"), &kind)) {
        if (!MatchText(kind, argument, &text, &error))
            return false;
        script.expect(LineMatch{kind, text}, timeoutMs);
    } else if (SplitMatchCommand(name, QStringLiteral("expect-repeated"), &kind)) {
        // The count ends at the first blank: "3 801 text" expects the line "801 text" three times.
        // With a regular expression the rest is the pattern.
        const qsizetype blank = argument.indexOf(u' ');
        int count = 0;
        if (blank < 0 || !ParseInt(argument.left(blank), &count) || count < 1) {
            error = QStringLiteral("expect-repeated needs a count and a text");
            return false;
        }
        if (!MatchText(kind, argument.mid(blank + 1), &text, &error))
            return false;
        script.expectRepeated(LineMatch{kind, text}, count, timeoutMs);
    } else if (SplitMatchCommand(name, QStringLiteral("expect-lines-until"), &kind)) {
        if (!MatchText(kind, argument, &text, &error))
            return false;
        script.expectLinesUntil(LineMatch{kind, text}, timeoutMs);
    } else if (name == QLatin1String("expect-silence") || name == QLatin1String("wait")
               || name == QLatin1String("timeout") || name == QLatin1String("grace")) {
        // These four share one argument check. "timeout" affects only the expectations after it,
        // whereas "grace" applies to the whole script wherever it stands, and the last one counts.
        int ms = 0;
        if (!ParseInt(argument, &ms)) {
            error = QStringLiteral("%1 needs a time in milliseconds").arg(name);
            return false;
        }
        if (name == QLatin1String("expect-silence"))
            script.expectSilence(ms);
        else if (name == QLatin1String("wait"))
            script.wait(ms);
        else if (name == QLatin1String("timeout"))
            timeoutMs = ms;
        else
            script.setEndGrace(ms);
    } else if (name == QLatin1String("expect-close")) {
        // Starts from the current time-out, which an argument replaces for this command alone.
        int ms = timeoutMs;
        if (!argument.trimmed().isEmpty() && !ParseInt(argument, &ms)) {
            error = QStringLiteral("expect-close takes a time in milliseconds");
            return false;
        }
        script.expectClose(ms);
    } else if (name == QLatin1String("close")) {
        script.close();
    } else if (name == QLatin1String("send-file")) {
        return sendFile(argument);
    } else if (name == QLatin1String("upload")) {
        return upload(argument);
    } else {
        error = QStringLiteral("unknown command \"%1\"").arg(name);
        return false;
    }
    return true;
}

} // namespace

OrderGateScript OrderGateScript::parse(const QString& text, const QString& baseDir,
                                       const QString& sourceName)
{
    OrderGateScript script;
    Parser parser{script, baseDir, -1, QString()};
    const QStringList lines = text.split(u'\n');

    // A burst collects its "+ <text>" lines first.
    bool inBurst = false;
    QList<qsizetype> burstOffsets;
    QStringList burstLines;
    QString burstOrigin;
    // Adds the collected lines as one step under the origin of the "burst" line. It changes
    // m_origin, so the caller has to set that again for its own line afterwards.
    auto flushBurst = [&] {
        if (!inBurst)
            return;
        script.m_origin = burstOrigin;
        script.burst(burstLines, burstOffsets);
        inBurst = false;
        burstLines.clear();
        burstOffsets.clear();
    };

    // Stops at the first error, so the message names the line where the trouble began.
    for (qsizetype i = 0; i < lines.size() && script.isValid(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString origin = QStringLiteral("%1:%2").arg(sourceName).arg(i + 1);
        // Outside a burst such a line is not special: it is read as a command named "+" and
        // rejected as unknown.
        if (inBurst && line.startsWith(QLatin1String("+ "))) {
            QString item;
            if (!Unescape(line.mid(2), &item, &parser.error)) {
                script.m_origin = origin;
                script.setError(parser.error);
                break;
            }
            burstLines.append(item);
            continue;
        }
        // Any other line ends the burst, including an empty line or a comment, so the burst's step
        // is added before the step of this line.
        flushBurst();
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        script.m_origin = origin;
        // Only the first blank separates name and argument, and the rest is kept as written: "send
        // A" with two blanks sends " A". An indented line has an empty name and is therefore an
        // unknown command.
        const qsizetype blank = line.indexOf(u' ');
        const QString name = blank < 0 ? line : line.left(blank);
        const QString argument = blank < 0 ? QString() : line.mid(blank + 1);
        if (name == QLatin1String("burst")) {
            if (!ParseOffsets(argument.split(u' '), &burstOffsets)) {
                script.setError(QStringLiteral("burst needs byte offsets"));
                break;
            }
            inBurst = true;
            burstOrigin = origin;
            continue;
        }
        if (!parser.command(name, argument))
            script.setError(parser.error);
    }
    // A burst at the very end of the text has no following line to complete it, so it is added
    // here. After an error it is dropped.
    if (script.isValid())
        flushBurst();
    // Otherwise steps added later in code would carry the number of the last line parsed.
    script.m_origin.clear();
    return script;
}

OrderGateScript OrderGateScript::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives a script without steps that carries the error, so callers
        // handle it like a faulty script text.
        OrderGateScript script;
        script.setError(QStringLiteral("cannot read the script \"%1\": %2").arg(path, file.errorString()));
        return script;
    }
    const QFileInfo info(path);
    // Relative paths in the script are resolved from the script's own directory, not the working
    // directory; messages show the file name without its path.
    return parse(QString::fromUtf8(file.readAll()), info.absolutePath(), info.fileName());
}

} // namespace tvpeers
