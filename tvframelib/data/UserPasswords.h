// Users' passwords in dbo.USERS.PWD: stored as a salted hash (libsodium's crypto_pwhash_str,
// Argon2id), verified at login and replaced by the password change.
//
//  1. A password is never stored, logged or shown in clear; its UTF-8 bytes are hashed.
//  2. A PWD that is not a hash is a value from before hashing: it is accepted once when it
//     equals the typed password exactly, and is replaced by its hash in the same step.
//  3. The user name is normalised once (trimmed, upper case) and always bound as a parameter;
//     the key comparison of both back-ends ignores case, so every statement finds the same row.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

namespace tv::users {

// The user name as every statement on dbo.USERS takes it.
CString NormalizeUserName(const CString& name);
// The stored form of `password`; empty when hashing fails (out of memory).
CString HashPassword(const CString& password);
// Whether `stored` is a hash made by HashPassword.
bool IsPasswordHash(const CString& stored);
// Whether `password` verifies against `stored`, a hash made by HashPassword; false for any other
// stored text (the stored text itself typed as the password never matches).
bool PasswordMatchesHash(const CString& stored, const CString& password);

enum class PasswordCheck {
    Accepted,        // the password is the user's (a legacy value has been replaced by its hash)
    WrongPassword,
    NoSuchUser,
    Failed,          // the database could not be read or the legacy value could not be replaced
};

// Checks `password` against the user's PWD on `root` (the root database).
PasswordCheck VerifyUserPassword(_ConnectionPtr root, const CString& user, const CString& password);
// Stores the hash of `password` as the user's PWD; FALSE when hashing or the update fails or
// the user has no row.
BOOL StoreUserPassword(_ConnectionPtr root, const CString& user, const CString& password);

} // namespace tv::users
