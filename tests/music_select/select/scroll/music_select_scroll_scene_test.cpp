// The song scroll on a small catalogue built by each test, with the packaged
// pictures: pages and their looping rows, touches (tap, drag, swipe, long
// press), turning the wheel and the song windows' children.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/scroll/MusicSelectScrollCell.h"
#include "music_select/select/scroll/MusicSelectScrollLayerImpl.h"
#include "music_select/select/scroll/MusicWindowCell.h"
#include "tests/support/scene_script.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using engine::Vec2;
using music_select::GENRE_ID_MY_MUSIC;
using music_select::GENRE_ID_NEWER;
using music_select::GENRE_ID_RECOMEND;
using music_select::MusicSelectScrollCell;
using music_select::MusicSelectScrollLayer;
using music_select::MusicSelectScrollLayerImpl;
using music_select::MusicSelectStatus;
using music_select::MusicWindowCell;
using music_select::ShopGenre;
using music_select::ShopMusic;
using music_select::ShopMusicsManager;
using W = MusicWindowCell;
using L = MusicSelectScrollLayer;

// Songs whose picture sheets the package carries.
const std::vector<int> kPackaged = {16, 52, 53, 297, 9999};

// The view spans y 128 to 659, so its middle is 128 + 531 / 2 = 393.5. Touches given relative to
// kCentre must stay inside these bounds to reach the scroll.
constexpr float kViewWidth = 384.f;
constexpr float kViewHeight = 531.f;
constexpr float kBottom = 128.f;
const Vec2 kCentre(kViewWidth / 2.f, kBottom + kViewHeight / 2.f);

// Notes what the scroll tells its delegate, in call order, so a test can check both how often
// something was told and with what. Nothing is cleared between calls of openScroll, so a test that
// counts from a later point clears the list itself.
struct Recorder : music_select::MusicSelectScrollLayerImplDelegate {
    struct Selected {
        int row, column, musicId, stamp;
        // Borrowed from the scroll, not kept alive here: compare or read it only while its page
        // still shows that window.
        MusicWindowCell* cell;
    };
    void musicSelectScrollSelectedMusicIndex(MusicSelectScrollLayerImpl*, MusicWindowCell* cell,
                                             int row, int column, int musicId, int stamp) override {
        selected.push_back({row, column, musicId, stamp, cell});
    }
    void musicSelectScrollDeleteRequestMusicIndex(MusicSelectScrollLayerImpl*, int row, int musicId,
                                                  MusicWindowCell* cell) override {
        // A delete request carries no column and no stamp, so both are filled with -1 to reuse the
        // same record.
        deletes.push_back({row, -1, musicId, -1, cell});
    }
    void updateCenterGange(MusicSelectScrollLayerImpl*, int genreId, float, int cellType) override {
        // The float argument is dropped; the tests look at the order of the genres and the side
        // they came from.
        centres.push_back({genreId, cellType});
    }
    std::vector<Selected> selected;
    std::vector<Selected> deletes;
    std::vector<std::pair<int, int>> centres;  // (genre, cell type)
};

// One shelf for makeCatalogue. Its place in the list passed there becomes the genre's sort value,
// so the order of the braces is the order of the pages.
struct S_GENRE {
    int id;
    std::vector<int> songs;
};

// Sets up a running scene with the packaged pictures, then leaves two steps to each test:
// makeCatalogue fills the song manager, and openScroll builds the wheel from it. The catalogue has
// to come first, because the pages are made when the scroll opens.
class ScrollTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Without generated content the picture sheets below could not load, so the tests are
        // skipped rather than failed.
        if (!std::filesystem::is_directory(std::string(TAPBAND_PACKAGE_DIR) + "/images")) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        auto* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR "/");
        files->setSearchPaths({files->getWritablePath(), "musics", "images"});
        files->setSearchResolutionsOrder({"iPhone"});
        files->purgeCachedEntries();
        // The windows take their frames from these shared sheets, so they have to be in the frame
        // cache before the first window is made.
        for (const char* sheet : {"base.plist", "medal.plist", "menu.plist"}) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet))
                << sheet;
        }
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }

    ShopMusicsManager* catalogue() { return ShopMusicsManager::getInstance(); }

    // Listed genres in the given order (sort = position), each song on its
    // genre's shelf, installed unless named in notInstalled.
    void makeCatalogue(const std::vector<S_GENRE>& genres, const std::set<int>& notInstalled = {}) {
        // A song listed under several genres gets one record per listing, alike but for the genre.
        // The new and recommended shelves in the my music test rely on this.
        std::vector<ShopMusic::S_MUSIC_DATA> songs;
        std::vector<ShopGenre::S_GENRE_DATA> shelves;
        for (size_t g = 0; g < genres.size(); ++g) {
            ShopGenre::S_GENRE_DATA genre;
            genre.id = genres[g].id;
            genre.name = "genre " + std::to_string(genre.id);
            genre.sort = static_cast<int>(g);
            genre.image_version = genre.image_inner_version = 1;
            genre.music_ids = genres[g].songs;
            shelves.push_back(genre);
            for (int id : genres[g].songs) {
                ShopMusic::S_MUSIC_DATA song;
                song.id = id;
                song.genre = genre.id;
                song.version = 1;
                // A song counts as missing when its installed version is -1 against the offered
                // version 1.
                song.data_inner_version = notInstalled.count(id) ? -1 : 1;
                // Port 1 on the local machine has no server behind it, so a download started by a
                // test ends in failure without leaving the machine.
                song.zip_url = "http://127.0.0.1:1/zip";
                song.scores_url = "http://127.0.0.1:1/scores";
                // Installed pictures: a song without a packaged sheet never downloads here.
                song.image_version = song.image_inner_version = 1;
                songs.push_back(song);
            }
        }
        // Pointers are taken in a second pass, once the vector has stopped growing: a push_back
        // may move its elements and would leave earlier pointers dangling. They point into locals
        // and are good only until this function returns.
        std::vector<ShopMusic::S_MUSIC_DATA*> songPtrs;
        for (auto& s : songs) {
            songPtrs.push_back(&s);
        }
        std::vector<ShopGenre::S_GENRE_DATA*> genrePtrs;
        for (auto& g : shelves) {
            genrePtrs.push_back(&g);
        }
        catalogue()->updateMusicAndGenreData(songPtrs, genrePtrs);
    }

    // Can be called again within a test to open the wheel on a changed catalogue; the former
    // scroll is taken off the scene first, so two never answer the same touch. Pointers to pages
    // or windows of the former scroll must not be used afterwards.
    MusicSelectScrollLayerImpl* openScroll() {
        if (scroll_) {
            scroll_->removeFromParent();
        }
        scroll_ = MusicSelectScrollLayerImpl::create(engine::Size(kViewWidth, kViewHeight), &rec_);
        // The layer's origin goes to the middle of the view's bottom edge, which puts the view's
        // centre at kCentre.
        scroll_->setPosition(Vec2(kViewWidth / 2.f, kBottom));
        scene_->addChild(scroll_, 3, 3);
        scroll_->restoreData();
        step();
        return scroll_;
    }

    // Ask again after every turn, since the pages change places: the page held before may now be a
    // side page. With no genres there is no page and this is null.
    MusicSelectScrollCell* centre() { return scroll_->getCell(L::CELL_TYPE_CENTER); }

    // Window centres in scene space, by song.
    std::multimap<int, Vec2> windowsOf(MusicSelectScrollCell* page) {
        // A multimap, because a looping column can show the same song in several windows at once.
        std::multimap<int, Vec2> out;
        for (const auto& [key, window] : page->getWindows()) {
            // Window positions are relative to the page, which scrolls and turns with its parents,
            // so they are converted before being compared with a touch point.
            out.emplace(window->getMusicId(),
                        window->getParent()->convertToWorldSpace(window->getPosition()));
        }
        return out;
    }

    // The window whose centre is nearest the view's middle.
    MusicWindowCell* centredWindow() {
        // Stays null for a page without windows. The page itself must exist, as centre() is used
        // unchecked. Only the height is compared, and on a tie the window met first wins.
        MusicWindowCell* best = nullptr;
        float bestDistance = 1e9f;
        for (const auto& [key, window] : centre()->getWindows()) {
            const Vec2 p = window->getParent()->convertToWorldSpace(window->getPosition());
            const float d = std::fabs(p.y - kCentre.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = window;
            }
        }
        return best;
    }
    float centredDistance() {
        MusicWindowCell* w = centredWindow();
        // With no window the distance is huge, so a check such as "less than 0.01" fails instead
        // of passing on an empty page.
        return w ? std::fabs(w->getParent()->convertToWorldSpace(w->getPosition()).y - kCentre.y)
                 : 1e9f;
    }

    bool waitTurned() {
        // The rotating state also covers the scroll that brings a tapped row to the middle, and a
        // turn over several pages counts as one. After 600 frames the wait gives up and returns
        // false, which the callers assert on.
        return waitUntil([&] { return !scroll_->isRotating(); }, 600);
    }
    bool waitTextures() {
        return waitUntil(
            [&] {
                for (int id : kPackaged) {
                    // Songs outside this test's catalogue come back null, and a song no window
                    // refers to has no reason to load. Waiting for either would use up the whole
                    // limit, so both are passed over.
                    const ShopMusic* m = catalogue()->getMusic(id);
                    if (m && m->getTextureReferenceCount() > 0 && !m->isLoadedTexture()) {
                        return false;
                    }
                }
                return true;
            },
            120);
    }
    // A finger held still at p for that many frames.
    void hold(const Vec2& p, int frames) {
        touchDown(1, p);
        // The frames have to run between touch down and touch up, since a long press is recognised
        // by the time that passes while the finger stays down.
        steps(frames);
        touchUp(1, p);
        step();
    }

    engine::Scene* scene_ = nullptr;
    // Not owned: the scene keeps the layer alive. A test that removes the layer itself must set
    // this to null, or the next openScroll would touch a dead object.
    MusicSelectScrollLayerImpl* scroll_ = nullptr;
    // The scroll holds a plain pointer to this, so it belongs to the fixture and not to a single
    // test step.
    Recorder rec_;
};

// The rows take the 1st, 3rd, 5th song going down and then the even ones coming back. Five songs
// give 1, 3, 5, 4, 2; read as a ring, 2 stands right above 1 and 3 right below it, so the first
// songs of the list lie closest to the start. With one or two songs nothing changes.
TEST(ScrollLoopOrder, AlternatesFromTheLastSongSoTheFirstSitsBetweenTheSecondAndTheThird) {
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{}, {}},
        {{1}, {1}},
        {{1, 2}, {1, 2}},
        {{1, 2, 3, 4}, {1, 3, 4, 2}},
        {{1, 2, 3, 4, 5}, {1, 3, 5, 4, 2}},
    };
    for (const auto& [songs, rows] : cases) {
        EXPECT_EQ(MusicSelectScrollCell::makeLoopOrder(songs), rows) << songs.size() << " songs";
    }
}

// Three genres and my music make four pages. Index 0 is in the middle, so the left neighbour wraps
// to index 3, which is genre 3, and the right one is index 1.
TEST_F(ScrollTest, PagesFollowTheShownGenresWithMyMusicFirstAndWrapAtBothEnds) {
    makeCatalogue({{1, {16, 52}}, {2, {53}}, {3, {297}}});
    openScroll();
    EXPECT_EQ(scroll_->getGenreIds(), (std::vector<int>{GENRE_ID_MY_MUSIC, 1, 2, 3}));
    ASSERT_NE(centre(), nullptr);
    EXPECT_EQ(centre()->getGenreId(), GENRE_ID_MY_MUSIC);
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_LEFT)->getGenreId(), 3);
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_RIGHT)->getGenreId(), 1);
    // Opening the scroll reports the centre page once by itself. Tests that count the reports of a
    // turn therefore clear the list first.
    ASSERT_EQ(rec_.centres.size(), 1u);
    EXPECT_EQ(rec_.centres[0], std::make_pair(GENRE_ID_MY_MUSIC, int(L::CELL_TYPE_CENTER)));
    // The side pages stand on the wheel 15 degrees either side.
    EXPECT_FLOAT_EQ(scroll_->getCell(L::CELL_TYPE_LEFT)->getParent()->getRotation(), -15.f);
    EXPECT_FLOAT_EQ(scroll_->getCell(L::CELL_TYPE_RIGHT)->getParent()->getRotation(), 15.f);
}

TEST_F(ScrollTest, OneSongIsCentredAndItsColumnLoopsOntoItself) {
    makeCatalogue({{1, {16}}});
    openScroll();
    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    ASSERT_EQ(centre()->getGenreId(), 1);
    const auto windows = windowsOf(centre());
    // A page with one song is a single row high, far less than the view, so the same song has to
    // be repeated to fill it.
    ASSERT_GE(windows.size(), 3u);
    EXPECT_EQ(windows.count(16), windows.size());
    EXPECT_LT(centredDistance(), 0.01f);
    // Copies sit one row apart above and below.
    std::vector<float> ys;
    for (const auto& [id, p] : windows) {
        ys.push_back(p.y);
    }
    std::sort(ys.begin(), ys.end());
    for (size_t i = 1; i < ys.size(); ++i) {
        EXPECT_NEAR(ys[i] - ys[i - 1], L::ROW_HEIGHT, 0.01f);
    }
    // Dragging by whole rows keeps a copy centred: the column has no end.
    touchDown(1, kCentre);
    // Ten moves of 31 points are 310, which is 4 rows of 77.5. A whole number of rows must leave a
    // window exactly in the middle, although the column is only one row long.
    for (int i = 1; i <= 10; ++i) {
        touchMove(1, kCentre + Vec2(0.f, 31.f * i));
        step();
    }
    // The last point is repeated so that the final move adds no distance, and the touch is then
    // cancelled rather than lifted, keeping a tap or a glide out of the measurement.
    touchMove(1, kCentre + Vec2(0.f, 310.f));
    touchCancel(1, kCentre + Vec2(0.f, 310.f));
    step();
    EXPECT_NEAR(std::fmod(centredDistance(), L::ROW_HEIGHT), 0.f, 0.01f) << "310 = 4 rows";
    EXPECT_GE(windowsOf(centre()).size(), 3u);
}

// Two touches with opposite outcomes: the first passes fifty points going up and stays a scroll,
// the second passes them going left and becomes a turn.
TEST_F(ScrollTest, TheSwipeOrDragDecisionIsTakenOnceWhenTheFingerPassesFiftyPoints) {
    makeCatalogue({{1, {16, 52, 53}}, {2, {297}}});
    openScroll();
    const float before = scroll_->getContainerOffset().y;
    step("a finger going up 60 points, then far to the left, scrolls");
    touchDown(1, kCentre);
    touchMove(1, kCentre + Vec2(0.f, 30.f));
    // Here the finger is 60 points up, past the limit, so the touch is settled as a scroll. The
    // 250 points to the left that follow would have been a turn had they come first.
    touchMove(1, kCentre + Vec2(0.f, 60.f));
    touchMove(1, kCentre + Vec2(-250.f, 60.f));
    step();
    EXPECT_FALSE(scroll_->isRotating());
    EXPECT_TRUE(scroll_->isDragging());
    touchUp(1, kCentre + Vec2(-250.f, 60.f));
    steps(3);
    EXPECT_FALSE(scroll_->isRotating());
    EXPECT_EQ(L::getCenterTableIndex(), 0);
    EXPECT_NE(scroll_->getContainerOffset().y, before);
    // The lifted finger leaves the column gliding. The second touch waits for the end of it, so
    // that it starts from rest.
    ASSERT_TRUE(waitUntil([&] { return !scroll_->isDecelerating(); }));

    step("a finger going left past 50 points turns to the right page at once");
    touchDown(1, kCentre);
    // At 20 points left and 5 up the finger is still within the fifty, so nothing may be decided
    // yet.
    touchMove(1, kCentre + Vec2(-20.f, 5.f));
    EXPECT_FALSE(scroll_->isRotating());
    // At 60 points left the limit is passed and the turn starts inside this very move, without
    // waiting for a frame or for the finger to lift.
    touchMove(1, kCentre + Vec2(-60.f, 10.f));
    EXPECT_TRUE(scroll_->isRotating());
    // The rest of that touch is dropped: moving back and lifting does nothing more.
    touchMove(1, kCentre + Vec2(200.f, 10.f));
    touchUp(1, kCentre + Vec2(200.f, 10.f));
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(L::getCenterTableIndex(), 1);
    EXPECT_TRUE(rec_.selected.empty());
}

// One turn is running while two more turns and a tap come in. None of them may act now or be kept
// for later.
TEST_F(ScrollTest, TappingOrTurningDuringATurnDoesNothing) {
    makeCatalogue({{1, kPackaged}, {2, {101}}, {3, {102}}});
    openScroll();
    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    // A tap on a window without pictures is ignored in any case. With the pictures loaded, the
    // running turn is the only reason left for the tap to have no effect.
    ASSERT_TRUE(waitTextures());
    // showGenre above has reported its own page change, which must not count towards the single
    // report expected below.
    rec_.centres.clear();

    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    steps(5);
    scroll_->setRotateType(L::CELL_TYPE_LEFT);
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    tapAndStep(kCentre);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(centre()->getGenreId(), 2) << "one step, to the right";
    EXPECT_EQ(rec_.centres.size(), 1u);
    // Two more seconds at sixty frames each, in case the dropped tap or turns had only been put
    // off.
    steps(120);
    EXPECT_TRUE(rec_.selected.empty());
    EXPECT_FLOAT_EQ(scroll_->getRotateAngle(), 0.f);
    EXPECT_FLOAT_EQ(centre()->getParent()->getRotation(), 0.f);
}

// Follows one turn to the right frame by frame. The wheel swings towards -15 degrees, and part way
// the three pages change roles: the right page becomes the centre and the centre becomes the left
// one, while the wheel's angle is set back by one step so that the picture stays still.
TEST_F(ScrollTest, ATurnSwingsThePagesOverAndShiftsThemHalfWay) {
    makeCatalogue({{1, {16}}, {2, {52}}, {3, {53}}});
    openScroll();
    MusicSelectScrollCell* incoming = scroll_->getCell(L::CELL_TYPE_RIGHT);
    MusicSelectScrollCell* leaving = centre();
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    float lowest = 0.f;
    bool shifted = false;
    float angleBeforeShift = 0.f;
    // The limit of 40 frames ends the loop if the turn never does; the check after the loop then
    // fails.
    for (int frame = 0; frame < 40 && scroll_->isRotating(); ++frame) {
        step();
        if (!shifted && centre() == incoming) {
            shifted = true;
            // The incoming page stands where it stood a frame ago: no jump.
            EXPECT_NEAR(incoming->getParent()->getRotation(), angleBeforeShift, 5.f);
            // The same page object moves to the left side; it is not built anew.
            EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_LEFT), leaving);
            EXPECT_EQ(L::getCenterTableIndex(), 1);
        }
        if (!shifted) {
            // Taken at the end of each frame before the change of roles, so at the change it holds
            // the incoming page's rotation from one frame earlier.
            angleBeforeShift = incoming->getParent()->getRotation();
        }
        // After the change of roles the wheel counts from the new centre, so 15 degrees are taken
        // off to go on measuring from the start. An angle of -8 would turn into 7, and 7 - 15 is
        // -8 again.
        lowest = std::min(lowest, scroll_->getRotateAngle() + (shifted ? -15.f : 0.f));
    }
    EXPECT_TRUE(shifted);
    EXPECT_FALSE(scroll_->isRotating());
    // The ease overshoots past the full step before settling.
    EXPECT_LT(lowest, -15.f);
    EXPECT_EQ(centre()->getParent()->getZOrder(), 2);
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_LEFT)->getParent()->getZOrder(), 3);
    // The pages are my music, 1, 2, 3. With index 1 in the middle, a fresh page for index 2 has to
    // come in on the right.
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_RIGHT)->getGenreId(), 2);
    EXPECT_EQ(scroll_->getScrollSpeed(), Vec2());
}

// With ten pages in a ring, a distance of more than five steps one way is shorter the other way.
// The songs used have no packaged sheet, which does not matter here because no window is tapped.
TEST_F(ScrollTest, TurningAndShowGenreTakeTheShorterWayRoundTenPages) {
    // My music and nine listed genres: ten pages, index i shows genre i (0: my music).
    std::vector<S_GENRE> genres;
    for (int g = 1; g <= 9; ++g) {
        genres.push_back({g, {1000 + g}});
    }
    makeCatalogue(genres);
    openScroll();
    ASSERT_EQ(scroll_->getGenreIds().size(), 10u);

    step("from index 0, genre 9 is one step to the left");
    rec_.centres.clear();
    // Index 0 to 9 is nine steps to the right but one to the left, across the end of the list.
    scroll_->showGenre(9);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(L::getCenterTableIndex(), 9);
    EXPECT_EQ(rec_.centres, (std::vector<std::pair<int, int>>{{9, L::CELL_TYPE_LEFT}}));

    step("turning right from index 9 shows index 0");
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(L::getCenterTableIndex(), 0);
    EXPECT_EQ(centre()->getGenreId(), GENRE_ID_MY_MUSIC);
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_LEFT)->getGenreId(), 9);

    step("from index 1 to index 8 turns left three times");
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    ASSERT_TRUE(waitTurned());
    ASSERT_EQ(L::getCenterTableIndex(), 1);
    rec_.centres.clear();
    // Index 1 to 8 is seven steps to the right or three to the left, by way of 0 and 9. Each page
    // passed is reported, so the list below holds three genres and not just the target.
    scroll_->showGenre(8);
    EXPECT_TRUE(scroll_->isRotating());
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(L::getCenterTableIndex(), 8);
    std::vector<int> shown;
    for (const auto& [genre, type] : rec_.centres) {
        EXPECT_EQ(type, L::CELL_TYPE_LEFT);
        shown.push_back(genre);
    }
    EXPECT_EQ(shown, (std::vector<int>{GENRE_ID_MY_MUSIC, 9, 8}));

    step("an unknown genre, or the one already shown, does nothing");
    rec_.centres.clear();
    scroll_->showGenre(777);
    scroll_->showGenre(8);
    EXPECT_FALSE(scroll_->isRotating());
    // Frames are run before looking, so a turn that starts late would be noticed too.
    steps(40);
    EXPECT_TRUE(rec_.centres.empty());
    EXPECT_EQ(L::getCenterTableIndex(), 8);

    step("without its side pages the wheel keeps its centre page");
    // A turn needs a neighbour to bring in. Once the side pages are gone both ways of turning must
    // be refused, or the centre would end up without a page.
    scroll_->removeCellLR();
    scroll_->setRotateType(L::CELL_TYPE_LEFT);
    scroll_->showGenre(7);
    steps(40);
    ASSERT_NE(centre(), nullptr);
    EXPECT_EQ(centre()->getGenreId(), 8);
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_LEFT), nullptr);
    EXPECT_FALSE(scroll_->isRotating());
}

// A tap does two things in order: it scrolls the tapped row to the middle, and then it tells the
// delegate. The wheel counts as rotating in between, which keeps other input out.
TEST_F(ScrollTest, ATapScrollsTheRowToTheMiddleThenTellsTheDelegateItsSong) {
    makeCatalogue({{1, kPackaged}});
    openScroll();
    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    ASSERT_TRUE(waitTextures());
    const std::vector<int>& rows = centre()->getLoopOrder();
    ASSERT_EQ(rows, (std::vector<int>{16, 53, 9999, 297, 52}));
    ASSERT_EQ(centredWindow()->getMusicId(), 16);

    // Two rows below the middle: row 2 of the loop order.
    tapAndStep(kCentre - Vec2(0.f, 2.f * L::ROW_HEIGHT));
    EXPECT_TRUE(rec_.selected.empty()) << "only once the row is in the middle";
    EXPECT_TRUE(scroll_->isRotating());
    // An arrow pressed meanwhile leaves the page where the tap happened.
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    ASSERT_TRUE(waitUntil([&] { return !rec_.selected.empty(); }, 120));
    ASSERT_EQ(rec_.selected.size(), 1u);
    EXPECT_EQ(rec_.selected[0].musicId, 9999);
    EXPECT_EQ(rec_.selected[0].row, 2);
    // The column is the page's index on the wheel: my music is 0, so genre 1 is 1.
    EXPECT_EQ(rec_.selected[0].column, 1);
    EXPECT_EQ(rec_.selected[0].stamp, W::STAMP_NONE);
    ASSERT_NE(rec_.selected[0].cell, nullptr);
    EXPECT_EQ(rec_.selected[0].cell->getMusicId(), 9999);
    EXPECT_LT(centredDistance(), 0.01f);
    EXPECT_EQ(centredWindow(), rec_.selected[0].cell);
    EXPECT_EQ(centre()->getGenreId(), 1);

    step("beside the window, or on a song whose pictures are not there, nothing");
    // A window is 300 points wide and reaches 150 from the middle. 175 is beside it but still
    // inside the 384 point view, so the touch does reach the scroll.
    tapAndStep(kCentre + Vec2(175.f, 0.f));
    steps(60);
    EXPECT_EQ(rec_.selected.size(), 1u);
    // Song 9999 is in the middle after the first tap. Taking its pictures away while the window
    // stays makes the next tap hit a window that is not ready.
    catalogue()->getMusic(9999)->releaseTextureImpl();
    tapAndStep(kCentre);
    steps(60);
    EXPECT_EQ(rec_.selected.size(), 1u);
}

// The long press needs about sixty frames with the finger still. It is tried on my music, then cut
// short, then held long enough on another genre's page.
TEST_F(ScrollTest, ALongPressAsksToDeleteOnMyMusicOnly) {
    makeCatalogue({{1, {16, 52}}, {2, {53}}});
    catalogue()->updateMyMusicList(std::vector<int>{16, 52, 53});
    openScroll();
    ASSERT_EQ(centre()->getGenreId(), GENRE_ID_MY_MUSIC);
    ASSERT_EQ(centredWindow()->getMusicId(), 16);

    // My music holds 16, 52, 53, which gives the rows 16, 53, 52. The row above the first is the
    // last one, so this finger rests on song 52.
    touchDown(1, kCentre + Vec2(0.f, L::ROW_HEIGHT));
    // 55 frames stay just under the second; the wait that follows allows the press to ripen while
    // the finger is still down.
    steps(55);
    EXPECT_TRUE(rec_.deletes.empty()) << "not before a second";
    ASSERT_TRUE(waitUntil([&] { return !rec_.deletes.empty(); }, 60));
    touchUp(1, kCentre + Vec2(0.f, L::ROW_HEIGHT));
    steps(10);
    ASSERT_EQ(rec_.deletes.size(), 1u);
    // The row above the first song shows the second (the column loops).
    EXPECT_EQ(rec_.deletes[0].musicId, 52);
    ASSERT_NE(rec_.deletes[0].cell, nullptr);
    EXPECT_EQ(rec_.deletes[0].cell->getMusicId(), 52);
    EXPECT_EQ(centredWindow(), rec_.deletes[0].cell) << "scrolled to the middle first";
    EXPECT_TRUE(rec_.selected.empty()) << "the long press is no tap";

    hold(kCentre, 30);
    steps(30);
    EXPECT_EQ(rec_.deletes.size(), 1u) << "half a second is no long press";

    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    // 90 frames are well past the time a long press takes, so it is the page, not the time, that
    // stops the request here.
    hold(kCentre, 90);
    steps(60);
    EXPECT_EQ(rec_.deletes.size(), 1u);
}

// The new and recommended genres get no page of their own. Their songs are added to my music
// behind the player's own, and a song already there is not added twice.
TEST_F(ScrollTest, MyMusicAddsNewAndRecommendedSongsAndRefillsInPlace) {
    makeCatalogue({{1, {16, 52, 53, 297}},
                   {GENRE_ID_NEWER, {16, 53, 297, 9999}},
                   {GENRE_ID_RECOMEND, {52, 297, 9999}}});
    catalogue()->updateMyMusicList(std::vector<int>{16});
    openScroll();
    EXPECT_EQ(scroll_->getGenreIds(), (std::vector<int>{GENRE_ID_MY_MUSIC, 1}));
    MusicSelectScrollCell* page = centre();
    // The player owns 16. The new shelf adds 53 and 297, then the recommended shelf adds 52 and
    // 9999. Song 297 is on both shelves and keeps the stamp of the first, while 9999, also on
    // both, comes in as recommended.
    EXPECT_EQ(page->getMusicIds(), (std::vector<int>{16, 53, 297, 52, 9999}));
    for (const auto& [id, stamp] : std::map<int, int>{{16, W::STAMP_NONE},
                                                      {53, W::STAMP_NEW},
                                                      {297, W::STAMP_NEW},
                                                      {52, W::STAMP_OSUSUME},
                                                      {9999, W::STAMP_OSUSUME}}) {
        EXPECT_EQ(page->getStamp(id), stamp) << id;
    }
    for (const auto& [key, window] : page->getWindows()) {
        EXPECT_EQ(window->getStamp(), page->getStamp(window->getMusicId()));
        EXPECT_EQ(window->getChildByTag(W::TAG_STAMP) != nullptr,
                  window->getStamp() != W::STAMP_NONE);
    }

    step("a song joins my music: the page refills, windows that stay glide to their rows");
    MusicWindowCell* first = centredWindow();
    ASSERT_EQ(first->getMusicId(), 16);
    // The page is refilled inside this call; no frame passes before the checks. The rows go from
    // 16, 297, 9999, 52, 53 to 52, 53, 9999, 297, 16, so song 16 moves from row 0 to row 4, which
    // in the loop is the row above.
    ASSERT_TRUE(catalogue()->pushFrontMyMusic(52));
    EXPECT_EQ(page->getMusicIds(), (std::vector<int>{52, 16, 53, 297, 9999}));
    EXPECT_EQ(page->getStamp(9999), W::STAMP_OSUSUME);
    bool stayed = false;
    for (const auto& [key, window] : page->getWindows()) {
        // Compares addresses: the window must be the same object, not a new one for the same song,
        // or there would be nothing to glide.
        stayed = stayed || window == first;
    }
    EXPECT_TRUE(stayed) << "the window of song 16 is kept";
    EXPECT_GT(first->numberOfRunningActions(), 0u);
    steps(15);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    const int row =
        static_cast<int>(std::find(page->getLoopOrder().begin(), page->getLoopOrder().end(), 16) -
                         page->getLoopOrder().begin());
    bool placed = false;
    for (const auto& [key, window] : page->getWindows()) {
        if (window == first) {
            // The key's second part is the row in the loop order. The first part goes to
            // rowCenterY as well, since in a looping column the same row stands at several
            // heights. Reaching that height exactly shows the glide ended on its row.
            placed = key.second == row &&
                     std::fabs(window->getPositionY() - page->rowCenterY(row, key.first)) < 0.01f;
        }
    }
    EXPECT_TRUE(placed);
}

// Drops a song from my music while that song tells its observers something,
// as the music select screen does when a deletion ends.
struct DropFromMyMusic : engine::Ref {
    // Changing the list here refills the page while the song is still going through its observers,
    // so windows that are themselves observers lose their place in the middle of the call.
    int on(ShopMusic* music, ShopMusic::NOTIFICATION_TYPE type) {
        if (type == ShopMusic::NOTIFY_DATA_DELETED) {
            ShopMusicsManager::getInstance()->updateMyMusicList(std::vector<int>{16});
            ++calls;
        }
        return 0;
    }
    int calls = 0;
};

// The song still has to notify its windows after an earlier observer has made the page drop them.
// They leave the page at once but must live until the notification is over.
TEST_F(ScrollTest, APageRefilledDuringItsSongsNotificationOutlivesNoWindow) {
    makeCatalogue({{1, {16, 52}}});
    catalogue()->updateMyMusicList(std::vector<int>{16, 52});
    ShopMusic* song = catalogue()->getMusic(52);
    // Registered before the windows, so the windows hear the deletion after the refill.
    engine::RefPtr<DropFromMyMusic> dropper(new DropFromMyMusic());
    // The RefPtr has taken a reference of its own, so the one that came with new is given back and
    // the RefPtr is the sole owner.
    dropper->release();
    song->addObserver(dropper.get(), &DropFromMyMusic::on);
    openScroll();
    ASSERT_EQ(centre()->getGenreId(), GENRE_ID_MY_MUSIC);
    ASSERT_GT(windowsOf(centre()).count(52), 0u);
    // Sends the notification alone, without deleting any files, which is all the order of the
    // observers depends on.
    song->callObserver(ShopMusic::NOTIFY_DATA_DELETED);
    EXPECT_EQ(dropper->calls, 1);
    EXPECT_EQ(windowsOf(centre()).count(52), 0u);
    EXPECT_EQ(centre()->getMusicIds(), (std::vector<int>{16}));
    step();
    size_t shown = 0;
    // Song 52 is still on genre 1's page. With two pages on the wheel both sides show that genre,
    // so the windows of all three places are counted and compared with the song's texture
    // references.
    for (int type = 0; type < L::CELL_TYPE_COUNT; ++type) {
        shown += windowsOf(scroll_->getCell(type)).count(52);
    }
    EXPECT_EQ(static_cast<size_t>(song->getTextureReferenceCount()), shown)
        << "the dropped windows went at the frame's end";
    // Has to happen before the RefPtr goes out of scope and destroys the observer.
    song->deleteObserver(dropper.get());
}

// A page of a thousand songs must cost no more than a short one. Windows are made near the view
// only, and each holds one reference on its song's textures for as long as it exists.
TEST_F(ScrollTest, WindowsExistOnlyNearTheViewAndHoldTheirSongsTexturesMeanwhile) {
    std::vector<int> many;
    for (int i = 0; i < 1000; ++i) {
        many.push_back(100000 + i);
    }
    makeCatalogue({{1, many}, {2, {16, 52, 53, 297, 9999, 101, 102, 103, 104, 201}}});
    openScroll();
    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    // The view is 531 points: 7 rows, one more row each side, and a part row at each end.
    const size_t bound = static_cast<size_t>(std::ceil(kViewHeight / L::ROW_HEIGHT)) +
                         2 * MusicSelectScrollCell::MARGIN_ROWS + 2;
    auto check = [&](const char* when) {
        size_t windows = 0;
        for (int type = 0; type < L::CELL_TYPE_COUNT; ++type) {
            if (MusicSelectScrollCell* page = scroll_->getCell(type)) {
                EXPECT_LE(page->getWindowCount(), bound) << when << ", page " << type;
                // A page has no children but its windows, so a window dropped from the map yet
                // left in the tree would show up here.
                EXPECT_EQ(page->getChildrenCount(), page->getWindowCount()) << when;
                windows += page->getWindowCount();
            }
        }
        // Summed over the whole catalogue, not just the songs in view, so a reference left behind
        // by a window that scrolled away is found as well.
        int refs = 0;
        for (const auto& [id, music] : catalogue()->getMusicMap()) {
            refs += music->getTextureReferenceCount();
        }
        EXPECT_EQ(static_cast<size_t>(refs), windows) << when << ": one reference per window";
    };
    check("at rest");
    touchDown(1, kCentre - Vec2(0.f, 200.f));
    for (int i = 1; i <= 40; ++i) {
        // 40 moves of 10 points take the finger from 200 below the middle to 200 above it, more
        // than five rows, so windows are made and dropped on the way.
        touchMove(1, kCentre - Vec2(0.f, 200.f) + Vec2(0.f, 10.f * i));
        step();
    }
    touchUp(1, kCentre + Vec2(0.f, 200.f));
    check("while gliding");
    ASSERT_TRUE(waitUntil([&] { return !scroll_->isDecelerating(); }));
    check("after the glide");
    // The side pages and then the layer are taken away by hand, and the pointer is cleared because
    // the layer is gone. The frame that follows lets the released windows go before the references
    // are counted.
    scroll_->removeCellLR();
    scroll_->removeFromParent();
    scroll_ = nullptr;
    step();
    for (const auto& [id, music] : catalogue()->getMusicMap()) {
        EXPECT_EQ(music->getTextureReferenceCount(), 0) << id;
    }
}

// Checks the drag threshold, the speed taken from the last move and its decay after the finger
// lifts.
TEST_F(ScrollTest, InertiaSlowsByFivePercentAFrameAndStops) {
    makeCatalogue({{1, {16, 52, 53, 297, 9999}}});
    openScroll();
    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    ASSERT_EQ(centre()->getPageHeight(), 5 * L::ROW_HEIGHT);
    const float rest = scroll_->getContainerOffset().y;
    touchDown(1, kCentre);
    // 0.04375 inch at 160 dots per inch is 7 points: 5 do not drag yet.
    touchMove(1, kCentre + Vec2(0.f, 5.f));
    EXPECT_FALSE(scroll_->isDragging());
    EXPECT_EQ(scroll_->getContainerOffset().y, rest);
    touchMove(1, kCentre + Vec2(0.f, 10.f));
    EXPECT_TRUE(scroll_->isDragging());
    // From 10 to 30 the finger covers 20 points within one frame, and that becomes the speed in
    // points a frame.
    touchMove(1, kCentre + Vec2(0.f, 30.f));
    step();
    EXPECT_EQ(scroll_->getScrollSpeed(), Vec2(0.f, 20.f));
    touchUp(1, kCentre + Vec2(0.f, 30.f));
    const float before = scroll_->getContainerOffset().y;
    step();
    // The offset may wrap by a page height, 5 x 77.5 = 387.5, during the glide. Adding whole pages
    // makes the difference positive, and the remainder takes the wrap out: a jump of -367.5 is
    // read as 20.
    EXPECT_NEAR(std::fmod(scroll_->getContainerOffset().y - before + 1000.f * 387.5f, 387.5f), 20.f,
                0.01f);
    // The frame moves by the full 20 first and slows down afterwards: 20 x 0.95 = 19.
    EXPECT_NEAR(scroll_->getScrollSpeed().y, 19.f, 0.01f);
    // A speed multiplied by 0.95 never becomes zero by itself, so the glide needs a cut-off below
    // which it stops. After 200 frames barely 0.001 points a frame would be left.
    ASSERT_TRUE(waitUntil([&] { return !scroll_->isDecelerating(); }, 200));
    EXPECT_EQ(scroll_->getScrollSpeed(), Vec2());
}

// Game type 0 reads the tap results and type 1 the game results, one medal place per difficulty. A
// window already on the scene must follow a change of type without being made again.
TEST_F(ScrollTest, MedalsFollowThePlayMode) {
    makeCatalogue({{1, {16}}});
    ShopMusic* song = catalogue()->getMusic(16);
    song->data.tap_result[0] = 1;
    song->data.tap_result[2] = 4;
    song->data.game_result[0] = 2;
    song->data.game_result[1] = 3;
    song->data.game_result[2] = 5;  // out of range: no medal
    // Set before the window is made, so it starts out with the medals of type 0.
    MusicSelectStatus::getInstance()->setGameType(0);
    MusicWindowCell* window = MusicWindowCell::create(16, 1, W::STAMP_NONE);
    scene_->addChild(window);
    struct S_CASE {
        int gameType;
        const char* medals[3];
    };
    // Type 0 comes back as the third case to show that the medals of type 1 are removed again and
    // the earlier ones return.
    const S_CASE cases[] = {
        {0, {"medal_rainbow.png", nullptr, "medal_rainbow.png"}},
        {1, {"medal_bronze.png", "medal_silver.png", nullptr}},
        {0, {"medal_rainbow.png", nullptr, "medal_rainbow.png"}},
    };
    for (const S_CASE& c : cases) {
        MusicSelectStatus::getInstance()->setGameType(c.gameType);
        for (int d = 0; d < 3; ++d) {
            SCOPED_TRACE(testing::Message() << "game type " << c.gameType << ", difficulty " << d);
            engine::Node* medal = window->getChildByTag(W::TAG_MEDAL_0 + d);
            ASSERT_EQ(medal != nullptr, c.medals[d] != nullptr);
            if (medal) {
                // The node carries the name of its picture as user data, which lets the test tell
                // the medals apart without comparing pixels.
                EXPECT_STREQ(static_cast<const char*>(medal->getUserData()), c.medals[d]);
                // Difficulties 0, 1, 2 stand one step left of the middle, in the middle and one
                // step right, so a missing medal leaves a gap and the others do not close up.
                EXPECT_FLOAT_EQ(medal->getPositionX(), W::WIDTH / 2.f + (d - 1) * W::MEDAL_STEP);
                EXPECT_FLOAT_EQ(medal->getPositionY(), W::HEIGHT / 2.f - W::MEDAL_DOWN);
            }
        }
    }
    // Game results 0 and 1 give no medal in the play mode.
    ShopMusic::S_MUSIC_DATA data;
    data.game_result[0] = 1;
    EXPECT_EQ(MusicWindowCell::medalPicture(1, data, 0), nullptr);
    EXPECT_EQ(MusicWindowCell::medalPicture(1, data, 1), nullptr);
}

// Song 52 is listed as not installed and 16 as installed, so the two windows differ in the arrow
// from the start. The install then fails because nobody answers at its address, which brings the
// arrow back.
TEST_F(ScrollTest, AWindowShowsTheDownloadArrowThenTheProgressWhileInstalling) {
    makeCatalogue({{1, {16, 52}}}, {52});
    MusicWindowCell* installed = MusicWindowCell::create(16, 1, W::STAMP_NONE);
    MusicWindowCell* missing = MusicWindowCell::create(52, 1, W::STAMP_NEW);
    scene_->addChild(installed);
    scene_->addChild(missing);
    EXPECT_EQ(installed->getChildByTag(W::TAG_DOWNLOAD), nullptr);
    ASSERT_NE(missing->getChildByTag(W::TAG_DOWNLOAD), nullptr);
    EXPECT_FLOAT_EQ(missing->getChildByTag(W::TAG_DOWNLOAD)->getScale(), 0.8f);
    EXPECT_NE(missing->getChildByTag(W::TAG_STAMP), nullptr);
    EXPECT_EQ(installed->getChildByTag(W::TAG_STAMP), nullptr);
    for (MusicWindowCell* w : {installed, missing}) {
        EXPECT_NE(w->getChildByTag(W::TAG_BASE), nullptr);
        EXPECT_NE(w->getChildByTag(W::TAG_BASE)->getChildByTag(W::TAG_COLLAR), nullptr);
        EXPECT_EQ(w->getChildByTag(W::TAG_PROGRESS), nullptr);
    }

    step("pictures arrive: the loading picture gives way to icon and title");
    EXPECT_NE(missing->getChildByTag(W::TAG_LOADING), nullptr);
    ASSERT_TRUE(waitTextures());
    step();
    EXPECT_EQ(missing->getChildByTag(W::TAG_LOADING), nullptr);
    EXPECT_NE(missing->getChildByTag(W::TAG_ICON), nullptr);
    EXPECT_NE(missing->getChildByTag(W::TAG_TITLE), nullptr);

    step("the install runs: a bar instead of the arrow, and the arrow back when it fails");
    ShopMusic* song = catalogue()->getMusic(52);
    // The window changes as soon as the download starts, with no frame in between.
    ASSERT_TRUE(song->downloadMusicData());
    EXPECT_EQ(missing->getChildByTag(W::TAG_DOWNLOAD), nullptr);
    ASSERT_NE(missing->getChildByTag(W::TAG_PROGRESS), nullptr);
    auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
    // Finished jobs are handed over on this thread by checkThread, so the loop alternates between
    // handing over and waiting. The song's state changes during the hand-over, and the number of
    // rounds is limited so that a stuck install ends in a failed check.
    for (int i = 0; i < 200 && song->isInstallingMusicData(); ++i) {
        jobs->checkThread(0.f);
        jobs->waitUntilAnyEnded();
    }
    // The last wait may have ended a job whose result has not been handed over yet.
    jobs->checkThread(0.f);
    ASSERT_FALSE(song->isInstallingMusicData());
    EXPECT_EQ(missing->getChildByTag(W::TAG_PROGRESS), nullptr);
    EXPECT_NE(missing->getChildByTag(W::TAG_DOWNLOAD), nullptr);
}

// Making the window is enough to start the picture download when there is neither a packaged sheet
// nor a current download. A failed download must leave the loading picture in place, not an empty
// window.
TEST_F(ScrollTest, AWindowOfASongWhosePicturesAreNowhereDownloadsThem) {
    makeCatalogue({{1, {101, 16}}});
    ShopMusic* song = catalogue()->getMusic(101);
    song->data.image_url = "http://127.0.0.1:1/images";
    // makeCatalogue marks pictures as present with both versions at 1. Raising the offered one to
    // 2 makes them out of date, so there is something to fetch.
    song->data.image_version = 2;
    ASSERT_FALSE(song->hasTexture());
    MusicWindowCell* window = MusicWindowCell::create(101, 1, W::STAMP_NONE);
    scene_->addChild(window);
    EXPECT_TRUE(song->isDownloadingTexture());
    EXPECT_NE(window->getChildByTag(W::TAG_LOADING), nullptr);
    EXPECT_TRUE(catalogue()->getMusic(16)->hasTexture()) << "a packaged sheet is found";
    EXPECT_FALSE(catalogue()->getMusic(16)->isDownloadingTexture());
    // Nobody answers there: the window keeps waiting for its pictures.
    auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
    for (int i = 0; i < 200 && song->isDownloadingTexture(); ++i) {
        jobs->checkThread(0.f);
        jobs->waitUntilAnyEnded();
    }
    EXPECT_FALSE(song->isDownloadingTexture());
    EXPECT_NE(window->getChildByTag(W::TAG_LOADING), nullptr);
    EXPECT_EQ(window->getChildByTag(W::TAG_ICON), nullptr);
}

// The hand needs three things together: the sample song, the trial stamp and a hint that is not
// done yet. The first case has all three, and each of the others takes one away.
TEST_F(ScrollTest, TheHandHintPointsAtTheTrialSampleSongUntilTheHintIsDone) {
    makeCatalogue({{1, {297, 16}}});
    const int sample = music_select::PREINSTALL_SAMPLE_MUSIC_ID[3];
    ASSERT_EQ(sample, 297);
    struct S_CASE {
        int id, stamp;
        bool done, hand;
    };
    for (const S_CASE& c :
         {S_CASE{297, W::STAMP_OTAMESHI, false, true}, S_CASE{297, W::STAMP_OTAMESHI, true, false},
          S_CASE{297, W::STAMP_NEW, false, false}, S_CASE{16, W::STAMP_OTAMESHI, false, false}}) {
        // Written before the window is made, because the hand is looked for straight after create,
        // without a frame or a parent.
        engine::UserDefault::getInstance()->setBoolForKey(W::TUTORIAL_KEY, c.done);
        MusicWindowCell* w = MusicWindowCell::create(c.id, 1, c.stamp);
        engine::Node* hand = w->getChildByTag(W::TAG_HAND);
        EXPECT_EQ(hand != nullptr, c.hand) << c.id << " stamp " << c.stamp << " done " << c.done;
        if (hand) {
            EXPECT_FLOAT_EQ(hand->getRotation(), 90.f);
            EXPECT_FLOAT_EQ(hand->getPositionX(),
                            W::WIDTH / 2.f + 50.f + hand->getContentSize().width / 2.f);
        }
    }
}

// Three edge cases in a row: a wheel with no pages, a page with no songs, and a list that became
// shorter than the remembered position.
TEST_F(ScrollTest, NoGenresEmptyPagesAndAShrunkListNeverBreakTheWheel) {
    step("no genres at all: no pages, and nothing to turn, show or tap");
    // No catalogue has been made at this point, so there is not even a my music page, and every
    // lookup of a page gives null.
    openScroll();
    EXPECT_EQ(scroll_->getTableCount(), 0);
    EXPECT_EQ(centre(), nullptr);
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    scroll_->showGenre(GENRE_ID_MY_MUSIC);
    EXPECT_FALSE(scroll_->isRotating());
    tapAndStep(kCentre);
    hold(kCentre, 80);
    touchDown(1, kCentre);
    touchMove(1, kCentre + Vec2(0.f, 80.f));
    touchUp(1, kCentre + Vec2(0.f, 80.f));
    steps(10);
    EXPECT_TRUE(rec_.selected.empty());
    EXPECT_TRUE(rec_.centres.empty());

    step("an empty page scrolls, turns and taps without a window");
    makeCatalogue({{1, {}}, {2, {16}}, {3, {52}}, {4, {53}}, {5, {297}}});
    openScroll();
    scroll_->showGenre(1);
    ASSERT_TRUE(waitTurned());
    ASSERT_EQ(centre()->getGenreId(), 1);
    // A height of 0 cannot be used to wrap the offset, so an empty page has to scroll without
    // looping. It comes to rest no higher than the ground height checked below.
    EXPECT_EQ(centre()->getPageHeight(), 0.f);
    EXPECT_EQ(centre()->getWindowCount(), 0u);
    touchDown(1, kCentre);
    touchMove(1, kCentre + Vec2(0.f, 80.f));
    touchUp(1, kCentre + Vec2(0.f, 80.f));
    ASSERT_TRUE(waitUntil([&] { return !scroll_->isDecelerating(); }));
    EXPECT_LE(scroll_->getContainerOffset().y, L::GROUND_UNDER_HEIGHT);
    tapAndStep(kCentre);
    hold(kCentre, 80);
    EXPECT_TRUE(rec_.selected.empty());
    // There are six pages, so from index 1 to 5 the wheel goes two steps left through my music
    // instead of four to the right.
    scroll_->showGenre(5);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(centre()->getGenreId(), 5);

    step("the kept centre index is clamped when the list has shrunk");
    ASSERT_EQ(L::getCenterTableIndex(), 5);
    music_select::ShopMusicsManager::reset();
    makeCatalogue({{1, {16}}, {2, {52}}});
    openScroll();
    // The index belongs to the class, not to the layer, so it survives the old scroll. It was 5,
    // but my music and two genres leave indexes 0 to 2, so the last page is shown.
    EXPECT_EQ(L::getCenterTableIndex(), 2);
    ASSERT_NE(centre(), nullptr);
    EXPECT_EQ(centre()->getGenreId(), 2);
    EXPECT_EQ(scroll_->getCell(L::CELL_TYPE_RIGHT)->getGenreId(), GENRE_ID_MY_MUSIC);
    // From the last index a step to the right must wrap to 0 by the new count of three pages, not
    // the former six.
    scroll_->setRotateType(L::CELL_TYPE_RIGHT);
    ASSERT_TRUE(waitTurned());
    EXPECT_EQ(L::getCenterTableIndex(), 0);
}

}  // namespace
