/*
 * Checks how PKCEService makes PKCE values. Two tests pin exact strings: a fixed verifier must map
 * to a fixed challenge, and a fixed 32-byte random input must give a fixed verifier. The other two
 * tests run generateParameters against the kernel source and against a failing source. Each test
 * hands its random source to generateParameters through a
 * SharedInstance<SecureRandom>::Registration that lasts to the end of that test, so every test has
 * its own source.
 */
#include "auth/pkce_service.h"
#include "core/shared_instance.h"
#include "support/fixed_secure_random.h"

#include <QRegularExpression>
#include <QTest>

class PKCEServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void challengeMatchesTheRfcExample()
    {
        QCOMPARE(PKCEService::generateCodeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void verifierIsBase64UrlOfTheRandomBytes()
    {
        // 32 octets give an unpadded base64url verifier of 43 characters: 256 bits at 6 bits per
        // character is 42.67, rounded up.
        const QList<int> rfcOctets{116, 24,  223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186,
                                   22,  212, 37,  77,  105, 214, 191, 240, 91, 88, 5,  88,  83,  132, 141, 121};
        QByteArray bytes;
        for (int octet : rfcOctets)
            bytes.append(char(octet));
        FixedSecureRandom source(bytes);
        // Declared before generateParameters and kept to the end of the scope, so the call runs
        // while source is registered.
        const SharedInstance<SecureRandom>::Registration registration(source);
        const PKCEParameters parameters = PKCEService::generateParameters();
        QCOMPARE(parameters.codeVerifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
        QCOMPARE(parameters.codeChallenge, QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void generatedValues()
    {
        SystemSecureRandom kernel;
        const SharedInstance<SecureRandom>::Registration registration(kernel);
        // The 43 characters must come from the base64url alphabet with no '=' padding, the same
        // length as the verifier made from 32 bytes above.
        const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        const PKCEParameters first = PKCEService::generateParameters();
        const PKCEParameters second = PKCEService::generateParameters();
        for (const PKCEParameters &parameters : {first, second}) {
            QVERIFY(base64Url.match(parameters.codeVerifier).hasMatch());
            QCOMPARE(parameters.codeChallenge, PKCEService::generateCodeChallenge(parameters.codeVerifier));
            QCOMPARE(parameters.codeChallengeMethod, QStringLiteral("S256"));
        }
        // Two calls in a row must differ, so the verifier cannot be a fixed value.
        QVERIFY(first.codeVerifier != second.codeVerifier);
    }

    void failingRandomSourceStopsTheSignIn()
    {
        // One zero byte, but the source is set to fail. generateParameters must then throw
        // SecureRandomError rather than return a verifier.
        FixedSecureRandom source(QByteArray(1, '\0'));
        source.setFailing(true);
        const SharedInstance<SecureRandom>::Registration registration(source);
        QVERIFY_THROWS_EXCEPTION(SecureRandomError, PKCEService::generateParameters());
    }
};

QTEST_GUILESS_MAIN(PKCEServiceTest)
#include "tst_pkce_service.moc"
