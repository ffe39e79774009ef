// Ed25519 signatures of update packages for the self-update tests: the update site publishes
// "<package>.sig" beside the package, and the client checks it against a public key from its
// settings.
//
// The ".sig" file holds the 64 bytes of the detached signature (libsodium's
// crypto_sign_detached), nothing else. Keys are libsodium's: a 32-byte public key and a 64-byte
// secret key. The test key pair comes from a fixed seed, so its public key is the same in
// every run and can be written into a test's settings (as base64, publicKeyBase64()).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace tvpeers {

struct SigningKeys
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
    QString publicKeyBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
};

// The fixed test key pair; a second fixed pair that is not trusted (for "wrong key" cases).
SigningKeys TestSigningKeys();
SigningKeys OtherSigningKeys();
// The key pair of a 32-byte seed. Empty keys when the seed is not 32 bytes or libsodium fails.
SigningKeys SigningKeysFromSeed(const QByteArray& seed);

// The detached signature of data. Empty when the secret key is not 64 bytes.
QByteArray SignDetached(const QByteArray& data, const QByteArray& secretKey);
// Whether signature is a valid signature of data under publicKey (false on wrong sizes).
bool VerifyDetached(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
// Signs the file at path and writes the signature to path + ".sig". Returns false with *error
// set when the file cannot be read, the key is bad or the signature cannot be written.
bool SignFile(const QString& path, const QByteArray& secretKey, QString* error);

} // namespace tvpeers
