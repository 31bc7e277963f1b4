#include "io/sha256.h"

#include <QTest>

// Every sum, by libcrypto or by Qt, is the SHA-256 that any other tool gives for the same bytes.
class TestSha256 final : public QObject
{
    Q_OBJECT

private slots:
    // The published test vectors, the lengths around SHA-256's 64-byte block and its padding,
    // every kind of byte, and a note of 11 MB. The input is a pattern repeated.
    void sums_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("nothing") << QByteArray() << 1
                                 << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArray("abc") << 1
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("two blocks of the standard's")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq") << 1
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        QTest::newRow("55 bytes, the padding in one block") << QByteArray("a") << 55
            << QByteArray("9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
        QTest::newRow("56 bytes, the padding in a second block") << QByteArray("a") << 56
            << QByteArray("b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
        QTest::newRow("one whole block") << QByteArray("a") << 64
            << QByteArray("ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
        QTest::newRow("NUL, 0xFF and CR LF") << QByteArray("\x00\xff\r\n", 4) << 3
            << QByteArray("bee3f11a2b29331971bf117597d4d512ac7d2626da82012bd0ab978e31957d26");
        QTest::newRow("a million a") << QByteArray("a") << 1000000
            << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
        QTest::newRow("a note of 11 MB") << QByteArray("remember the meeting at ten; ") << 400000
            << QByteArray("15a24793efaf856e6cb211eafa32c57bb6718fb4e4386165d4f782b103028629");
    }
    void sums()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(int, repeat);
        QFETCH(QByteArray, hex);
        const QByteArray bytes = pattern.repeated(repeat);
        QCOMPARE(Sha256::hex(bytes), hex);
        QCOMPARE(Sha256::hexByQt(bytes), hex);
        const std::optional<QByteArray> byLibcrypto = Sha256::hexByLibcrypto(bytes);
        if (!byLibcrypto)
            QSKIP("libcrypto.so.3 cannot be loaded here: only Qt's sums were checked");
        QCOMPARE(*byLibcrypto, hex);
    }

    // A sum of bytes that are part of a larger array covers those bytes alone.
    void sumOfPartOfBytes()
    {
        const QByteArray bytes("xxabcxx");
        QCOMPARE(Sha256::hex(QByteArrayView(bytes).sliced(2, 3)),
                 QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
};

QTEST_APPLESS_MAIN(TestSha256)
#include "tst_sha256.moc"
