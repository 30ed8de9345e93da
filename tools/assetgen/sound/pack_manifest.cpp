/*
 * Builds the sound manifest as tab-separated text, one row for each file name pattern with its
 * ids, folder, holding archive and description. Song, genre, effect, rhythm and note lists come
 * from the data passed in and the soundgen tables, while the other ids are fixed text. Rows are
 * appended in code order, so equal input gives equal text, which manifestMode in pack_main.cpp
 * relies on when it compares the result with an expected file. Nothing is read or written here.
 */
#include "pack_manifest.h"

#include "effects.h"
#include "song.h"

namespace pack {

namespace {

// {3, 7} becomes "3,7". An empty list becomes "-", which row turns into an empty ids column, so
// the row itself still appears.
std::string joinIds(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids) {
        s += (s.empty() ? "" : ",") + std::to_string(id);
    }
    return s.empty() ? "-" : s;
}

}  // namespace

std::string buildSoundManifest(const std::vector<SongInfo>& songs,
                               const std::vector<std::string>& noteFiles) {
    std::vector<int> all, packaged, genres;
    for (const auto& s : songs) {
        all.push_back(s.id);
        if (s.packaged) {
            packaged.push_back(s.id);
        }
    }
    // Genres come from all songs, packaged or not, the same list packGenres writes archives for.
    for (const auto& g : genresOf(songs)) {
        genres.push_back(g.id);
    }
    std::string notes;
    for (const auto& n : noteFiles) {
        notes += (notes.empty() ? "" : ",") + n;
    }
    // The column order here must match the order in which row appends its fields; the size column
    // is "-" in every row.
    std::string t = "pattern\tids\tfolder\tsize\tholder\tdescription\n";
    // Appends one line to t. "-" changes meaning by column: as ids it becomes empty, as holder
    // "loose", as folder it stays. BGM1.mp3 thus gets an empty ids field, musics, "-" and loose.
    // Fields are joined as they are, so none may contain a tab or a line break.
    auto row = [&](const std::string& pattern, const std::string& ids, const std::string& folder,
                   const std::string& holder, const std::string& what) {
        // Plain names carry no ids; a file of its own is "loose".
        t += pattern + "\t" + (ids == "-" ? "" : ids) + "\t" + folder + "\t-\t" +
             (holder == "-" ? "loose" : holder) + "\t" + what + "\n";
    };
    // An effect added to the table gets its row without a change here.
    for (const auto& e : soundgen::effectTable()) {
        row(e.file, "-", "SE", "-", "effect, " + e.role);
    }
    // The numbers follow the table, but the sound names in the description are fixed text and have
    // to be kept in step by hand.
    std::string rhythm;
    for (const auto& r : soundgen::rhythmTable()) {
        rhythm += (rhythm.empty() ? "" : ",") + std::to_string(r.number);
    }
    row("R%d.mp3", rhythm, "SE", "-",
        "rhythm sounds: bass drum, snare, clap, hi-hat, tom, woodblock, triangle, shaker");
    row("BGM1.mp3", "-", "musics", "-", "title music, looping (Skip to My Lou on xylophone)");
    row("BGM2.mp3", "-", "musics", "-", "music select music, looping (surprise-symphony theme)");
    // With several placeholders the ids hold one list for each, separated by ";" and in pattern
    // order. "2,3,4;0" stands for BGM2_0.mp3, BGM3_0.mp3 and BGM4_0.mp3.
    row("BGM%d_%d.mp3", "2,3,4;0", "musics", "-",
        "music of music select (2 tap mode, 3 play mode) and of the story scenes (4) for "
        "character 0, the fallback of every character");
    // The archive name is written out here, while packBgm builds it from BGM_PACK_VERSION; a new
    // version has to be entered in this row and in the bgm_%d.zip row.
    row("BGM%d_%d.mp3", "2,3,4;1..8", "server/zips", "bgm_1.zip",
        "the same tunes on the voice of each other character (BGM add-on pack)");
    row("BGM5.mp3", "-", "musics", "-", "ending music (Auld Lang Syne, piano)");
    row("BGM6.mp3", "-", "musics", "-", "staff-roll music, looping (All My Little Ducklings)");
    row("pukalo.mp3", "-", "splash", "-", "launcher jingle: a rising bell figure");
    row("%d.mp3", joinIds(all), "musics", "music%d_common.zip, music%d_data.zip",
        "song accompaniment with its guide melody, count-in and ending; aligned so the decoded "
        "audio starts where the chart's times count from");
    row("%dT.mp3", joinIds(all), "musics", "music%d_common.zip, music%d_data.zip",
        "song preview: the first 12 s without count-in, faded out");
    row("%d_sample.mp3", joinIds(all), "server/musics", "-",
        "song preview served for separate download (same audio as %dT.mp3)");
    // Only packaged songs have a chart in the package; the served charts in the next row cover all
    // songs.
    row("score%d.json", joinIds(packaged), "musics", "-", "packaged chart JSON, four levels");
    row("music%d_score.json", joinIds(all), "server/musics", "-",
        "chart JSON served with the song data, four levels");
    std::string names;
    // The bound is the highest sound type in song.cpp's note table. Beyond it noteNameOfSoundType
    // returns "", which would leave an empty name in the list. The result runs C,C+,D- and so on
    // up to B.
    for (int type = 1; type <= 17; ++type) {
        names += std::string(type > 1 ? "," : "") + soundgen::noteNameOfSoundType(type);
    }
    row("I%d_%s%d.mp3",
        "1..5;" + names + ";" + std::to_string(soundgen::SAMPLE_OCTAVE_LOW) + ".." +
            std::to_string(soundgen::SAMPLE_OCTAVE_HIGH),
        "musics", "instrument%d_common.zip, instrument%d_data.zip",
        "tap sample of a note on instrument 1 piano, 2 xylophone, 3 music box, 4 flute, 5 "
        "guitar: one second, struck and ringing out");
    // Here the octave is part of the note name, so the pattern has two placeholders instead of
    // three: I1_F+7.mp3. With no such notes the row is left out, as its second list would be
    // empty.
    if (!notes.empty()) {
        row("I%d_%s.mp3", "1..5;" + notes, "musics",
            "instrument%d_common.zip, instrument%d_data.zip",
            "tap samples of notes the charts use beyond the sampled octaves");
    }
    row("I%dT.mp3", "1..5", "musics", "instrument%d_common.zip, instrument%d_data.zip",
        "instrument demonstration: a rising and falling arpeggio");
    row("musics.json", "-", "musics", "-",
        "packaged song list (also served as server/musics.json)");
    row("configs.json", "-", "musics", "-",
        "packaged configuration: notice gate, genre colours, BGM and pad add-on packs");
    row("musics.db", "-", "musics", "-",
        "initial database: every table, defaults for bare rows, genre colours, pad set 0 and "
        "background 0 unlocked");
    row("music%d_common.zip", joinIds(packaged), "musics", "-",
        "packaged song data: %d.mp3 and %dT.mp3");
    // Rows that begin with "not made" record names for which packSongs writes no file, together
    // with the reason.
    row("music%d.zip", joinIds(packaged), "musics", "-",
        "not made: packaged songs have no per-class data pictures, and a missing archive "
        "installs as empty");
    row("musicIcon%d.zip", joinIds(packaged), "musics/<class>", "-",
        "packaged song images per resolution class: M%d.plist and its texture (icon and title "
        "frames)");
    row("musicIcon%d_common.zip", joinIds(packaged), "musics", "-",
        "not made: song images all depend on the resolution class");
    row("genre%d.zip", joinIds(genres), "musics/<class>", "-",
        "packaged genre images per class: ground, home, window, birds, terrace");
    row("genre%d_common.zip", joinIds(genres), "musics", "-",
        "not made: genre images all depend on the resolution class");
    // The instrument range is fixed text in each of these rows and has to agree with
    // INSTRUMENT_IDS, which packInstruments loops over.
    row("instrument%d.zip", "1..5", "musics/<class>", "-",
        "packaged instrument pictures per class: I%d.plist and its texture (frame "
        "instrument_%d.png)");
    row("instrument%d_common.zip", "1..5", "musics", "-",
        "packaged instrument samples: every I%d_*.mp3 and I%dT.mp3");
    row("music%d_data.zip", joinIds(all), "server/zips/<class>", "-",
        "song data archive: %d.mp3 and %dT.mp3");
    // The same pattern as the song row above; the ids tell the two apart. The folder "-" marks a
    // name under which no file is laid out.
    row("music%d_data.zip", "1..5", "-", "-",
        "an instrument archive as the game names its download (served as "
        "instrument%d_data.zip)");
    row("music%d_image.zip", joinIds(all), "server/zips/<class>", "-",
        "song image archive: M%d.plist and its texture (icon and title frames)");
    row("%d_genre.zip", joinIds(genres), "server/zips/<class>", "-", "genre image archive");
    row("instrument%d_data.zip", "1..5", "server/zips/<class>", "-",
        "instrument archive: samples, demonstration and pictures");
    // packUnlockables takes the set numbers from the picture names, so drawing another set means
    // extending this range.
    row("P%d.zip", "1..8", "server/zips/<class>", "-", "pad-set archive: the set's sheets");
    row("Panel%d.zip", "1..8", "-", "-", "a pad-set archive as the game names its download");
    // The number is PANEL_PACK_VERSION in the packer and fixed text here.
    row("Panel_Init_%d.zip", "1", "server/zips/<class>", "-",
        "initial pad add-on pack: pad sets 1 and 2");
    row("BG%d.zip", "1..8", "server/zips/<class>", "-",
        "background archive: BGB_%d.png, BGF_%d.png and BG_Config_%d.json");
    // Exists only as an entry inside the background archive, hence a holder but no folder.
    row("BG_Config_%d.json", "1..8", "-", "BG%d.zip",
        "background configuration: {\"character\": the background's character}");
    row("bgm_%d.zip", "1", "server/zips", "-", "BGM add-on pack: the character variants");
    return t;
}

}  // namespace pack
