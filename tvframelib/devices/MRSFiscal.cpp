// Receipt files for an outside fiscal program (see MRSFiscal.h).
#include "tvframelib/devices/MRSFiscal.h"

#include "platform/win32/FileSystem.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

CMRSFiscal::CMRSFiscal()
    : m_bOpen(FALSE), m_strQtyPicture("@N9999999.999"), m_strPricePicture("@N9999999.99"),
      m_strAmountPicture("@N999999999.99"), m_dLastAmount(0), m_dTotal(0), m_nLastDepartment(0)
{
}

CMRSFiscal::~CMRSFiscal()
{
    CMRSFiscal::Close();
}

BOOL CMRSFiscal::Initial(int, int timeout, const CString& folder, long number)
{
    Close();
    m_nTimeout = timeout;
    m_strFolder = folder;
    if (m_strFolder.Right(1) != CString("\\"))
        m_strFolder += CString("\\");
    m_strFolder += CString("Receipts");
    ::CreateDirectory(m_strFolder, nullptr);
    m_strTempName.Format(CString("%s\\RCPT%ld.tmp"), m_strFolder, number);
    m_strFinalName.Format(CString("%s\\RCPT%ld.txt"), m_strFolder, number);
    m_strError.Empty();
    // A final file still there is a receipt the fiscal program has not taken yet: it is kept.
    if (::GetFileAttributes(m_strFinalName) != INVALID_FILE_ATTRIBUTES) {
        m_nError = ErrorReceiptWaiting;
        m_strError.Format(CString("receipt file %s has not been taken by the fiscal program yet"), m_strFinalName);
        return FALSE;
    }
    m_nError = 0;
    m_bOpen = m_File.Open(m_strTempName, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    return m_bOpen;
}

void CMRSFiscal::Close()
{
    if (!m_bOpen)
        return;
    m_File.Close();
    m_bOpen = FALSE;
}

void CMRSFiscal::WriteLine(const CString& line)
{
    m_File.WriteString(line + CString("\n"));
}

CString CMRSFiscal::FieldText(const CString& text)
{
    // Unicode's own line breaks and the C1 controls first: they have no byte of their own.
    CString field = text;
    for (int i = 0; i < field.GetLength(); ++i) {
        const TCHAR c = field[i];
        if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            field.SetAt(i, _T(' '));
    }
    // Then the bytes the line will hold: a character whose best fit is '|' or a control byte
    // (the fullwidth bar U+FF5C writes '|') is caught as well as the byte itself. Every byte of
    // the page decodes to a character that encodes back to it, so the line writes these bytes.
    QByteArray bytes = ToAnsi(field);
    for (char& b : bytes) {
        if (b == '|')
            b = '/';
        else if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F)
            b = ' ';
    }
    return FromAnsi(bytes);
}

CString CMRSFiscal::Number(double value, const CString& picture) const
{
    return CStringEx::AllTrim(CStringEx::Transform(value, picture, 1, 1));
}

BOOL CMRSFiscal::SaleToEcr(double q, double p, const CString& d, int dept, double disc, int plu)
{
    return plu ? SaleToPLU(q, p, d, dept, disc) : SaleToDepart(q, p, d, dept, disc);
}

BOOL CMRSFiscal::SaleToDepart(double quantity, double price, const CString& description, int department, double)
{
    if (!m_bOpen)
        return FALSE;
    const bool isReturn = quantity < 0;
    if (isReturn)
        quantity = -quantity;
    CString text = FieldText(description).Left(40);
    text.TrimRight();
    text = text.IsEmpty() ? CString(" ") : ConvertGr2En(text);
    CString line;
    line.Format(CString("%s|%s|%s|%s|%d"), CString(isReturn ? "RI" : "SI"), text, Number(quantity, m_strQtyPicture),
                Number(price, m_strPricePicture), department);
    WriteLine(line);
    const double amount = CTVMath::Round(quantity * price, 2, 0);
    m_dLastAmount = amount < 0 ? -amount : amount;
    m_dTotal += isReturn ? -m_dLastAmount : m_dLastAmount;
    m_nLastDepartment = department;
    return TRUE;
}

BOOL CMRSFiscal::SaleToPLU(double q, double p, const CString& d, int dept, double disc)
{
    return SaleToDepart(q, p, d, dept, disc);
}

BOOL CMRSFiscal::DiscountPercentage(double value, const CString& description, int kind, int, int)
{
    if (!m_bOpen)
        return FALSE;
    if (value == 0)
        return TRUE;
    const CString comment = CStringEx::AllTrim(FieldText(description).Left(35));
    const double amount = kind ? value : CTVMath::Round(m_dLastAmount * value / 100, 2, 0);
    CString line;
    line.Format(CString("%s|%s"), CString(kind ? "PD" : "P%"), Number(CTVMath::Round(value, 2, 0), m_strAmountPicture));
    WriteLine(line);
    if (!comment.IsEmpty())
        WriteLine(CString("CM|") + comment);
    m_dTotal -= amount;
    return TRUE;
}

BOOL CMRSFiscal::DiscountAmount(double value, const CString& d, int kind, int type, int extra)
{
    return DiscountPercentage(value, d, kind, type, extra);
}

BOOL CMRSFiscal::HandOver()
{
    Close();
    return ::MoveFile(m_strTempName, m_strFinalName);
}

BOOL CMRSFiscal::CloseSale(int paymentType, double paid)
{
    if (!m_bOpen)
        return FALSE;
    if (m_dTotal > paid)
        paid = m_dTotal;
    CString line;
    line.Format(CString("CR|%s|%d"), Number(paid, m_strAmountPicture), paymentType);
    WriteLine(line);
    m_dLastAmount = 0;
    m_dTotal = 0;
    m_nLastDepartment = 0;
    return HandOver();
}

BOOL CMRSFiscal::ReportXZ(int z)
{
    if (!m_bOpen)
        return FALSE;
    WriteLine(CString(z ? "Z" : "X"));
    return HandOver();
}
