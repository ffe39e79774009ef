// Where the export's Excel rows go: a workbook whose rows are cut into cells by the registered
// column widths. (Text and XML lines go through the report engine's line writer.)
#pragma once

#include "platform/ado/AdoDefs.h"
#include "platform/mfc/String.h"

#include <QtCore/QByteArray>

#include <memory>

class CExportSink {
public:
    virtual ~CExportSink() = default;
    // One Excel row; FALSE when it cannot be written.
    virtual BOOL WriteLine(const CString& line) = 0;
    // Finishes the file; FALSE when it cannot be completed.
    virtual BOOL Close() = 0;
};

namespace tv::office {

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
