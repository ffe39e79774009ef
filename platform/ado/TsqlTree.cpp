// The shape of a statement (see TsqlTree.h).
#include "platform/ado/TsqlTree.h"

#include <algorithm>

namespace tv::ado::tsql {

namespace {

bool IsSetOperator(const Token& t) { return IsAnyOf(t, {"UNION", "EXCEPT", "INTERSECT"}); }

bool IsArithmeticSign(const Token& t) { return IsP(t, u'+') || IsP(t, u'-') || IsP(t, u'*') || IsP(t, u'/') || IsP(t, u'%'); }

} // namespace

StatementTree::StatementTree(const std::vector<Token>& tokens) : m_t(tokens)
{
    m_coreOf.assign(m_t.size(), -1);
    m_expressionAt.assign(m_t.size(), -1);
    Read();
    if (!m_deep)
        ReadExpressions();
    if (m_deep) {
        m_queries.clear();
        m_cores.clear();
        m_ctes.clear();
        m_coreOf.assign(m_t.size(), -1);
        m_branches.clear();
        m_main = -1;
        m_insertQuery = -1;
    }
}

int StatementTree::QueryStartingAt(int i) const
{
    for (size_t q = 0; q < m_queries.size(); ++q)
        if (m_queries[q].first == i)
            return static_cast<int>(q);
    return -1;
}

std::vector<const StatementTree::Source*> StatementTree::DerivedTables() const
{
    std::vector<const Source*> derived;
    for (const Core& c : m_cores)
        for (const Source& s : c.sources)
            if (s.query >= 0 && s.open >= 0)
                derived.push_back(&s);
    return derived;
}

const StatementTree::Cte* StatementTree::CteNamed(const QString& name) const
{
    for (const Cte& c : m_ctes)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int ReadTableName(const std::vector<Token>& t, int i, QString& name)
{
    if (i < 0 || !IsNameToken(t[i]) || CannotBeAlias(t[i]))
        return -1;
    for (int dot = Next(t, i); dot >= 0 && IsP(t[dot], u'.');) {
        int after = Next(t, dot);
        while (after >= 0 && IsP(t[after], u'.'))  // master..sysdatabases
            after = Next(t, after);
        if (after < 0 || !IsNameToken(t[after]))
            break;
        i = after;
        dot = Next(t, i);
    }
    name = NameOf(t[i]);
    return Next(t, i);
}

int StatementTree::ReadAlias(int i, QString& alias) const
{
    if (i >= 0 && Is(m_t[i], "AS"))
        i = Next(m_t, i);
    if (i >= 0 && IsNameToken(m_t[i]) && !CannotBeAlias(m_t[i])) {
        alias = NameOf(m_t[i]);
        return Next(m_t, i);
    }
    return i;
}

int StatementTree::ReadNameList(int open, QStringList& names) const
{
    const int n = static_cast<int>(m_t.size());
    const int close = Closing(m_t, open, n);
    for (int j = Next(m_t, open); j >= 0 && j < close; j = Next(m_t, j))
        if (IsNameToken(m_t[j]))
            names << NameOf(m_t[j]);
    return close < n ? Next(m_t, close) : -1;
}

void StatementTree::AddItem(Core& core, int first, int last) const
{
    if (first < 0 || last < first)
        return;
    if (IsP(m_t[last], u'*')) {
        const int before = Prev(m_t, last);
        if (last == first || (before >= first && IsP(m_t[before], u'.'))) {
            core.star = true;
            return;
        }
    }
    const AliasedItem read = ItemAlias(m_t, first, last);
    Item item{read.first, read.last, read.alias >= 0 ? AliasOf(m_t[read.alias]) : QString()};
    item.textAlias = read.alias >= 0 && m_t[read.alias].kind == Tok::String ? read.alias : -1;
    if (item.first >= 0 && item.last >= item.first)
        core.items.push_back(item);
}

void StatementTree::Read()
{
    enum class Role { Top, Derived, Cte, Branch, Row, Other };
    enum class Clause { Items, From, Other };
    struct Frame {
        Role role;
        int outer;      // the core around the parentheses
        int core;       // the core of this frame's own query, or -1
        int query;      // this frame's current query, or -1
        int cte;        // Role::Cte: the expression's index; Role::Branch: its entry in m_branches
        int sourceCore; // Role::Derived: the core the derived table is a source of
        bool values = false;  // Role::Derived: its query is a table value constructor
        int open = -1;        // its '('
    };
    struct State {
        Clause clause = Clause::Other;
        int itemStart = -1;
        bool expectSource = false;
    };
    std::vector<State> states;  // by core
    std::vector<Frame> stack{{Role::Top, -1, -1, -1, -1, -1}};
    std::vector<std::pair<int, int>> cteOpens;  // '(' of a common table expression's body, its index
    const int n = static_cast<int>(m_t.size());
    int statementStart = Next(m_t, -1);

    auto current = [&]() { return stack.back().core >= 0 ? stack.back().core : stack.back().outer; };
    auto closeCore = [&](Frame& f, int last) {
        if (f.core < 0)
            return;
        Core& c = m_cores[static_cast<size_t>(f.core)];
        State& s = states[static_cast<size_t>(f.core)];
        if (s.clause == Clause::Items)
            AddItem(c, s.itemStart, last);
        s.clause = Clause::Other;
        c.last = std::max(c.first, last);
        if (f.query >= 0)
            m_queries[static_cast<size_t>(f.query)].last = c.last;
        f.core = -1;
    };
    auto newCore = [&](int first, int query, int scope) {
        Core c;
        c.first = first;
        c.last = first;
        c.query = query;
        c.scope = scope;
        m_cores.push_back(std::move(c));
        states.emplace_back();
        return static_cast<int>(m_cores.size()) - 1;
    };
    // The frame whose query a SELECT in the top frame joins: a parenthesised branch's query is
    // that of the frames around it.
    auto owner = [&]() {
        size_t k = stack.size() - 1;
        while (k > 0 && stack[k].role == Role::Branch)
            --k;
        return k;
    };
    // A new query at token `first`, of the frame `at` (an index of the stack).
    auto newQuery = [&](int first, size_t at) {
        Query q;
        q.first = first;
        q.outer = stack[at].role == Role::Derived || stack[at].role == Role::Cte ? -1 : stack[at].outer;
        m_queries.push_back(q);
        const int query = static_cast<int>(m_queries.size()) - 1;
        stack[at].query = query;
        if (at == 0 && m_main < 0)
            m_main = query;
        if (at == 0 && m_insertQuery < 0 && !m_insertTable.isEmpty())
            m_insertQuery = query;
        return query;
    };
    // The set operator (UNION, EXCEPT, INTERSECT, with ALL) that token i follows, or -1.
    auto setOperatorBefore = [&](int i) {
        const int before = Prev(m_t, i);
        const int op = before >= 0 && Is(m_t[before], "ALL") ? Prev(m_t, before) : before;
        return op >= 0 && IsSetOperator(m_t[op]) ? op : -1;
    };
    // Whether the '(' at token i holds a query (past more '(') where a branch of one stands:
    // after a set operator, or where no core is open at the start of a statement or right
    // inside another '(' (not after EXISTS, IN, AS, ...).
    auto opensBranch = [&](int i) {
        int inner = Next(m_t, i);
        for (int k = 0; inner >= 0 && IsP(m_t[inner], u'(') && k < kMaxDepth; ++k)
            inner = Next(m_t, inner);
        if (inner < 0 || !Is(m_t[inner], "SELECT"))
            return false;
        if (setOperatorBefore(i) >= 0)
            return true;
        const Frame& f = stack.back();
        const int before = Prev(m_t, i);
        return f.core < 0 && !f.values && (before < 0 || IsP(m_t[before], u'(') || IsP(m_t[before], u';'));
    };
    // WITH name [(columns)] AS ( at `name`: the expression is recorded and its body's '(' noted
    auto readCteHeader = [&](int name) {
        if (name < 0 || !IsNameToken(m_t[name]))
            return;
        Cte cte{NameOf(m_t[name]), {}, -1};
        int j = Next(m_t, name);
        if (j >= 0 && IsP(m_t[j], u'('))
            j = ReadNameList(j, cte.columns);
        if (j < 0 || !Is(m_t[j], "AS"))
            return;
        j = Next(m_t, j);
        if (j < 0 || !IsP(m_t[j], u'('))
            return;
        m_ctes.push_back(cte);
        cteOpens.emplace_back(j, static_cast<int>(m_ctes.size()) - 1);
    };
    // the start of a statement: its header
    auto readHeader = [&](int i) {
        if (i < 0)
            return;
        if (Is(m_t[i], "WITH")) {
            readCteHeader(Next(m_t, i));
        } else if (Is(m_t[i], "INSERT")) {
            int j = Next(m_t, i);
            if (j >= 0 && Is(m_t[j], "INTO"))
                j = Next(m_t, j);
            j = ReadName(j, m_insertTable);
            if (j >= 0 && IsP(m_t[j], u'(')) {
                const int close = Closing(m_t, j, n);
                if (close < n && Next(m_t, j) < close && !Is(m_t[Next(m_t, j)], "SELECT"))
                    ReadNameList(j, m_insertColumns);
            }
        } else if (Is(m_t[i], "CREATE")) {
            const int view = Next(m_t, i);
            if (view < 0 || !Is(m_t[view], "VIEW"))
                return;
            const int j = ReadName(Next(m_t, view), m_viewName);
            if (j >= 0 && IsP(m_t[j], u'('))
                ReadNameList(j, m_viewColumns);
        } else if (Is(m_t[i], "UPDATE") || Is(m_t[i], "DELETE")) {
            const int core = newCore(i, -1, -1);
            stack.back().core = core;
            int j = Next(m_t, i);
            if (Is(m_t[i], "DELETE") && j >= 0 && Is(m_t[j], "FROM"))
                j = Next(m_t, j);
            Source target;
            j = ReadName(j, target.table);
            if (j >= 0 && Is(m_t[i], "DELETE"))
                ReadAlias(j, target.alias);
            if (!target.table.isEmpty())
                m_cores.back().sources.push_back(target);
        }
    };
    readHeader(statementStart);

    for (int i = 0; i < n; ++i) {
        const Token& t = m_t[i];
        if (t.kind == Tok::Space || t.kind == Tok::Comment) {
            m_coreOf[static_cast<size_t>(i)] = current();
            continue;
        }
        if (IsP(t, u'(')) {
            m_coreOf[static_cast<size_t>(i)] = current();
            Frame f{Role::Other, current(), -1, -1, -1, -1, false, i};
            Frame& around = stack.back();
            const int own = around.core;
            if (own >= 0 && states[static_cast<size_t>(own)].expectSource) {
                f.role = Role::Derived;
                f.sourceCore = own;
                states[static_cast<size_t>(own)].expectSource = false;
            } else if (around.values && own < 0) {
                // a row of a table value constructor: a core of the constructor's query
                f.role = Role::Row;
                f.query = around.query;
                f.core = newCore(i, around.query, -1);
                m_queries[static_cast<size_t>(around.query)].cores.push_back(f.core);
                State& s = states[static_cast<size_t>(f.core)];
                s.clause = Clause::Items;
                s.itemStart = Next(m_t, i);
                m_coreOf[static_cast<size_t>(i)] = f.core;
            } else if (opensBranch(i)) {
                const int op = setOperatorBefore(i);
                if (op >= 0)
                    closeCore(around, Prev(m_t, op));
                f.role = Role::Branch;
                f.cte = static_cast<int>(m_branches.size());  // its entry, closed at its ')'
                m_branches.emplace_back(i, Prev(m_t, n));
            }
            for (const auto& [open, cte] : cteOpens)
                if (open == i) {
                    f.role = Role::Cte;
                    f.cte = cte;
                }
            stack.push_back(f);
            if (static_cast<int>(stack.size()) > kMaxDepth) {
                m_deep = true;
                return;
            }
            continue;
        }
        if (IsP(t, u')') && stack.size() > 1) {
            Frame f = stack.back();
            stack.pop_back();
            closeCore(f, Prev(m_t, i));
            m_coreOf[static_cast<size_t>(i)] = current();
            if (f.role == Role::Derived && f.query >= 0) {
                Source s;
                s.query = f.query;
                s.open = f.open;
                s.values = f.values;
                int j = ReadAlias(Next(m_t, i), s.alias);
                s.last = j >= 0 ? Prev(m_t, j) : Prev(m_t, n);
                if (j >= 0 && IsP(m_t[j], u'(') && !s.alias.isEmpty()) {
                    const int after = ReadNameList(j, s.columns);
                    s.last = after >= 0 ? Prev(m_t, after) : Prev(m_t, n);
                }
                m_cores[static_cast<size_t>(f.sourceCore)].sources.push_back(s);
            } else if (f.role == Role::Branch) {
                m_branches[static_cast<size_t>(f.cte)].second = i;
            } else if (f.role == Role::Cte) {
                m_ctes[static_cast<size_t>(f.cte)].query = f.query;
                const int comma = Next(m_t, i);
                if (comma >= 0 && IsP(m_t[comma], u','))
                    readCteHeader(Next(m_t, comma));
            }
            continue;
        }
        if (IsP(t, u';') && stack.size() == 1) {
            closeCore(stack.back(), Prev(m_t, i));
            stack.back().query = -1;
            m_coreOf[static_cast<size_t>(i)] = -1;
            readHeader(Next(m_t, i));
            continue;
        }
        if (Is(t, "APPLY") && m_apply < 0) {
            const int before = Prev(m_t, i);
            if (before >= 0 && IsAnyOf(m_t[before], {"CROSS", "OUTER"}))
                m_apply = before;
        }
        Frame& f = stack.back();
        if (Is(t, "VALUES") && f.role == Role::Derived && f.query < 0 && f.core < 0) {
            newQuery(i, stack.size() - 1);
            f.values = true;
            m_coreOf[static_cast<size_t>(i)] = current();
            continue;
        }
        if (Is(t, "SELECT")) {
            const size_t at = owner();
            const int op = setOperatorBefore(i);
            // a SELECT joins the query of its frame after a set operator, and the first SELECT
            // of a parenthesised branch joins the query of the frames around it
            const bool branch = stack[at].query >= 0 && (op >= 0 || (f.role == Role::Branch && f.core < 0));
            closeCore(f, op >= 0 ? Prev(m_t, op) : Prev(m_t, i));
            if (!branch)
                newQuery(i, at);
            f.query = stack[at].query;
            Query& q = m_queries[static_cast<size_t>(f.query)];
            f.core = newCore(i, f.query, q.outer);
            q.cores.push_back(f.core);
            q.last = i;
            // DISTINCT, ALL and TOP n [PERCENT] [WITH TIES] come before the items
            int start = Next(m_t, i);
            while (start >= 0 && IsAnyOf(m_t[start], {"DISTINCT", "ALL", "TOP"})) {
                if (Is(m_t[start], "TOP")) {
                    start = Next(m_t, start);
                    if (start >= 0 && IsP(m_t[start], u'('))
                        start = Closing(m_t, start, n);
                    start = start >= 0 && start < n ? Next(m_t, start) : -1;
                    if (start >= 0 && Is(m_t[start], "PERCENT"))
                        start = Next(m_t, start);
                    const int ties = start >= 0 ? Next(m_t, start) : -1;
                    if (start >= 0 && Is(m_t[start], "WITH") && ties >= 0 && Is(m_t[ties], "TIES")) {
                        if (m_ties < 0)
                            m_ties = start;
                        start = Next(m_t, ties);
                    }
                    continue;
                }
                start = Next(m_t, start);
            }
            State& s = states[static_cast<size_t>(f.core)];
            s.clause = Clause::Items;
            s.itemStart = start;
            m_coreOf[static_cast<size_t>(i)] = f.core;
            continue;
        }
        m_coreOf[static_cast<size_t>(i)] = current();
        if (f.core < 0)
            continue;
        Core& core = m_cores[static_cast<size_t>(f.core)];
        State& s = states[static_cast<size_t>(f.core)];
        if (s.clause == Clause::Items) {
            if (i < s.itemStart)
                continue;
            if (IsP(t, u',')) {
                AddItem(core, s.itemStart, Prev(m_t, i));
                s.itemStart = Next(m_t, i);
                continue;
            }
            if (t.kind == Tok::Word && IsAnyOf(t, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT", "OPTION", "FOR"})) {
                AddItem(core, s.itemStart, Prev(m_t, i));
                s.clause = Clause::Other;
            } else {
                continue;
            }
        }
        if (Is(t, "FROM")) {
            s.clause = Clause::From;
            s.expectSource = true;
            continue;
        }
        if (s.clause != Clause::From)
            continue;
        if (IsAnyOf(t, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT", "OPTION", "FOR", "SET"})) {
            s.clause = Clause::Other;
            s.expectSource = false;
        } else if (IsAnyOf(t, {"JOIN", "APPLY"}) || IsP(t, u',')) {
            s.expectSource = true;
        } else if (Is(t, "ON")) {
            s.expectSource = false;
        } else if (s.expectSource && IsNameToken(t)) {
            Source src;
            int j = ReadName(i, src.table);
            if (j == -1 && src.table.isEmpty())
                continue;
            s.expectSource = false;
            j = ReadAlias(j, src.alias);
            core.sources.push_back(src);
            // the name's tokens belong to this core; the scan goes on after them
            const int stop = j < 0 ? n : j;
            for (int k = i + 1; k < stop; ++k)
                m_coreOf[static_cast<size_t>(k)] = f.core;
            i = stop - 1;
        }
    }
    const int last = Prev(m_t, n);
    while (!stack.empty()) {
        closeCore(stack.back(), last);
        stack.pop_back();
    }
}

std::span<const StatementTree::Argument> StatementTree::ArgumentsOf(int e) const
{
    const Expression& x = ExpressionAt(e);
    return std::span<const Argument>(m_arguments).subspan(static_cast<size_t>(x.arguments), static_cast<size_t>(x.count));
}

int StatementTree::ExpressionStartingAt(int i) const
{
    return i >= 0 && i < static_cast<int>(m_expressionAt.size()) ? m_expressionAt[static_cast<size_t>(i)] : -1;
}

// The expressions that start at one token are the outermost one and the left operands of its
// binary operators, each shorter than the one above it.
int StatementTree::ExpressionOver(int first, int last) const
{
    for (int e = ExpressionStartingAt(first); e >= 0; e = ExpressionAt(e).kind == Expr::Binary ? ExpressionAt(e).left : -1) {
        if (ExpressionAt(e).last == last)
            return e;
        if (ExpressionAt(e).last < last)
            return -1;
    }
    return -1;
}

int StatementTree::ExpressionWithin(int i, int end) const
{
    int e = ExpressionStartingAt(i);
    while (e >= 0 && ExpressionAt(e).last >= end)
        e = ExpressionAt(e).kind == Expr::Binary ? ExpressionAt(e).left : -1;
    return e;
}

int StatementTree::OperandWithin(int i, int end) const
{
    int e = ExpressionWithin(i, end);
    while (e >= 0 && ExpressionAt(e).kind == Expr::Binary)
        e = ExpressionAt(e).left;
    return e;
}

int StatementTree::ExpressionOpenedAt(int open) const
{
    if (open < 0 || open >= static_cast<int>(m_t.size()) || !IsP(m_t[static_cast<size_t>(open)], u'('))
        return -1;
    for (const int start : {open, Prev(m_t, open)})
        for (int e = ExpressionStartingAt(start); e >= 0; e = ExpressionAt(e).kind == Expr::Binary ? ExpressionAt(e).left : -1)
            if (ExpressionAt(e).open == open)
                return e;
    return -1;
}

int StatementTree::AddExpression(const Expression& e)
{
    m_expressions.push_back(e);
    const int id = static_cast<int>(m_expressions.size()) - 1;
    m_expressionAt[static_cast<size_t>(e.first)] = id;  // an expression is made after those inside it
    return id;
}

// Reads the expressions of a statement into its tree (invariant 5): one pass over the tokens
// with an explicit stack of frames, the statement's, one for each '(' and each CASE. A frame
// reads a chain of operands and operators at a time, with SQL Server's precedence (signs, then
// * / %, then + -), holding the pending left operand of each level; a token that neither
// continues nor extends the chain ends it, and a new chain may begin after it. An operand
// that opens a frame (a call, a '(', a CASE) becomes the operand of the chain below when its
// frame closes; a frame never closed makes no operand, and the chain around it ends with what
// it had read. A '(' or CASE also splits what it holds into parts (arguments, list members,
// the values after THEN and ELSE).
class StatementTree::ExpressionReader {
public:
    explicit ExpressionReader(StatementTree& tree) : m_tree(tree), m_t(tree.m_t)
    {
        for (size_t q = 0; q < tree.m_queries.size(); ++q)
            m_queryAt.emplace_back(tree.m_queries[q].first, static_cast<int>(q));
        std::stable_sort(m_queryAt.begin(), m_queryAt.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    void Read()
    {
        const int n = static_cast<int>(m_t.size());
        for (int i = Next(m_t, -1); i >= 0 && i < n; i = Next(m_t, i)) {
            if (IsP(m_t[static_cast<size_t>(i)], u')')) {
                CloseParenthesis(i);
                continue;
            }
            Frame& f = m_stack.back();
            InFrame(f, i);
            if (f.types)
                ReadInType(f, i);
            else if (!ReadSeparator(f, i) && !ReadCaseWord(f, i) && !ReadOperator(f, i))
                i = ReadOperand(i);
        }
        // frames never closed make no operand
        while (m_stack.size() > 1) {
            EndChain(m_stack.back());
            m_stack.pop_back();
            EndChain(m_stack.back());
        }
        EndChain(m_stack.back());
    }

private:
    enum class Role { Top, Paren, Call, Case };
    struct Frame {
        Role role = Role::Top;
        int open = -1;       // its '(' or CASE
        int name = -1;       // Role::Call: the function's name
        bool types = false;  // reading a type name (CAST's after AS, CONVERT's first part): no expressions
        bool cast = false;
        bool convert = false;
        int typeFirst = -1;  // CAST and CONVERT: the type's tokens (typeLast -2: no type)
        int typeLast = -1;
        int partFirst = -1;  // the first and last token of the part being read (Paren, Call),
        int partLast = -1;   // or of the CASE value after THEN or ELSE
        size_t parts = 0;    // where its parts begin in m_parts
        size_t signs = 0;    // where its chain's pending signs begin in m_signs
        // the chain being read
        bool operand = true;  // an operand is expected next
        int current = -1;     // the operand (or product) last read
        int sum = -1;         // the left operand of a pending + or -, and the operator
        char sumOp = 0;
        int product = -1;     // the left operand of a pending * / or %, and the operator
        char productOp = 0;
    };

    const Expression& At(int e) const { return m_tree.ExpressionAt(e); }
    int Add(const Expression& e) { return m_tree.AddExpression(e); }

    int Binary(int left, char op, int right)
    {
        Expression e;
        e.kind = Expr::Binary;
        e.op = op;
        e.left = left;
        e.right = right;
        e.first = At(left).first;
        e.last = At(right).last;
        return Add(e);
    }

    // The chain of frame f ends: an operator or sign with no operand after it is left out.
    void EndChain(Frame& f)
    {
        m_signs.resize(f.signs);
        if (f.operand && f.productOp != 0) {
            f.current = f.product;
        } else if (f.operand && f.sumOp != 0) {
            f.current = f.sum;
            f.sumOp = 0;
        }
        if (f.sumOp != 0 && f.current >= 0)
            Binary(f.sum, f.sumOp, f.current);
        f.operand = true;
        f.current = f.sum = f.product = -1;
        f.sumOp = f.productOp = 0;
    }

    // Operand x of the chain of frame f: the pending signs apply to it, then a pending * / %.
    void Operand(Frame& f, int x)
    {
        while (m_signs.size() > f.signs) {
            Expression e;
            e.first = m_signs.back();
            e.last = At(x).last;
            e.left = x;
            e.kind = At(x).kind == Expr::Number               ? Expr::Signed
                     : IsP(m_t[static_cast<size_t>(e.first)], u'-') ? Expr::Negative
                                                                   : Expr::Positive;
            m_signs.pop_back();
            x = Add(e);
        }
        if (f.productOp != 0) {
            x = Binary(f.product, f.productOp, x);
            f.productOp = 0;
        }
        f.current = x;
        f.operand = false;
    }

    // Token i belongs to the part frame f is reading: a CASE's parts are its values alone.
    static void InFrame(Frame& f, int i)
    {
        if (f.role != Role::Case && f.partFirst < 0)
            f.partFirst = i;
        if (f.partFirst >= 0)
            f.partLast = i;
    }

    // The part of frame f ends at token `last` (before a ',', a ')', an AS, a WHEN, ELSE or END).
    void EndPart(Frame& f, int last)
    {
        if (f.partFirst >= 0 && last >= f.partFirst)
            m_parts.push_back({f.partFirst, last, m_tree.ExpressionOver(f.partFirst, last)});
        f.partFirst = f.partLast = -1;
    }

    void Push(Role role, int open)
    {
        Frame f;
        f.role = role;
        f.open = open;
        f.parts = m_parts.size();
        f.signs = m_signs.size();
        f.types = m_stack.back().types && role == Role::Paren;  // decimal(10, 2) in a type
        m_stack.push_back(f);
    }

    // The frame on top closes at token `last`: its expression, or -1 for one inside a type.
    int Close(int last)
    {
        const Frame f = m_stack.back();
        m_stack.pop_back();
        Expression e;
        e.first = f.role == Role::Call ? f.name : f.open;
        e.last = last;
        e.open = f.role == Role::Case ? -1 : f.open;
        e.arguments = static_cast<int>(m_tree.m_arguments.size());
        e.count = static_cast<int>(m_parts.size() - f.parts);
        m_tree.m_arguments.insert(m_tree.m_arguments.end(), m_parts.begin() + static_cast<std::ptrdiff_t>(f.parts), m_parts.end());
        m_parts.resize(f.parts);
        m_signs.resize(f.signs);
        if (f.types && f.role == Role::Paren)
            return -1;
        const int inner = Next(m_t, f.open);
        const Argument* only = e.count == 1 ? &m_tree.m_arguments.back() : nullptr;
        if (f.role == Role::Call) {
            e.kind = Expr::Call;
            const int typeLast = f.cast && f.typeLast != -2 ? Prev(m_t, last) : f.typeLast;
            if ((f.cast || f.convert) && f.typeFirst >= 0 && typeLast >= f.typeFirst) {
                e.typeFirst = f.typeFirst;
                e.typeLast = typeLast;
            }
        } else if (f.role == Role::Case) {
            e.kind = Expr::Case;
        } else if (inner >= 0 && inner < last && Is(m_t[static_cast<size_t>(inner)], "SELECT")) {
            e.kind = Expr::Subquery;
            const auto at = std::lower_bound(m_queryAt.begin(), m_queryAt.end(), std::make_pair(inner, -1));
            e.query = at != m_queryAt.end() && at->first == inner ? at->second : -1;
        } else if (only && only->first == inner && only->last == Prev(m_t, last) && only->expression >= 0) {
            e.kind = Expr::Group;
            e.left = only->expression;
        } else {
            e.kind = Expr::List;
        }
        return Add(e);
    }

    // A ')': it closes the innermost '(' (a CASE left open inside it ends with it, as nothing).
    void CloseParenthesis(int i)
    {
        while (m_stack.size() > 1 && m_stack.back().role == Role::Case) {
            EndChain(m_stack.back());
            m_parts.resize(m_stack.back().parts);
            m_signs.resize(m_stack.back().signs);
            m_stack.pop_back();
            EndChain(m_stack.back());
        }
        EndChain(m_stack.back());
        if (m_stack.size() == 1)
            return;
        Frame& f = m_stack.back();
        if (!(f.cast && f.types))  // CAST's parts end at its AS
            EndPart(f, f.partLast);
        const int e = Close(i);
        if (e >= 0)
            Operand(m_stack.back(), e);
        else
            EndChain(m_stack.back());
        InFrame(m_stack.back(), i);
    }

    // A token of a type name: no expression; CONVERT's type ends at its first ','.
    void ReadInType(Frame& f, int i)
    {
        const Token& t = m_t[static_cast<size_t>(i)];
        if (IsP(t, u'(')) {
            Push(Role::Paren, i);
        } else if (IsP(t, u',') && f.convert && f.typeFirst < 0) {
            f.typeFirst = f.partFirst;
            f.typeLast = Prev(m_t, i);
            EndPart(f, f.typeLast);
            f.types = false;
        } else if (IsP(t, u',') && f.cast) {
            f.typeLast = -2;  // CAST(x AS t, ...): no type
        }
    }

    // A ',' (or CAST's AS): the chain ends, and in a '(' the part too.
    bool ReadSeparator(Frame& f, int i)
    {
        const Token& t = m_t[static_cast<size_t>(i)];
        const bool as = f.role == Role::Call && f.cast && f.typeFirst < 0 && Is(t, "AS");
        if (!IsP(t, u',') && !as)
            return false;
        EndChain(f);
        if (f.role == Role::Paren || f.role == Role::Call)
            EndPart(f, Prev(m_t, i));
        if (as) {
            f.types = true;
            f.typeFirst = Next(m_t, i);
        }
        return true;
    }

    // WHEN, THEN, ELSE or END of the CASE on top: a value ends, or begins, or the CASE closes.
    bool ReadCaseWord(Frame& f, int i)
    {
        const Token& t = m_t[static_cast<size_t>(i)];
        if (f.role != Role::Case || !IsAnyOf(t, {"WHEN", "THEN", "ELSE", "END"}))
            return false;
        EndChain(f);
        EndPart(f, Prev(m_t, i));
        if (Is(t, "END")) {
            const int e = Close(i);
            Operand(m_stack.back(), e);
            InFrame(m_stack.back(), i);
        } else if (!Is(t, "WHEN")) {
            f.partFirst = Next(m_t, i);
            f.partLast = -1;
        }
        return true;
    }

    // An operator after an operand; anything else after one ends its chain (false).
    bool ReadOperator(Frame& f, int i)
    {
        if (f.operand)
            return false;
        const Token& t = m_t[static_cast<size_t>(i)];
        if (!IsArithmeticSign(t)) {
            EndChain(f);  // the chain ends here; another may begin
            return false;
        }
        const char op = static_cast<char>(t.text[0].unicode());
        if (op == '*' || op == '/' || op == '%') {
            f.product = f.current;
            f.productOp = op;
        } else {
            if (f.sumOp != 0)
                f.current = Binary(f.sum, f.sumOp, f.current);
            f.sum = f.current;
            f.sumOp = op;
        }
        f.operand = true;
        return true;
    }

    // Where an operand is expected: a sign, a literal, a name, a call, a '(' or a CASE; any
    // other token ends the chain. The last token read (a name's last part, a call's '(').
    int ReadOperand(int i)
    {
        Frame& f = m_stack.back();
        const Token& t = m_t[static_cast<size_t>(i)];
        if (IsP(t, u'-') || IsP(t, u'+')) {
            m_signs.push_back(i);
            return i;
        }
        if (t.kind == Tok::Number || t.kind == Tok::String || IsP(t, u'?') || t.kind == Tok::Var || Is(t, "NULL")) {
            Expression e;
            e.kind = t.kind == Tok::Number ? Expr::Number : t.kind == Tok::String ? Expr::String : t.kind == Tok::Var ? Expr::Variable
                     : IsP(t, u'?')        ? Expr::Marker : Expr::Null;
            e.first = e.last = i;
            Operand(f, Add(e));
            return i;
        }
        if (Is(t, "CASE") || IsP(t, u'(')) {
            Push(IsP(t, u'(') ? Role::Paren : Role::Case, i);
            return i;
        }
        // LEFT and RIGHT name a join or, called, a function
        if (!IsNameToken(t) || IsReservedAt(m_t, i) || IsKeyword(t)) {
            EndChain(f);  // no operand begins here
            return i;
        }
        const int after = Next(m_t, i);
        const bool called = after >= 0 && IsP(m_t[static_cast<size_t>(after)], u'(') && t.kind == Tok::Word;
        if (called) {
            Push(Role::Call, after);
            Frame& call = m_stack.back();
            call.name = i;
            call.cast = Is(t, "CAST");
            call.convert = Is(t, "CONVERT");
            call.types = call.convert;
            return after;
        }
        Expression e;
        e.kind = Expr::Name;
        e.first = e.last = i;
        for (int dot = after; dot >= 0 && IsP(m_t[static_cast<size_t>(dot)], u'.');) {
            const int part = Next(m_t, dot);
            if (part < 0 || !IsNameToken(m_t[static_cast<size_t>(part)]))
                break;
            e.last = part;
            dot = Next(m_t, part);
        }
        InFrame(f, e.last);
        Operand(f, Add(e));
        return e.last;
    }

    StatementTree& m_tree;
    const std::vector<Token>& m_t;
    std::vector<Frame> m_stack{Frame()};
    std::vector<int> m_signs;        // the signs read before an operand, of every open frame
    std::vector<Argument> m_parts;   // the parts of every open frame
    std::vector<std::pair<int, int>> m_queryAt;  // the first SELECT of each query, the first query there
};

void StatementTree::ReadExpressions()
{
    ExpressionReader(*this).Read();
    for (Core& core : m_cores)
        for (Item& item : core.items)
            item.expression = ExpressionOver(item.first, item.last);
}

} // namespace tv::ado::tsql
