/*
 * Checks the byte format of CArchive in both directions, and how much it asks of a device while
 * reading. Stored collects what an archive writes, and ReadString turns the outcome of a load into
 * a cause, so that tables of cases can compare good and broken input alike. Two parameterised
 * suites cover the string prefixes, one by writing and reading back, the other from handmade
 * bytes. The recording devices at the end note the largest single read, which shows whether an
 * announced length is believed before the data is there.
 */
#include "model/Cp932.h"
#include "storage/Archive.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

QByteArray Stored(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return bytes;
}

// Reads one archive string; the cause of the exception, or none.
CArchiveException::Cause ReadString(const QByteArray& bytes, CString& str)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        ar >> str;
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// Low byte first and without a byte order mark: U+3042 becomes 42 30.
QByteArray Utf16(std::u16string_view text)
{
    QByteArray bytes;
    for (char16_t c : text) {
        bytes.append(static_cast<char>(c & 0xFF));
        bytes.append(static_cast<char>(c >> 8));
    }
    return bytes;
}

TEST(Archive, NumbersAreLittleEndian)
{
    const QByteArray bytes = Stored([](CArchive& ar) { ar << int32_t{-2} << 20.0 << uint16_t{0x1234}; });
    // 20.0 is 1.25 times 2 to the 4th, so its exponent field is 1023 + 4 = 0x403 and the whole
    // value 0x4034000000000000, stored from the low end. The sizes 4 + 8 + 2 make 14, given
    // explicitly because the literal contains zero bytes.
    EXPECT_EQ(bytes, QByteArray("\xfe\xff\xff\xff" "\x00\x00\x00\x00\x00\x00\x34\x40" "\x34\x12", 14));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    int32_t n;
    double d;
    uint16_t w;
    ar >> n >> d >> w;
    EXPECT_EQ(n, -2);
    EXPECT_EQ(d, 20.0);
    EXPECT_EQ(w, 0x1234);
    uint8_t b;
    try {
        // All 14 bytes are used up, so even a single byte more has to throw.
        ar >> b;
        FAIL() << "read past the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

// ---- the three prefix forms, at their boundaries ----------------------------

struct PrefixCase
{
    size_t nLength;
    // The exact bytes expected before the text.
    QByteArray prefix;
};

class ArchiveStringPrefix : public testing::TestWithParam<PrefixCase>
{
};

TEST_P(ArchiveStringPrefix, WritesTheShortestFormAndReadsItBack)
{
    const PrefixCase& c = GetParam();
    std::string text(c.nLength, 'x');
    // Every seventh byte takes the low byte of its index, so shifted or lost bytes show up. Index
    // 0 gives a zero byte, which a reader that stops at zeros would trip over; the case of length
    // 1 consists of nothing else.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>(i & 0xFF); // zero bytes included
    const QByteArray bytes = Stored([&](CArchive& ar) { ar << CString(text); });
    EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex());
    // Prefix and text account for the full size, so no terminator or padding is written.
    EXPECT_EQ(static_cast<size_t>(bytes.size()), c.prefix.size() + c.nLength);

    CString str;
    ASSERT_EQ(ReadString(bytes, str), CArchiveException::none);
    EXPECT_EQ(str.View(), text);
}

// Each form ends just before the values that mark the next. One byte reaches 254, as ff announces
// a 16-bit length. That reaches 65533 (fd ff), because fe ff there marks wide text and ff ff a
// 32-bit length. 70000 is 0x11170, hence 70 11 01 00. Prefixes with zero bytes need their size
// given, or the array would end at the first one.
INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveStringPrefix,
                         testing::Values(PrefixCase{0, QByteArray("\x00", 1)}, PrefixCase{1, "\x01"},
                                         PrefixCase{254, "\xfe"}, PrefixCase{255, QByteArray("\xff\xff\x00", 3)},
                                         PrefixCase{256, QByteArray("\xff\x00\x01", 3)},
                                         PrefixCase{65533, "\xff\xfd\xff"},
                                         PrefixCase{65534, QByteArray("\xff\xff\xff\xfe\xff\x00\x00", 7)},
                                         PrefixCase{65535, QByteArray("\xff\xff\xff\xff\xff\x00\x00", 7)},
                                         PrefixCase{70000, QByteArray("\xff\xff\xff\x70\x11\x01\x00", 7)}),
                         [](const testing::TestParamInfo<PrefixCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite.
                             return "Length" + std::to_string(info.param.nLength);
                         });

// ---- reading every form the framework writes ---------------------------------

struct ReadCase
{
    // Becomes the test's name, so it has to be unique and usable as an identifier.
    const char* pszName;
    QByteArray bytes;
    // The text read, or empty with the cause below.
    std::string text;
    CArchiveException::Cause cause = CArchiveException::none;
};

class ArchiveStringRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ArchiveStringRead, GivesTheTextOrTheCause)
{
    const ReadCase& c = GetParam();
    CString str;
    EXPECT_EQ(ReadString(c.bytes, str), c.cause);
    // After an exception only the cause counts; what the string holds then is not checked.
    if (c.cause == CArchiveException::none) {
        EXPECT_EQ(str.ToStdString(), c.text);
    }
}

std::vector<ReadCase> MakeReadCases()
{
    const std::string nihon = "\x93\xfa\x96\x7b"; // 日本
    // Narrow lengths count bytes, wide ones UTF-16 units. The pair at the limit shows where a
    // length is refused outright: 0x80000000 gives genericException, while 0x7fffffff is accepted
    // as a length and fails only because the data ends. Literals are split after an escape, as in
    // "\x03" "abc", since a, b and c are hex digits and would be taken into the escape.
    std::vector<ReadCase> cases = {
        {"Narrow", QByteArray("\x03" "a\0b", 4), std::string("a\0b", 3)},
        {"SixteenBitLength", QByteArray("\xff\x03\x00" "abc", 6), "abc"},
        {"ThirtyTwoBitLength", QByteArray("\xff\xff\xff\x03\x00\x00\x00" "abc", 10), "abc"},
        {"SixtyFourBitLength",
         QByteArray("\xff\xff\xff\xff\xff\xff\xff\x03\x00\x00\x00\x00\x00\x00\x00" "abc", 18), "abc"},
        {"SixtyFourBitLengthAtTheLimit",
         QByteArray("\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x80\x00\x00\x00\x00", 15), "",
         CArchiveException::genericException},
        {"SixtyFourBitLengthBelowTheLimit",
         QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f\x00\x00\x00\x00", 15), "",
         CArchiveException::endOfFile},
        {"ThirtyTwoBitLengthBeyondTheFile", QByteArray("\xff\xff\xff\xfe\xff\xff\xff" "abc", 10), "",
         CArchiveException::endOfFile},
        {"TruncatedText", QByteArray("\x05" "abc"), "", CArchiveException::endOfFile},
        {"TruncatedPrefix", QByteArray("\xff\x03"), "", CArchiveException::endOfFile},
        {"Empty", QByteArray(), "", CArchiveException::endOfFile},
        {"Wide", QByteArray("\xff\xfe\xff\x02", 4) + Utf16(u"日本"), nihon},
        {"WideSixteenBitLength", QByteArray("\xff\xfe\xff\xff\x00\x01", 6) + Utf16(std::u16string(256, u'あ')),
         [] {
             // The prefix bytes 00 01 announce 256 units; each becomes the two bytes 82 a0, so the
             // text read is 512 bytes long.
             std::string s;
             for (int i = 0; i < 256; ++i)
                 s += "\x82\xa0";
             return s;
         }()},
        // After the wide mark a second 0xFFFE is a length, not a mark.
        {"WideLengthFFFE", QByteArray("\xff\xfe\xff\xff\xfe\xff", 6) + Utf16(std::u16string(0xFFFE, u'a')),
         std::string(0xFFFE, 'a')},
        {"WideThirtyTwoBitLength", QByteArray("\xff\xfe\xff\xff\xff\xff\x02\x00\x00\x00", 10) + Utf16(u"ab"), "ab"},
        {"WideSixtyFourBitLength",
         QByteArray("\xff\xfe\xff\xff\xff\xff\xff\xff\xff\xff\x02\x00\x00\x00\x00\x00\x00\x00", 18) + Utf16(u"ab"),
         "ab"},
        {"WideZeroUnitIsKept", QByteArray("\xff\xfe\xff\x03", 4) + Utf16(std::u16string(u"a\0b", 3)),
         std::string("a\0b", 3)},
        {"WideTruncated", QByteArray("\xff\xfe\xff\x03", 4) + Utf16(u"ab"), "", CArchiveException::endOfFile},
        {"WideLengthBeyondTheFile", QByteArray("\xff\xfe\xff\xff\xff\xff\xff\xff\xff\x7f", 10) + Utf16(u"ab"), "",
         CArchiveException::endOfFile},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Forms, ArchiveStringRead, testing::ValuesIn(MakeReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.pszName; });

TEST(Archive, WideCharactersWithoutCodePage932FormBecomeTheReplacement)
{
    CString str;
    // Five units: U+00E9 has no code page 932 form, while U+65E5 has one, the bytes 93 fa.
    ASSERT_EQ(ReadString(QByteArray("\xff\xfe\xff\x05", 4) + Utf16(u"a\u00e9b\u65e5c"), str),
              CArchiveException::none);
    // Taken from the conversion itself, so the test does not fix which replacement is used, only
    // that the archive uses the same one.
    const CString replacement = Cp932::FromUnicodeLossy(QString(QChar(0xe9)));
    // With an empty replacement the comparison below would also pass if the character were simply
    // dropped.
    ASSERT_FALSE(replacement.IsEmpty());
    EXPECT_EQ(str.ToStdString(), "a" + replacement.ToStdString() + "b\x93\xfa" "c");
}

// Devices that record the largest read asked of them: a buffer, which knows
// its size, and a pipe, which does not.
class CRecordingBuffer : public QBuffer
{
public:
    qint64 m_nLargestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        // Notes what was asked for, not what was delivered, since the request shows how much room
        // the archive made ready.
        m_nLargestRead = std::max(m_nLargestRead, maxlen);
        return QBuffer::readData(data, maxlen);
    }
};

class CRecordingPipe : public QIODevice
{
public:
    explicit CRecordingPipe(const QByteArray& data) : m_data(data) {}
    // Makes QIODevice treat it as a stream without a size or a position to seek to.
    bool isSequential() const override { return true; }
    qint64 m_nLargestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        m_nLargestRead = std::max(m_nLargestRead, maxlen);
        // Once the data is used up this is 0, and nothing more is copied.
        const qint64 n = std::min(maxlen, m_data.size() - m_nPos);
        std::memcpy(data, m_data.constData() + m_nPos, static_cast<size_t>(n));
        m_nPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_nPos = 0;
};

CArchiveException::Cause ReadStringFrom(QIODevice& device)
{
    // Unbuffered, because QIODevice would otherwise fill a buffer of its own, and the recorded
    // sizes would be Qt's and not the archive's.
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    CArchive ar(&device, CArchive::load);
    CString str;
    try {
        ar >> str;
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

TEST(Archive, ALengthBeyondTheFileIsNotAllocated)
{
    // Four gigabytes announced, a hundred kilobytes there.
    const QByteArray bytes = QByteArray("\xff\xff\xff\xfe\xff\xff\xff", 7) + QByteArray(100000, 'x');

    // A device that knows its size is not even asked for the text.
    CRecordingBuffer buffer;
    buffer.setData(bytes);
    EXPECT_EQ(ReadStringFrom(buffer), CArchiveException::endOfFile);
    // Four bytes is the width of the 32-bit length, the largest piece of this prefix; any attempt
    // at the text itself would be larger.
    EXPECT_LE(buffer.m_nLargestRead, 4);

    // A pipe is read in pieces, so the text grows only with what arrives.
    CRecordingPipe pipe(bytes);
    EXPECT_EQ(ReadStringFrom(pipe), CArchiveException::endOfFile);
    // The 100000 bytes there do not fit into one piece of 65536, so the archive has to go on
    // reading until the pipe runs dry.
    EXPECT_LE(pipe.m_nLargestRead, 64 * 1024);
}

TEST(Archive, TellsTheBytesLeftWithoutReadingThem)
{
    const QByteArray bytes(200000, 'x');
    int32_t n = 0;

    // Reads straight from the array without a device, so bytes has to outlive the archive.
    CArchive inMemory(bytes.constData(), static_cast<size_t>(bytes.size()));
    EXPECT_EQ(inMemory.GetBytesLeft(), 200000u);
    inMemory >> n;
    EXPECT_EQ(inMemory.GetBytesLeft(), 199996u);

    // Read ahead or as asked, a file's bytes count whether or not they were
    // taken into the window yet.
    for (const CArchive::Reading reading : {CArchive::readAhead, CArchive::asAsked}) {
        CRecordingBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load, reading);
        EXPECT_EQ(ar.GetBytesLeft(), 200000u);
        ar >> n;
        // When reading ahead, 65532 bytes are left in the window and 134464 in the buffer,
        // together 199996; as asked, all of them are still in the buffer.
        EXPECT_EQ(ar.GetBytesLeft(), 199996u);
        // The largest read is one window of 65536 or the four bytes of the number, so asking for
        // the bytes left has fetched nothing extra.
        EXPECT_EQ(buffer.m_nLargestRead, reading == CArchive::readAhead ? 64 * 1024 : 4) << "only the window";
    }

    // A pipe tells what arrived, which is nothing before the first read.
    CRecordingPipe pipe(bytes);
    pipe.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    CArchive fromPipe(&pipe, CArchive::load);
    // Zero although 200000 bytes can still be read: for a pipe this number does not mean the end
    // of the data.
    EXPECT_EQ(fromPipe.GetBytesLeft(), 0u);
}

} // namespace
