#include <halvex/system/ExecutableDirectory.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// Found from any working directory, as the assets beside a program are.
TEST(ExecutableDirectory, IsTheProgramsFolderWhateverTheWorkingDirectory)
{
    const std::filesystem::path directory = hx::getExecutableDirectory();
    EXPECT_TRUE(directory.is_absolute()) << directory;
    EXPECT_TRUE(std::filesystem::exists(directory / "halvex-tests-system.exe")) << directory;

    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(directory.root_path());
    EXPECT_EQ(hx::getExecutableDirectory(), directory);
    std::filesystem::current_path(working);
}

} // namespace
