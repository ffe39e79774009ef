#include "tvframelib/data/UserPasswords.h"

#include "tvframelib/data/GenData.h"

#include <sodium.h>

#include <QtCore/QByteArray>

namespace tv::users {

namespace {

constexpr const char* kHashPrefix = "$argon2";

// The user's PWD; FALSE when the query fails, `found` FALSE when the user has no row.
bool ReadStoredPassword(_ConnectionPtr root, const CString& user, bool& found, CString& stored)
{
    found = false;
    if (!root)
        return false;
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(root);
        command->PutCommandText(_bstr_t("SELECT PWD FROM dbo.USERS WHERE UserName = ?"));
        command->GetParameters()->Append(command->CreateParameter(_bstr_t("USER"), adVarChar, adParamInput,
                                                             std::max(1, user.GetLength()), _variant_t(user.qt())));
        _RecordsetPtr rows = command->Execute(nullptr, nullptr, adCmdText);
        if (!rows->GetEOF()) {
            found = true;
            const _variant_t value = rows->GetFields()->ItemAt(0)->GetValue();
            stored = value.vt == VT_NULL || value.vt == VT_EMPTY ? CString() : CString(_bstr_t(value).qt());
        }
        rows->Close();
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

bool WritePassword(_ConnectionPtr root, const CString& user, const CString& stored)
{
    if (!root || stored.IsEmpty())
        return false;
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(root);
        command->PutCommandText(_bstr_t("UPDATE dbo.USERS SET PWD = ? WHERE UserName = ?"));
        command->GetParameters()->Append(
            command->CreateParameter(_bstr_t("PWD"), adVarChar, adParamInput, stored.GetLength(), _variant_t(stored.qt())));
        command->GetParameters()->Append(command->CreateParameter(_bstr_t("USER"), adVarChar, adParamInput,
                                                             std::max(1, user.GetLength()), _variant_t(user.qt())));
        _variant_t affected;
        command->Execute(&affected, nullptr, adCmdText);
        affected.ChangeType(VT_I4);
        return affected.lVal > 0;
    } catch (const _com_error&) {
        return false;
    }
}

} // namespace

CString NormalizeUserName(const CString& name)
{
    CString normal = name;
    normal.Trim();
    normal.MakeUpper();
    return normal;
}

CString HashPassword(const CString& password)
{
    if (sodium_init() < 0)
        return CString();
    const QByteArray bytes = password.qt().toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return CString();
    return CString(hash);
}

bool IsPasswordHash(const CString& stored)
{
    return stored.qt().startsWith(QLatin1String(kHashPrefix));
}

bool PasswordMatchesHash(const CString& stored, const CString& password)
{
    if (!IsPasswordHash(stored) || sodium_init() < 0)
        return false;
    const QByteArray hash = stored.qt().toLatin1();
    const QByteArray bytes = password.qt().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

PasswordCheck VerifyUserPassword(_ConnectionPtr root, const CString& user, const CString& password)
{
    const CString name = NormalizeUserName(user);
    bool found = false;
    CString stored;
    if (!ReadStoredPassword(root, name, found, stored))
        return PasswordCheck::Failed;
    if (!found)
        return PasswordCheck::NoSuchUser;
    if (IsPasswordHash(stored)) {
        if (sodium_init() < 0)
            return PasswordCheck::Failed;
        return PasswordMatchesHash(stored, password) ? PasswordCheck::Accepted : PasswordCheck::WrongPassword;
    }
    if (stored != password)
        return PasswordCheck::WrongPassword;
    // A value from before hashing: accepted this once, and stored as its hash from now on.
    return WritePassword(root, name, HashPassword(password)) ? PasswordCheck::Accepted : PasswordCheck::Failed;
}

BOOL StoreUserPassword(_ConnectionPtr root, const CString& user, const CString& password)
{
    return WritePassword(root, NormalizeUserName(user), HashPassword(password)) ? TRUE : FALSE;
}

} // namespace tv::users
