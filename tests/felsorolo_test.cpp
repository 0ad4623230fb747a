/*
 * Runs the enumerator over small temporary files and compares both the pairs it hands out and the
 * lines it writes to std::cout. The fixture puts a string buffer behind std::cout for the length
 * of a test, and reading the trace also empties it, so each comparison sees only the steps since
 * the one before. An enumeration calls First, then Next as long as End is false. The last test
 * works on std::cout without the fixture.
 */
#include "Felsorolo.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "SystemBuffers.h"
#include "temp_file.h"

namespace {

using Pair = std::pair<float, float>;

// Holds what the enumerator writes to standard output while the test runs.
class FelsoroloTest : public testing::Test {
protected:
    void SetUp() override { saved_ = std::cout.rdbuf(trace_.rdbuf()); }
    // trace_ is destroyed with the fixture, so std::cout must get its own buffer back first.
    void TearDown() override { std::cout.rdbuf(saved_); }

    // Everything written since the last call.
    std::string Trace()
    {
        std::string s = trace_.str();
        trace_.str("");
        return s;
    }

    // The trace of a whole enumeration of a file holding bytes.
    std::string TraceToTheEnd(const std::string& bytes)
    {
        TempFile file(bytes);
        Felsorolo t(file.name());
        t.First();
        while (!t.End()) {
            t.Next();
        }
        // t is still alive here, so the lines must have reached std::cout without waiting for its
        // destructor.
        return Trace();
    }

private:
    std::ostringstream trace_;
    std::streambuf* saved_ = nullptr;
};

TEST_F(FelsoroloTest, HandsOutOverlappingPairsAndTracesEachStep)
{
    TempFile file("1 2 3\n");
    Felsorolo t(file.name());
    t.First();
    EXPECT_EQ(Trace(), "");
    ASSERT_FALSE(t.End());
    EXPECT_EQ(t.Current(), Pair(1, 2));
    // Asking again gives the same pair: only Next moves on.
    EXPECT_EQ(t.Current(), Pair(1, 2));

    t.Next();
    EXPECT_EQ(Trace(), "2,3\n");
    ASSERT_FALSE(t.End());
    EXPECT_EQ(t.Current(), Pair(2, 3));

    // At the end of the data the slot keeps the last value.
    t.Next();
    EXPECT_EQ(Trace(), "3,3\n");
    EXPECT_TRUE(t.End());
    EXPECT_TRUE(t.End());
}

TEST_F(FelsoroloTest, EndsAtOnceOnFewerThanTwoNumbers)
{
    for (const char* bytes : {"", "7\n"}) {
        TempFile file(bytes);
        Felsorolo t(file.name());
        t.First();
        EXPECT_TRUE(t.End()) << "data: '" << bytes << "'";
    }
    EXPECT_EQ(Trace(), "");
}

TEST_F(FelsoroloTest, EndsOnATokenThatIsNoNumberAndTracesItAsZero)
{
    TempFile file("1 2 x 3");
    Felsorolo t(file.name());
    t.First();
    ASSERT_FALSE(t.End());
    t.Next();
    // The failed read leaves 0 in the slot, and Next writes its line although the enumeration is
    // then over; the 3 is never reached.
    EXPECT_EQ(Trace(), "2,0\n");
    EXPECT_TRUE(t.End());
}

TEST_F(FelsoroloTest, TracesValuesInGeneralNotationWithSixDigits)
{
    // Twelve numbers give eleven lines: First takes 2.5 and 100 silently, and the last Next
    // repeats -0.
    EXPECT_EQ(TraceToTheEnd("2.5 100 0.1 1000000 0.00001 1234567 -0.0001234567 123456 999999.5 1e-4 0.000099999 -0\n"),
              "100,0.1\n"
              "0.1,1e+06\n"
              "1e+06,1e-05\n"
              "1e-05,1.23457e+06\n"
              "1.23457e+06,-0.000123457\n"
              "-0.000123457,123456\n"
              "123456,1e+06\n"
              "1e+06,0.0001\n"
              "0.0001,9.9999e-05\n"
              "9.9999e-05,-0\n"
              "-0,-0\n");
}

TEST_F(FelsoroloTest, TracesTheLongestValuesWhole)
{
    // Each value is 12 characters long, so a full line takes 26 with its comma and newline.
    EXPECT_EQ(TraceToTheEnd("-1.17549e-38 -3.40282e+38 -1.23457e-37 -1.23457e-37\n"),
              "-3.40282e+38,-1.23457e-37\n"
              "-1.23457e-37,-1.23457e-37\n"
              "-1.23457e-37,-1.23457e-37\n");
}

TEST(StandardOutput, PutsTheLibrarysBufferBackHoweverItsScopeIsLeft)
{
    std::streambuf* const library = std::cout.rdbuf();
    {
        const StandardOutput out;
        EXPECT_NE(std::cout.rdbuf(), library);
    }
    EXPECT_EQ(std::cout.rdbuf(), library);
    // The throw leaves the scope by unwinding, so only a destructor can restore the buffer.
    try {
        const StandardOutput out;
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(std::cout.rdbuf(), library);
}

}  // namespace
