// Per-user protection of secrets kept in settings files (the order client's two passwords).
//
// A protected value is the text "ENC1:" followed by the base64 of a 24-byte nonce and the
// libsodium secretbox (XSalsa20-Poly1305) of the secret's UTF-8 bytes. The key is 32 random
// bytes in a key file that only the user can read (mode 0600, its folder 0700), created on
// first use: $XDG_CONFIG_HOME/tvsuite/secret.key (or ~/.config/tvsuite/secret.key).
//
// Invariants:
//  1. A secret is never written anywhere in clear by this unit, and never logged.
//  2. A value that does not start with "ENC1:" is not protected: it is taken as the secret
//     itself, so settings files written before protection still work.
//  3. The key file is never replaced once it exists: a key file of the wrong size or with
//     rights for others is refused, not overwritten (values protected with it stay readable
//     once the user mends it).
#pragma once

#include "platform/mfc/String.h"

namespace tv {

// The mark that starts a protected value.
inline constexpr char16_t kProtectedMark[] = u"ENC1:";

// TRUE when the text has the protected form's mark.
bool IsProtectedSecret(const CString& stored);

// The protected form of a secret. Empty (with *error set when given) when the key file cannot
// be read or created or libsodium fails. An empty secret gives an empty text (nothing to hide).
CString ProtectSecret(const CString& secret, QString* error = nullptr);

// The secret of a stored value: an unprotected value comes back as it is (TRUE). A protected
// value that cannot be opened (another user's key, damaged text, a missing key file) gives
// FALSE, an empty *secret and *error saying why.
bool UnprotectSecret(const CString& stored, CString* secret, QString* error = nullptr);

// The key file in use (native path); SetSecretKeyFile replaces it (tests), empty restores
// the default.
QString SecretKeyFile();
void SetSecretKeyFile(const QString& nativePath);

} // namespace tv
