// The engine's server steps: whether a database exists, drop, backup, restore (after the other
// users have left), and the listings of databases, sessions and backup contents.
//
// Names and paths reach the statements only in a safe form: database names pass
// CheckDatabaseName and stand as [identifiers] with "]" doubled; paths and logical names stand as
// literals with "'" doubled.
#include "tvframelib/backup/BkpCommon.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/Error.h"
#include "platform/win32/Clock.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

namespace {
// Inside brackets a "]" would end the name, so a]b has to go out as [a]]b]. The argument comes by
// value, and Replace changes only this copy.
CString Identifier(CString name)
{
    name.Replace(CString("]"), CString("]]"));
    return "[" + name + "]";
}

// Adds the enclosing quotes itself, so callers pass plain text: O'Neil goes out as 'O''Neil'. Text
// that is already quoted would be quoted twice.
CString Literal(const CString& text)
{
    return "'" + CStringEx::Cnv2SQL(text) + "'";
}

// Reads a named column of the current row, so the caller must have checked for the end of the
// rows. The blanks at the end are cut because the engine pads fixed-width columns such as the host
// name, and callers compare the result or test it for empty.
CString FieldText(const _RecordsetPtr& rs, const char* name)
{
    const _variant_t value = rs->GetFields()->GetItem(_variant_t(name))->GetValue();
    return CString(value.BstrText()).TrimRight();
}
} // namespace

// The statement decides the shape of the message: with one, the text must hold %s and then %d;
// without one, only %d. An empty statement must therefore not be paired with a text that has %s.
// The provider's description and the system's message for the same code follow on lines of their
// own.
CString CBkpCommon::ComErrorText(UINT number, const char* defaultText, const _com_error& e, const CString& statement)
{
    CString text;
    if (statement.IsEmpty())
        text.Format(Msg(number, defaultText), static_cast<long>(e.Error()));
    else
        text.Format(Msg(number, defaultText), statement, static_cast<long>(e.Error()));
    text += "\n" + Msg(341, "341, Περιγραφή 1: ") + CString(e.Description().qt());
    text += "\n" + Msg(342, "342, Περιγραφή 2: ") + CString(tv::SystemMessage(static_cast<DWORD>(e.Error())));
    return text;
}

// FALSE is also the answer for a blank name and for a missing connection, so it does not prove
// that the name is free on the server.
BOOL CBkpCommon::IfDatabaseExists(CString database)
{
    database.TrimRight();
    if (database.IsEmpty() || !m_pConnection)
        return FALSE;
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetConnectionPtr(m_pConnection);
    // Names are unique in SYSDATABASES, so the count for one name is 0 or 1.
    return data.ADOGetSQLRecCount("SELECT COUNT(*) FROM MASTER.DBO.SYSDATABASES WHERE NAME = " + Literal(database)) == 1;
}

// The outcome is in the return value; error is only cleared here. The IF EXISTS in the statement
// makes dropping an absent database a success that does nothing.
BOOL CBkpCommon::DropDatabase(CString database, CString& error, BOOL showErrors)
{
    error.Empty();
    database.TrimRight();
    if (database.IsEmpty() || !m_pConnection || !CheckDatabaseName(database))
        return FALSE;
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    // The statement runs at server level: from "master", or from any connection whose own
    // database is another one (the layer serves no "master" database). A connection never
    // drops the database it works in.
    const CString current = data.GetDatabaseName();
    // When connected to Sales, a request for SALES is refused because the comparison ignores case.
    // An unknown current database is refused too, since nothing then shows that it differs from
    // the one to drop.
    if (current != "master" && (current.IsEmpty() || current.CompareNoCase(database) == 0))
        return FALSE;
    data.m_bShowErrors = showErrors;
    return data.ADOExecuteSQL("IF EXISTS (SELECT * FROM MASTER.DBO.SYSDATABASES WHERE NAME = " + Literal(database) + ") DROP DATABASE "
                              + Identifier(database));
}

// The engine itself writes the file, so serverPath is a folder as the server sees it. The file is
// named after the database with .dat, the same ending that GetBkpContents and RestoreDB add when
// they read it.
BOOL CBkpCommon::BackupDB(CString database, CString serverPath, CString /*unused*/, CString& error)
{
    error.Empty();
    if (!m_pConnection || !CheckDatabaseName(database)) {
        error = Msg(306, "306, Σφάλμα κατά την εκτέλεση του BACKUP !");
        return FALSE;
    }
    // A backup can run far longer than an ordinary command, so the long limit must be in place
    // before Execute.
    m_pConnection->PutCommandTimeout(m_nLongTimeout);
    // INIT overwrites the backup sets already in the file, so one file keeps only the latest
    // backup; SKIP leaves out the engine's check of their name and expiry. SALES with D:\Bkp gives
    // TO DISK = 'D:\Bkp\SALES.dat'.
    const CString sql = "BACKUP DATABASE " + Identifier(database) + " TO DISK = " + Literal(serverPath + "\\" + database + ".dat") + " WITH INIT, SKIP";
    try {
        m_pRecordset = m_pConnection->Execute(_bstr_t(sql), nullptr, static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords));
    } catch (const _com_error& e) {
        // This one code is answered with a text that shows serverPath and sends the user to the
        // backup parameters; other codes get the general text with both descriptions.
        if (e.Error() == static_cast<HRESULT>(0x80040E14))
            error.Format(Msg(388, "388, Η διαδρομή που ορίσατε δεν είναι σωστή ή δεν υπάρχει !\nΔιαδρομή :   '%s'\nΕλέγξτε στις παραμέτρους του Backup"), serverPath);
        else
            error = ComErrorText(340, "340, Σφάλμα εκτέλεσης BACKUP!\nΚωδικός: %d\n", e);
        return FALSE;
    }
    m_pConnection->PutCommandTimeout(m_nNormalTimeout);
    // A command run without records can leave no recordset or a closed one, and ADO raises an
    // error when a closed recordset is closed again.
    if (m_pRecordset && m_pRecordset->GetState() == adStateOpen)
        m_pRecordset->Close();
    return TRUE;
}

// Returns 1 with one entry for each session on the server, whatever its database; WaitForOthers
// does the filtering. A result of 0 with an empty error means no rows, and 0 with a text means the
// call failed.
int CBkpCommon::GetDBLoggedHosts(CStringList& hosts, CString& error)
{
    hosts.RemoveAll();
    error.Empty();
    try {
        _RecordsetPtr rs = m_pConnection->Execute(_bstr_t("sp_who"), nullptr, adCmdStoredProc);
        if (!rs || rs->GetEOF())
            return 0;
        // An entry is host, comma, database, as in PC01,SALES. A session that gives no host name
        // yields ,SALES, so the comma is there in both cases.
        for (; !rs->GetEOF(); rs->MoveNext())
            hosts.AddTail(FieldText(rs, "HOSTNAME") + "," + FieldText(rs, "DBNAME"));
        rs->Close();
        return 1;
    } catch (const _com_error& e) {
        error = ComErrorText(351, "351, Σφάλμα αναζήτησης χρηστών!\nΚωδικός: %d\n", e);
        return 0;
    }
}

// Differs from WaitUsersLogoff only in the wording of the request. The server argument is not
// used, because the sessions come from the connection already open.
int CBkpCommon::WaitUsersLogoff2(CString /*server*/, CString database, int pause, CString& text)
{
    return WaitForOthers(database, pause, text, "349, Για να συνεχίσετε, όλοι οι χρήστες πρέπει να αποσυνδεθούν.");
}

int CBkpCommon::WaitUsersLogoff(CString /*server*/, CString database, int pause, CString& text)
{
    return WaitForOthers(database, pause, text, "349, Για να συνεχίσετε το RESTORE όλοι οι χρήστες πρέπει να αποσυνδεθούν.");
}

// Lists the sessions anew in each round and returns 1 once none is in the database, 0 when the
// listing fails, and -1 when the user cancels. The caller's own connection counts like the others,
// so it must have left the database first.
int CBkpCommon::WaitForOthers(const CString& database, int pause, CString& text, const char* ask)
{
    for (;;) {
        text.Empty();
        CStringList hosts;
        const int listed = GetDBLoggedHosts(hosts, text);
        if (listed != 1)
            return listed;
        CString others;
        for (POSITION pos = hosts.GetHeadPosition(); pos;) {
            const CString entry = hosts.GetNext(pos);
            // For ,SALES the comma is at 0: the host is empty and the database is still read
            // correctly.
            const int comma = entry.Find(u',');
            const CString host = entry.Left(comma);
            if (entry.Mid(comma + 1) != database)
                continue;
            // Sessions without a host name must show up as well, because an empty list means that
            // the database is free. A machine with two sessions appears twice.
            others += (host.IsEmpty() ? CString("[NoHost]") : host) + "\n";
        }
        if (others.IsEmpty())
            return 1;
        text = Msg(349, ask) + "\n" + Msg(350, "350, Οι χρήστες που τώρα είναι συνδεδεμένοι στη ΒΔ εργάζονται στους Η/Υ:\n\n") + others;
        if (Box(text, MB_OKCANCEL) == IDCANCEL)
            return -1;
        // OK starts another round after this pause in milliseconds, which gives the sessions time
        // to end. The calling thread is blocked meanwhile.
        Sleep(static_cast<DWORD>(pause));
    }
}

// Registers a named backup device for a file, replacing an earlier registration of the same name.
// Only the server's entry changes: neither procedure, called this way, writes or deletes the
// backup file.
BOOL CBkpCommon::CreateBackupDevice(CString database, CString folder, CString file, CString& error)
{
    error.Empty();
    // The file must be a bare name, because the folder is put before it and .dat after it further
    // down.
    if (!m_pConnection || !CheckDatabaseName(database) || file.FindOneOf(CString("\\/:")) >= 0) {
        error = Msg(391, "391, Σφάλμα στις παραμέτρους κλήσης του Restore !\nΕλέγξτε τις παραμέτρους Backup - Restore.");
        return FALSE;
    }
    const CString device = m_strDevicePrefix + database;
    bool exists = false;
    try {
        m_pRecordset = m_pConnection->Execute(_bstr_t("sp_helpdevice"), nullptr, adCmdStoredProc);
        // The first column of sp_helpdevice is the logical device name. It is trimmed before the
        // comparison, as padding would hide a match.
        for (; m_pRecordset && !m_pRecordset->GetEOF(); m_pRecordset->MoveNext())
            exists = exists || CString(m_pRecordset->GetFields()->ItemAt(0)->GetValue().BstrText()).TrimRight() == device;
        if (m_pRecordset && m_pRecordset->GetState() == adStateOpen)
            m_pRecordset->Close();
    } catch (const _com_error& e) {
        error = ComErrorText(343, "343, Σφάλμα εκτέλεσης Stored Procedure!\nΚωδικός: %d\n", e);
        return FALSE;
    }
    // The old entry has to go first, since sp_addumpdevice refuses a logical name that is already
    // taken.
    if (exists) {
        try {
            m_pConnection->Execute(_bstr_t("EXEC sp_dropdevice " + Literal(device)), nullptr, static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords));
        } catch (const _com_error& e) {
            error = ComErrorText(344, "344, Σφάλμα εκτέλεσης SP, Διαγραφή Backup device!\nΚωδικός: %d\n", e);
            return FALSE;
        }
    }
    try {
        m_pConnection->Execute(_bstr_t("EXEC sp_addumpdevice 'disk', " + Literal(device) + ", " + Literal(folder + "\\" + file + ".dat")), nullptr,
                               static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords));
    } catch (const _com_error& e) {
        error = ComErrorText(344, "344, Stored Procedure !\nΚωδικός: %d\n", e);
        return FALSE;
    }
    return TRUE;
}

// Collects the logical file names in a backup, which RestoreDB needs for its MOVE clauses. The
// name is given without .dat. A result of 0 with an empty error means that the backup listed no
// files.
int CBkpCommon::GetBkpContents(CString folder, CString name, CStringList& files, CString& error)
{
    error.Empty();
    files.RemoveAll();
    try {
        _RecordsetPtr rs = m_pConnection->Execute(_bstr_t("RESTORE FILELISTONLY FROM DISK = " + Literal(folder + "\\" + name + ".dat")), nullptr, adCmdText);
        if (!rs || rs->GetEOF())
            return 0;
        for (; !rs->GetEOF(); rs->MoveNext())
            files.AddTail(CString(rs->GetFields()->ItemAt(0)->GetValue().BstrText()));
        rs->Close();
        return files.IsEmpty() ? 0 : 1;
    } catch (const _com_error& e) {
        error = ComErrorText(345, "345, Σφάλμα εκτέλεσης Restore_1!\nΚωδικός: %d\n", e);
        return 0;
    }
}

// Works in two ways: an empty newDatabase replaces the existing database, a given one restores the
// backup under that new name. Returns 1 when restored, 0 when refused or failed, and -1 when the
// user stopped it.
int CBkpCommon::RestoreDB(CString /*server*/, CString database, CString newDatabase, CString backupPath, CString newPath, CString backupFile,
                          CString& error)
{
    // With both names in upper case, the later test for equal names ignores case: sales and SALES
    // count as the same.
    database.MakeUpper();
    newDatabase.MakeUpper();
    backupFile.MakeUpper();
    // Filled in advance so that the early refusals below return with the parameters they were
    // called with. Later steps clear it or put their own text in its place.
    error = "'" + database + "',\n'" + backupFile + "',\n'" + backupPath + "',\n'" + newDatabase + "',\n'" + newPath + "'\n"
        + Msg(391, "391, Σφάλμα στις παραμέτρους κλήσης του Restore !\nΕλέγξτε τις παραμέτρους Backup - Restore.");
    if (database.IsEmpty() || backupPath.IsEmpty() || backupFile.IsEmpty() || newDatabase == database || !m_pConnection)
        return 0;
    // Names reach paths and statements: only names a database may have pass.
    if (!CheckDatabaseName(database) || (!newDatabase.IsEmpty() && !CheckDatabaseName(newDatabase)))
        return 0;
    // The extension is cut because .dat is added again below: SALES.DAT becomes SALES. The cut is
    // at the first dot, so A.B.DAT becomes A.
    const int dot = backupFile.Find(u'.');
    if (dot >= 0)
        backupFile = backupFile.Left(dot);
    if (backupFile.FindOneOf(CString("\\/:")) >= 0)
        return 0;
    const CString disk = Literal(backupPath + "\\" + backupFile + ".dat");

    CString sql;
    if (newDatabase.IsEmpty()) {
        if (!IfDatabaseExists(database)) {
            error.Format(Msg(394, "394, Η Βάση Δεδομένων <%s>, δεν υπάρχει !"), database);
            return 0;
        }
        // Our own session would be listed among the users of the database and the wait would not
        // end, so the connection moves out before the waiting starts.
        if (!LeaveDatabase(database, error))
            return 0;
        const int waited = WaitUsersLogoff2(CString(), database, m_nLogoffPause, error);
        if (waited != 1)
            return waited;  // 0: the listing failed; -1: the user stopped waiting
        error.Empty();
        // Asked last, just before the statement is built. A refusal leaves the database as it was,
        // though the connection may already have moved to the root database.
        if (AskToReplace(database) != IDYES)
            return -1;
        sql = "RESTORE DATABASE " + Identifier(database) + " FROM DISK = " + disk + " WITH REPLACE";
    } else {
        if (IfDatabaseExists(newDatabase)) {
            MessageBeep(MB_ICONQUESTION);
            error.Format(Msg(347, "347, Η Βάση Δεδομένων με όνομα '%s' υπάρχει ήδη!\nΤο RESTORE δεν μπορεί να εκτελεστεί."), newDatabase);
            return 0;
        }
        CStringList files;
        // Without a MOVE for each logical file the engine would use the paths stored in the
        // backup, which may belong to the source database.
        const int listed = GetBkpContents(backupPath, backupFile, files, error);
        if (listed != 1)
            return listed;
        sql = "RESTORE DATABASE " + Identifier(newDatabase) + " FROM DISK = " + disk + " WITH RECOVERY";
        // Every logical file gets a target of its own: the first data file .mdf, further ones
        // _2.ndf, ...; the first log _log.ldf, further ones _log2.ldf, ...
        int dataFiles = 0, logFiles = 0;
        for (POSITION pos = files.GetHeadPosition(); pos;) {
            const CString logical = files.GetNext(pos);
            CString suffix;
            // The last three letters of the logical name decide, in any case. With D:\Db and TEST,
            // the files Sales_Data, Sales_Log and Sales_Index go to D:\Db\TEST.mdf,
            // D:\Db\TEST_log.ldf and D:\Db\TEST_2.ndf.
            if (logical.Right(3).CompareNoCase(CString("log")) == 0)
                suffix = ++logFiles == 1 ? CString("_log.ldf") : CString("_log") + CString(QString::number(logFiles)) + ".ldf";
            else
                suffix = ++dataFiles == 1 ? CString(".mdf") : "_" + CString(QString::number(dataFiles)) + ".ndf";
            sql += ", MOVE " + Literal(logical) + " TO " + Literal(newPath + "\\" + newDatabase + suffix);
        }
    }
    error.Empty();
    m_pConnection->PutCommandTimeout(m_nLongTimeout);
    try {
        m_pRecordset = m_pConnection->Execute(_bstr_t(sql), nullptr, static_cast<long>(adCmdText) | static_cast<long>(adExecuteNoRecords));
    } catch (const _com_error& e) {
        error = ComErrorText(348, "348, Εντολή : %s\nΣφάλμα εκτέλεσης Main Restore!\nΚωδικός: %d\n", e, sql);
        return 0;
    }
    m_pConnection->PutCommandTimeout(m_nNormalTimeout);
    if (m_pRecordset && m_pRecordset->GetState() == adStateOpen)
        m_pRecordset->Close();
    return 1;
}

// Moves the connection only when it works in the database to be replaced. The same connection
// object is closed and opened again on the root connection string, so whoever holds it is in the
// root database afterwards.
BOOL CBkpCommon::LeaveDatabase(const CString& database, CString& error)
{
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetConnectionPtr(m_pConnection);
    if (data.GetDatabaseName().CompareNoCase(database) != 0)
        return TRUE;
    // Not executed; it only fills the %s of the error text.
    const CString statement("USE master");
    try {
        // Thrown so that a missing root connection string takes the same path to the error text as
        // a failed Open.
        if (CTVSession::m_strRootConnection.IsEmpty())
            throw _com_error(static_cast<HRESULT>(0x80004005), QStringLiteral("The root database is not known."));
        // ADO refuses to open a connection that is already open.
        if (m_pConnection->GetState() == adStateOpen)
            m_pConnection->Close();
        m_pConnection->Open(_bstr_t(CTVSession::m_strRootConnection), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        return TRUE;
    } catch (const _com_error& e) {
        error = ComErrorText(348, "348, Εντολή : %s\nΣφάλμα εκτέλεσης Main Restore!\nΚωδικός: %d\n", e, statement);
        return FALSE;
    }
}

// Fills the map with each name as both key and value, after removing what it held. The map may be
// null, and the call then only shows whether the listing works. Unlike the other listings here, it
// shows a failure itself.
int CBkpCommon::GetServerDatabases(CMapStringToString* databases, CString /*unused*/)
{
    if (databases && !databases->IsEmpty())
        databases->RemoveAll();
    try {
        m_pRecordset = m_pConnection->Execute(_bstr_t("sp_helpdb"), nullptr, adCmdStoredProc);
        if (!m_pRecordset)
            return 0;
        for (; !m_pRecordset->GetEOF(); m_pRecordset->MoveNext()) {
            const CString name = FieldText(m_pRecordset, "NAME");
            if (databases)
                databases->SetAt(name, name);
        }
        if (m_pRecordset->GetState() == adStateOpen)
            m_pRecordset->Close();
        return 1;
    } catch (const _com_error& e) {
        Box(ComErrorText(384, "384, Σφάλμα αναζήτησης ΒΔ!\nΚωδικός: %d\n", e), MB_OK);
        return 0;
    }
}
