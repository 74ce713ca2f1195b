/*
 * Runs the example programs with good and bad command lines and checks the exit code, the error
 * text and whether a picture was saved. Each run has its own ExampleProcess, which supplies the
 * capture path and, after runExample, the error output.
 */
#include "ExampleProcess.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace exampletest;

TEST(ExampleOptions, AnyOrderWorksAndAnUnknownOptionIsAnErrorWithUsage)
{
    for (const char* name : {"sprite", "shader", "adopt"})
    {
        // The capture first, then the frame count: the reverse of the usage line.
        ExampleProcess reversed(name);
        EXPECT_EQ(runExample(reversed, {"--capture", reversed.file("q.png"), "--frames", "2"}), 0)
            << name << "\n"
            << reversed.standardError();
        EXPECT_TRUE(std::ifstream(reversed.file("q.png").c_str()).good()) << name;

        // Once read in pairs, this ran for ever.
        ExampleProcess unknown(name);
        // Five arguments: taken two at a time, they would pair --verbose with --frames and 5 with
        // --capture, leaving the path alone.
        EXPECT_EQ(runExample(unknown, {"--verbose", "--frames", "5", "--capture", unknown.file("q.png")}), 2)
            << name;
        EXPECT_NE(unknown.standardError().find("--verbose"), std::string::npos) << unknown.standardError();
        EXPECT_NE(unknown.standardError().find("usage: "), std::string::npos) << unknown.standardError();
        EXPECT_FALSE(std::ifstream(unknown.file("q.png").c_str()).good()) << name;

        ExampleProcess missing(name);
        // A known option with its value missing at the end of the line counts as a usage error
        // too.
        EXPECT_EQ(runExample(missing, {"--frames"}), 2) << name;
    }

    ExampleProcess sound("sound");
    // The valid pair comes first, so the unknown name is met last.
    EXPECT_EQ(runExample(sound, {"--seconds", "1", "--verbose"}), 2);
    EXPECT_NE(sound.standardError().find("usage: sound"), std::string::npos) << sound.standardError();

    ExampleProcess input("input");
    EXPECT_EQ(runExample(input, {"--verbose"}), 2);
    EXPECT_NE(input.standardError().find("usage: input"), std::string::npos) << input.standardError();
}

} // namespace
