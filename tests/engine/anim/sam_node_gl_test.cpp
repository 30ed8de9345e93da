// The tracks of a .sam node drawn in an offscreen context (points = pixels).

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/sam_cache.h"
#include "engine/anim/sam_node.h"
#include "engine/director/director.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "tests/support/gl_context.h"

using namespace engine;
using tapband_test::readPixel;

namespace {

class SamNodeGLTest : public tapband_test::GLTest {};

}  // namespace

TEST_F(SamNodeGLTest, DrawsTracksAtTheirStagePlaces) {
    if (IsSkipped()) {
        return;
    }
    Director::getInstance()->setClearColor(Color4F(0, 0, 0, 1));
    std::vector<uint8_t> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    Image image;
    ASSERT_TRUE(image.initWithRawData(red.data(), 4, 4));
    ASSERT_NE(TextureCache::getInstance()->addImage(image, "sam_gl_red.png"), nullptr);
    // A 32 x 32 stage; the 4 x 4 picture doubled (8 x 8) at (8, 8), fading
    // out completely by frame 2.
    ASSERT_TRUE(SamCache::getInstance()->addFromString(
        "gl.sam", R"({"format":"tapband-sam","version":1,"fps":10,"width":32,"height":32,
        "sections":[{"name":"s","from":0,"to":2}],
        "tracks":[{"image":"sam_gl_red.png","keys":[
            {"frame":0,"x":8,"y":8,"sx":2,"sy":2},{"frame":2,"x":8,"y":8,"sx":2,"sy":2,"alpha":0}]}]})"));
    Scene* scene = Scene::create();
    SamNode* node = SamNode::create("gl.sam", 1, nullptr);
    ASSERT_NE(node, nullptr);
    node->setPosition(32, 32);  // stage centre at the window centre: stage (0,0) at (16,16)
    scene->addChild(node);
    Director::getInstance()->runWithScene(scene);
    node->playSection("s");
    step();
    // The square covers stage 4..12, window pixels 20..27.
    EXPECT_EQ(readPixel(20, 20), Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(27, 27), Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(19, 19), Color4B(0, 0, 0, 255));
    EXPECT_EQ(readPixel(28, 28), Color4B(0, 0, 0, 255));
    EXPECT_EQ(readPixel(48, 48), Color4B(0, 0, 0, 255));
    steps(12);  // frame 2: transparent
    EXPECT_EQ(readPixel(24, 24), Color4B(0, 0, 0, 255));
    TextureCache::getInstance()->removeTextureForKey("sam_gl_red.png");
}
