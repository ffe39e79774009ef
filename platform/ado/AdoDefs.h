// ADO's public enumerations, the variant type codes and the HRESULTs the ADO stand-in raises.
// Every value is ADO's own, so that code written against ADO compiles and behaves unchanged.
#pragma once

#include "platform/win32/WinTypes.h"

// Variant types (VARENUM).
using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
// Minus one sets all sixteen bits, so a bitwise NOT of one constant gives the other. C++ true
// converts to 1, which does not compare equal to VARIANT_TRUE; testing against VARIANT_FALSE
// accepts both.
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))
// VT_ARRAY and VT_BYREF are flag bits that are ORed onto a base type, so a comparison with a plain
// code fails while they are set: an array of bytes is VT_ARRAY | VT_UI1 = 0x2011. The underlying
// type matches VARTYPE, which has room for such combinations.
enum VARENUM : unsigned short {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
    VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
    VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_INT = 22, VT_UINT = 23, VT_ARRAY = 0x2000, VT_BYREF = 0x4000
};

// HRESULTs of the OLE DB provider, of ADO itself and of the variant conversions.
namespace AdoHr {
// The literals are unsigned because they lie above the signed 32-bit range. The cast keeps the bit
// pattern and yields a negative number, which is how an HRESULT marks failure.
constexpr HRESULT IntegrityViolation = static_cast<HRESULT>(0x80040E2Fu);   // DB_E_INTEGRITYVIOLATION
constexpr HRESULT ErrorsInCommand = static_cast<HRESULT>(0x80040E14u);      // DB_E_ERRORSINCOMMAND
constexpr HRESULT NoTable = static_cast<HRESULT>(0x80040E37u);              // DB_E_NOTABLE
constexpr HRESULT CantConvertValue = static_cast<HRESULT>(0x80040E07u);     // DB_E_CANTCONVERTVALUE
constexpr HRESULT DataOverflow = static_cast<HRESULT>(0x80040E57u);         // DB_E_DATAOVERFLOW
constexpr HRESULT Timeout = static_cast<HRESULT>(0x80040E31u);              // DB_E_ABORTLIMITREACHED
constexpr HRESULT AuthFailed = static_cast<HRESULT>(0x80040E4Du);           // DB_SEC_E_AUTH_FAILED
// Codes beginning 0x800A carry ADO's own error number in the low word: 0x0CC1 is 3265. Masking
// with 0xFFFF therefore recovers the number that ADO code commonly tests.
constexpr HRESULT ItemNotFound = static_cast<HRESULT>(0x800A0CC1u);         // adErrItemNotFound 3265
constexpr HRESULT NoCurrentRecord = static_cast<HRESULT>(0x800A0BCDu);      // adErrNoCurrentRecord 3021
constexpr HRESULT ObjectClosed = static_cast<HRESULT>(0x800A0E78u);         // adErrObjectClosed 3704
constexpr HRESULT ObjectOpen = static_cast<HRESULT>(0x800A0E79u);           // adErrObjectOpen 3705
constexpr HRESULT InvalidArgument = static_cast<HRESULT>(0x800A0BB9u);      // adErrInvalidArgument 3001
constexpr HRESULT FeatureNotAvailable = static_cast<HRESULT>(0x800A0CB3u);  // adErrFeatureNotAvailable 3251
constexpr HRESULT IllegalOperation = static_cast<HRESULT>(0x800A0C93u);     // adErrIllegalOperation 3219
constexpr HRESULT InvalidConnection = static_cast<HRESULT>(0x800A0E7Du);    // adErrInvalidConnection 3709
constexpr HRESULT InvalidParamInfo = static_cast<HRESULT>(0x800A0E7Cu);     // adErrInvalidParamInfo 3708
constexpr HRESULT ProviderNotFound = static_cast<HRESULT>(0x800A0E7Au);     // adErrProviderNotFound 3706
// The two DISP_E codes belong to variant conversions. They are distinct from CantConvertValue and
// DataOverflow, the provider's codes for similar failures, so a handler that wants both kinds must
// test for both.
constexpr HRESULT TypeMismatch = static_cast<HRESULT>(0x80020005u);         // DISP_E_TYPEMISMATCH
constexpr HRESULT Overflow = static_cast<HRESULT>(0x8002000Au);             // DISP_E_OVERFLOW
constexpr HRESULT ErrorsOccurred = static_cast<HRESULT>(0x80040E21u);       // DB_E_ERRORSOCCURRED
constexpr HRESULT ParamNotOptional = static_cast<HRESULT>(0x80040E10u);     // DB_E_PARAMNOTOPTIONAL
constexpr HRESULT DeletedRow = static_cast<HRESULT>(0x80040E23u);           // DB_E_DELETEDROW
constexpr HRESULT ConcurrencyViolation = static_cast<HRESULT>(0x80040E38u); // DB_E_CONCURRENCYVIOLATION
constexpr HRESULT FileExists = static_cast<HRESULT>(0x800A003Au);           // run-time error 58, "File already exists"
constexpr HRESULT FileNotFound = static_cast<HRESULT>(0x80030002u);         // STG_E_FILENOTFOUND
}

// The non-zero states are bits and can be combined: an open object that is executing reports 1 | 4
// = 5. Test for open with a mask, not with equality; closed is the absence of all bits, so there
// equality with zero is right.
enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1, adStateConnecting = 2, adStateExecuting = 4, adStateFetching = 8 };
enum CursorTypeEnum { adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum CursorLocationEnum { adUseNone = 1, adUseServer = 2, adUseClient = 3 };
// These values share no bits with the ExecuteOptionEnum flags, so both can travel in one options
// argument: adCmdText | adExecuteNoRecords = 0x81. The unspecified value, -1, has every bit set
// and must be ruled out before any mask test.
enum CommandTypeEnum {
    adCmdUnspecified = -1, adCmdUnknown = 8, adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4,
    adCmdFile = 256, adCmdTableDirect = 512
};
enum ExecuteOptionEnum {
    adOptionUnspecified = -1, adAsyncExecute = 0x10, adAsyncFetch = 0x20, adAsyncFetchNonBlocking = 0x40,
    adExecuteNoRecords = 0x80, adExecuteStream = 0x400, adExecuteRecord = 0x800
};
// Some members are unions of others: read/write is 1 | 2 = 3, and exclusive sharing is 4 | 8 =
// 0xc. A mask test for adModeRead therefore also succeeds for adModeReadWrite.
enum ConnectModeEnum {
    adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3, adModeShareDenyRead = 4,
    adModeShareDenyWrite = 8, adModeShareExclusive = 0xc, adModeShareDenyNone = 0x10, adModeRecursive = 0x400000
};
// Three values have two names each, so a switch can't list both names of a pair as separate cases.
enum IsolationLevelEnum {
    adXactUnspecified = -1, adXactChaos = 16, adXactReadUncommitted = 256, adXactBrowse = 256,
    adXactCursorStability = 4096, adXactReadCommitted = 4096, adXactRepeatableRead = 65536,
    adXactSerializable = 1048576, adXactIsolated = 1048576
};
// The markers are negative so that they can't collide with real record positions, which ADO counts
// from 1.
enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum BookmarkEnum { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
enum SearchDirectionEnum { adSearchForward = 1, adSearchBackward = -1 };
enum StringFormatEnum { adClipString = 2 };
// Input/output is 1 | 2 = 3, so masking with adParamOutput finds both kinds of output parameter. A
// return value has its own bit, 4, and needs its own test.
enum ParameterDirectionEnum { adParamUnknown = 0, adParamInput = 1, adParamOutput = 2, adParamInputOutput = 3, adParamReturnValue = 4 };
enum SchemaEnum { adSchemaProviderSpecific = -1, adSchemaTables = 20, adSchemaColumns = 4, adSchemaPrimaryKeys = 28 };
enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
// Low codes coincide with VARENUM, for example adInteger and VT_I4 are both 3. Column types such
// as adVarWChar (202) or adNumeric (131) have no counterpart there, so a field's type can't simply
// be cast to a variant type.
enum DataTypeEnum {
    adEmpty = 0, adTinyInt = 16, adSmallInt = 2, adInteger = 3, adBigInt = 20, adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18, adUnsignedInt = 19, adUnsignedBigInt = 21, adSingle = 4, adDouble = 5,
    adCurrency = 6, adDecimal = 14, adNumeric = 131, adBoolean = 11, adError = 10, adUserDefined = 132,
    adVariant = 12, adIDispatch = 9, adIUnknown = 13, adGUID = 72, adDate = 7, adDBDate = 133,
    adDBTime = 134, adDBTimeStamp = 135, adBSTR = 8, adChar = 129, adVarChar = 200, adLongVarChar = 201,
    adWChar = 130, adVarWChar = 202, adLongVarWChar = 203, adBinary = 128, adVarBinary = 204,
    adLongVarBinary = 205, adChapter = 136, adFileTime = 64, adPropVariant = 138, adVarNumeric = 139,
    adArray = 0x2000
};
// Bit flags, with -1 again meaning unspecified and matching any mask. Nullability is spread over
// two bits, 0x20 and 0x40, and code asking whether a column can hold null should look at both.
enum FieldAttributeEnum {
    adFldUnspecified = -1, adFldMayDefer = 0x2, adFldUpdatable = 0x4, adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10, adFldIsNullable = 0x20, adFldMayBeNull = 0x40, adFldLong = 0x80, adFldRowID = 0x100,
    adFldRowVersion = 0x200, adFldCacheDeferred = 0x1000, adFldIsChapter = 0x2000,
    adFldNegativeScale = 0x4000, adFldKeyColumn = 0x8000
};
// adRecOK is zero and can only be found by equality. adRecUnmodified is a separate bit, 8.
enum RecordStatusEnum {
    adRecOK = 0, adRecNew = 1, adRecModified = 2, adRecDeleted = 4, adRecUnmodified = 8,
    adRecConcurrencyViolation = 0x800, adRecDBDeleted = 0x40000
};
enum PersistFormatEnum { adPersistADTG = 0, adPersistXML = 1 };
enum AffectEnum { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
