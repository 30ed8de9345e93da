/*
 * Defines the tables that turn a slot number into a file name; the position of an entry is its
 * slot.
 */
#include "util/PreinSound.h"

namespace preinstall {

const char* const PreinSound::BGM_FILENAME[BGM_NUM] = {
    "BGM1.mp3",  // title
    "BGM2.mp3",  // music select
};

// Order matters: inserting or removing an entry shifts the slots after it. Slots 34 and 36 both
// name se8830.mp3, so changing one entry leaves the other as it is.
const char* const PreinSound::SE_FILENAME[SE_NUM] = {
    "se6.mp3",      "se4.mp3",    "se7.mp3",    "se8.mp3",    "se8809.mp3", "se8810.mp3",
    "se8811.mp3",   "se8812.mp3", "se8813.mp3", "se8814.mp3", "se8815.mp3", "se8816.mp3",
    "se8817.mp3",   "se8818.mp3", "se8801.mp3", "se8802.mp3", "se8803.mp3", "se8804.mp3",
    "se8804_2.mp3", "se8805.mp3", "se8806.mp3", "se8807.mp3", "se8808.mp3", "se8819.mp3",
    "se8820.mp3",   "se8821.mp3", "se8822.mp3", "se8823.mp3", "se8824.mp3", "se8825.mp3",
    "se8826.mp3",   "se8827.mp3", "se8828.mp3", "se8829.mp3", "se8830.mp3", "se8831.mp3",
    "se8830.mp3",   "se8832.mp3", "se8833.mp3", "se8834.mp3", "se8835.mp3", "se8836.mp3",
    "se8837.mp3",   "se8838.mp3", "se8839.mp3", "se8840.mp3", "se8819.mp3", "se8836.mp3",
    "se8836.mp3",
};

}  // namespace preinstall
