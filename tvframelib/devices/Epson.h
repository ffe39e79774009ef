// CEpson: the serial exchange of the Epson-family fiscal devices and the commands they share.
//
// A command is a text of fields, each followed by '/', whose first field is the command code.
//
//  1. Frame: STX, the command text, two checksum digits, ETX. The checksum is the sum of the
//     text's bytes modulo 256, then modulo 100, as two decimal digits.
//  2. Exchange (WriteRead): enquiry pass, enquiry (SetEnquireState); the frame is sent only
//     when the device acknowledges. Then up to three times: write the frame, read the answer
//     (ReadData). A complete answer is acknowledged with ACK; a NAK sends the frame again;
//     silence for the reply deadline also sends it again.
//  3. Answer: ACK, STX, error code (two hexadecimal characters), '/', device status, '/', fiscal
//     status, '/', data fields each followed by '/', checksum digits, ETX. The error code goes
//     to m_nError; device status bit 01h = busy; fiscal status 02h = day open, 04h = receipt open.
//  4. The exchange succeeds only for a complete, well-formed answer with error code 0. A NAK,
//     no answer, an answer that overflows its 256 bytes or whose status fields are no
//     hexadecimal numbers is a failure; only a well-formed answer changes the stored status
//     bytes and the answer text (a failed exchange leaves the answer text empty).
//  5. Waits on the busy bit end with the busy deadline (DeviceLink.h).
#pragma once

#include "platform/mfc/Collections.h"
#include "tvframelib/devices/RetailEcr.h"

class CEpson : public CRetailEcr {
public:
    CEpson();

    virtual CString GetID();
    // One exchange of the command in buffer[0..length) (the checksum is appended in place, so
    // the buffer needs two spare bytes). TRUE when the device answered with error code 0.
    virtual BOOL WriteRead(BYTE* buffer, DWORD length);
    // Reads one answer (the argument is not used): TRUE for a complete answer.
    virtual BOOL ReadData(BYTE unused);

    // The command in a zeroed 256-byte buffer; FALSE without sending when it exceeds 254 bytes.
    BOOL WriteRead(const CString& command);
    BOOL WriteRead(const QByteArray& command);
    BOOL SetEnquireState(BOOL acknowledge);
    void CalcCheckSum(BYTE* buffer, DWORD& length);
    BOOL VerifyCheckSum(const BYTE* buffer, DWORD length, BYTE value);
    CString GetStatus();
    CString GetVersion();
    BOOL CutPaper();
    BOOL OpenDrawer();
    BOOL IsSaleOpened(int refresh);
    BOOL IsDateOpened(int refresh);
    BOOL IsDeviceBusy(int refresh);
    long GetParNBR();
    void GetDateTime(SYSTEMTIME& dateTime);
    BOOL CloseSale(int paymentKind, double amount);

    // The sale and discount lines of the devices (EpsonDevices.h); the protocol alone has no
    // layout for them and refuses (FALSE, nothing sent). A discount of 0 sends nothing: TRUE.
    virtual BOOL SaleToDepart(double quantity, double price, const CString& description, int department,
                              double discount);
    virtual BOOL DiscountPercentage(double value, const CString& description, int amount, int type, int extra);
    // The same lines by PLU and by amount: every device sends them as the two above.
    BOOL SaleToPLU(double quantity, double price, const CString& description, int department, double discount);
    BOOL DiscountAmount(double value, const CString& description, int amount, int type, int extra);

    BYTE m_nDeviceStatus;
    BYTE m_nFiscalStatus;
    CString m_strAnswer;
    CString m_strQtyPicture;
    CString m_strAmountPicture;
    CString m_strPercentPicture;

protected:
    // The checksum number of a byte run.
    static int CheckSumOf(const BYTE* buffer, DWORD length);
    QByteArray Frame(BYTE* buffer, DWORD& length);
    // Stores the status bytes and answer text of a well-formed answer whose error code starts
    // at `first` (0-based) in `bytes`, with the data from `dataFirst` to `dataEnd` (exclusive).
    BOOL TakeAnswer(const QByteArray& bytes, int first, int dataFirst, int dataEnd);
    // The answer text split at '/' (fields are 1-based in the callers' comments).
    CStringList* AnswerFields(CStringList& fields) const;
    CString Field(int number) const;
    int FieldCount() const;
    // Polls the busy bit until clear (pausing pauseMs); FALSE at the busy deadline.
    BOOL WaitNotBusy(DWORD pauseMs);
    QByteArray Amount(double value) const;

    BOOL m_bNak = FALSE;       // the last answer was a NAK
    BOOL m_bGarbled = FALSE;   // the last answer was complete but malformed or too long
};
