#pragma once

#include "AudioCapture.hpp"

#include <gtest/gtest.h>

namespace audiotest
{

// Each test starts with no audio thread and an empty capture folder.
class CaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(captureDir().empty()) << "run under scripts/wine-env.sh (HX_AUDIO_CAPTURE_DIR)";
        ASSERT_TRUE(waitForAudioThread());
        clearCaptures();
    }
};

} // namespace audiotest
