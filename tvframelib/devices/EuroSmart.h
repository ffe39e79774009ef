// CEuroSmart: a EuroSmart cash register driven by byte frames of key codes.
//
//  1. Frame: DLE STX, the sequence number (a DLE before it when it is 10h), three 00h bytes,
//     the data with every DLE doubled, DLE ETX, and a check byte: the XOR of the sequence,
//     the data as sent (so a doubled DLE cancels out) and ETX. The sequence grows by one
//     before every frame, 255 wrapping to 0.
//  2. Answer: starts at DLE STX (stray bytes before it are dropped), ends with DLE ETX and its
//     check byte, within the reply deadline, and is
//     acknowledged with ACK. Byte 8 'E' means an error (code 20), else byte 10 is the register's
//     error code. An answer too short to carry them, a silent register, or a non-zero code fails
//     the command (m_nError: 20 for a missing or malformed answer).
//  3. Enquiry: ENQ until ACK; BEL, NAK, ESC or another byte are noted in m_nError (2, 3, 10)
//     and asked again, three silent tries or the reply deadline end it (255 when never answered).
//  4. Numbers travel as the keypad's codes ('1'-'9' 01h-09h, '0' 0Ah, '.' 0Dh); a discount
//     line takes no negative value (the register has no key for the sign): it is refused.
//  5. m_bNewReceipt changes only after a confirmed sale line.
#pragma once

#include "tvframelib/devices/RetailEcr.h"

class CEuroSmart : public CRetailEcr {
public:
    CEuroSmart();

    // Opens at 9600 baud with parity, data and stop bits of Windows' configuration.
    BOOL Initial(int port, int timeout) override;
    // One frame of buffer[0..length); TRUE when the register answered with no error. The flag
    // has no effect on the exchange.
    virtual BOOL WriteRead(BYTE* buffer, DWORD length, int flag);

    BOOL WriteRead(const QByteArray& data, int flag);
    BOOL ReadData(int flag);
    BOOL IsConnected();
    BOOL Disconnect();
    BOOL Clear();
    // The key codes of the value printed with `decimals` (trailing zeros removed when `trim`);
    // `length` becomes the number of codes written (a sign gets none).
    void ConvertNum(double value, BYTE* buffer, DWORD& length, int decimals, BOOL trim);
    // Sends a description block of mode 0, 1 or 2; TRUE without sending for an empty text or
    // another mode.
    BOOL SetDescr(const CString& description, int mode);

    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department, double discount);
    BOOL SaleToPLU(double quantity, double price, const CString& description, int department, double discount);
    BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra);
    BOOL DiscountAmount(double value, const CString& description, int amount, int type, int extra);
    BOOL CloseSale(int paymentKind, double amount);
    BOOL ReportXZ(int z);
    long GetParNBR() { return 0; }

    BYTE m_nSequence;
    BOOL m_bOemDescriptions;

private:
    QByteArray Number(double value, int decimals, BOOL trim);
};
