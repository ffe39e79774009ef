// The tokens of a T-SQL text, shared by the bridge's rewriting and its typing of expressions:
// words, numbers, literals, [bracketed] and "quoted" names, comments, blanks, @variables and
// single punctuation characters. Blanks and comments are tokens too, so that a text put back
// together from its tokens is the text itself.
#pragma once

#include <QtCore/QString>

#include <initializer_list>
#include <vector>

namespace tv::ado::tsql {

enum class Tok { Word, Number, String, Bracket, Quoted, Comment, Space, Var, Punct };

struct Token {
    Tok kind;
    QString text;
};

// The tokens of `s` in order; an N'...' literal loses its prefix.
std::vector<Token> Tokenize(const QString& s);
// Whether `t` is the word `word` (any case).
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
// A word, [bracketed] or "quoted" name.
bool IsNameToken(const Token& t);
// Whether `t` is one of the words (any case).
bool IsAnyOf(const Token& t, std::initializer_list<const char*> words);
// The words that end or join conditions (AND, OR, WHERE, ON, WHEN, ...).
bool IsKeyword(const Token& t);
QString BracketInner(const QString& b);
// A name token (word, [bracketed], "quoted", #temp) as plain text.
QString NameOf(const Token& t);

} // namespace tv::ado::tsql
