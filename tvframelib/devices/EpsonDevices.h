// The four fiscal devices of the Epson family. They share the protocol of CEpson and differ in
// the layout of their sale, discount and report commands, in how they wait for the device
// after a line, and in a few operations of their own (CNCRRealPos reads the fiscal memory).
//
// Waiting rules after a line or a report poll the busy bit under the busy deadline; a device
// still busy at the deadline makes the operation fail.
#pragma once

#include "tvframelib/devices/Epson.h"

class CEpsonDM60 : public CEpson {
public:
    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department,
                      double discount) override;
    BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra) override;
    // FALSE without a report when the fiscal day is not open.
    BOOL ReportXZ(int z);
};

class CEpsonFiscal210 : public CEpson {
public:
    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department,
                      double discount) override;
    BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra) override;
    BOOL ReportXZ(int z);
};

class CHitec458G : public CEpson {
public:
    CHitec458G();
    // The verifying exchange: the answer's checksum is checked, a bad one is answered with NAK
    // and the device's repetition awaited; a NAK from the device sends the frame again (at
    // most three times). TRUE for a complete answer with error code 0.
    BOOL WriteRead(BYTE* buffer, DWORD length) override;
    using CEpson::WriteRead;

    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department,
                      double discount) override;
    BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra) override;
    BOOL ReportXZ(int z);

    int m_nReportLayout; // 0: the long X and Z command; other values the short one
};

class CNCRRealPos : public CEpson {
public:
    // Opens at 115200 baud with parity, data and stop bits of Windows' configuration, DTR on.
    BOOL Initial(int port, int timeout) override;
    // The first field of the "a/" answer; empty when the exchange fails.
    CString GetID() override;

    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department,
                      double discount) override;
    BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra) override;
    BOOL ReportXZ(int z);
    // Pays the total the device reports when it exceeds `amount`, then ends the receipt.
    BOOL CloseSale(int paymentKind, double amount);

    BOOL GetFileName(CString& name);
    BOOL GetDataOfFlash(int& status, CString& data);
    // Reads the fiscal memory into base\identity\yyyy\mm\<name>_a.txt and _b.txt. An identity
    // that is not a bare name of safe characters (tv::IsSafeFileName) becomes "NCR7109", such a
    // file name the device's date "yyyymmdd".
    BOOL ReadFlash(const CString& baseFolder);
};
