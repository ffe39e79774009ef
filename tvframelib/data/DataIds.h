// Message numbers, default texts and fixed texts of the data subsystem.
#pragma once

// Message-box styles and button ids are the platform's (MB_OK, MB_ICONERROR, MB_ICONWARNING, IDOK).
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"

// Catalogue messages shown for SQL Server's integrity violations (group GENERAL).
constexpr int IDM_DATA_CODE_NOT_FOUND = 178;  // INSERT or UPDATE refused by a foreign key
constexpr int IDM_DATA_CODE_IN_USE = 179;     // DELETE refused by a reference

#define TV_MSG178_DEFAULT "178, Ο κωδικός που εισάγεται ΔΕΝ υπάρχει !"
#define TV_MSG179_DEFAULT "179, Ο κωδικός χρησιμοποιείται και ΔΕΝ είναι δυνατή η διαγραφή !"

// The Greek warning box of a reported database error (the recordset and the data facade).
#define TV_DBERR_BOX_HEAD "SERVER   : %s\nDatabase : %s\nΕντολή : %s\nΣφάλμα : %s\n\nΚωδικός   : %d\n"
#define TV_DBERR_BOX_DESCR1 "Περιγρ. 1 : "
#define TV_DBERR_BOX_DESCR2 "Περιγρ. 2 : "

#define TV_ADODB_ERROR_FORMAT "CADODataBase Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n"
#define TV_ADOCMD_ERROR_FORMAT "CADOCommand Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n"
#define TV_ADOPARAM_ERROR_FORMAT "CADOParameter Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n"
