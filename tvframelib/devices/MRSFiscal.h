// CMRSFiscal: the sale operations of the register drivers, written as receipt files that an
// outside fiscal program picks up from a folder, instead of talking to a device.
//
//  1. Initial names the receipt folder\Receipts\RCPT<n>.tmp (written) and RCPT<n>.txt (final);
//     CloseSale and ReportXZ close the file and move it to the final name, so the outside
//     program only ever sees whole receipts. Close alone leaves the temporary file behind.
//  2. One line per operation, fields separated by '|', numbers through the pictures with '.' as
//     the decimal point, texts in the ANSI code page, "\n" written as CR LF.
//  3. Operations on a receipt that is not open write nothing and return FALSE.
//  4. The running totals change only after their line has been written.
//  5. A final file that is still there when a receipt starts is one the outside program has
//     not taken yet: Initial refuses (m_nError ErrorReceiptWaiting, m_strError names the file)
//     and leaves it as it is.
//  6. A description never splits or shifts a record: the rule holds for the bytes written, after
//     the ANSI best fit, so '|' (and whatever is written as '|', such as the fullwidth bar) is
//     written as '/', and line breaks and other control characters as blanks.
#pragma once

#include "platform/mfc/StdioFile.h"
#include "tvframelib/devices/RetailEcr.h"

class CMRSFiscal : public CRetailEcr {
public:
    CMRSFiscal();
    ~CMRSFiscal() override;

    using CRetailEcr::Initial;
    // Prepares folder\Receipts\RCPT<number>.tmp; TRUE when it is open. The port is not used.
    // FALSE without touching anything while RCPT<number>.txt waits for the fiscal program (5).
    virtual BOOL Initial(int port, int timeout, const CString& folder, long number);
    void Close() override;
    BOOL IsOpened() override { return m_bOpen; }

    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department, double discount);
    BOOL SaleToPLU(double quantity, double price, const CString& description, int department, double discount);
    // Kind 0: a percentage of the last line; any other kind: an amount.
    BOOL DiscountPercentage(double value, const CString& description, int kind, int type, int extra);
    BOOL DiscountAmount(double value, const CString& description, int kind, int type, int extra);
    // Pays at least the receipt total, then hands the receipt over; FALSE when the move fails
    // (the temporary file stays).
    BOOL CloseSale(int paymentType, double paid);
    BOOL ReportXZ(int z);

    CString m_strFinalName;
    CString m_strTempName;
    CStdioFile m_File;
    BOOL m_bOpen;
    CString m_strQtyPicture;
    CString m_strPricePicture;
    CString m_strAmountPicture;
    CString m_strFolder;
    double m_dLastAmount;
    double m_dTotal;
    int m_nLastDepartment;
    // Why the last Initial failed, for the application to show; empty after a good one.
    CString m_strError;

    // m_nError after Initial found the last receipt of that number not yet taken.
    static constexpr BYTE ErrorReceiptWaiting = 1;

private:
    void WriteLine(const CString& line);
    // The text as one field of a record (6).
    static CString FieldText(const CString& text);
    CString Number(double value, const CString& picture) const;
    BOOL HandOver();
};
