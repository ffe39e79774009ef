// Per-user secret protection: the protected form, plain values, the key file's rights.
#include "platform/dpapi/DataProtection.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Checks the protect and unprotect round trip, damaged input, a changed key and the refusal of a
// key file with wider rights. Each test gets its own temporary folder whose keys subfolder does
// not exist yet, so the first ProtectSecret call has to create both folder and key.
class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { tv::SetSecretKeyFile(keyFile); }
    void TearDown() override { tv::SetSecretKeyFile(QString()); }
    QTemporaryDir dir;
    // Must stay declared after dir, because its initialiser reads dir's path.
    QString keyFile = dir.path() + QStringLiteral("/keys/secret.key");
};

} // namespace

TEST_F(DataProtectionTest, ProtectedValuesOpenOnlyWithTheirKey)
{
    const CString stored = tv::ProtectSecret(CString("κωδικός 1"));
    ASSERT_TRUE(stored.qt().startsWith(QStringLiteral("ENC1:")));
    EXPECT_FALSE(stored.qt().contains(QStringLiteral("κωδικός")));
    EXPECT_NE(tv::ProtectSecret(CString("κωδικός 1")).qt(), stored.qt()); // a fresh nonce each time
    EXPECT_EQ(QFile(keyFile).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    CString secret;
    ASSERT_TRUE(tv::UnprotectSecret(stored, &secret));
    EXPECT_EQ(secret.qt(), QStringLiteral("κωδικός 1"));
    ASSERT_TRUE(tv::UnprotectSecret(CString("plain"), &secret));
    EXPECT_EQ(secret.qt(), QStringLiteral("plain"));
    EXPECT_TRUE(tv::ProtectSecret(CString()).IsEmpty());

    QString error;
    CString damaged = stored;
    // The 16-byte secret makes a 56-byte box, or 76 base64 characters. Dropping 4 leaves valid
    // base64 of 54 bytes, so the failure comes from the authentication check and not from
    // decoding.
    damaged.qt().chop(4);
    EXPECT_FALSE(tv::UnprotectSecret(damaged, &secret, &error));
    // secret still held "plain" before the call, so this shows that a failure clears it.
    EXPECT_TRUE(secret.IsEmpty());
    EXPECT_FALSE(tv::UnprotectSecret(CString("ENC1:!!"), &secret, &error));

    // No such file exists yet, so the call below creates a different key and fails on the
    // mismatch.
    tv::SetSecretKeyFile(dir.path() + QStringLiteral("/keys/other.key"));
    EXPECT_FALSE(tv::UnprotectSecret(stored, &secret, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DataProtectionTest, KeyFileReadableByOthersIsRefused)
{
    // This first call creates the key file whose rights are then widened.
    ASSERT_FALSE(tv::ProtectSecret(CString("x")).IsEmpty());
    QFile(keyFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QString error;
    EXPECT_TRUE(tv::ProtectSecret(CString("x"), &error).IsEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("other users")));
}
