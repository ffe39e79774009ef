// CICSMicro and CICSElegant: two ICS cash registers that take their commands as key presses.
//
//  1. Every command is "KX" and key codes, sent as one line ended by CR; the register answers
//     with a text ended by EOT and CR. An answer that does not end so within the reply
//     deadline, or that overflows the answer buffer, fails the command.
//  2. A sale line is a short run of commands (minus key, quantity with the multiply key, price
//     with the department key and the description); the last command's answer decides.
//  3. m_bNewReceipt marks that the next line opens a receipt; it changes only after the
//     register has answered the command that changes it.
//  4. Descriptions are upper-cased, take the register's letter codes and leave in the OEM code
//     page.
#pragma once

#include "tvframelib/devices/RetailEcr.h"

class CICSMicro : public CRetailEcr {
public:
    CICSMicro();

    // Opens at 9600 baud and sends "KX792ST"; its result, FALSE when the port did not open.
    BOOL Initial(int port, int timeout) override;
    CString ConvertGr2En(const CString& text) override;
    // One command line in buffer[0..length); TRUE when the register answered.
    virtual BOOL WriteRead(BYTE* buffer, DWORD length);
    virtual BOOL SaleToEcr(double quantity, double price, const CString& description, int department,
                           double discount, int plu);
    virtual BOOL SaleToDepart(double quantity, double price, const CString& description, int department,
                              double discount);
    virtual BOOL SaleToPLU(double quantity, double price, const CString& description, int department,
                           double discount);
    virtual BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra);
    virtual BOOL DiscountAmount(double value, const CString& description, int amount, int type, int extra);
    virtual BOOL CloseSale(int paymentKind, double amount);
    virtual long GetParNBR();
    virtual BOOL ReportXZ(int z);

    // FALSE without sending a command longer than 255 characters.
    BOOL WriteRead(const CString& command);
    BOOL WriteRead(const QByteArray& command);
    // "KXCL" answered.
    BOOL IsConnected();

    BOOL m_bAnswered;
    CString m_strNumber;

protected:
    // The description as the register takes it: cut to `width`, trimmed, upper case, letter
    // codes, OEM code page.
    QByteArray Description(const CString& text, int width);
    // Sends a number as "KX<int>. " and "KX<dec><key>" or as one "KX<int><key>" command.
    BOOL SendNumber(double value, const QByteArray& key, const QByteArray& tail);
    BOOL ReadAnswer(BOOL storeEnd, QByteArray& text);
    // The payment command; a confirmed one opens the next receipt.
    BOOL Pay(int paymentKind, double amount);

    int m_nDescriptionWidth;
    int m_nReturnKeys;
};

class CICSElegant : public CICSMicro {
public:
    CICSElegant();

    // The same line and end rule; EOT and CR are not stored, and any text becomes the number text.
    BOOL WriteRead(BYTE* buffer, DWORD length) override;
    using CICSMicro::WriteRead;
    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu) override;
    BOOL CloseSale(int paymentKind, double amount) override;
    // "KXRE" and the number of its answer; 0 when the register does not answer.
    long GetParNBR() override;
};
