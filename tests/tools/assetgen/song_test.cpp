// The song source parser of the sound generator.

#include <gtest/gtest.h>

#include <string>

#include "song.h"

namespace {

std::string source(const std::string& melody) {
    return "title Test\nid 1\nbpm 120\nmeter 2\nmelody\n" + melody + "\n";
}

}  // namespace

// Lengths written as fractions used to be read through a pointer into a
// temporary that was already gone (the address sanitizer pass catches it).
TEST(SongSource, FractionalLengthsAreReadExactly) {
    soundgen::Song song;
    std::string error;
    ASSERT_TRUE(soundgen::parseSong(source("C5:2/3 D5:1/3 E5:1 | G5:1/2 A5:3/2 |"), song, error))
        << error;
    ASSERT_EQ(song.melody.size(), 5u);
    const double beats[] = {2.0 / 3, 1.0 / 3, 1, 0.5, 1.5};
    for (size_t i = 0; i < song.melody.size(); ++i) {
        EXPECT_DOUBLE_EQ(song.melody[i].beats, beats[i]) << i;
    }
    EXPECT_DOUBLE_EQ(song.melody[4].beat, 2.5);

    for (const char* length : {"1/0", "x/3", "1/", "/3", "2/3x", "1/-2", "0/3"}) {
        soundgen::Song bad;
        EXPECT_FALSE(soundgen::parseSong(source(std::string("C5:") + length + " C5 |"), bad, error))
            << length;
    }
}
