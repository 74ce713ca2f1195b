#pragma once

#include <halvex/System.hpp>
#include <halvex/audio/Listener.hpp>
#include <halvex/audio/Music.hpp>
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>
#include <halvex/audio/SoundSource.hpp>
#include <halvex/audio/SoundStream.hpp>
