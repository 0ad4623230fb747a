/*
 * Writes chosen bytes to a file or a pipe, reads them back, and compares each value and status
 * with a list worked out beforehand. The table-driven cases go through Infile, opened with Nyit
 * and read with Read. The FileBuffer tests work a level lower, on the decoded bytes, on what is
 * held ahead of the reader, and on the descriptors in use. Slots are preset to a value that no
 * case's text contains, which tells a read that stored zero from one that stored nothing. Tests
 * that end the process run in a child, and the pipe tests feed the reader from a second thread.
 */
#include "Infile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <thread>
#endif

#include "temp_file.h"

namespace {

// What the slot holds before each read, so that an untouched slot shows.
constexpr float untouched = 42.0F;
// An out-of-range number is clamped to this, with its sign kept, and still reports abnorm: 1e39
// gives largest and -1e39 gives -largest.
constexpr float largest = std::numeric_limits<float>::max();

// The outcome of one read. Values are compared exactly, with no tolerance, so 2.5E-2 has to give
// the very float that 0.025F is.
struct Got {
    float value;
    Statusz status;
    bool operator==(const Got& o) const { return value == o.value && status == o.status; }
};

std::ostream& operator<<(std::ostream& os, const Got& g)
{
    return os << '(' << g.value << ", " << (g.status == norm ? "norm" : "abnorm") << ')';
}

// The length of reads also sets how many times Read is called, so a case can stop early or go on
// past the end of its data.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<Got> reads;
};

// Gives the case's name in failure messages, in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.name;
}

class InfileReads : public testing::TestWithParam<ReadCase> {};

TEST_P(InfileReads, GiveEachValueStatusAndSlotInTurn)
{
    const ReadCase& c = GetParam();
    TempFile file(c.bytes);
    Infile in;
    in.Nyit(file.name());
    std::vector<Got> got;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        // The status starts as norm, so an abnorm in the results can only have been stored by
        // Read.
        Got g{untouched, norm};
        in.Read(g.value, g.status);
        got.push_back(g);
    }
    EXPECT_EQ(got, c.reads);
}

// At the end of the data, or after an earlier failure, the slot keeps its 42. Text that is present
// but is no number stores 0 instead. So "2 x 7" gives 2, then 0 at the x, then untouched slots:
// the 7 is never reached.
const Got end_of_data{untouched, abnorm};
const Got no_number{0.0F, abnorm};

// ASCII text as UTF-16 of either byte order, and the marks that name them.
std::string Le(std::string_view text)
{
    std::string s;
    for (const char c : text) {
        // The braces append two characters, zero byte included, where a C string would end at the
        // zero. "4 5" becomes the six bytes 34 00 20 00 35 00.
        s += {c, '\0'};
    }
    return s;
}

std::string Be(std::string_view text)
{
    std::string s;
    for (const char c : text) {
        s += {'\0', c};
    }
    return s;
}

const std::string le_mark = "\xFF\xFE";
const std::string be_mark = "\xFE\xFF";

INSTANTIATE_TEST_SUITE_P(
    Cases, InfileReads,
    testing::Values(
        ReadCase{"NumberAndLineEnd", "3.5\n", {{3.5F, norm}, end_of_data, end_of_data}},
        ReadCase{"LastNumberWithoutLineEnd", "3.5", {{3.5F, norm}, end_of_data}},
        ReadCase{"EmptyFile", "", {end_of_data, end_of_data}},
        ReadCase{"OnlyWhitespace", " \t\r\n\n", {end_of_data}},
        ReadCase{"SeveralToALineAndAcrossLines", "\t1  -2\r\n\n+3\v4\f5", {{1, norm}, {-2, norm}, {3, norm}, {4, norm}, {5, norm}, end_of_data}},
        ReadCase{"CommaSplitsANumber", "1,5", {{1, norm}, no_number, end_of_data}},
        ReadCase{"LetterStopsReadingForGood", "2 x 7", {{2, norm}, no_number, end_of_data, end_of_data}},
        ReadCase{"ExponentForms", "1e3 2.5E-2 -1e+1 .5 7. 00012", {{1000, norm}, {0.025F, norm}, {-10, norm}, {0.5F, norm}, {7, norm}, {12, norm}}},
        ReadCase{"ExponentWithoutDigitsIsNoNumber", "1e x", {no_number}},
        ReadCase{"LoneSignIsNoNumber", "- 1", {no_number}},
        ReadCase{"TwoSignsAreNoNumber", "+-5", {no_number}},
        ReadCase{"InfinityIsNoNumber", "inf", {no_number}},
        ReadCase{"AboveTheFloatRange", "1e39 5", {{largest, abnorm}, end_of_data}},
        ReadCase{"BelowTheFloatRange", "-1e39", {{-largest, abnorm}}},
        ReadCase{"UnderflowToZeroSucceeds", "1e-50", {{0, norm}}},
        ReadCase{"UnderflowToSubnormalSucceeds", "1e-40", {{1e-40F, norm}}},
        ReadCase{"ValuesCloserThanSinglePrecisionReadAlike", "1 1.00000001", {{1, norm}, {1, norm}}},
        ReadCase{"ByteOrderMarkAtStartIsSkipped", "\xEF\xBB\xBF" "4 5", {{4, norm}, {5, norm}}},
        ReadCase{"ByteOrderMarkAloneIsEmptyData", "\xEF\xBB\xBF", {end_of_data}},
        ReadCase{"ByteOrderMarkLaterIsNoNumber", "4 \xEF\xBB\xBF" "5", {{4, norm}, no_number}},
        ReadCase{"TwoThirdsOfAMarkIsNoNumber", "\xEF\xBB" "4", {no_number}},
        ReadCase{"OneThirdOfAMarkIsNoNumber", "\xEF" "4", {no_number}},
        ReadCase{"LoneFirstByteOfAMarkIsNoNumber", "\xEF", {no_number}},
        ReadCase{"Utf16LittleEndianReadsAsText", le_mark + Le("\t1  -2\r\n\n+3.5e1"), {{1, norm}, {-2, norm}, {35, norm}, end_of_data}},
        ReadCase{"Utf16BigEndianReadsAsText", be_mark + Be("\t1  -2\r\n\n+3.5e1"), {{1, norm}, {-2, norm}, {35, norm}, end_of_data}},
        ReadCase{"Utf16MarkAloneIsEmptyData", le_mark, {end_of_data}},
        // U+0131, whose low byte is the digit 1.
        ReadCase{"Utf16CharacterPastAsciiIsNoNumber", le_mark + Le("4 5") + "\x31\x01" + Le("6"), {{4, norm}, {5, norm}, no_number}},
        ReadCase{"Utf16SecondMarkIsNoNumber", be_mark + be_mark + Be("4"), {no_number}},
        ReadCase{"Utf16OddLastByteIsNoNumber", le_mark + Le("4 5") + "6", {{4, norm}, {5, norm}, no_number, end_of_data}},
        ReadCase{"LoneFirstByteOfAUtf16MarkIsNoNumber", "\xFF" "4", {no_number}},
        ReadCase{"Utf16WithoutAMarkIsBytes", Le("4 5"), {{4, norm}, no_number}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The 1 is still unread when the file is closed, and the read afterwards must not give it.
TEST(InfileClose, IsHarmlessWhenRepeated)
{
    TempFile file("1");
    Infile in;
    in.Nyit(file.name());
    in.Zar();
    in.Zar();
    Got g{untouched, norm};
    in.Read(g.value, g.status);
    EXPECT_EQ(g, end_of_data);
}

// As an unopened stream does: no number, and the slot left alone.
TEST(InfileUnopened, ReadsNothingAndLeavesTheSlot)
{
    Infile in;
    for (int i = 0; i < 2; ++i) {
        Got g{untouched, norm};
        in.Read(g.value, g.status);
        EXPECT_EQ(g, end_of_data);
    }
}

// All the bytes a buffer hands on from where it stands.
std::string Rest(FileBuffer& b)
{
    // This consumes the buffer: afterwards it stands at its end, and a second call without a new
    // Open would give "".
    return {std::istreambuf_iterator<char>(&b), std::istreambuf_iterator<char>()};
}

TEST(FileBufferOpen, StartsAfreshWhateverCameBefore)
{
    TempFile utf16(le_mark + Le("4 5"));
    TempFile plain("6 7");
    FileBuffer b;
    // A UTF-16 file, then a plain one: no byte order carries over.
    ASSERT_TRUE(b.Open(utf16.name()));
    // The mark is gone and each two-byte unit has become one byte.
    EXPECT_EQ(Rest(b), "4 5");
    b.Close();
    ASSERT_TRUE(b.Open(plain.name()));
    EXPECT_EQ(Rest(b), "6 7");
    // A name that cannot be opened, then one that can.
    EXPECT_FALSE(b.Open(testing::TempDir() + "/no such file.txt"));
    // A directory exists, and on POSIX systems it can even be opened for reading, yet Open has to
    // report failure for it.
    EXPECT_FALSE(b.Open(testing::TempDir()));
    ASSERT_TRUE(b.Open(plain.name()));
    EXPECT_EQ(Rest(b), "6 7");
    // A second open without a close reads the new file from its start.
    ASSERT_TRUE(b.Open(plain.name()));
    ASSERT_TRUE(b.Open(utf16.name()));
    EXPECT_EQ(Rest(b), "4 5");
}

// A digit scan can run without checking the length, because the NUL stops it. The view leaves the
// NUL out, so it sits at index 100, and taking 98 of the 100 bytes leaves two ones.
TEST(FileBufferHeld, IsFollowedByANulThatEndsEveryNumber)
{
    TempFile file(std::string(100, '1'));
    FileBuffer b;
    ASSERT_TRUE(b.Open(file.name()));
    const NulEnded held = b.Held();
    ASSERT_EQ(held.view(), std::string(100, '1'));
    EXPECT_EQ(held.data()[held.size()], '\0');
    b.Take(98);
    EXPECT_EQ(b.Held().view(), "11");
}

// The closed file still had its three bytes unread, so an empty view shows that Close drops them.
TEST(FileBufferHeld, IsEmptyBeforeAnOpenAfterAFailedOneAndAfterAClose)
{
    TempFile file("12 ");
    FileBuffer b;
    EXPECT_EQ(b.Held().view(), "");
    EXPECT_EQ(Rest(b), "");
    EXPECT_FALSE(b.Open(testing::TempDir() + "/no such file.txt"));
    EXPECT_EQ(b.Held().view(), "");
    EXPECT_EQ(Rest(b), "");
    ASSERT_TRUE(b.Open(file.name()));
    b.Close();
    EXPECT_EQ(b.Held().view(), "");
    EXPECT_EQ(Rest(b), "");
}

#ifndef NDEBUG
// Stopped by Take's own check, which names it, and by no other fault.
TEST(FileBufferTakeDeathTest, StopsAtMoreThanItHolds)
{
    TempFile file("12");
    FileBuffer b;
    ASSERT_TRUE(b.Open(file.name()));
    // Taking exactly what is held is allowed; the check must stop the next byte. The dot before
    // the n in the pattern stands for the quote mark that the assertion message puts there.
    b.Take(2);
    EXPECT_DEATH(b.Take(1), "FileBuffer::Take.*Assertion .n <= static_cast");
}
#endif

#ifdef __linux__
// The descriptors the process holds.
std::size_t OpenDescriptors()
{
    // The iterator itself holds a descriptor while it counts. Each call includes that extra one,
    // so differences between calls stay exact.
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

TEST(FileBufferOpen, ClosesTheFileItHeldBefore)
{
    TempFile first("1");
    TempFile second("2");
    const std::size_t before = OpenDescriptors();
    {
        FileBuffer b;
        ASSERT_TRUE(b.Open(first.name()));
        ASSERT_TRUE(b.Open(second.name()));
        // One more than before, not two: the second Open has closed the first file. The failed
        // Open below must close the second one as well.
        EXPECT_EQ(OpenDescriptors(), before + 1);
        EXPECT_FALSE(b.Open(testing::TempDir() + "/no such file.txt"));
        EXPECT_EQ(OpenDescriptors(), before);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}
#endif

TEST(InfileOpenDeathTest, EndsTheProcessWhenTheFileIsMissing)
{
    const std::string name = testing::TempDir() + "/no such file.txt";
    // The anchors in the pattern allow nothing on standard error besides this one line.
    EXPECT_EXIT(
        {
            Infile in;
            in.Nyit(name);
        },
        testing::ExitedWithCode(1), "^Hibas fajlnev\n$");
}

TEST(InfileOpenDeathTest, EndsTheProcessWhenTheNameIsADirectory)
{
    EXPECT_EXIT(
        {
            Infile in;
            in.Nyit(testing::TempDir());
        },
        testing::ExitedWithCode(1), "^Hibas fajlnev\n$");
}

#ifndef _WIN32
// Data through a FIFO, written by a thread a byte at a time, so that reads
// return what has come so far.
class InfileThroughAPipe : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time from sharing a pipe.
        name_ = testing::TempDir() + "/pipe." + std::to_string(getpid()) + "." +
                testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(mkfifo(name_.c_str(), 0600), 0);
    }
    void TearDown() override
    {
        // The join comes first because the thread uses name_, and destroying a thread that is
        // still joinable would end the process. There is no thread if Write was never called.
        if (writer_.joinable()) {
            writer_.join();
        }
        std::remove(name_.c_str());
    }

    // Starts writing bytes; first does whatever before() does once the reader
    // has had time to block in its first read.
    template <typename Before>
    void Write(std::string bytes, Before before)
    {
        // The bytes are moved into the thread's own copy, since Write returns while the thread
        // still runs.
        writer_ = std::thread([this, bytes = std::move(bytes), before] {
            // Opening a FIFO for writing waits until a reader opens it. A test therefore calls
            // Write before ReadAll, which keeps the test's own thread busy until the data has
            // come.
            FILE* out = std::fopen(name_.c_str(), "wb");
            if (out == nullptr) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            before();
            for (const char c : bytes) {
                std::fputc(c, out);
                // Without the flush, stdio would collect the bytes and send them together at the
                // close.
                std::fflush(out);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::fclose(out);
        });
    }

    std::vector<Got> ReadAll(std::size_t count)
    {
        Infile in;
        in.Nyit(name_);
        std::vector<Got> got;
        for (std::size_t i = 0; i < count; ++i) {
            Got g{untouched, norm};
            in.Read(g.value, g.status);
            got.push_back(g);
        }
        return got;
    }

private:
    std::string name_;
    std::thread writer_;
};

// The mark and each unit may be split between two reads, so half of one must be kept until the
// rest comes. The lone last byte is half a unit: it must not join the 3 to make 34.
TEST_F(InfileThroughAPipe, TakesAMarkAndUnitsThatArriveAByteAtATime)
{
    Write(le_mark + Le("12 3") + "4", [] {});
    EXPECT_EQ(ReadAll(3), (std::vector<Got>{{12, norm}, {3, norm}, no_number}));
}

TEST_F(InfileThroughAPipe, RetriesAReadThatASignalInterrupts)
{
    // A handler without SA_RESTART, so the blocked read returns EINTR.
    struct sigaction action {};
    // Some handler is needed, as the default action of SIGUSR1 ends the process.
    action.sa_handler = [](int) {};
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    // Taken here, on the thread that will read, so that the signal reaches the blocked read and
    // not the writer.
    const pthread_t reader = pthread_self();
    Write("7 8", [reader] { pthread_kill(reader, SIGUSR1); });
    EXPECT_EQ(ReadAll(3), (std::vector<Got>{{7, norm}, {8, norm}, end_of_data}));
    sigaction(SIGUSR1, &saved, nullptr);
}
#endif

}  // namespace
