/*
 * Runs the shader example once for each row of a table and compares the saved picture with the
 * row's four expected colours. The time given on the command line fixes the effect's phase, so the
 * result does not depend on how fast the frames are drawn. The error output is checked as well,
 * since the fallback has to announce itself and the other runs have to stay silent.
 */
#include "ExampleProcess.hpp"
#include "PictureCheck.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace exampletest;

TEST(ShaderExample, TimeUniformDrivesTheEffectAndTheFallbackDrawsThePlainPicture)
{
    // Half a channel plus half its negative is 127.5 whatever the colour, so all quadrants meet
    // here within the tolerance of 2.
    const hx::Color grey(128, 128, 128);
    const hx::Color cyan(0, 255, 255);
    const hx::Color magenta(255, 0, 255);
    struct Case
    {
        std::vector<std::string> arguments;
        // Top-left, top-right, bottom-left, bottom-right.
        hx::Color quadrants[4];
        // Null means that nothing at all may be written to standard error.
        const char* message;
    };
    // At time t the colours are mixed with their negative by 0.5 - 0.5 cos t:
    // the picture itself at 0, grey at pi / 2, the negative at pi.
    const Case cases[] = {
        {{"--time", "0"}, {red, green, blue, yellow}, nullptr},
        {{"--time", "1.5707963"}, {grey, grey, grey, grey}, nullptr},
        {{"--time", "3.1415927"}, {cyan, magenta, yellow, blue}, nullptr},
        {{"--time", "1.5707963", "--no-shaders"},
         {red, green, blue, yellow},
         "Shaders switched off (--no-shaders): drawing the sprite without the effect"},
    };
    for (const Case& test : cases)
    {
        // The time and the last argument: "1.5707963 --no-shaders" for the fallback, which
        // otherwise shares its time with the grey case.
        const std::string label = test.arguments[1] + " " + test.arguments.back();
        ExampleProcess example("shader");
        std::vector<std::string> arguments = {"--frames", "2", "--capture", example.file("shot.png")};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        ASSERT_EQ(runExample(example, arguments), 0) << label << "\n" << example.standardError();

        hx::Image shot;
        ASSERT_TRUE(shot.loadFromFile(example.file("shot.png"))) << label;
        ASSERT_EQ(shot.getSize(), hx::Vector2u(400, 300)) << label;
        // The 128-pixel picture's top-left corner is at (136, 86).
        EXPECT_TRUE(colorNear(shot, 168, 118, test.quadrants[0], 2)) << label;
        // Steps of 32 and 96 from that corner reach the middles of the 64-pixel quadrants: 136 +
        // 96 = 232, 86 + 32 = 118.
        EXPECT_TRUE(colorNear(shot, 232, 118, test.quadrants[1], 2)) << label;
        EXPECT_TRUE(colorNear(shot, 168, 182, test.quadrants[2], 2)) << label;
        EXPECT_TRUE(colorNear(shot, 232, 182, test.quadrants[3], 2)) << label;
        EXPECT_TRUE(colorNear(shot, 10, 10, hx::Color(40, 40, 48))) << label;

        const std::string errors = example.standardError();
        if (test.message)
            EXPECT_NE(errors.find(test.message), std::string::npos) << label << "\n" << errors;
        else
            EXPECT_EQ(errors, "") << label;
    }
}

} // namespace
