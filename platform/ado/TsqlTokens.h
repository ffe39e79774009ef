// The T-SQL bridge's tokenizer and the small readers of its tokens, shared by the bridge's rules
// (TsqlBridge.cpp) and the statement and function rewriting beside it (TsqlFunctions.cpp,
// TsqlStatements.cpp).
#pragma once

#include "platform/ado/ConnectionString.h"

#include <QtCore/QString>
#include <initializer_list>
#include <vector>

namespace tv::ado::tsql {

enum class Tok { Word, Number, String, Bracket, Quoted, Comment, Space, Var, Punct };

struct Token {
    Tok kind;
    QString text;
    bool national = false;  // a string literal written N'...'
};

// The tokens of `s`, blanks and comments included, so that joining their texts gives `s` back
// (less the N of N'...' literals).
std::vector<Token> Tokenize(const QString& s);

// Whether `t` is the word (any case).
bool Is(const Token& t, const char* word);
bool IsServerName(const Token& t);
// Whether `t` is the punctuation character `ch`.
bool IsP(const Token& t, char16_t ch);
// Index of the next significant token after i (skipping blanks and comments), or -1.
int Next(const std::vector<Token>& t, int i);
// Index of the significant token before i, or -1.
int Prev(const std::vector<Token>& t, int i);
// The index of the ')' closing the '(' at `open`, or `end` when none does before it.
int Closing(const std::vector<Token>& t, int open, int end);
bool IsNameToken(const Token& t);
// Whether `t` is one of the words (any case).
bool IsAnyOf(const Token& t, std::initializer_list<const char*> words);
bool IsKeyword(const Token& t);
bool IsPlainName(const QString& s);
QString BracketInner(const QString& b);
// A name token (word, [bracketed], "quoted", #temp) as plain text.
QString NameOf(const Token& t);
// A name as the back-end spells it.
QString NameFor(const QString& name, BackendKind kind);
// `text` as a string literal.
QString Literal(QString text);
// The text of a string literal token, quotes taken off and doubled quotes undone.
QString LiteralText(const Token& t);

} // namespace tv::ado::tsql
