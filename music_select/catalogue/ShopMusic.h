#pragma once
// One song of the catalogue: its record as the song list and the database
// give it, and the names of the files derived from its id. Downloads and
// installs build on this.

#include <string>

#include "engine/base/ref.h"

namespace music_select {

// The synthetic my-music shelf, the new-songs genre and the recommended genre.
extern const int GENRE_ID_MY_MUSIC;
extern const int GENRE_ID_NEWER;
extern const int GENRE_ID_RECOMEND;

class ShopMusic : public engine::Ref {
public:
    // Difficulties 0 easy, 1 normal, 2 hard.
    static constexpr int DIFFICULTY_COUNT = 3;

    struct S_MUSIC_DATA {
        int id = -1;
        int genre = -1;  // display genre
        std::string name;
        int version = -1;  // of the song data and the sample accompaniment
        bool is_new = false;
        bool preinstall = false;
        bool is_sample_music = false;
        std::string sample_url;
        int sample_inner_version = -1;  // -1: not installed
        std::string zip_url;
        std::string scores_url;
        int data_inner_version = -1;
        std::string image_url;
        int image_version = -1;
        int image_inner_version = -1;
        int game_result[DIFFICULTY_COUNT] = {0, 0, 0};  // performance mode
        int tap_result[DIFFICULTY_COUNT] = {0, 0, 0};
        int hi_score[DIFFICULTY_COUNT] = {-1, -1, -1};

        bool operator==(const S_MUSIC_DATA&) const = default;
    };

    static ShopMusic* create(const S_MUSIC_DATA& record);
    ~ShopMusic() override;

    // Takes every field of a record of the same song; false (and nothing
    // taken) for another id, else whether anything changed.
    bool update(const S_MUSIC_DATA& record);

    int getID() const { return data.id; }
    const std::string& getPlistFileName() const { return plistFileName_; }
    const std::string& getIconFileName() const { return iconFileName_; }
    const std::string& getTitleFileName() const { return titleFileName_; }
    const std::string& getSampleBgmFileName() const { return sampleBgmFileName_; }
    const std::string& getSampleBgmInZipFileName() const { return sampleBgmInZipFileName_; }
    std::string getZipFileName() const;
    std::string getScoresJsonName() const;

    S_MUSIC_DATA data;

private:
    ShopMusic() = default;
    bool init(const S_MUSIC_DATA& record);

    std::string plistFileName_;
    std::string iconFileName_;
    std::string titleFileName_;
    std::string sampleBgmFileName_;
    std::string sampleBgmInZipFileName_;
};

}  // namespace music_select
