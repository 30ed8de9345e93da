/*
 * Sets up the ShopMusicsManager singleton for tests, with recorders on both sides of it. What the
 * manager asks of its items lands in the containers of FakeInstalls, and what it announces lands
 * in Notes. A test ends a pending copy or image through one of the end methods, which call back
 * into the manager with the matching notification. listJson builds list text that storeList can
 * parse and merge into the database before the manager reads it.
 */
#pragma once
// The catalogue manager against a package, a writable directory and a
// database of its own, with jobs run through the real dispatcher. The items'
// installs are stood in by FakeInstalls, which records what was asked and
// ends a copy or an image download only when the test says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "music_select/catalogue/ShopMusicsManager.h"
#include "tests/music_select/install/install_fixture.h"

namespace catalogue_test {

using music_select::ShopGenre;
using music_select::ShopMusic;
using music_select::ShopMusicsManager;

// The vectors keep order and repeats, so a request made twice shows up twice. The sets hold
// present state instead. Songs and genres have separate containers because their ids may be equal.
class FakeInstalls : public music_select::ShopItemInstalls {
public:
    // The set holds bare pointers and takes no reference, so an entry can be compared but must not
    // be followed once its item is gone.
    void observe(ShopMusic* music, ShopMusicsManager*) override { observed.insert(music); }
    void observe(ShopGenre* genre, ShopMusicsManager*) override { observed.insert(genre); }
    void copyDataFromAssets(ShopMusic* music) override { musicCopies.push_back(music->getID()); }
    void copyDataFromAssets(ShopGenre* genre) override { genreCopies.push_back(genre->getID()); }
    void copyMusicDataFromAssets(ShopMusic* music) override {
        dataCopies.push_back(music->getID());
    }
    // The request is recorded even when it fails. A song whose data_inner_version is -1 has
    // nothing to delete and gives false.
    bool deleteMusicData(ShopMusic* music) override {
        deleted.push_back(music->getID());
        return music->data.data_inner_version >= 0;
    }
    // No method of this class fills the set; a test puts ids into it to make a song look busy.
    bool isInstallingMusicData(const ShopMusic* music) const override {
        return installing.count(music->getID()) > 0;
    }
    // True means a download was newly started. For id 5 the first call gives true and a second
    // gives false until endMusicImage(5) removes the id. A refused id is turned down before the
    // insert, so it does not count as downloading either.
    bool downloadTexture(ShopMusic* music) override {
        return refuse.count(music->getID()) == 0 && musicImages.insert(music->getID()).second;
    }
    bool downloadTexture(ShopGenre* genre) override {
        return genreImages.insert(genre->getID()).second;
    }
    bool isDownloadingTexture(const ShopMusic* music) const override {
        return musicImages.count(music->getID()) > 0;
    }
    bool isDownloadingTexture(const ShopGenre* genre) const override {
        return genreImages.count(genre->getID()) > 0;
    }
    // The cancel is just noted: the id stays in musicImages, so the song still counts as
    // downloading until endMusicImage.
    void downloadTextureCancel(ShopMusic* music) override { cancelled.push_back(music->getID()); }
    void updateInstruments(
        const std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*>& list) override {
        // The list is replaced, not extended, so it shows the latest update alone.
        instruments.clear();
        for (const auto* i : list) {
            instruments.push_back(i->id);
        }
    }

    // Ends a song's or genre's packaged copy or image download as the item would.
    void endMusicCopy(int id) {
        // The item is looked up in the manager, so the id has to belong to a song it already
        // holds.
        ShopMusicsManager::getInstance()->onMusicNotification(
            ShopMusicsManager::getInstance()->getMusic(id), ITEM_COPY_ENDED);
    }
    void endGenreCopy(int id) {
        ShopMusicsManager::getInstance()->onGenreNotification(
            ShopMusicsManager::getInstance()->getGenre(id), ITEM_COPY_ENDED);
    }
    void endMusicImage(int id) {
        // The id goes before the notification, so the manager sees the download as over while it
        // handles it and can start a new one.
        musicImages.erase(id);
        ShopMusicsManager::getInstance()->onMusicNotification(
            ShopMusicsManager::getInstance()->getMusic(id), ITEM_IMAGE_DOWNLOAD_ENDED);
    }
    void endGenreImage(int id) {
        genreImages.erase(id);
        ShopMusicsManager::getInstance()->onGenreNotification(
            ShopMusicsManager::getInstance()->getGenre(id), ITEM_IMAGE_DOWNLOAD_ENDED);
    }

    std::set<engine::Ref*> observed;
    std::vector<int> musicCopies, genreCopies, dataCopies, deleted, cancelled, instruments;
    std::set<int> installing, musicImages, genreImages, refuse;
};

// Every notification the manager sends, in order.
class Notes : public engine::Ref {
public:
    int on(ShopMusicsManager*, ShopMusicsManager::NOTIFICATION_TYPE type) {
        seen.push_back(type);
        return 0;
    }
    int count(int type) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), type));
    }
    std::vector<int> seen;
};

// imageVersion is written as the song's resource_version; raising it in a second list stands for a
// changed picture.
struct S_SONG {
    int id;
    int genre;
    int imageVersion = 1;
};
// The shelf holds song ids in shelf order.
struct S_GENRE {
    int id;
    int sort;
    std::vector<int> shelf;
    int imageVersion = 1;
};

// A song list with the archive keys of every resolution class.
inline std::string listJson(const std::vector<S_SONG>& songs, const std::vector<S_GENRE>& genres,
                            const std::string& tag = "") {
    // The songs get the fixed values version 1 and new 0. The tag is appended to song and genre
    // names, so the same ids with another tag make a list that differs in names alone. It is
    // written without escaping and must hold no quotes or backslashes.
    std::string out = "{\"musics\":[";
    for (size_t i = 0; i < songs.size(); ++i) {
        const std::string id = std::to_string(songs[i].id);
        out += (i ? "," : "") + std::string("{\"id\":") + id + ",\"name\":\"song " + id + tag +
               "\",\"sample\":\"http://s/" + id + "\",\"scores\":\"http://c/" + id +
               "\",\"version\":1,\"new\":0,\"genre\":\"" + std::to_string(songs[i].genre) +
               "\",\"resource_version\":" + std::to_string(songs[i].imageVersion);
        for (const char* key : {"zip", "zip@2x", "zip@2x~ipad"}) {
            out += ",\"" + std::string(key) + "\":\"http://z/" + id + "\"";
        }
        for (const char* key : {"resource_img", "resource_img@2x", "resource_img@2x~ipad"}) {
            out += ",\"" + std::string(key) + "\":\"http://i/" + id + "\"";
        }
        out += "}";
    }
    out += "],\"genres\":[";
    // Shelves are a separate object keyed by genre id, so their text is collected while the genres
    // are written and added afterwards. Genre 5 with songs 2 and 1 gives "5":[2,1]; a genre
    // without songs still gets an empty array, since the parser requires the key.
    std::string shelf;
    for (size_t i = 0; i < genres.size(); ++i) {
        const std::string id = std::to_string(genres[i].id);
        out += (i ? "," : "") + std::string("{\"id\":") + id + ",\"name\":\"genre " + id + tag +
               "\",\"sort\":" + std::to_string(genres[i].sort) +
               ",\"resource_version\":" + std::to_string(genres[i].imageVersion);
        for (const char* key : {"resource_img", "resource_img@2x", "resource_img@2x~ipad"}) {
            out += ",\"" + std::string(key) + "\":\"http://g/" + id + "\"";
        }
        out += "}";
        shelf += (i ? "," : "") + std::string("\"") + id + "\":[";
        for (size_t j = 0; j < genres[i].shelf.size(); ++j) {
            shelf += (j ? "," : "") + std::to_string(genres[i].shelf[j]);
        }
        shelf += "]";
    }
    out += "],\"shelf\":{" + shelf + "},\"instrument\":[{\"id\":7,\"resource_version\":1";
    for (const char* key : {"resource_zip", "resource_zip@2x", "resource_zip@2x~ipad"}) {
        out += ",\"" + std::string(key) + "\":\"http://r/7\"";
    }
    return out + "}]}";
}

class CatalogueTest : public install_test::InstallTest {
protected:
    void SetUp() override {
        install_test::InstallTest::SetUp();
        installs_ = std::make_shared<FakeInstalls>();
        // The manager and the fixture share the fake, so a test can read the records and end
        // downloads through installs_.
        manager()->setItemInstalls(installs_);
        notes_ = new Notes();
        manager()->addObserver(notes_, static_cast<ShopMusicsManager::Callback>(&Notes::on));
    }
    void TearDown() override {
        // The manager goes first, while the observer registered with it is still alive; the
        // fixture then gives up its own reference.
        ShopMusicsManager::reset();
        notes_->release();
        install_test::InstallTest::TearDown();
    }
    ShopMusicsManager* manager() { return ShopMusicsManager::getInstance(); }
    // Runs queued jobs, and the jobs their callbacks queue, to the end.
    void drain() {
        auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
        // A job queued by a callback needs a further round, so eight rounds bound the length of a
        // chain. The call after the loop handles what the last wait finished.
        for (int i = 0; i < 8; ++i) {
            jobs->checkThread(0.f);
            jobs->waitUntilSettled();
        }
        jobs->checkThread(0.f);
    }
    // Stores a list as an earlier start would have (songs, genres and instruments).
    void storeList(const std::string& text) {
        music_select::ParseMusicListJson list;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(list.parseText(text)) << list.getError();
        ASSERT_TRUE(db()->margeSongList(list.musics, list.genres, list.instruments));
    }
    std::vector<int> order() const { return ShopMusicsManager::getInstance()->getGenreOrder(); }

    std::shared_ptr<FakeInstalls> installs_;
    Notes* notes_ = nullptr;
};

}  // namespace catalogue_test
