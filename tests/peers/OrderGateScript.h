// A script for the scripted order server (OrderGatePeer): what the server sends on the order
// line and what it expects the order client to answer, step by step.
//
// Invariants:
//  1. Every step's bytes are final when the step is built: texts are encoded to code page 737
//     and end with CR LF; "send-file" reads its file while the script is built, so a script
//     that could be built runs without touching the disk.
//  2. A script that could not be built (bad text file, unreadable file, bad regex, a text to
//     send or expect with a character that code page 737 lacks) carries an error() and the
//     server refuses to run it. Bytes outside 737's texts go through sendRaw / send-raw.
//  3. Received lines are the bytes between two CR LF pairs, decoded from 737. A lone LF stays
//     inside the line (the client's "ADDLN" groups hold one "\n" per order line).
//
// Text form (OrderGateScript::parse / fromFile). One command a line; blank lines and lines
// starting with "#" are skipped. Texts are UTF-8 in the file and go out in code page 737.
// A <text> is everything after the single blank that follows the command, up to the end of
// the line; it may hold the escapes \n (LF), \r (CR), \t (tab), \s (a blank, to make a
// trailing blank visible) and \\ (a backslash). A <regex> is taken as written, without these
// escapes (the expression's own \d, \s, \n apply); it must match the whole line.
//
//   timeout <ms>                 time-out of the expectations that follow (default 10000)
//   grace <ms>                   how long the server waits, after the last step, for the client
//                                to close; a line received meanwhile is a failure (default 1000)
//   send <text>                  one line: <text> in 737 followed by CR LF
//   send-raw <hex>               bytes as given, e.g. "32 32 30 0d 0a" (blanks optional)
//   burst [<offset> ...]         the lines of the "+ <text>" commands that follow, as one
//   + <text>                     byte stream written in pieces cut at the given byte offsets
//                                (a short pause between the pieces, so they arrive apart)
//   expect <text>                the next line is exactly <text>
//   expect-prefix <text>         the next line starts with <text>
//   expect-regex <regex>         the next line matches <regex> as a whole
//   expect-repeated <n> <text>   the next n lines are each <text> (also -prefix / -regex forms:
//                                expect-repeated-prefix, expect-repeated-regex)
//   expect-lines-until <text>    lines are taken until one is <text> (also -prefix / -regex)
//   expect-silence <ms>          no line arrives within <ms> (the client sends no reply)
//   expect-close [<ms>]          the client closes the connection (within the time-out)
//   send-file <path> [options]   every line of the file as "GETLN <line>\n" (a relative path is
//                                taken from the script file's folder); options:
//                                  lines=<n>           only the first n lines (a file cut off)
//                                  burst               all lines at once, then the n replies
//                                  split=<a>,<b>,...   byte offsets at which a burst is cut
//                                  encoding=ansi|utf8  the file's text (default ansi: 1253)
//                                  keyword=<word>      another keyword than GETLN
//                                  no-lf               do not add "\n" to each line
//                                Each line is answered by the client's "801 ..." line
//                                (lock-step by default: one line, then its reply).
//   upload <path> [options]      the client's upload of an order file: "700 ...", then each
//                                group of up to 5 lines ("ADDLN <line>\n<line>\n...") is
//                                expected and answered "701 ..."; the last "701" expects the
//                                closing keyword. Options: closing=MKPAR|MKENT|BATE (default
//                                MKPAR), encoding=ansi|utf8 (default ansi). An empty file is
//                                expected as "ADDLN " (the keyword and a blank).
//   wait <ms>                    a pause; what the client sends meanwhile is kept for later steps
//   close                        the server closes the connection; the session ends here
//
// Example:
//   send 220 OrderGate έτοιμο.
//   expect APPMD 1
//   send 221 Χρήστης;
//   expect USER FARM01
//   send-file answer.txt lines=3
//   close
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tvpeers {

// How an expected line is compared with a received one (after decoding from 737).
struct LineMatch
{
    enum class Kind { Exact, Prefix, Regex };
    Kind kind = Kind::Exact;
    QString text;

    static LineMatch exact(const QString& line) { return {Kind::Exact, line}; }
    static LineMatch prefix(const QString& start) { return {Kind::Prefix, start}; }
    // The pattern must match the whole line. An invalid pattern matches nothing.
    static LineMatch regex(const QString& pattern) { return {Kind::Regex, pattern}; }

    bool matches(const QString& line) const;
    // "exactly "...", "starting with "..."" or "matching /.../", for failure messages.
    QString describe() const;
    // Empty when usable, else why not (an invalid regular expression; a text with a character
    // that code page 737 lacks, which no received line can hold).
    QString problem() const;
};

// One step. Built through OrderGateScript; the fields used depend on the kind.
struct ScriptStep
{
    enum class Kind { Send, Expect, ExpectUntil, ExpectSilence, ExpectClose, Wait, Close };
    Kind kind = Kind::Send;
    QByteArray bytes;           // Send: what goes on the wire
    QList<qsizetype> splitAt;   // Send: byte offsets at which the writes are cut
    LineMatch match;            // Expect (each line), ExpectUntil (the terminator)
    LineMatch each;             // ExpectUntil: every line before the terminator (when hasEach)
    bool hasEach = false;
    int count = 1;              // Expect: how many lines in a row
    int timeoutMs = -1;         // Expect*, ExpectClose: -1 takes the script's default
    int ms = 0;                 // Wait, ExpectSilence
    QString origin;             // where the step came from ("script.txt:12"), empty for C++ steps
};

// Options of sendFile / sendLines: data lines the client appends to its receive file.
struct DataLineOptions
{
    enum class Encoding { Ansi, Utf8 };
    QString keyword = QStringLiteral("GETLN");
    bool appendLineFeed = true; // "GETLN <line>\n": the client writes the argument as it comes
    bool lockStep = true;       // one line, then its reply; false: all lines, then all replies
    QList<qsizetype> splitAt;   // burst only: byte offsets at which the burst is cut
    int maxLines = -1;          // -1 all lines; else only the first maxLines (a cut-off file)
    Encoding encoding = Encoding::Ansi; // sendFile: the file's text (Windows-1253 or UTF-8)
};

// The client's answer to each data line.
QString LineAddedReply();

class OrderGateScript
{
public:
    OrderGateScript() = default;

    // Builder. Each call appends one step (sendFile/sendLines several) and returns *this.
    OrderGateScript& send(const QString& line);
    OrderGateScript& sendRaw(const QByteArray& bytes, const QList<qsizetype>& splitAt = {});
    // The lines as one stream, cut at splitAt (offsets into the encoded bytes; offsets outside
    // the stream are ignored).
    OrderGateScript& burst(const QStringList& lines, const QList<qsizetype>& splitAt = {});
    OrderGateScript& expect(const QString& line, int timeoutMs = -1);
    OrderGateScript& expect(const LineMatch& match, int timeoutMs = -1);
    OrderGateScript& expectPrefix(const QString& start, int timeoutMs = -1);
    OrderGateScript& expectRegex(const QString& pattern, int timeoutMs = -1);
    OrderGateScript& expectRepeated(const LineMatch& match, int count, int timeoutMs = -1);
    // Takes lines until one matches terminator; when each is given, every line before it must
    // match each. The time-out runs for the whole step.
    OrderGateScript& expectLinesUntil(const LineMatch& terminator, int timeoutMs = -1);
    OrderGateScript& expectLinesUntil(const LineMatch& terminator, const LineMatch& each,
                                      int timeoutMs = -1);
    OrderGateScript& expectSilence(int ms);
    OrderGateScript& expectClose(int timeoutMs = -1);
    OrderGateScript& wait(int ms);
    OrderGateScript& close();
    // Data lines from memory, or from a file read now (an unreadable file sets error()).
    OrderGateScript& sendLines(const QStringList& lines, const DataLineOptions& options = {});
    OrderGateScript& sendFile(const QString& path, const DataLineOptions& options = {});
    OrderGateScript& append(const OrderGateScript& other);

    // Defaults used at run time by steps that give -1.
    OrderGateScript& setExpectTimeout(int ms);
    OrderGateScript& setEndGrace(int ms);
    // Pause between the pieces of a cut write (default 30 ms).
    OrderGateScript& setSplitPause(int ms);
    int expectTimeout() const { return m_expectTimeoutMs; }
    int endGrace() const { return m_endGraceMs; }
    int splitPause() const { return m_splitPauseMs; }

    const QList<ScriptStep>& steps() const { return m_steps; }
    // Empty when the script can run; else the first problem met while building it.
    QString error() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }

    // The text form above. On bad input the returned script carries error() naming the line.
    // baseDir resolves relative send-file paths.
    static OrderGateScript parse(const QString& text, const QString& baseDir,
                                 const QString& sourceName = QStringLiteral("script"));
    static OrderGateScript fromFile(const QString& path);

    // Reads a text file's lines (CR LF or LF ends, a last line without an end included).
    // Returns false with *error set when the file cannot be read.
    static bool readLines(const QString& path, DataLineOptions::Encoding encoding,
                          QStringList* lines, QString* error);

private:
    OrderGateScript& addStep(ScriptStep step);
    void setError(const QString& error);

    QList<ScriptStep> m_steps;
    QString m_error;
    QString m_origin; // origin given to the steps being added (set by the parser)
    int m_expectTimeoutMs = 10000;
    int m_endGraceMs = 1000;
    int m_splitPauseMs = 30;
};

// Line bytes as they go on the wire: the text in 737 followed by CR LF.
QByteArray EncodeLine(const QString& text);
// A received line for messages: control characters shown as \r, \n, \xHH.
QString ShowLine(const QString& line);

} // namespace tvpeers
