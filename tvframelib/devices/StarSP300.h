// CStarSP300: a fiscal printer of short byte commands.
//
//  1. Frame: E5h F1h FEh, the command bytes (the first is the command code), the XOR of the
//     command bytes and their sum modulo 256.
//  2. Reply: a length fixed by the command code (two commands carry a count that lengthens it),
//     complete within the reply deadline; byte 1 is the printer's status (m_nError). A NAK
//     (15h) as byte 0, a short reply or one longer than the reply buffer fails the command.
//  3. Amounts travel as 32-bit little-endian hundredths; texts as Latin look-alikes turned to
//     Greek capitals, padded or cut to their field, in the OEM code page.
//  4. The driver's own totals (last line amount, receipt total) change only after the printer
//     has taken the line or discount.
#pragma once

#include "tvframelib/devices/RetailEcr.h"

class CStarSP300 : public CRetailEcr {
public:
    CStarSP300();

    // One command and its reply; TRUE when the reply came whole and was no NAK.
    virtual BOOL WriteRead(const BYTE* buffer, DWORD length);
    // Reads the reply of the command `code`.
    virtual BOOL ReadData(BYTE code);
    // The command's bytes; FALSE without sending when they do not fit in 254 bytes.
    BOOL WriteRead(const QByteArray& command);
    void CalcCheckSum(BYTE* buffer, DWORD& length);

    void StartSale();
    BOOL IsSaleOpened(int refresh);
    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department, double discount);
    BOOL SaleToPLU(double quantity, double price, const CString& description, int department, double discount);
    // Kind 0: a percentage (of the receipt total when `subtotal`, else of the last line); other
    // kinds: an amount. Sign flag 1 raises the totals instead of lowering them.
    BOOL DiscountPercentage(double value, const CString& description, int kind, int sign, int subtotal);
    BOOL DiscountAmount(double value, const CString& description, int kind, int sign, int subtotal);
    // Pays the greater of `paid` and the amount due; type 11 carries the text.
    BOOL CloseSale(int paymentType, double paid, const CString& text);
    // The amount due as the printer reports it; the driver's total when it does not answer.
    double GetRestReceipt();
    long GetParNBR();
    BOOL ReportXZ(int z);
    BOOL ReportOfCash();
    BOOL TransOfCash(double first, double second);
    BOOL SetComments(const CString& first, const CString& second, const CString& third);

    LONG m_nLastLineAmount;
    LONG m_nReceiptTotal;
    double m_dAmountDue;
    DWORD m_nReceiptNumber;
    BYTE m_nSaleState[2];
    QByteArray m_Reply;

private:
    QByteArray Text(const CString& text, int width);
};
