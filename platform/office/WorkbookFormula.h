// The results of a workbook's formulas, as Excel computes them.
//
//  1. A formula is read as Range.Formula takes it: English function names, ',' between
//     arguments, '.' in numbers, A1 references.
//  2. Computed are: numbers, texts in double quotes, TRUE and FALSE; references to a cell or a
//     range of the formula's own sheet or of another one ("B2", "$B$2", "B2:C9", "A:C",
//     "Φύλλο2!A1", "'My sheet'!A1:B3"); the span ':' of two references ("A1:B2:C3",
//     "Φύλλο2!A1:Φύλλο2!B2", "IF(X,A1,A2):B9"); the operators + - * / ^ & = <> < > <= >=,
//     unary - and +, % and parentheses, with Excel's precedence (':' first, then the sign, the
//     sign before %, % before ^, ^ before * and /, those before + and -, then &, then the
//     comparisons; each from the left); and the
//     functions SUM, AVERAGE, MIN, MAX, COUNT, ROUND and IF. Any other formula (another
//     function, a name, a malformed text, one longer than Excel's 8,192 characters or nested
//     deeper than kMaxNesting) is kept as written and has no value, and neither has a formula
//     that reads such a cell.
//  3. Errors are values, as in Excel: #DIV/0!, #VALUE! (a text where a number is needed),
//     #REF! (a sheet that does not exist), #NUM! (a result that is no finite number); they pass
//     through the operators and functions that meet them, the first one met winning. Texts
//     meet numbers in the user's locale (UserLocale): "a"&0.5 is "a0,5" in a Greek Excel, and
//     a text where a number is needed is read as Excel reads a typed number, date or time
//     (TextValue.h: "50%" is 0.5, "inf" is #VALUE!). Dates (VT_DATE) are their serials in
//     Excel's 1900 date system (NumberFormat.h).
//  3a. SUM, AVERAGE, MIN, MAX and COUNT take from a reference only the numbers of its cells
//     (texts, logical values and empty cells are left out), and from any other argument its
//     value (a number's text and a logical value count). A reference stays a reference through
//     every operation that gives one: a unary plus, parentheses, a span and the branch IF takes
//     (=COUNT(+A1) and =COUNT(IF(1=1,A1)) are 0 with A1 empty; a unary minus or % gives a
//     value); where one value is wanted it gives the value of its cell.
//  3c. Texts compare (= <> < > <= >=) in one linguistic order without regard to case: base
//     letters first, Greek and Latin accents breaking ties ("Βήτα" < "Ζήτα" < "Ήλιος",
//     "e" < "é" < "f"), Latin before Greek; two texts are equal only when they differ in case
//     or letter form alone ("ΆΛΦΑ" and "άλφα", "σ" and "ς"). It is the order the data layer
//     sorts texts by (tv::CompareLinguistic).
//  3b. When the formula's last operation is an addition or a subtraction (not in parentheses of
//     its own) whose operands are one number to 15 significant digits but for their signs, the
//     result is 0, as Excel compensates for the binary error of its operands (=0.1+0.2-0.3 is
//     0, =1*(0.5-0.4-0.1) is -2.78E-17).
//  4. Cells whose formulas read each other in a circle (a circular reference) have the value
//     0, as in Excel with iteration off; a formula that merely reads such a cell goes on with
//     that 0.
//  5. Results are worked out when they are asked for, from the cells as they are at that
//     moment. An object keeps the results it worked out; the workbook keeps one
//     (ExcelWorkbook::Results) until a cell is written (its value or its formula) or a sheet
//     is added, removed or renamed, so reading a sheet back cell by cell works each formula out
//     once. The formulas a result needs are worked out before it, in an order found without
//     recursion (strongly connected components, Tarjan's algorithm on an explicit stack), so a
//     chain of formulas of any length keeps the stack flat.
//  6. A range is read through the column's segment tree: each column's cells have a tree of
//     the numbers they hold (sum, count, least, greatest, first error), made at the first
//     range over the column, so a range is recorded as a few nodes of it and summed in
//     logarithmic time. A column whose every cell totals the rows below it (or above it) costs
//     time and memory in proportion to its length. Sums are double-double sums: they hardly
//     depend on the order of the numbers.
//  7. A formula written over a range (MovedFormula) is moved to each cell as Excel fills it:
//     relative references move with the cell, "$" anchors a column or a row, references to
//     other sheets move alike, texts in quotes and function names stay; a reference moved off
//     the sheet becomes #REF!, which a formula reads as that error.
#pragma once

#include "platform/ado/Variant.h"

#include <QtCore/QString>

#include <memory>

namespace tv::office {

class ExcelSheet;
class ExcelWorkbook;

// The deepest nesting of parentheses, function calls, signs and spans of what a function returns
// a computed formula may have.
constexpr int kMaxNesting = 64;

class FormulaResults {
public:
    explicit FormulaResults(const ExcelWorkbook& book);
    ~FormulaResults();
    FormulaResults(const FormulaResults&) = delete;
    FormulaResults& operator=(const FormulaResults&) = delete;

    // The value of the cell of `sheet` (a sheet of the workbook): its own value, or its
    // formula's result (VT_R8, VT_BSTR, VT_BOOL, or VT_ERROR as ErrorValue makes it); empty
    // for a cell that does not exist and for a formula that is not computed (invariant 2).
    _variant_t Value(const ExcelSheet& sheet, int row, int column);

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};

// The formula as it reads from a cell `rows` below and `columns` right of the one it was
// written for (invariant 7); negative numbers move it up and left.
QString MovedFormula(const QString& formula, int rows, int columns);

} // namespace tv::office
