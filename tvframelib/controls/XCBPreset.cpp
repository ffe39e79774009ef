// CXCBPreset (see XCBPreset.h).
#include "tvframelib/controls/XCBPreset.h"

#include "platform/win32/FileSystem.h"
#include "tvframelib/controls/CatalogueText.h"
#include "tvframelib/data/TVSession.h"

namespace {

// Which text of a catalogue message an item shows.
enum class Field { Prompt, Label, PrnLabel, Status };

// One row of a preset list. A catalogue message carries several texts, so rows may share a number
// and differ in `field`, as 818 does for XML, XLS and HTML.
struct Item {
    UINT number;        // 0: a fixed text
    Field field;
    const char* text;   // the default (or the fixed text)
};

// Text of the extra first row that FillOmaCombo adds when m_bNoGroupEntry is set.
const char kNoGrouping[] = "< Χωρίς Ομαδοποίηση >";
const char kReportGroup[] = "TV_REP_HEAD";

CString TextOf(const CGenData::MSG_REC& rec, Field field)
{
    switch (field) {
    case Field::Label: return rec.strLabel;
    case Field::PrnLabel: return rec.strPrnLabel;
    case Field::Status: return rec.strStatus;
    default: return rec.strPrompt;
    }
}

// The item's own text goes along as the default for the catalogue call; number 0 skips the
// catalogue altogether.
CString Lookup(const Item& item, const CString& group)
{
    if (item.number == 0)
        return CString(item.text);
    return TextOf(tv::controls::CatalogueMessage(item.number, CString(item.text), group), item.field);
}

constexpr Field P = Field::Prompt;
constexpr Field M = Field::Label;
constexpr Field N = Field::PrnLabel;
constexpr Field S = Field::Status;

// The order of a list is part of its meaning: callers select by row index, and SetPresetSelection
// has the rows of lists 27 and 28 written into it. Add new rows at the end. A type outside 0 to 29
// gets a shared empty list, so the returned reference is valid for any argument.
const std::vector<Item>& ItemsOf(int type)
{
    static const std::vector<Item> lists[30] = {
        /* 0 */ {{108, P, "ΟΧΙ"}, {107, P, "ΝΑΙ"}},
        /* 1 */ {{115, P, "B"}, {116, P, "Γ"}, {117, P, "ΑΒ"}, {118, P, "ΑΓ"}},
        /* 2 */ {{114, P, "Πίστωση"}, {113, P, "Χρέωση"}},
        /* 3 */ {},
        /* 4 */ {{108, P, "ΟΧΙ"}, {107, P, "ΝΑΙ"}, {0, P, "*"}},
        /* 5 */ {},
        /* 6 */ {},
        /* 7 */ {{0, P, ""}, {2314, P, "Παραχθείσας ποσότητας"}, {2314, M, "Αξίας υλικών από προδιαγραφές"},
                 {2314, N, "Αξία υλικών αποτίμησης αναλώσεων"}},
        /* 8 */ {{0, P, ""}, {793, P, "Εντολή Παραγωγής"}, {794, P, "Αποθήκη"}},
        /* 9 */ {{795, P, "Κανονικός"}, {796, P, "Barcode με βάρος"}, {797, P, "Barcode με τιμή"}},
        /* 10 */ {{798, P, "DOS Format"}, {799, P, "Windows Format"}},
        /* 11 */ {{800, P, "RS-232"}, {801, P, "RS-485"}},
        /* 12 */ {{802, P, "Περιγραφή Α"}, {803, P, "Περιγραφή Β"}, {804, P, "Περιγραφή Α & Β"}},
        /* 13 */ {{805, P, "Τιμή Πώλησης 1"}, {806, P, "Τιμή Πώλησης 2"}, {807, P, "Τιμή Πώλησης 3"},
                  {808, P, "Τιμή Πώλησης 4"}, {809, P, "Τιμή Πώλησης 5"}, {810, P, "Τιμή Πώλησης 6"}},
        /* 14 */ {{108, P, "Οχι"}, {811, P, "Επιλεγμένο Βαθμό "}},
        /* 15 */ {{814, P, "Όχι"}, {815, P, "Προειδοποίηση"}, {816, P, "Απαγόρευση"}},
        /* 16 */ {{817, P, "Απλό κείμενο"}, {818, P, "XML"}, {818, M, "XLS"}, {818, S, "HTML"}},
        /* 17 */ {{820, P, "Μέση Σταθμική Τιμή"}, {821, P, "Τελευταία Τιμή Αγοράς"}},
        /* 18 */ {{805, P, "Τιμή Πώλησης 1"}, {806, P, "Τιμή Πώλησης 2"}, {807, P, "Τιμή Πώλησης 3"},
                  {808, P, "Τιμή Πώλησης 4"}, {809, P, "Τιμή Πώλησης 5"}, {810, P, "Τιμή Πώλησης 6"},
                  {819, P, "Μέση Τιμή Πώλησης"}},
        /* 19 */ {{822, P, "Όλοι"}, {822, M, "Βασικός"}, {822, N, "Εναλλακτικοί"}},
        /* 20 */ {{823, P, "Καμία ταξινόμηση"}, {823, M, "Αριθμός καταχώρησης"}, {823, N, "Επωνυμία συναλλασομένου"}},
        /* 21 */ {{826, P, "Ημερομηνία έναρξης/Εναλλακτική προδιαγραφή"},
                  {826, M, "Κωδικό είδους/Εναλλακτική προδιαγραφή"}},
        /* 22 */ {{829, P, "Εκτύπωση"}, {829, M, "Επανεκτύπωση"}},
        /* 23 */ {{0, P, "0 - Ίσο"}, {0, P, "1 - Διάφορο"}, {0, P, "2 - Μεγαλύτερο"}, {0, P, "3 - Μικρότερο"},
                  {0, P, "4 - Μεγαλύτερο ή Ίσο"}, {0, P, "5 - Μικρότερο ή Ίσο"}, {0, P, "6 - Αρχίζει με"},
                  {0, P, "7 - Τελειώνει σε"}, {0, P, "8 - Περιέχει"}},
        /* 24 */ {{831, P, "1. Μέση τιμή αγοράς"}, {832, P, "2. Τελευταία τιμή αγοράς"}, {833, P, "3. Τιμή Πώλησης 1"},
                  {834, P, "4. Τιμή Πώλησης 2"}, {835, P, "5. Τιμή Πώλησης 3"}, {836, P, "6. Τιμή Πώλησης 4"},
                  {837, P, "7. Τιμή Πώλησης 5"}, {838, P, "8. Τιμή Πώλησης 6"}, {839, P, "9. Τιμή αποτίμησης"},
                  {840, P, "10. Πρότυπο κόστος"}},
        /* 25 */ {{846, P, "Κωδικό Παγίου"}, {847, P, "Περιγραφή Παγίου"}, {848, P, "Λογ/σμό Αρχικής Αξίας"},
                  {849, P, "Λογ/σμό Αποσβεσθείσας Αξίας"}, {850, P, "Λογ/σμό Αποσβέσεων Ομάδας 6"},
                  {851, P, "Λογ/σμό Αναλυτικής"}},
        /* 26 */ {{848, P, "Λογ/σμό Αρχικής Αξίας"}, {849, P, "Λογ/σμό Αποσβεσθείσας Αξίας"},
                  {850, P, "Λογ/σμό Αποσβέσεων Ομάδας 6"}, {851, P, "Λογ/σμό Αναλυτικής"}},
        /* 27 */ {{154, P, "Tab"}, {154, M, "Κενο"}, {154, N, "Τίποτα"}},
        /* 28 */ {{153, P, "Import"}, {153, M, "Export"}},
        /* 29 */ {{108, P, "ΟΧΙ"}, {107, P, "ΝΑΙ"}, {856, P, "Ακύρωση BackOrder"}},
    };
    static const std::vector<Item> none;
    return type >= 0 && type < 30 ? lists[type] : none;
}

// GetPresetSelection looks up the texts of types 27 and 28 in the same group, because it compares
// them with the rows filled from here.
CString GroupOf(int type)
{
    return CString(type == 27 || type == 28 ? kReportGroup : "GENERAL");
}

} // namespace

IMPLEMENT_DYNAMIC(CXCBPreset, CXComboBox)

CXCBPreset::CXCBPreset() = default;
CXCBPreset::~CXCBPreset() = default;

void CXCBPreset::OnInit(int index, int type, int, CWnd*, const CString& driveTypes)
{
    // Must be stored before FillComboBox, since FillDrives reads it.
    m_strDriveTypes = driveTypes;
    if (GetSafeHwnd())
        ModifyStyle(0x6FF0 | 0x3, CBS_DROPDOWNLIST);
    FillComboBox(type);
    // With the no-grouping row present, that row is selected whatever `index` says.
    if (m_bNoGroupEntry) {
        SetCurSel(0);
        return;
    }
    // An index outside the list falls back to the first row: 5 in a list of 3 rows selects row 0.
    SetCurSel(index >= 0 && index <= GetCount() - 1 ? index : 0);
}

// An empty text, or one that is not a number, counts as index 0.
void CXCBPreset::OnInit(const CString& index, int type, int unused, CWnd* unusedWnd, const CString& driveTypes)
{
    OnInit(index.IsEmpty() ? 0 : index.qt().toInt(), type, unused, unusedWnd, driveTypes);
}

// Does nothing for types other than the two groupings. A negative index asks for the no-grouping
// row; zero or more leaves the flag as it was. Flag and message group are set before OnInit
// because the fill reads both.
void CXCBPreset::OnInitOma(int index, int type, int unused, CWnd* unusedWnd, const CString& group)
{
    if (type != cbtGroupingA && type != cbtGroupingB)
        return;
    if (index < 0)
        m_bNoGroupEntry = 1;
    m_strMsgGroup = group;
    OnInit(index, type, unused, unusedWnd, CString());
}

void CXCBPreset::AddItem(const CString& text)
{
    AddString(text.GetString());
}

void CXCBPreset::FillComboBox(int type)
{
    // Cleared before the range check, so a refill never doubles the rows and an unknown type
    // leaves the box empty.
    ResetContent();
    if (type > 30 || type < 0)
        return;
    // These four types build their rows at run time; the others come from the fixed lists.
    switch (type) {
    case cbtDrives: FillDrives(); return;
    case cbtGroupingA: FillOmaCombo(5999); return;
    case cbtGroupingB: FillOmaCombo(4999); return;
    case cbtDatabases: FillDatabases(); return;
    default: break;
    }
    const CString group = GroupOf(type);
    for (const Item& item : ItemsOf(type)) {
        CString text = Lookup(item, group);
        // A list row would show the mnemonic mark as a plain character, so it is taken out of
        // these texts.
        if (type == cbtNoYes || type == cbtNoYesAll)
            text.Remove(u'&');
        AddItem(text);
    }
}

// Turns drive type names into a mask whose bit n stands for the GetDriveType result n. Names are
// found as substrings, so any separator will do: "DRIVE_FIXED,DRIVE_CDROM" gives 8 + 32 = 40. An
// empty text allows all seven types (127); a text with no known name gives 0 and therefore no
// drives.
DWORD CXCBPreset::GetDrivesMask(const CString& names)
{
    if (names.IsEmpty())
        return 127;
    // The position of each name is its GetDriveType value, so the order must not change.
    static const char* const kNames[7] = {"DRIVE_UNKNOWN", "DRIVE_NO_ROOT_DIR", "DRIVE_REMOVABLE", "DRIVE_FIXED",
                                          "DRIVE_REMOTE", "DRIVE_CDROM", "DRIVE_RAM_DISK"};
    DWORD mask = 0;
    for (int bit = 0; bit < 7; ++bit) {
        if (names.Find(CString(kNames[bit])) >= 0)
            mask |= 1u << bit;
    }
    return mask;
}

void CXCBPreset::FillDrives()
{
    const DWORD mask = GetDrivesMask(m_strDriveTypes);
    const DWORD present = GetLogicalDrives();
    // Bit 0 of GetLogicalDrives is drive A, so bit 2 becomes "C:".
    for (int bit = 0; bit < 32; ++bit) {
        if (!(present & (1u << bit)))
            continue;
        CString drive;
        drive.Format("%c:", static_cast<char>('A' + bit));
        const UINT kind = GetDriveType(drive);
        // The bound keeps the shift within the width of the mask.
        if (kind < 32 && (mask & (1u << kind)))
            AddItem(drive);
    }
}

void CXCBPreset::FillDatabases()
{
    CGenData data;
    data.m_bShowErrors = FALSE;
    // Uses the session's connection when there is one; otherwise `data` is left as constructed.
    if (CTVSession::m_ptrConnection)
        data.SetConnectionPtr(CTVSession::m_ptrConnection);
    CStringList names;
    data.GetUserDatabases(names, CString());
    for (POSITION pos = names.GetHeadPosition(); pos;)
        AddItem(names.GetNext(pos));
}

// Message `first` holds the number of groupings in its label, and the messages right after it hold
// their names. With 5999 and a label of "3", the rows are the prompts of 6000, 6001 and 6002. A
// missing or non-numeric count gives no such rows.
void CXCBPreset::FillOmaCombo(UINT first)
{
    const CString countText = tv::controls::CatalogueMessage(first, CString(), m_strMsgGroup).strLabel;
    const int count = countText.IsEmpty() ? 0 : countText.qt().trimmed().toInt();
    // This row comes first and moves each grouping down by one; FormatSelection undoes that shift.
    if (m_bNoGroupEntry)
        AddItem(CString(kNoGrouping));
    for (int i = 1; i <= count; ++i)
        AddItem(tv::controls::CatalogueMessage(first + static_cast<UINT>(i), CString(), m_strMsgGroup).strPrompt);
}

// Maps the selected row to its stored code by comparing the displayed text with the catalogue, not
// by row index. Types without a code return the text itself, which is empty when nothing is
// selected.
CString CXCBPreset::GetPresetSelection(int type) const
{
    CString text;
    const int sel = GetCurSel();
    if (sel >= 0)
        GetLBText(sel, text);
    switch (type) {
    case cbtExportFormat: {
        const CGenData::MSG_REC plain = tv::controls::CatalogueMessage(817, CString("Απλό κείμενο"));
        const CGenData::MSG_REC xml = tv::controls::CatalogueMessage(818, CString("XML"));
        // The defaults of the three texts of message 818 differ: look each one up with its own.
        const CString xls = tv::controls::CatalogueMessage(818, CString("XLS")).strLabel;
        const CString html = tv::controls::CatalogueMessage(818, CString("HTML")).strStatus;
        // The comparisons run in order, so if two formats carried the same text the earlier code
        // would win. A text matching none is returned as it is.
        if (text == plain.strPrompt)
            return CString("0");
        if (text == xml.strPrompt)
            return CString("1");
        if (text == xls)
            return CString("2");
        if (text == html)
            return CString("3");
        return text;
    }
    case cbtComparison:
        // The rows of this list begin with their code, so "4 - Μεγαλύτερο ή Ίσο" gives "4". One
        // character is taken, which limits the codes to a single digit.
        return text.Left(1);
    case cbtSeparator: {
        const CString group(kReportGroup);
        if (text == tv::controls::CatalogueMessage(154, CString("Tab"), group).strPrompt)
            return CString("Τ");
        if (text == tv::controls::CatalogueMessage(154, CString("Κενο"), group).strLabel)
            return CString("Κ");
        // The fallback as well as the third row: whatever matches neither of the first two texts
        // gives this code.
        return CString("Π");
    }
    case cbtImportExport:
        return CString(text == tv::controls::CatalogueMessage(153, CString("Import"), CString(kReportGroup)).strPrompt ? "1"
                                                                                                                      : "2");
    default:
        return text;
    }
}

// The reverse of GetPresetSelection for the two types handled here, with the same codes: separator
// "Π" selects row 2, import/export "2" selects row 1. Other types and unknown codes leave the
// selection alone.
void CXCBPreset::SetPresetSelection(int type, const CString& code)
{
    int index = -1;
    if (type == cbtSeparator)
        index = code == CString("Τ") ? 0 : code == CString("Κ") ? 1 : code == CString("Π") ? 2 : -1;
    else if (type == cbtImportExport)
        index = code == CString("1") ? 0 : code == CString("2") ? 1 : -1;
    if (index >= 0)
        SetCurSel(index);
}

// Returns the tooltip text of the grouping in row `index`, or an empty text for the no-grouping
// row. Here `first` is the message of the first grouping itself: row 0 reads `first`, so it lines
// up with a list filled from `first` - 1. With the extra row present, row 1 reads `first`.
CString CXCBPreset::FormatSelection(UINT first, int index) const
{
    if (m_bNoGroupEntry) {
        if (index == 0)
            return CString();
        --index;
    }
    return tv::controls::CatalogueMessage(first + static_cast<UINT>(index), CString(), m_strMsgGroup).strToolTip;
}
