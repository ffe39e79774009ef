// The statement tree the typer reads names and queries through: what it finds in each shape of
// statement, its scopes, its bound on nesting, and that no text, however broken or deep, stops
// the bridge that reads it.
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/TsqlTree.h"
#include "platform/ado/TsqlTyper.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tv::ado::tsql::StatementTree;
using Expr = StatementTree::Expr;

// The tree as text: each query "Q<outer core>[core; core]", each core "items / sources ^scope",
// an item "alias=first token", a source "table alias" or "(query) alias".
QString Describe(const QString& sql)
{
    const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(sql);
    const StatementTree tree(tokens);
    QStringList queries;
    for (const StatementTree::Query& q : tree.Queries()) {
        QStringList cores;
        for (int c : q.cores) {
            const StatementTree::Core& core = tree.CoreAt(c);
            QStringList items;
            for (const StatementTree::Item& item : core.items)
                items << item.alias + u'=' + tokens[static_cast<size_t>(item.first)].text;
            if (core.star)
                items << QStringLiteral("*");
            QStringList sources;
            for (const StatementTree::Source& s : core.sources)
                sources << ((s.query >= 0 ? QStringLiteral("(%1)").arg(s.query) : s.table) + (s.alias.isEmpty() ? QString() : u' ' + s.alias));
            cores << items.join(u',') + QStringLiteral(" / ") + sources.join(u',') + QStringLiteral(" ^") + QString::number(core.scope);
        }
        queries << QStringLiteral("Q%1[%2]").arg(q.outer).arg(cores.join(QLatin1String("; ")));
    }
    return queries.join(u' ');
}

TEST(TsqlTree, FindsQueriesCoresSourcesAndScopes)
{
    const struct {
        const char* sql;
        const char* tree;
    } cases[] = {
        {"SELECT ID, PRICE * QTY AS TOTAL, N = QTY, QTY Q FROM dbo.P AS X", "Q-1[=ID,TOTAL=PRICE,N=QTY,Q=QTY / P X ^-1]"},
        {"SELECT DISTINCT TOP (5) T.A FROM (SELECT A FROM R) T ORDER BY 1", "Q-1[=T / (1) T ^-1] Q-1[=A / R ^-1]"},
        {"SELECT 1 UNION ALL SELECT 2.5 EXCEPT SELECT X FROM S", "Q-1[=1 /  ^-1; =2.5 /  ^-1; =X / S ^-1]"},
        {"SELECT (SELECT MAX(D) FROM SB), Q / 2 FROM SA", "Q-1[=(,=Q / SA ^-1] Q0[=MAX / SB ^0]"},
        {"WITH C (K) AS (SELECT ID FROM P), D AS (SELECT K FROM C) SELECT * FROM D", "Q-1[=ID / P ^-1] Q-1[=K / C ^-1] Q-1[* / D ^-1]"},
        {"INSERT INTO W (ID, I) SELECT 1, 2 UNION ALL SELECT 2, -2.7", "Q-1[=1,=2 /  ^-1; =2,=- /  ^-1]"},
        {"UPDATE U SET R = (SELECT MAX(Q) FROM SB) FROM U INNER JOIN SB S ON S.ID = U.ID", "Q0[=MAX / SB ^0]"},
        {"SELECT A FROM T1 LEFT OUTER JOIN T2 B ON B.K = T1.K, T3 WITH (NOLOCK) WHERE EXISTS (SELECT 1 FROM T4 WHERE T4.K = B.K)",
         "Q-1[=A / T1,T2 B,T3 ^-1] Q0[=1 / T4 ^0]"},
        {"CREATE VIEW V (A, B) AS SELECT ID, PRICE / 3 FROM P", "Q-1[=ID,=PRICE / P ^-1]"},
        // aliases written as text literals; a text literal alone is no alias
        {"SELECT 'x' = QTY, QTY AS 'T', QTY N'U', 'a', 'b' + 'c' FROM P", "Q-1[x=QTY,T=QTY,U=QTY,='a',='b' / P ^-1]"},
        // parenthesised branches, with TOP and ORDER BY inside, nested, and in a derived table
        {"(SELECT A FROM R) UNION ALL (SELECT TOP 1 B FROM S ORDER BY B) ORDER BY 1", "Q-1[=A / R ^-1; =B / S ^-1]"},
        {"SELECT 1 UNION (SELECT 2.5) EXCEPT ((SELECT X FROM S))", "Q-1[=1 /  ^-1; =2.5 /  ^-1; =X / S ^-1]"},
        {"SELECT U.X FROM ((SELECT A AS X FROM R) UNION (SELECT B FROM S)) AS U", "Q-1[=U / (1) U ^-1] Q-1[X=A / R ^-1; =B / S ^-1]"},
        {"WITH C AS ((SELECT A FROM R) UNION ALL SELECT B FROM S) SELECT * FROM C", "Q-1[=A / R ^-1; =B / S ^-1] Q-1[* / C ^-1]"},
        {"SELECT (SELECT 1) + (SELECT 2) FROM R", "Q-1[=( / R ^-1] Q0[=1 /  ^0] Q0[=2 /  ^0]"},
        {"IF EXISTS (SELECT A FROM R) SELECT 1", "Q-1[=A / R ^-1] Q-1[=1 /  ^-1]"},
        // a table value constructor: a query whose rows are its cores
        {"SELECT V.A FROM (VALUES (1, 'x'), (2.5, (SELECT MAX(B) FROM S))) AS V (A, B) WHERE A > 1",
         "Q-1[=V / (1) V ^-1] Q-1[=1,='x' /  ^-1; =2.5,=( /  ^-1] Q2[=MAX / S ^2]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.tree), Describe(QString::fromUtf8(c.sql)).toStdString()) << c.sql;

    const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(QStringLiteral("UPDATE U SET R = 1 FROM U INNER JOIN SB S ON S.ID = U.ID"));
    const StatementTree update(tokens);
    ASSERT_EQ(1u, update.Cores().size());
    EXPECT_EQ(3u, update.CoreAt(0).sources.size());  // the table written, and those of FROM
    const std::vector<tv::ado::tsql::Token> view = tv::ado::tsql::Tokenize(QStringLiteral("CREATE VIEW dbo.V (A, B) AS SELECT 1, 2"));
    EXPECT_EQ(QStringLiteral("V"), StatementTree(view).ViewName());
    EXPECT_EQ(QStringList({QStringLiteral("A"), QStringLiteral("B")}), StatementTree(view).ViewColumns());
}

// An expression of the tree as text: a binary operator "[a op b]", a group "(a)", a sign
// "neg(a)" or "pos(a)", a call "NAME(parts)" with a CAST's or CONVERT's type after "AS", a
// CASE "CASE{values}", a subquery "Q<query>", a list "<parts>"; a part that is no single
// expression is its text between '~'.
QString Shape(const StatementTree& tree, const std::vector<tv::ado::tsql::Token>& t, int e)
{
    const auto text = [&](int first, int last) {
        QString s;
        for (int j = first; j <= last; ++j)
            s += t[static_cast<size_t>(j)].text;
        return s;
    };
    const auto parts = [&](int x) {
        QStringList out;
        for (const StatementTree::Argument& a : tree.ArgumentsOf(x))
            out << (a.expression >= 0 ? Shape(tree, t, a.expression) : u'~' + text(a.first, a.last) + u'~');
        return out.join(QStringLiteral(", "));
    };
    const StatementTree::Expression& x = tree.ExpressionAt(e);
    switch (x.kind) {
    case Expr::Binary: return u'[' + Shape(tree, t, x.left) + u' ' + QChar(x.op) + u' ' + Shape(tree, t, x.right) + u']';
    case Expr::Group: return u'(' + Shape(tree, t, x.left) + u')';
    case Expr::Negative: return QStringLiteral("neg(") + Shape(tree, t, x.left) + u')';
    case Expr::Positive: return QStringLiteral("pos(") + Shape(tree, t, x.left) + u')';
    case Expr::Call:
        return t[static_cast<size_t>(x.first)].text + u'(' + parts(e) + (x.typeFirst >= 0 ? QStringLiteral(" AS ") + text(x.typeFirst, x.typeLast) : QString()) + u')';
    case Expr::Case: return QStringLiteral("CASE{") + parts(e).replace(QLatin1String(", "), QLatin1String("; ")) + u'}';
    case Expr::Subquery: return u'Q' + QString::number(x.query);
    case Expr::List: return u'<' + parts(e) + u'>';
    default: return text(x.first, x.last);
    }
}

TEST(TsqlTree, ReadsEachExpressionOnceWithItsPrecedenceAndParts)
{
    const struct {
        const char* expression;  // SELECT <expression> FROM T
        const char* shape;
    } cases[] = {
        {"1 + 2 * 3 - 4", "[[1 + [2 * 3]] - 4]"},
        {"A / B % C * D", "[[[A / B] % C] * D]"},
        {"-A * - - 5 % B", "[[neg(A) * neg(- 5)] % B]"},
        {"+ (A) - (B + C) / 2", "[pos((A)) - [([B + C]) / 2]]"},
        {"A - -1 + +2.5", "[[A - -1] + +2.5]"},
        {"dbo.T.C + [x y] * @@SPID - ?", "[[dbo.T.C + [[x y] * @@SPID]] - ?]"},
        {"CASE WHEN A > 1 THEN A * 2 WHEN B = 0 THEN NULL ELSE 'x' END + 1", "[CASE{[A * 2]; NULL; 'x'} + 1]"},
        {"CASE A WHEN 1 THEN CASE WHEN B IS NULL THEN 0 END ELSE N'y' END", "CASE{CASE{0}; 'y'}"},
        {"ISNULL(A, B + 1) * ROUND(C, 2, 1)", "[ISNULL(A, [B + 1]) * ROUND(C, 2, 1)]"},
        {"CAST(A + 1 AS decimal(10, 2)) / CONVERT(varchar(5), B, 1)", "[CAST([A + 1] AS decimal(10, 2)) / CONVERT(~varchar(5)~, B, 1 AS varchar(5))]"},
        {"LEFT(A, 2) + RIGHT(B, LEN(C))", "[LEFT(A, 2) + RIGHT(B, LEN(C))]"},
        {"COUNT(*) + SUM(DISTINCT A)", "[COUNT(~*~) + SUM(~DISTINCT A~)]"},
        {"(SELECT MAX(D) FROM S) / 3 - ((2))", "[[Q1 / 3] - ((2))]"},
        {"(A = 1) + (1, 2)", "[<~A = 1~> + <1, 2>]"},
    };
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression) + QStringLiteral(" FROM T");
        const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(sql);
        const StatementTree tree(tokens);
        ASSERT_EQ(1u, tree.CoreAt(0).items.size()) << c.expression;
        const StatementTree::Item& item = tree.CoreAt(0).items[0];
        ASSERT_GE(item.expression, 0) << c.expression;
        EXPECT_EQ(std::string(c.shape), Shape(tree, tokens, item.expression).toStdString()) << c.expression;
        // every expression lies within the statement, after those it holds
        for (size_t e = 0; e < tree.Expressions().size(); ++e) {
            const StatementTree::Expression& x = tree.Expressions()[e];
            EXPECT_TRUE(x.first >= 0 && x.first <= x.last && x.last < static_cast<int>(tokens.size())) << c.expression;
            for (const int kid : {x.left, x.right})
                EXPECT_LT(kid, static_cast<int>(e)) << c.expression;
        }
    }

    // found by its tokens: the outermost at a token, a part of it, and a bound on its end
    const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(QStringLiteral("UPDATE T SET A = B * 2 + C WHERE D - 1 > 0"));
    const StatementTree tree(tokens);
    const auto at = [&](const char* word) {
        return static_cast<int>(std::find_if(tokens.begin(), tokens.end(), [&](const auto& k) { return k.text == QLatin1String(word); }) - tokens.begin());
    };
    EXPECT_EQ("[[B * 2] + C]", Shape(tree, tokens, tree.ExpressionStartingAt(at("B"))).toStdString());
    EXPECT_EQ("[B * 2]", Shape(tree, tokens, tree.ExpressionOver(at("B"), at("2"))).toStdString());
    EXPECT_EQ("[B * 2]", Shape(tree, tokens, tree.ExpressionWithin(at("B"), at("C"))).toStdString());
    EXPECT_EQ("B", Shape(tree, tokens, tree.OperandWithin(at("B"), at("C"))).toStdString());
    EXPECT_EQ(-1, tree.ExpressionOver(at("B"), at("+")));  // no expression ends at an operator
    EXPECT_EQ(-1, tree.ExpressionStartingAt(at("WHERE")));
    EXPECT_EQ("[D - 1]", Shape(tree, tokens, tree.ExpressionStartingAt(at("D"))).toStdString());

    // the lists of an INSERT: its columns and each row of VALUES
    const std::vector<tv::ado::tsql::Token> insert = tv::ado::tsql::Tokenize(QStringLiteral("INSERT INTO T (A, B) VALUES (1, 'x'), (-2, ? * 3)"));
    const StatementTree rows(insert);
    QStringList lists;
    for (size_t j = 0; j < insert.size(); ++j)
        if (const int e = rows.ExpressionOpenedAt(static_cast<int>(j)); e >= 0)
            lists << Shape(rows, insert, e);
    EXPECT_EQ(QStringLiteral("T(A, B) | <1, 'x'> | <-2, [? * 3]>"), lists.join(QLatin1String(" | ")));
}

TEST(TsqlTree, ExpressionsAsDeepAsTheTextAllowsAreReadAndTypedWithoutRecursion)
{
    constexpr int kLevels = 100000;
    // parentheses and calls past the bound: no expression is read
    for (const QString& open : {QStringLiteral("("), QStringLiteral("ISNULL(")}) {
        QString sql = QStringLiteral("SELECT ");
        for (int k = 0; k < kLevels; ++k)
            sql += open;
        sql += QStringLiteral("1") + QString(kLevels, u')');
        const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(sql);
        const StatementTree tree(tokens);
        EXPECT_TRUE(tree.Deep());
        EXPECT_TRUE(tree.Expressions().empty());
    }
    // CASE inside CASE, signs and a chain of operators have no bound in the tree: each is read
    // on the tree's own stack, one node per operand, sign and operator
    QString cases = QStringLiteral("SELECT ");
    QString signs = QStringLiteral("SELECT ");
    QString chain = QStringLiteral("SELECT 1");
    for (int k = 0; k < kLevels; ++k) {
        cases += QStringLiteral("CASE WHEN 1 = 1 THEN ");
        signs += QStringLiteral("- ");
        chain += QStringLiteral(" + 1");
    }
    cases += QStringLiteral("2.5");
    for (int k = 0; k < kLevels; ++k)
        cases += QStringLiteral(" END");
    signs += QStringLiteral("A FROM T");
    const struct {
        QString sql;
        size_t nodes;
        Expr outermost;
    } deep[] = {
        {cases, 3 * kLevels + 1, Expr::Case},
        {signs, kLevels + 2, Expr::Negative},  // and the T of FROM
        {chain, 2 * kLevels + 1, Expr::Binary},
    };
    for (const auto& d : deep) {
        const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(d.sql);
        const StatementTree tree(tokens);
        ASSERT_FALSE(tree.Deep());
        EXPECT_EQ(d.nodes, tree.Expressions().size());
        const StatementTree::Item& item = tree.CoreAt(0).items.at(0);
        ASSERT_GE(item.expression, 0);
        EXPECT_EQ(d.outermost, tree.ExpressionAt(item.expression).kind);
        EXPECT_EQ(item.last, tree.ExpressionAt(item.expression).last);
        // the typer types them on a stack of its own, each node once
        const auto column = [](const QString&, const QString&) { return tv::ado::DeclaredSqlType(QStringLiteral("int"), 0, 0); };
        tv::ado::tsql::ExpressionTyper typer(tokens, tv::ado::BackendKind::SQLite, column, {}, {});
        const std::vector<tv::ado::SqlType> types = typer.SelectListTypes();
        ASSERT_EQ(1u, types.size());
        EXPECT_EQ(d.outermost == Expr::Case ? tv::ado::SqlType::Decimal : tv::ado::SqlType::Int, types[0].kind);
    }
}

TEST(TsqlTree, DeepOrBrokenTextNeverStopsTheBridge)
{
    // nesting past the bound: the tree holds nothing and the typer types nothing
    const QString deep = QStringLiteral("SELECT ") + QString(6000, u'(') + QStringLiteral("X") + QString(6000, u')') + QStringLiteral(" FROM T");
    const std::vector<tv::ado::tsql::Token> tokens = tv::ado::tsql::Tokenize(deep);
    EXPECT_TRUE(StatementTree(tokens).Deep());
    EXPECT_TRUE(StatementTree(tokens).Queries().empty());
    // within the bound every level is a query that sees the one around it
    QString nested = QStringLiteral("X");
    for (int k = 0; k < 200; ++k)
        nested = QStringLiteral("(SELECT %1 + 1 FROM T)").arg(nested);
    nested = QStringLiteral("SELECT ") + nested;
    const std::vector<tv::ado::tsql::Token> levels = tv::ado::tsql::Tokenize(nested);
    const StatementTree tree(levels);
    ASSERT_EQ(201u, tree.Queries().size());
    EXPECT_EQ(199, tree.CoreAt(200).scope);

    tv::ado::BridgeContext ctx;
    ctx.columnType = [](const QString&, const QString& column) {
        return column.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ? tv::ado::DeclaredSqlType(QStringLiteral("decimal"), 10, 2) : tv::ado::SqlType();
    };
    ctx.tableColumns = [](const QString&) { return QStringList{QStringLiteral("X")}; };
    const QString broken[] = {
        deep, nested, QStringLiteral("SELECT - FROM T"), QStringLiteral("SELECT ("), QStringLiteral(")))"), QStringLiteral("WITH"),
        QStringLiteral("WITH C AS ("), QStringLiteral("INSERT INTO"), QStringLiteral("INSERT INTO T SELECT"), QStringLiteral("CREATE VIEW"),
        QStringLiteral("CREATE VIEW V AS"), QStringLiteral("SELECT * FROM (SELECT"), QStringLiteral("SELECT X FROM (SELECT X FROM T) AS"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE FROM"), QStringLiteral("SELECT 1 UNION"), QStringLiteral("SELECT 1 UNION ALL SELECT"),
        QStringLiteral("SELECT X FROM T WHERE X IN (SELECT"), QStringLiteral("; ; SELECT X / 3 FROM T;"), QStringLiteral("SELECT AS FROM AS"),
    };
    for (const QString& sql : broken)
        for (const auto kind : {tv::ado::BackendKind::SQLite, tv::ado::BackendKind::PostgreSQL})
            tv::ado::RewriteTsql(sql, kind, ctx);  // returns, whatever it makes of the text
}

} // namespace
