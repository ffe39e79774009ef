// Per-user secret protection over libsodium's secretbox.
#include "platform/dpapi/DataProtection.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tv {

namespace {

// Turns a secret into marked base64 text and back, using a random key kept in a file.
// ProtectSecret and UnprotectSecret both obtain the key from LoadKey, which goes to the file on
// each call, so no key is cached between calls. g_keyMutex guards the path override and the whole
// read-or-create step. Failures build their message through Fail, and the protecting side then
// hands back an empty text.
QMutex g_keyMutex;
QString g_keyFileOverride;

QString DefaultKeyFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tvsuite/secret.key");
}

// Returns false so that a failing branch can set the message and leave in one statement; a null
// error just drops the text.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Reads the key, creating the key file with a new random key when it is missing.
bool LoadKey(unsigned char key[crypto_secretbox_KEYBYTES], QString* error)
{
    // sodium_init gives 1 when the library is already initialised, so only a negative result is a
    // failure and repeated calls are harmless.
    if (sodium_init() < 0)
        return Fail(error, QStringLiteral("libsodium cannot be initialised"));
    // Held until the key is read or written, so two threads on first use cannot both create the
    // file. The mutex is not recursive: calling SecretKeyFile from here would deadlock, hence the
    // direct use of the override.
    QMutexLocker lock(&g_keyMutex);
    const QString path = g_keyFileOverride.isEmpty() ? DefaultKeyFile() : g_keyFileOverride;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        // The mask covers the group and other bits: 0600 & 077 is 0 and passes, 0604 & 077 is 4
        // and is refused.
        if ((st.st_mode & 077) != 0)
            return Fail(error, QStringLiteral("key file %1 is readable by other users").arg(path));
        if (st.st_size != crypto_secretbox_KEYBYTES)
            return Fail(error, QStringLiteral("key file %1 has the wrong size").arg(path));
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Fail(error, QStringLiteral("key file %1 cannot be read: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
        const ssize_t got = ::read(fd, key, crypto_secretbox_KEYBYTES);
        ::close(fd);
        if (got != crypto_secretbox_KEYBYTES)
            return Fail(error, QStringLiteral("key file %1 cannot be read").arg(path));
        return true;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Fail(error, QStringLiteral("folder %1 cannot be created").arg(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    // O_EXCL makes this fail if the file has appeared since the stat, for example from another
    // process, so an existing key is not overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(error, QStringLiteral("key file %1 cannot be created: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    const bool written = ::write(fd, key, crypto_secretbox_KEYBYTES) == crypto_secretbox_KEYBYTES && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file must go, or the next call would find it and refuse it for its size.
    if (!written) {
        ::unlink(native.constData());
        return Fail(error, QStringLiteral("key file %1 cannot be written").arg(path));
    }
    return true;
}

} // namespace

bool IsProtectedSecret(const CString& stored)
{
    return stored.qt().startsWith(QString::fromUtf16(kProtectedMark));
}

CString ProtectSecret(const CString& secret, QString* error)
{
    // Returns before LoadKey, so an empty secret neither needs nor creates a key file and leaves
    // *error as it was.
    if (secret.IsEmpty())
        return CString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, error))
        return CString();
    const QByteArray plain = secret.qt().toUtf8();
    // Layout is nonce, then tag, then ciphertext: a 16-byte secret gives 24 + 16 + 16 = 56 bytes.
    // UnprotectSecret relies on the same order.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), out, key);
    sodium_memzero(key, sizeof key);
    return CString(QString::fromUtf16(kProtectedMark) + QString::fromLatin1(box.toBase64()));
}

bool UnprotectSecret(const CString& stored, CString* secret, QString* error)
{
    // Decided before any key access, so plain values come back even when the key file is unusable.
    if (!IsProtectedSecret(stored)) {
        *secret = stored;
        return true;
    }
    *secret = CString();
    const QString body = stored.qt().mid(static_cast<int>(std::char_traits<char16_t>::length(kProtectedMark)));
    const auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Shorter data would make the sizes below negative. Exactly 40 bytes passes and stands for an
    // empty plaintext.
    if (!decoded || decoded.decoded.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return Fail(error, QStringLiteral("protected value is damaged"));
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, error))
        return false;
    const QByteArray& box = decoded.decoded;
    const auto* in = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              in + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(cipherSize), in, key);
    // Wiped before rc is examined, so the key is cleared on both outcomes.
    sodium_memzero(key, sizeof key);
    if (rc != 0)
        return Fail(error, QStringLiteral("protected value cannot be opened with this user's key"));
    *secret = CString(QString::fromUtf8(plain));
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return true;
}

QString SecretKeyFile()
{
    QMutexLocker lock(&g_keyMutex);
    return g_keyFileOverride.isEmpty() ? DefaultKeyFile() : g_keyFileOverride;
}

void SetSecretKeyFile(const QString& nativePath)
{
    QMutexLocker lock(&g_keyMutex);
    // Takes effect at the next LoadKey; no file is touched here, and values made under the former
    // key open again once its path is restored.
    g_keyFileOverride = nativePath;
}

} // namespace tv
