#pragma once
// Projection and model-view matrix stacks. The renderer loads the director's
// projection at the start of every frame; off-screen targets push, replace
// and pop it. Nodes carry their own model-view (Node::getModelViewTransform);
// the model-view stack is for code that draws outside the node tree.

#include <vector>

#include "engine/base/types.h"

namespace engine {

class MatrixStack {
public:
    MatrixStack() : stack_(1) {}

    void push() { stack_.push_back(stack_.back()); }
    // Popping the last matrix leaves identity in place rather than an empty stack.
    void pop();
    void loadIdentity() { stack_.back() = Mat4::identity(); }
    void load(const Mat4& m) { stack_.back() = m; }
    void multiply(const Mat4& m) { stack_.back() = stack_.back() * m; }
    const Mat4& top() const { return stack_.back(); }
    size_t depth() const { return stack_.size(); }
    void reset() { stack_.assign(1, Mat4::identity()); }

private:
    std::vector<Mat4> stack_;
};

enum class MatrixMode { PROJECTION, MODELVIEW };

MatrixStack& matrixStack(MatrixMode mode);
inline MatrixStack& projectionStack() {
    return matrixStack(MatrixMode::PROJECTION);
}
inline MatrixStack& modelViewStack() {
    return matrixStack(MatrixMode::MODELVIEW);
}

}  // namespace engine
