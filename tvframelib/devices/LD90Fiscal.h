// CLD90Fiscal: the LD90 fiscal printer: escape-bracketed text commands for the fiscal day and
// its receipts, and (LD90Journal.cpp) CRC-protected frames for reading its electronic journal.
//
//  1. A command frame is ESC B0h, a one- or two-letter command with its fields, ESC B3h. Inside
//     it LF separates text fields, ESC B1h opens the amount part and ESC B2h the tax part.
//     Texts travel in the OEM code page; numbers as plain decimals by the class's pictures.
//  2. A reply is a single ACK or NAK, a counted reply (ESC 'r', a 16-bit big-endian count, the
//     payload), or bytes that end with ESC B3h. A reply must be complete within the reply
//     deadline and never exceeds the largest counted reply (count + 4 bytes).
//  3. After a NAK the error enquiry is sent once and its reply discarded; a NAK to the enquiry
//     itself starts no further enquiry.
//  4. The driver's totals change only after the printer has taken the line: a sale or discount
//     line without a reply, or refused, leaves the receipt total as it was and fails.
//  5. Status replies of the wrong shape leave flags, numbers, clock, header lines and identity
//     as they were.
//  6. Waits for a busy printer pause for the time-out given to Initial between enquiries and end
//     at the busy deadline (DeviceLink.h).
//
// States: day closed -> (OpenFiscalDay, ACK) day open -> (BeginFiscalReceipt, ACK) receipt open
// -> (EndFiscalReceipt, frame written) day open -> (CloseFiscalDay, ACK) day closed. A status
// enquiry sets both flags from the printer's own report.
#pragma once

#include "tvframelib/devices/RetailEcr.h"

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <array>
#include <memory>

class CLD90Fiscal : public CRetailEcr {
public:
    // A record of the printer's fiscal memory as verify16 reads it.
    struct TFM_Data {
        BYTE head;
        BYTE data[13];
        BYTE check[2];   // least significant byte first
    };
    static constexpr DWORD kJournalCapacity = 500000;

    CLD90Fiscal();
    ~CLD90Fiscal() override;

    // Opens COM<port> as the base does and enables DTR; `timeout` (ms) is the pause between
    // the enquiries of a busy wait. TRUE when the port is open.
    BOOL Initial(int port, int timeout) override;
    // The printer's identity without blanks; empty when it does not answer in shape.
    virtual CString GetID();

    // One sale line in a day and receipt opened as needed; waits while the printer is busy.
    BOOL SaleToEcr(double quantity, double price, const CString& description, int department, double discount,
                   int plu);
    // One sale line into the open receipt (a negative quantity is a return). FALSE when the
    // frame cannot be written, nothing answers or the printer refuses; the total then stays.
    BOOL SaleToDepart(double quantity, double price, const CString& description, int department, double discount);
    BOOL SaleToPLU(double quantity, double price, const CString& description, int department, double discount);
    // Kind 0: `value` percent of the last line; any other kind: an amount. 0 sends nothing.
    BOOL DiscountPercentage(double value, const CString& description, int kind, int, int);
    BOOL DiscountAmount(double value, const CString& description, int kind, int a, int b);
    // Total, payment (1 cash, 2 card, 3 credit), change and end of the receipt.
    BOOL CloseSale(int paymentType, double paid);
    BOOL ReportXZ(int flag);
    // Flag 0: the day end, only when the day is open; other flags also when it is not.
    BOOL CloseFiscalDay(int flag);
    BOOL IsSaleOpened(int refresh);
    // The receipt number after a fresh status enquiry.
    long GetParNBR();

    // ---- electronic journal (LD90Journal.cpp) --------------------------------------------------
    BOOL PrepareFiscalSTXETXProtocolPhase1();
    BOOL PrepareFiscalSTXETXProtocolPhase2();
    BOOL GetFiscalPrinterIdentification();
    // Chooses the journal area from the journal status; FALSE (area unchanged) when neither
    // area is ready.
    BOOL GetFiscalPrinterStatus();
    BOOL GetCurrentDateTime();
    // Downloads the journal from the received count on. FALSE when a reply is of the wrong
    // shape or the image would overflow (the bytes of that block are not taken).
    BOOL GetEJData();
    void SendAck();
    BOOL VerifyCorrectnessOfReception();
    BOOL Verify();
    BOOL EJFileSaved();
    // The next complete line of the image and its kind (0 'p' lines, 2 others and "end:"
    // lines, 3 the "zej.end" line). FALSE when no complete line is left: a partial last line
    // stays in the image and is read whole after the next download.
    BOOL GetDataOfFlash(int& kind, CString& text);
    BOOL GetFileName(CString& name);
    // Starts the journal program "ejdump.exe -nowin" from `folder`, which must be an absolute
    // path; FALSE for an empty or relative folder, a missing program, or a failed start.
    BOOL ReadFlash(const CString& folder);
    // Where the values of the journal's "end:" lines go (appended); an empty path closes it.
    // Not open: the values are dropped.
    BOOL OpenJournalTextFile(const CString& path);

    // ---- state, readable by the application ------------------------------------------------------
    QStringList m_HeaderLines;   // ANSI texts
    BOOL m_bDayOpen = FALSE;
    BOOL m_bReceiptOpen = FALSE;
    BOOL m_bBusy = FALSE;
    BOOL m_bTotalRefused = FALSE;
    long m_nReceiptNumber = 0;
    long m_nFiscalDay = 0;
    double m_dLastLineAmount = 0.0;
    double m_dReceiptTotal = 0.0;
    int m_nLastDepartment = 0;
    CString m_strQtyPicture;
    CString m_strPricePicture;
    CString m_strAmountPicture;

    BYTE m_nSequence = 0;
    BYTE m_nJournalArea = 0;
    DWORD m_nReceived = 0;
    DWORD m_nReadPosition = 0;
    CString m_strSTX;
    CString m_strETX;
    CString m_strIdentification;
    QByteArray m_Reply;          // the last reply read
    // The seed of the printer's fiscal-memory check values (verify16); the printer's own
    // value, which the application sets.
    WORD m_wFiscalMemorySeed = 0;

    // The journal bytes received so far.
    QByteArray JournalImage() const;

protected:
    BOOL SendData(const QByteArray& frame);
    // Reads one reply into m_Reply; TRUE when at least one byte came. A NAK is followed by the
    // error enquiry (see 3 above).
    BOOL GetData();
    void GetDeviceError();
    BOOL GetPrinterStatus();
    BOOL GetHeaderLines();
    BOOL GetDateTime(SYSTEMTIME& time);
    BOOL IsDeviceBusy(int refresh);
    BOOL OpenFiscalDay();
    BOOL BeginFiscalReceipt();
    BOOL EndFiscalReceipt();
    BOOL SendTotalReceipt(double value);

    static WORD crc16(WORD crc, BYTE byte);
    static WORD ncrc16(WORD crc, const BYTE* bytes, DWORD count);
    BOOL verify16(DWORD key, const TFM_Data* record);

private:
    BOOL ReadReply(BOOL enquireOnNak);
    BOOL Command(const QByteArray& body);
    BOOL Acked() const;
    BOOL Naked() const;
    QByteArray Number(double value, const CString& picture) const;
    static QByteArray Oem(const CString& text);
    QByteArray TaxCode(int department) const;
    void WaitWhileBusy();
    // A journal frame of `command` with the sequence and data; its reply read into m_Reply.
    BOOL SendJournal(char command, BYTE sequence, const QByteArray& data, BOOL readReply);

    std::unique_ptr<std::array<BYTE, kJournalCapacity>> m_pJournal;
    std::unique_ptr<class CStdioFile> m_pJournalText;
};
