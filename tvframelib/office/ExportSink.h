// Where the export's lines go: a text file in the Windows or the OEM code page, raw UTF-8 lines
// (XML), or an Excel workbook whose rows are cut into cells by the registered column widths.
#pragma once

#include "platform/ado/AdoDefs.h"
#include "platform/mfc/String.h"

#include <QtCore/QByteArray>

#include <memory>

class CExportSink {
public:
    virtual ~CExportSink() = default;
    // One line of text (the export's text columns, or one Excel row); FALSE when it cannot be
    // written.
    virtual BOOL WriteLine(const CString& line) = 0;
    // One line of bytes written as they are, followed by CR LF.
    virtual BOOL WriteBytes(const QByteArray& bytes) = 0;
    // Finishes the file; FALSE when it cannot be completed.
    virtual BOOL Close() = 0;
};

namespace tv::office {

// A text file created (or emptied) at `path` through the path layer; null when it cannot be
// created. With `oem` the text lines are written in code page 737.
std::unique_ptr<CExportSink> OpenTextSink(const CString& path, BOOL oem);

// One registered Excel column: width in characters, alignment (0 left, 1 centre, 2 right) and
// ADO type (adVarChar text, adDouble number).
struct XlsColumn {
    int width = 0;
    int align = 0;
    DataTypeEnum type = adVarChar;
};
// An Excel workbook at `path` with one sheet; each line is cut into cells by the column widths
// (the first column, then a separator character and the next width, and so on); the values
// lose their blanks at both ends, numeric columns become numbers where the text reads as one.
// Null when the workbook cannot be created.
std::unique_ptr<CExportSink> OpenExcelSink(const CString& path, const std::vector<XlsColumn>& columns, BOOL titleRow);

} // namespace tv::office
