// Ed25519 signing of update packages with libsodium.
#include "tests/peers/PackageSigner.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <sodium.h>

namespace tvpeers {
namespace {

// Wraps libsodium's Ed25519 calls for byte arrays and files. Key pairs are derived from seeds, and
// buffer sizes are checked before raw pointers reach the library, which reads fixed lengths from
// them. Failures come back as empty values or false. Signing, verifying and key derivation each
// pass through SodiumReady() first, because libsodium must be initialised before use; SignFile()
// gets there through SignDetached().
bool SodiumReady()
{
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure. The static runs the call once, even with several threads, and keeps its
    // result.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray Seed(char fill)
{
    return QByteArray(crypto_sign_SEEDBYTES, fill);
}

} // namespace

SigningKeys SigningKeysFromSeed(const QByteArray& seed)
{
    if (!SodiumReady() || seed.size() != crypto_sign_SEEDBYTES)
        return {};
    SigningKeys keys;
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    if (crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                                 reinterpret_cast<unsigned char*>(keys.secretKey.data()),
                                 reinterpret_cast<const unsigned char*>(seed.constData()))
        != 0)
        return {};
    return keys;
}

SigningKeys TestSigningKeys()
{
    // The seed is one character repeated 32 times, so the derived pair is the same in every run.
    return SigningKeysFromSeed(Seed('T'));
}

SigningKeys OtherSigningKeys()
{
    return SigningKeysFromSeed(Seed('X'));
}

QByteArray SignDetached(const QByteArray& data, const QByteArray& secretKey)
{
    if (!SodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The null argument skips the length output: a detached signature fills all 64 bytes of the
    // buffer.
    if (crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()))
        != 0)
        return {};
    return signature;
}

bool VerifyDetached(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey)
{
    if (!SodiumReady() || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData()))
           == 0;
}

bool SignFile(const QString& path, const QByteArray& secretKey, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray signature = SignDetached(file.readAll(), secretKey);
    // An empty result can only mean failure, since even an empty file gets a 64-byte signature.
    if (signature.isEmpty()) {
        *error = QStringLiteral("cannot sign \"%1\": the secret key is not a libsodium signing key").arg(path);
        return false;
    }
    // QSaveFile replaces the target only in commit(), so a failed write leaves an earlier
    // signature file as it was.
    QSaveFile out(path + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() || !out.commit()) {
        *error = QStringLiteral("cannot write \"%1.sig\": %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

} // namespace tvpeers
